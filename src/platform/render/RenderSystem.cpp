#include "platform/render/RenderSystem.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Gl.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

namespace lj {

#include "platform/render/Shaders.inl"

// ------------------------------------------------------------------ GL availability

namespace gl {
namespace {
bool g_available = false;
bool g_es = false;
unsigned g_generation = 0;
}  // namespace
bool available() { return g_available; }
void setAvailable(bool on) {
    if (on && !g_available) ++g_generation;
    g_available = on;
}
unsigned generation() { return g_generation; }
void setEs(bool es) { g_es = es; }
const char* versionHeader() {
    return g_es ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
                : "#version 330 core\n";
}
}  // namespace gl

// ------------------------------------------------------------------ shaders by name

Shader* Shader::Find(std::string_view name) {
    static const std::vector<std::string_view> surface = {"_Color", "_MainTex", "_MainTex_ST", "_EmissionColor",
                                                          "_EmissionMap", "_EmissionMapScaleOffset", "_Glossiness",
                                                          "_Cutoff"};
    static const std::vector<std::string_view> sky = {"_SkyTop", "_SkyHorizon", "_SkyGround", "_SunSize", "_Stars",
                                                      "_Exposure", "_SunColor", "_LightScale", "_AmbientSky",
                                                      "_AmbientGround", "_FogColor"};
    static std::array<Shader, 6> all = {
        Shader("Standard", Program::Standard, true, false, 2000, surface),
        Shader("Unlit", Program::Standard, false, false, 2000, surface),
        Shader("Transparent", Program::Standard, true, true, 3000, surface),
        Shader("Unlit/Transparent", Program::Standard, false, true, 3000, surface),
        Shader("Skybox", Program::Sky, false, false, 1000, sky),
        Shader("Particles", Program::Particles, false, true, 3100, {"_Color", "_MainTex"}),
    };
    for (Shader& s : all)
        if (s.name() == name) return &s;
    Debug::LogWarning("Shader '{}' not found", name);
    return nullptr;
}

// ------------------------------------------------------------------ the GL side

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

constexpr int kMaxLights = 8;

struct FrameBlock {
    glm::mat4 view, proj, viewProj, shadowMat, invSkyViewProj;
    glm::vec4 camPos, sunDir, sunColor, ambientSky, ambientGround, fogColor, fogParams;
    glm::vec4 lightPos[kMaxLights], lightColor[kMaxLights], lightDir[kMaxLights], lightMisc[kMaxLights];
    glm::ivec4 counts;
    glm::vec4 time;
};

GLuint compile(GLenum type, const char* body, const char* what) {
    std::string src = std::string(gl::versionHeader()) + kFrameBlock + body;
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Debug::LogError("Shader '{}' does not compile: {}", what, log);
    }
    return s;
}

struct Program {
    GLuint id = 0;
    GLint color = -1, mainST = -1, emissionColor = -1, emissionST = -1, hasEmission = -1,
          gloss = -1, lit = -1, cutoff = -1, receiveShadows = -1, lightViewProj = -1;
    GLint skyTop = -1, skyHorizon = -1, skyGround = -1, skySun = -1, skyMisc = -1;

    void build(const char* vs, const char* fs, const char* what) {
        GLuint v = compile(GL_VERTEX_SHADER, vs, what), f = compile(GL_FRAGMENT_SHADER, fs, what);
        id = glCreateProgram();
        glAttachShader(id, v);
        glAttachShader(id, f);
        glLinkProgram(id);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetProgramInfoLog(id, sizeof log, nullptr, log);
            Debug::LogError("Shader '{}' does not link: {}", what, log);
        }
        GLuint block = glGetUniformBlockIndex(id, "Frame");
        if (block != GL_INVALID_INDEX) glUniformBlockBinding(id, block, 0);
        glUseProgram(id);
        auto loc = [&](const char* n) { return glGetUniformLocation(id, n); };
        color = loc("uColor");
        mainST = loc("uMainST");
        emissionColor = loc("uEmissionColor");
        emissionST = loc("uEmissionST");
        hasEmission = loc("uHasEmissionMap");
        gloss = loc("uGloss");
        lit = loc("uLit");
        cutoff = loc("uCutoff");
        receiveShadows = loc("uReceiveShadows");
        lightViewProj = loc("uLightViewProj");
        skyTop = loc("uSkyTop");
        skyHorizon = loc("uSkyHorizon");
        skyGround = loc("uSkyGround");
        skySun = loc("uSkySun");
        skyMisc = loc("uSkyMisc");
        if (GLint t = loc("uMainTex"); t >= 0) glUniform1i(t, 0);
        if (GLint t = loc("uEmissionMap"); t >= 0) glUniform1i(t, 1);
        if (GLint t = loc("uShadowMap"); t >= 0) glUniform1i(t, 2);
    }
    void release() {
        if (id) glDeleteProgram(id);
        id = 0;
    }
};

