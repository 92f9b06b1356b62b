// Set-up of the renderer and the order of one frame's passes; the passes themselves are in
// ShadowPass.cpp, CameraPass.cpp, TransparentPass.cpp and ScreenPass.cpp.
#include "platform/render/RenderSystem.h"

#include "platform/core/Assert.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderPasses.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"

#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace lj {

using namespace rendering;

// ------------------------------------------------------------------ RenderSystem

RenderSystem& RenderSystem::instance() {
    static RenderSystem* s = [] {
        auto* r = new RenderSystem();
        Engine::instance().addSystem(r);
        return r;
    }();
    return *s;
}

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {
    // Lamps and screens switch their lights and cameras on and off while driving: room
    // made once, so the first switch of one in a trip does not allocate mid-drive.
    lights_.reserve(256);
    cameras_.reserve(32);
}
RenderSystem::~RenderSystem() = default;

void RenderSystem::releaseGl() {
    if (gl::available()) impl_->releaseGl();
    impl_->glReady = false;
}

int RenderSystem::internalWidth() const {
    return std::max(1, static_cast<int>(std::lround(Screen::width() * QualitySettings::current().resolutionScale)));
}
int RenderSystem::internalHeight() const {
    return std::max(1, static_cast<int>(std::lround(Screen::height() * QualitySettings::current().resolutionScale)));
}

template <class T>
static void addTo(std::vector<T*>& v, T* x) {
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}
template <class T>
static void removeFrom(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

void RenderSystem::add(Renderer* r) {
    if (r->systemIndex >= 0) return;
    r->systemIndex = static_cast<int>(renderers_.size());
    renderers_.push_back(r);
}
void RenderSystem::remove(Renderer* r) {
    int i = r->systemIndex;
    if (i < 0) return;  // never added, or removed already
    if (!LJ_CHECK(i < static_cast<int>(renderers_.size()) && renderers_[static_cast<size_t>(i)] == r,
                  "renderer '{}' is not at its recorded place {} of {}", r->name(), i, renderers_.size()))
        return;
    renderers_[static_cast<size_t>(i)] = renderers_.back();
    renderers_[static_cast<size_t>(i)]->systemIndex = i;
    renderers_.pop_back();
    r->systemIndex = -1;
}
void RenderSystem::add(Camera* c) { addTo(cameras_, c); }
void RenderSystem::remove(Camera* c) { removeFrom(cameras_, c); }
void RenderSystem::add(Light* l) { addTo(lights_, l); }
void RenderSystem::remove(Light* l) { removeFrom(lights_, l); }

void RenderSystem::onReset() {
    GL::invertCulling = false;
    RenderSettings::Reset();
    QualitySettings::SetQualityLevel(2);
}

std::vector<uint8_t> RenderSystem::readScreen(int& w, int& h) const {
    std::vector<uint8_t> out;
    w = Screen::width();
    h = Screen::height();
    if (!gl::available()) return out;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

namespace {

void callListeners(Camera& cam, int which) {
    for (auto& c : cam.gameObject().components()) {
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        auto* l = dynamic_cast<CameraListener*>(c.get());
        if (!l) continue;
        if (which == 0) l->OnPreCull(cam);
        else if (which == 1) l->OnPreRender(cam);
        else l->OnPostRender(cam);
    }
}

}  // namespace

namespace {

bool sameBox(const Bounds& a, const Bounds& b) { return std::memcmp(&a, &b, sizeof(Bounds)) == 0; }

}  // namespace

// Every renderer's matrix and world box, once for all cameras; kept on the renderer and
// recomputed only when its transform moved or its mesh's box changed.
void RenderSystem::Impl::collectItems(const std::vector<Renderer*>& renderers) {
    items.clear();
    items.reserve(renderers.size());
    // The renderers lie scattered in memory and each is a chain of misses (the renderer,
    // its object, its transform): ask for the ones a few places ahead while this one is
    // worked on, so the waits overlap.
    constexpr size_t kAhead = 16;
    const size_t n = renderers.size();
    auto far = [](const Renderer* r) {
        __builtin_prefetch(r);
        __builtin_prefetch(&r->drawCache);
    };
    // One step nearer, what the renderer (now at hand) points at.
    auto near = [](const Renderer* r) {
        const GameObject& go = r->gameObject();
        __builtin_prefetch(&go);
        __builtin_prefetch(&go.transform());
        for (uintptr_t a : r->drawCache.prefetch)
            if (a) __builtin_prefetch(reinterpret_cast<const void*>(a));
    };
    for (size_t i = 0; i < n && i < kAhead; ++i) far(renderers[i]);
    for (size_t i = 0; i < n && i < kAhead / 2; ++i) near(renderers[i]);
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) far(renderers[i + kAhead]);
        if (i + kAhead / 2 < n) near(renderers[i + kAhead / 2]);
        Renderer* r = renderers[i];
        Mesh* mesh = r->drawMesh();
        if (mesh) {
            r->drawCache.prefetch[1] = reinterpret_cast<uintptr_t>(&mesh->vertices);
            r->drawCache.prefetch[2] = reinterpret_cast<uintptr_t>(&mesh->bounds());
        }
        if (!mesh || mesh->vertices.empty()) continue;
        Item it;
        it.r = r;
        it.mesh = mesh;
        it.layer = r->gameObject().layer();
        it.nearDistance = r->nearDistance;
        it.farDistance = r->farDistance;
        it.castShadows = r->castShadows;
        it.receiveShadows = r->receiveShadows;
        it.worldSpace = r->meshInWorldSpace();
        Renderer::DrawCache& c = r->drawCache;
        if (it.worldSpace) {
            // Already in world coordinates, and rebuilt as often as it moves: nothing to keep.
            c.transformVersion = 0;
            c.model = glm::mat4(1.f);
            c.normalMat = glm::mat3(1.f);
            c.flip = false;
            c.bounds = r->bounds();
        } else {
            const Transform& t = r->transform();
            uint64_t version = t.worldVersion();
            if (version != c.transformVersion || !sameBox(c.meshBounds, mesh->bounds())) {
                c.transformVersion = version;
                c.meshBounds = mesh->bounds();
                c.model = t.localToWorldMatrix();
                glm::mat3 m3(c.model);
                float det = glm::determinant(m3);
                // A zero scale has no normals to speak of and covers no pixels.
                c.drawable = std::fabs(det) > 1e-12f;
                if (c.drawable) {
                    c.flip = det < 0.f;
                    c.normalMat = glm::inverseTranspose(m3);
                    c.bounds = mesh->bounds().transformed(c.model);
                }
            }
            if (!c.drawable) continue;
        }
        it.model = &c.model;
        it.normalMat = &c.normalMat;
        it.flip = c.flip;
        it.bounds = c.bounds;
        items.push_back(it);
    }
}