// Where the screen cameras draw: a buffer at the quality level's resolution and samples,
// resolved and scaled onto the window afterwards.
struct ScreenTarget {
    GLuint fbo = 0, color = 0, depth = 0;   // multisampled or not
    GLuint resolveFbo = 0, resolveTex = 0;  // single-sampled, when scaling a multisampled buffer
    int w = 0, h = 0, samples = 0;

    void ensure(int width, int height, int wantSamples) {
        if (fbo && w == width && h == height && samples == wantSamples) return;
        release();
        w = width;
        h = height;
        samples = wantSamples;
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        if (samples > maxSamples) samples = maxSamples;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Debug::LogError("Screen buffer {}x{} ({} samples) is incomplete", w, h, samples);
        if (samples > 0) {
            glGenFramebuffers(1, &resolveFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
            glGenTextures(1, &resolveTex);
            glBindTexture(GL_TEXTURE_2D, resolveTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTex, 0);
        }
    }
    void release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteRenderbuffers(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
        if (resolveTex) glDeleteTextures(1, &resolveTex);
        fbo = color = depth = resolveFbo = resolveTex = 0;
        w = h = 0;
    }
};

struct ShadowMap {
    GLuint fbo = 0, tex = 0;
    int size = 0;
    void ensure(int s) {
        if (fbo && size == s) return;
        release();
        size = s;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s, s, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Debug::LogError("Shadow map {} is incomplete", s);
    }
    void release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (tex) glDeleteTextures(1, &tex);
        fbo = tex = 0;
        size = 0;
    }
};

struct Frustum {
    glm::vec4 planes[6];
    void from(const glm::mat4& m) {
        for (int i = 0; i < 3; ++i) {
            planes[i * 2] = glm::vec4(m[0][3] + m[0][i], m[1][3] + m[1][i], m[2][3] + m[2][i], m[3][3] + m[3][i]);
            planes[i * 2 + 1] = glm::vec4(m[0][3] - m[0][i], m[1][3] - m[1][i], m[2][3] - m[2][i], m[3][3] - m[3][i]);
        }
    }
    bool intersects(const Bounds& b) const {
        for (const glm::vec4& p : planes) {
            glm::vec3 n(p);
            float r = std::fabs(n.x) * b.extents.x + std::fabs(n.y) * b.extents.y + std::fabs(n.z) * b.extents.z;
            if (glm::dot(n, glm::vec3(b.center)) + p.w + r < 0.f) return false;
        }
        return true;
    }
};

// One renderer as this frame sees it.
struct Item {
    Renderer* r;
    Mesh* mesh;
    glm::mat4 model;
    glm::mat3 normalMat;
    Bounds bounds;
    int layer;
    bool flip;  // mirrored by its own scale
};

struct Instance {
    float model[16];
    float normal[9];
};
static_assert(sizeof(Instance) == 25 * sizeof(float));

struct Draw {
    uint64_t key;
    float dist;
    int item;
    int sub;
    Material* material;
};

}  // namespace

struct RenderSystem::Impl {
    bool glReady = false;
    Program standard, sky, particles, shadow;
    GLuint ubo = 0;
    GLuint emptyVao = 0;
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    std::vector<Instance> instances;
    ScreenTarget screen;
    ShadowMap shadowMap;
    std::vector<Item> items;
    std::vector<Draw> draws;
    std::vector<int> visible;
    std::vector<Camera*> order;
    FrameBlock block{};
    glm::mat4 shadowMat{1.f};
    bool shadowsOn = false;

    // State caches for one pass.
    const Material* boundMaterial = nullptr;
    unsigned boundMaterialVersion = 0;
    const Program* boundProgram = nullptr;
    Mesh* boundMesh = nullptr;
    int cullState = -1;  // 0 none, 1 back
    int frontState = -1;

    void initGl() {
        if (glReady) return;
        glReady = true;
        standard.build(kStandardVS, kStandardFS, "Standard");
        sky.build(kSkyVS, kSkyFS, "Skybox");
        particles.build(kParticleVS, kParticleFS, "Particles");
        shadow.build(kShadowVS, kShadowFS, "Shadow");
        glGenBuffers(1, &ubo);
        glBindBuffer(GL_UNIFORM_BUFFER, ubo);
        glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo);
    }
    void releaseGl() {
        if (!glReady) return;
        standard.release();
        sky.release();
        particles.release();
        shadow.release();
        if (ubo) glDeleteBuffers(1, &ubo);
        ubo = 0;
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
        emptyVao = 0;
        if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
        instanceVbo = 0;
        instanceCapacity = 0;
        screen.release();
        shadowMap.release();
        glReady = false;
    }
    void pushInstance(const Item& it) {
        Instance in;
        std::memcpy(in.model, glm::value_ptr(it.model), sizeof in.model);
        std::memcpy(in.normal, glm::value_ptr(it.normalMat), sizeof in.normal);
        instances.push_back(in);
    }
    // One upload per pass; the old storage is dropped so the GPU never waits on it.
    void uploadInstances() {
        if (!instanceVbo) glGenBuffers(1, &instanceVbo);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        size_t bytes = instances.size() * sizeof(Instance);
        if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(instanceCapacity, 64)), nullptr, GL_STREAM_DRAW);
        if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
    }
    void resetPassState() {
        boundMaterial = nullptr;
        boundProgram = nullptr;
        boundMesh = nullptr;
        cullState = -1;
        frontState = -1;
    }
    void setCull(bool on) {
        int s = on ? 1 : 0;
        if (s == cullState) return;
        cullState = s;
        if (on) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
    }
    void setFront(bool cw) {
        int s = cw ? 1 : 0;
        if (s == frontState) return;
        frontState = s;
        glFrontFace(cw ? GL_CW : GL_CCW);
    }
    void useProgram(const Program& p) {
        if (boundProgram == &p) return;
        boundProgram = &p;
        boundMaterial = nullptr;
        glUseProgram(p.id);
    }
    void bindMaterial(const Program& p, Material* m) {
        if (boundMaterial == m && boundMaterialVersion == m->version()) return;
        boundMaterial = m;
        boundMaterialVersion = m->version();
        Shader* s = m->shader();
        // glId() may upload, which binds on the active unit: take every id first.
        std::shared_ptr<Texture> main = m->mainTexture();
        GLuint mainId = main ? main->glId() : 0;
        if (!mainId) mainId = Texture2D::whiteTexture()->glId();
        GLuint emId = 0;
        if (&p == &standard) {
            std::shared_ptr<Texture> em = m->GetTexture("_EmissionMap");
            emId = em ? em->glId() : 0;
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, emId ? emId : Texture2D::blackTexture()->glId());
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, mainId);
        Color c = m->color();
        glUniform4f(p.color, c.r, c.g, c.b, c.a);
        Vector4 st = m->GetVector("_MainTex_ST");
        glUniform4f(p.mainST, st.x, st.y, st.z, st.w);
        if (&p == &standard) {
            glUniform1f(p.hasEmission, emId ? 1.f : 0.f);
            Color e = m->GetColor("_EmissionColor");
            glUniform4f(p.emissionColor, e.r, e.g, e.b, e.a);
            Vector4 est = m->GetVector("_EmissionMapScaleOffset");
            glUniform4f(p.emissionST, est.x, est.y, est.z, est.w);
            glUniform1f(p.gloss, Mathf::Clamp01(m->GetFloat("_Glossiness", 0.2f)));
            glUniform1f(p.lit, s && s->lit() ? 1.f : 0.f);
            glUniform1f(p.cutoff, m->GetFloat("_Cutoff", -1.f));
        }
        setCull(!m->doubleSided);
    }
};