// Cameras into textures first (a screen camera may show their pictures), then by depth.
// An insertion sort: stable like the order of registration, and no scratch memory each
// frame (there are a handful of cameras).
void RenderSystem::Impl::orderCameras(const std::vector<Camera*>& cameras) {
    order.clear();
    auto before = [](const Camera* a, const Camera* b) {
        bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    };
    for (Camera* c : cameras) {
        if (!c->isActiveAndEnabled()) continue;
        order.push_back(c);
        for (size_t i = order.size() - 1; i > 0 && before(order[i], order[i - 1]); --i) std::swap(order[i], order[i - 1]);
    }
}

namespace {
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}
}  // namespace

void RenderSystem::render() {
    auto t0 = Clock::now();
    const double c0 = threadCpuMs();
    ++frame_;
    stats_ = Stats{};
    stats_.began = t0;
    Impl& im = *impl_;
    FrameContext f{QualitySettings::current(), gl::available(), frame_, stats_};
    if (f.useGl) {
        im.initGl();
        im.beginStreamFrame(frame_);
    }

    auto tc = Clock::now();
    im.collectItems(renderers_);
    stats_.renderers = static_cast<int>(im.items.size());
    stats_.collectMs = msSince(tc);
    // The sun: the brightest enabled directional light.
    for (Light* l : lights_)
        if (l->type == LightType::Directional && l->isActiveAndEnabled() && (!f.sun || l->intensity > f.sun->intensity))
            f.sun = l;
    im.orderCameras(cameras_);
    stats_.cameras = static_cast<int>(im.order.size());

    im.shadowPass(f);
    im.prepareScreen(f, internalWidth(), internalHeight());

    for (Camera* cam : im.order) {
        callListeners(*cam, 0);
        if (!cam->isActiveAndEnabled()) continue;
        CameraView v{cam->worldToCameraMatrix(), cam->projectionMatrix(), glm::mat4(1.f), cam->transform().position(), cam->fog};
        v.viewProj = v.proj * v.view;
        if (cam->useDrawDistance) v.drawDistance = f.q.drawDistance;
        auto tl = Clock::now();
        im.cull(*cam, v, f);
        stats_.cullMs += msSince(tl);
        if (!f.useGl) {
            // Headless: visibility is all anyone reads; the draw list and the lights are for GL.
            callListeners(*cam, 1);
            callListeners(*cam, 2);
            continue;
        }
        auto td = Clock::now();
        im.buildDrawList(*cam, v);
        stats_.drawListMs += msSince(td);
        im.fillFrameBlock(v, f, lights_);
        bool skyPass = false;
        if (!im.bindTarget(*cam, f, skyPass)) continue;
        callListeners(*cam, 1);
        auto ts = Clock::now();
        ScenePass pass = im.beginScene(skyPass);
        size_t transparentFrom = im.drawOpaque(pass, f);
        if (pass.skyPending) im.drawSky(pass, f);
        im.drawTransparent(pass, transparentFrom, f);
        im.endScene();
        f.submitMs += msSince(ts);
        callListeners(*cam, 2);
    }

    if (f.useGl) im.presentScreen(f);
    stats_.cpuSubmitMs = f.submitMs;
    stats_.cpuPrepareMs = std::max(0.0, msSince(t0) - f.submitMs);
    if (f.useGl) im.drawOverlay(overlay_);
    stats_.threadCpuMs = threadCpuMs() - c0;
    stats_.ended = Clock::now();
}

}  // namespace lj