// ------------------------------------------------------------------ RenderSystem

RenderSystem& RenderSystem::instance() {
    static RenderSystem* s = [] {
        auto* r = new RenderSystem();
        Engine::instance().addSystem(r);
        return r;
    }();
    return *s;
}

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {}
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
    if (i < 0 || i >= static_cast<int>(renderers_.size()) || renderers_[static_cast<size_t>(i)] != r) return;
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

glm::vec4 vec(const Color& c, float s = 1.f) { return {c.r * s, c.g * s, c.b * s, c.a}; }

}  // namespace

void RenderSystem::render() {
    auto t0 = Clock::now();
    ++frame_;
    stats_ = Stats{};
    Impl& im = *impl_;
    const QualityPreset& q = QualitySettings::current();
    bool useGl = gl::available();
    if (useGl) im.initGl();

    // Every renderer's matrix and world box, once for all cameras.
    im.items.clear();
    im.items.reserve(renderers_.size());
    for (Renderer* r : renderers_) {
        Mesh* mesh = r->drawMesh();
        if (!mesh || mesh->vertices.empty()) continue;
        Item it;
        it.r = r;
        it.mesh = mesh;
        it.model = r->transform().localToWorldMatrix();
        if (r->meshInWorldSpace()) it.model = glm::mat4(1.f);
        glm::mat3 m3(it.model);
        float det = glm::determinant(m3);
        // A zero scale has no normals to speak of and covers no pixels.
        if (!(std::fabs(det) > 1e-12f)) continue;
        it.flip = det < 0.f;
        it.normalMat = glm::inverseTranspose(m3);
        it.bounds = r->meshInWorldSpace() ? r->bounds() : mesh->bounds().transformed(it.model);
        it.layer = r->gameObject().layer();
        im.items.push_back(it);
    }

    // The sun: the brightest enabled directional light.
    Light* sun = nullptr;
    for (Light* l : lights_)
        if (l->type == LightType::Directional && l->isActiveAndEnabled() && (!sun || l->intensity > sun->intensity)) sun = l;

    std::vector<Camera*>& order = im.order;
    order.clear();
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) order.push_back(c);
    std::stable_sort(order.begin(), order.end(), [](Camera* a, Camera* b) {
        bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });
    stats_.cameras = static_cast<int>(order.size());
    double submitMs = 0.0;

    // Shadows from the sun over the first screen camera's surroundings.
    im.shadowsOn = false;
    Camera* shadowCam = nullptr;
    for (Camera* c : order)
        if (!c->targetTexture) {
            shadowCam = c;
            break;
        }
    if (!shadowCam && !order.empty()) shadowCam = order.front();
    if (useGl && q.shadows && sun && sun->shadows && shadowCam) {
        Vector3 d = sun->transform().forward();
        Vector3 camPos = shadowCam->transform().position();
        Vector3 centre = camPos + shadowCam->transform().forward() * (q.shadowDistance * 0.4f);
        float r = q.shadowDistance * 0.6f;
        Vector3 up = std::fabs(d.y) > 0.95f ? Vector3::forward() : Vector3::up();
        glm::mat4 lv = glm::lookAtRH(glm::vec3(Vector3::zero() - d * 300.f), glm::vec3(0.f), glm::vec3(up));
        // Snap the centre to whole texels so shadows do not crawl as the camera moves.
        glm::vec3 lc = glm::vec3(lv * glm::vec4(glm::vec3(centre), 1.f));
        float texel = 2.f * r / static_cast<float>(q.shadowMapSize);
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        glm::mat4 lp = glm::orthoRH_NO(lc.x - r, lc.x + r, lc.y - r, lc.y + r, -lc.z - 600.f, -lc.z + 600.f);
        glm::mat4 lvp = lp * lv;
        Frustum lf;
        lf.from(lvp);
        im.visible.clear();
        for (int i = 0; i < static_cast<int>(im.items.size()); ++i) {
            const Item& it = im.items[static_cast<size_t>(i)];
            if (it.r->castShadows && !it.r->meshInWorldSpace() && lf.intersects(it.bounds)) im.visible.push_back(i);
        }
        auto ts = Clock::now();
        im.shadowMap.ensure(q.shadowMapSize);
        glBindFramebuffer(GL_FRAMEBUFFER, im.shadowMap.fbo);
        glViewport(0, 0, q.shadowMapSize, q.shadowMapSize);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glClear(GL_DEPTH_BUFFER_BIT);
        im.resetPassState();
        im.useProgram(im.shadow);
        glUniformMatrix4fv(im.shadow.lightViewProj, 1, GL_FALSE, glm::value_ptr(lvp));
        im.setCull(false);
        // Casters of one mesh draw together.
        std::sort(im.visible.begin(), im.visible.end(), [&](int a, int b) {
            return im.items[static_cast<size_t>(a)].mesh < im.items[static_cast<size_t>(b)].mesh;
        });
        im.instances.clear();
        for (int i : im.visible) im.pushInstance(im.items[static_cast<size_t>(i)]);
        im.uploadInstances();
        for (size_t i = 0; i < im.visible.size();) {
            Mesh* mesh = im.items[static_cast<size_t>(im.visible[i])].mesh;
            size_t j = i + 1;
            while (j < im.visible.size() && im.items[static_cast<size_t>(im.visible[j])].mesh == mesh) ++j;
            if (mesh->bind()) {
                mesh->setInstanceData(im.instanceVbo, i * sizeof(Instance));
                glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh->triangles.size()), GL_UNSIGNED_INT, nullptr,
                                        static_cast<GLsizei>(j - i));
                ++stats_.drawCalls;
            }
            i = j;
        }
        im.boundMesh = nullptr;
        submitMs += msSince(ts);
        glm::mat4 bias = glm::translate(glm::mat4(1.f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.f), glm::vec3(0.5f));
        im.shadowMat = bias * lvp;
        im.shadowsOn = true;
    }

    int targetW = internalWidth(), targetH = internalHeight();
    if (useGl) {
        auto ts = Clock::now();
        im.screen.ensure(targetW, targetH, q.antiAliasing);
        submitMs += msSince(ts);
    }

    for (Camera* cam : order) {
        callListeners(*cam, 0);
        if (!cam->isActiveAndEnabled()) continue;
        glm::mat4 view = cam->worldToCameraMatrix();
        glm::mat4 proj = cam->projectionMatrix();
        glm::mat4 vp = proj * view;
        Frustum fr;
        fr.from(vp);
        Vector3 camPos = cam->transform().position();
        float drawDist2 = q.drawDistance * q.drawDistance;
        im.visible.clear();
        for (int i = 0; i < static_cast<int>(im.items.size()); ++i) {
            const Item& it = im.items[static_cast<size_t>(i)];
            if (!(cam->cullingMask & (1 << (it.layer & 31)))) continue;
            if (it.bounds.SqrDistance(camPos) > drawDist2) continue;
            if (!fr.intersects(it.bounds)) continue;
            it.r->visibleFrame = frame_;
            im.visible.push_back(i);
        }
        stats_.visibleRenderers += static_cast<int>(im.visible.size());

        // Draw list: opaque by queue, program and material; blended back to front.
        im.draws.clear();
        glm::vec3 forward = glm::vec3(cam->transform().forward());
        for (int i : im.visible) {
            const Item& it = im.items[static_cast<size_t>(i)];
            int subs = it.mesh->subMeshCount();
            for (int s = 0; s < subs; ++s) {
                const auto& mats = it.r->sharedMaterials;
                Material* m = mats.empty() ? nullptr : mats[std::min(static_cast<size_t>(s), mats.size() - 1)].get();
                if (!m || !m->shader()) continue;
                Draw d;
                d.item = i;
                d.sub = s;
                d.material = m;
                d.dist = glm::dot(glm::vec3(it.bounds.center) - glm::vec3(camPos), forward);
                uint64_t queue = static_cast<uint64_t>(std::clamp(m->queue(), 0, 65535));
                if (m->shader()->transparent() || m->queue() >= 2500) {
                    uint32_t far = static_cast<uint32_t>(std::clamp(100000.f - d.dist * 10.f, 0.f, 4.0e9f));
                    d.key = (queue << 48) | static_cast<uint64_t>(far);
                } else {
                    uint64_t prog = static_cast<uint64_t>(m->shader()->program());
                    uint64_t mat = (reinterpret_cast<uintptr_t>(m) >> 4) & 0xFFFFFFull;
                    uint64_t mesh = (reinterpret_cast<uintptr_t>(it.mesh) >> 4) & 0xFFFFull;
                    d.key = (queue << 48) | (prog << 40) | (mat << 16) | mesh;
                }
                im.draws.push_back(d);
            }
        }
        std::sort(im.draws.begin(), im.draws.end(), [](const Draw& a, const Draw& b) {
            if (a.key != b.key) return a.key < b.key;
            return a.item < b.item;
        });

        // Lights: the nearest local ones that can reach what this camera sees.
        FrameBlock& fb = im.block;
        fb = FrameBlock{};
        fb.view = view;
        fb.proj = proj;
        fb.viewProj = vp;
        fb.shadowMat = im.shadowMat;
        fb.invSkyViewProj = glm::inverse(proj * glm::mat4(glm::mat3(view)));
        fb.camPos = glm::vec4(glm::vec3(camPos), im.shadowsOn ? 1.f : 0.f);
        // A sky material may set the scene's light: the sun's strength, ambient and fog
        // colour follow it, so changing the sky turns day into night.
        Material* skyMat = RenderSettings::lightingFromSky ? RenderSettings::skybox.get() : nullptr;
        float lightScale = skyMat ? std::max(0.f, skyMat->GetFloat("_LightScale", 1.f)) : 1.f;
        if (sun) {
            fb.sunDir = glm::vec4(glm::vec3(sun->transform().forward()), 1.f);
            fb.sunColor = vec(sun->color, sun->intensity * lightScale);
        }
        float amb = RenderSettings::ambientIntensity;
        Color ambSky = RenderSettings::ambientSkyColor, ambGround = RenderSettings::ambientGroundColor;
        Color fogCol = RenderSettings::fogColor;
        if (skyMat) {
            if (skyMat->HasValue("_AmbientSky")) ambSky = skyMat->GetColor("_AmbientSky");
            if (skyMat->HasValue("_AmbientGround")) ambGround = skyMat->GetColor("_AmbientGround");
            if (skyMat->HasValue("_FogColor")) fogCol = skyMat->GetColor("_FogColor");
        }
        fb.ambientSky = vec(ambSky, amb);
        fb.ambientGround = vec(ambGround, amb);
        fb.fogColor = vec(fogCol);
        if (RenderSettings::fog) {
            float mode = RenderSettings::fogMode == FogMode::Linear ? 1.f
                         : RenderSettings::fogMode == FogMode::Exponential ? 2.f : 3.f;
            fb.fogParams = {mode, RenderSettings::fogDensity, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance};
        }
        struct Cand {
            Light* l;
            float score;
        };
        std::array<Cand, 64> cands;
        int nc = 0;
        for (Light* l : lights_) {
            if (l->type == LightType::Directional || !l->isActiveAndEnabled() || l->intensity <= 0.f || nc >= 64) continue;
            float dist = Vector3::Distance(l->transform().position(), camPos) - l->range;
            if (dist > q.drawDistance) continue;
            cands[static_cast<size_t>(nc++)] = {l, dist};
        }
        std::sort(cands.begin(), cands.begin() + nc, [](const Cand& a, const Cand& b) { return a.score < b.score; });
        int nl = std::min({nc, kMaxLights, q.maxLocalLights});
        for (int i = 0; i < nl; ++i) {
            Light* l = cands[static_cast<size_t>(i)].l;
            size_t k = static_cast<size_t>(i);
            fb.lightPos[k] = glm::vec4(glm::vec3(l->transform().position()), std::max(l->range, 0.01f));
            fb.lightColor[k] = vec(l->color, l->intensity);
            fb.lightColor[k].w = l->type == LightType::Spot ? 2.f : 1.f;
            float half = Mathf::Clamp(l->spotAngle, 1.f, 179.f) * 0.5f * Mathf::Deg2Rad;
            fb.lightDir[k] = glm::vec4(glm::vec3(l->transform().forward()), std::cos(half));
            fb.lightMisc[k] = glm::vec4(std::cos(half * 0.8f), 0.f, 0.f, 0.f);
        }
        fb.counts = glm::ivec4(nl, 0, 0, 0);
        fb.time = glm::vec4(Time::time(), 0.f, 0.f, 0.f);

        if (!useGl) {
            callListeners(*cam, 1);
            callListeners(*cam, 2);
            continue;
        }

        auto ts = Clock::now();
        // Target and viewport.
        int tw, th;
        if (cam->targetTexture) {
            glBindFramebuffer(GL_FRAMEBUFFER, cam->targetTexture->framebuffer());
            tw = cam->targetTexture->width();
            th = cam->targetTexture->height();
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, im.screen.fbo);
            tw = targetW;
            th = targetH;
        }
        Rect r = cam->rect;
        int vx = static_cast<int>(std::lround(Mathf::Clamp01(r.x) * static_cast<float>(tw)));
        int vy = static_cast<int>(std::lround(Mathf::Clamp01(r.y) * static_cast<float>(th)));
        int vw = static_cast<int>(std::lround(Mathf::Clamp01(r.x + r.width) * static_cast<float>(tw))) - vx;
        int vh = static_cast<int>(std::lround(Mathf::Clamp01(r.y + r.height) * static_cast<float>(th))) - vy;
        if (vw <= 0 || vh <= 0) {
            submitMs += msSince(ts);
            continue;
        }
        glViewport(vx, vy, vw, vh);
        glScissor(vx, vy, vw, vh);
        glEnable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bool skyPass = cam->clearFlags == CameraClearFlags::Skybox && RenderSettings::skybox &&
                       RenderSettings::skybox->shader() && RenderSettings::skybox->shader()->program() == Shader::Program::Sky;
        if (cam->clearFlags == CameraClearFlags::Skybox || cam->clearFlags == CameraClearFlags::SolidColor) {
            Color bg = cam->backgroundColor;
            glClearColor(bg.r, bg.g, bg.b, bg.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam->clearFlags == CameraClearFlags::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glBindBuffer(GL_UNIFORM_BUFFER, im.ubo);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &fb);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, im.ubo);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, im.shadowsOn ? im.shadowMap.tex : 0);
        glActiveTexture(GL_TEXTURE0);
        submitMs += msSince(ts);

        callListeners(*cam, 1);
        ts = Clock::now();
        bool invert = GL::invertCulling;
        im.resetPassState();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        bool blending = false;
        bool skyDone = !skyPass;
        auto drawSky = [&] {
            skyDone = true;
            Material* sm = RenderSettings::skybox.get();
            im.useProgram(im.sky);
            im.boundMesh = nullptr;
            Color top = sm->GetColor("_SkyTop"), hor = sm->GetColor("_SkyHorizon"), gr = sm->GetColor("_SkyGround");
            Color sc = sm->HasValue("_SunColor") ? sm->GetColor("_SunColor") : Color::white();
            glUniform4f(im.sky.skyTop, top.r, top.g, top.b, 1.f);
            glUniform4f(im.sky.skyHorizon, hor.r, hor.g, hor.b, 1.f);
            glUniform4f(im.sky.skyGround, gr.r, gr.g, gr.b, 1.f);
            glUniform4f(im.sky.skySun, sc.r, sc.g, sc.b, sm->GetFloat("_SunSize", 0.f));
            glUniform4f(im.sky.skyMisc, sm->GetFloat("_Stars", 0.f), sm->GetFloat("_Exposure", 1.f), 0.f, 0.f);
            im.setCull(false);
            glDepthMask(GL_FALSE);
            if (!im.emptyVao) glGenVertexArrays(1, &im.emptyVao);
            glBindVertexArray(im.emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glDepthMask(GL_TRUE);
            ++stats_.drawCalls;
        };
        im.instances.clear();
        for (const Draw& d : im.draws) im.pushInstance(im.items[static_cast<size_t>(d.item)]);
        im.uploadInstances();
        for (size_t di = 0; di < im.draws.size();) {
            const Draw& d = im.draws[di];
            Item& it = im.items[static_cast<size_t>(d.item)];
            Material* m = d.material;
            // Draws of one mesh and material in a row become one instanced draw.
            size_t dj = di + 1;
            while (dj < im.draws.size()) {
                const Draw& e = im.draws[dj];
                const Item& o = im.items[static_cast<size_t>(e.item)];
                if (e.material != m || o.mesh != it.mesh || e.sub != d.sub || o.flip != it.flip ||
                    o.r->receiveShadows != it.r->receiveShadows)
                    break;
                ++dj;
            }
            size_t first = di;
            di = dj;
            bool transparent = m->shader()->transparent() || m->queue() >= 2500;
            if (!skyDone && m->queue() >= 2500) drawSky();
            if (transparent != blending) {
                blending = transparent;
                if (blending) {
                    glEnable(GL_BLEND);
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                    glDepthMask(GL_FALSE);
                } else {
                    glDisable(GL_BLEND);
                    glDepthMask(GL_TRUE);
                }
            }
            if (m->shader()->program() == Shader::Program::Sky) continue;
            const Program& p = m->shader()->program() == Shader::Program::Particles ? im.particles : im.standard;
            im.useProgram(p);
            im.bindMaterial(p, m);
            if (!it.mesh->bind()) continue;
            it.mesh->setInstanceData(im.instanceVbo, first * sizeof(Instance));
            // Front faces are clockwise on screen; a mirrored object or an inverted pass swaps them.
            im.setFront(!(it.flip != invert));
            if (p.receiveShadows >= 0) glUniform1f(p.receiveShadows, it.r->receiveShadows ? 1.f : 0.f);
            Mesh::SubMesh sm = it.mesh->subMesh(d.sub);
            if (sm.count == 0) continue;
            GLsizei count = static_cast<GLsizei>(dj - first);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.count), GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(static_cast<uintptr_t>(sm.start) * sizeof(uint32_t)), count);
            ++stats_.drawCalls;
            stats_.triangles += static_cast<int>(sm.count / 3) * count;
        }
        if (!skyDone) drawSky();
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
        submitMs += msSince(ts);
        callListeners(*cam, 2);
    }

    if (useGl) {
        auto ts = Clock::now();
        // The screen buffer onto the window: resolve samples, then scale.
        glDisable(GL_SCISSOR_TEST);
        GLuint src = im.screen.fbo;
        if (im.screen.samples > 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, im.screen.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, im.screen.resolveFbo);
            glBlitFramebuffer(0, 0, targetW, targetH, 0, 0, targetW, targetH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            src = im.screen.resolveFbo;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        bool same = targetW == Screen::width() && targetH == Screen::height();
        glBlitFramebuffer(0, 0, targetW, targetH, 0, 0, Screen::width(), Screen::height(), GL_COLOR_BUFFER_BIT,
                          same ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, Screen::width(), Screen::height());
        submitMs += msSince(ts);
        stats_.cpuSubmitMs = submitMs;
        stats_.cpuPrepareMs = std::max(0.0, msSince(t0) - submitMs);
        if (overlay_) overlay_();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    stats_.cpuSubmitMs = submitMs;
    stats_.cpuPrepareMs = std::max(0.0, msSince(t0) - submitMs);
}

}  // namespace lj
