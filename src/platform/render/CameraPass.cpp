// One camera's pass: what it sees, the order it draws in, the lights it is lit by, its
// target, and the draws of its opaque queue.
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderPasses.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace lj {

using namespace rendering;

namespace {

glm::vec4 vec(const Color& c, float s = 1.f) { return {c.r * s, c.g * s, c.b * s, c.a}; }

// Fog densities that leave a tenth of the colour at the draw distance: ln 10 for the
// exponential fog and its square root for the squared one.
constexpr float kFogAtDrawDistanceExp = 2.3026f;
constexpr float kFogAtDrawDistanceExp2 = 1.5174f;

// Both the sort key and the blend state ask this, so a draw sorted back to front is also drawn
// with blending. A transparent shader in a low queue counts as blended too.
bool drawsBlended(const Material* m) { return m->shader()->transparent() || m->queue() >= kTransparentQueue; }

}  // namespace

// Fills visible with indices into items, which buildDrawList copies into the draws. The items must
// therefore keep their places until the camera's draws have been submitted.
void RenderSystem::Impl::cull(const Camera& cam, const CameraView& v, FrameContext& f) {
    const QualityPreset& q = f.q;
    Frustum fr;
    fr.from(v.viewProj);
    // A map seen from above shows all its view, however far from the camera.
    const float drawDist2 = cam.useDrawDistance ? q.drawDistance * q.drawDistance : std::numeric_limits<float>::infinity();
    visible.clear();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const Item& it = items[static_cast<size_t>(i)];
        if (!(cam.cullingMask & (1 << (it.layer & 31)))) continue;
        // The distance goes to the nearest point of the box and is 0 inside it, so a large object
        // around the camera is not cut because its centre is far away.
        const float d2 = it.bounds.SqrDistance(v.camPos);
        if (d2 > drawDist2) continue;
        if (cam.useDrawDistance) {
            // The near limit is included and the far one is not. Of two items at the same distance
            // with ranges 0 to 50 and 50 to 200, exactly one is kept at 50 m.
            if (d2 < it.nearDistance * it.nearDistance || d2 >= it.farDistance * it.farDistance) continue;
        } else if (it.nearDistance > 0.f) {
            // Without a draw distance the ranges are not measured: items whose range starts at 0
            // stay at any distance, and those meant for farther away are dropped, so the two do
            // not overlap.
            continue;
        }
        if (!fr.intersects(it.bounds)) continue;
        it.r->visibleFrame = f.frame;
        visible.push_back(i);
    }
    // Added rather than assigned, so a renderer seen by two cameras sharing these stats counts
    // twice.
    f.stats.visibleRenderers += static_cast<int>(visible.size());
}

void RenderSystem::Impl::buildDrawList(const Camera& cam, const CameraView& v) {
    // Draw list: opaque by queue, program and material; blended back to front.
    draws.clear();
    glm::vec3 forward = glm::vec3(cam.transform().forward());
    for (int i : visible) {
        const Item& it = items[static_cast<size_t>(i)];
        int subs = it.mesh->subMeshCount();
        for (int s = 0; s < subs; ++s) {
            const auto& mats = it.r->sharedMaterials;
            // Submeshes beyond the end of the material list reuse the last material: four
            // submeshes with two materials take 0, 1, 1, 1. A null material or one without a
            // shader drops that submesh only.
            Material* m = mats.empty() ? nullptr : mats[std::min(static_cast<size_t>(s), mats.size() - 1)].get();
            if (!m || !m->shader()) continue;
            Draw d;
            d.item = i;
            d.sub = s;
            d.material = m;
            // Depth along the view direction, not straight-line distance; it is negative when the
            // box centre lies behind the camera.
            d.dist = glm::dot(glm::vec3(it.bounds.center) - glm::vec3(v.camPos), forward);
            uint64_t queue = static_cast<uint64_t>(std::clamp(m->queue(), 0, 65535));
            if (drawsBlended(m)) {
                // Far draws get the smaller number and so sort first: 50 m gives 99500 and 10 m
                // gives 99900. Depths closer than about 0.1 m can tie, and everything beyond 10 km
                // gets 0.
                uint32_t far = static_cast<uint32_t>(std::clamp(100000.f - d.dist * 10.f, 0.f, 4.0e9f));
                d.key = (queue << 48) | static_cast<uint64_t>(far);
            } else {
                uint64_t prog = static_cast<uint64_t>(m->shader()->program());
                uint64_t mat = (reinterpret_cast<uintptr_t>(m) >> 4) & 0xFFFFFFull;
                uint64_t mesh = (reinterpret_cast<uintptr_t>(it.mesh) >> 4) & 0xFFFFull;
                // The queue sits above bit 48, then the program from bit 40, the material from bit
                // 16 and the mesh below it. The pointer bits only bring equal materials and meshes
                // together; two different ones may share them, which is harmless because
                // submitDraws compares the full pointers before joining draws.
                d.key = (queue << 48) | (prog << 40) | (mat << 16) | mesh;
            }
            draws.push_back(d);
        }
    }
    std::sort(draws.begin(), draws.end(), [](const Draw& a, const Draw& b) {
        if (a.key != b.key) return a.key < b.key;
        // std::sort is not stable, so equal keys are settled by item index. Otherwise blended
        // objects at equal depth could swap places from frame to frame.
        return a.item < b.item;
    });
}

void RenderSystem::Impl::fillFrameBlock(const CameraView& v, const FrameContext& f, const std::vector<Light*>& lights) {
    const QualityPreset& q = f.q;
    Light* sun = f.sun;
    // Lights: the nearest local ones that can reach what this camera sees.
    FrameBlock& fb = block;
    // Starts from the defaults, so a camera without a sun or fog does not inherit the values of
    // the camera before it. bindTarget uploads the block, so it has to be filled by then.
    fb = FrameBlock{};
    fb.view = v.view;
    fb.proj = v.proj;
    fb.viewProj = v.viewProj;
    fb.shadowMat = shadowMat;
    // Cutting the view to its 3x3 part drops the translation: the sky turns with the camera but
    // never comes nearer as it moves.
    fb.invSkyViewProj = glm::inverse(v.proj * glm::mat4(glm::mat3(v.view)));
    fb.camPos = glm::vec4(glm::vec3(v.camPos), shadowsOn ? 1.f : 0.f);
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
    if (RenderSettings::fog && v.fog) {
        float mode = RenderSettings::fogMode == FogMode::Linear ? 1.f
                     : RenderSettings::fogMode == FogMode::Exponential ? 2.f : 3.f;
        float density = RenderSettings::fogDensity, start = RenderSettings::fogStartDistance,
              end = RenderSettings::fogEndDistance;
        // The haze has all but hidden the land where the draw distance ends, so nothing
        // pops in at its edge: at least 90% fog there, however thin the scene's own.
        if (std::isfinite(v.drawDistance) && v.drawDistance > 0.f) {
            const float d = v.drawDistance;
            // At a draw distance of 500 m, linear fog ends at 500 at the latest, exponential
            // density is at least 0.0046 and squared density at least 0.0030. Fog the scene has
            // already made thicker is kept.
            if (mode == 1.f) end = std::min(end, d);
            else if (mode == 2.f) density = std::max(density, kFogAtDrawDistanceExp / d);
            else density = std::max(density, kFogAtDrawDistanceExp2 / d);
            // The end may just have been pulled in, so the start follows it and the range never
            // runs backwards.
            start = std::min(start, end);
        }
        fb.fogParams = {mode, density, start, end};
    }
    struct Cand {
        Light* l;
        float score;
    };
    std::array<Cand, 64> cands;
    int nc = 0;
    for (Light* l : lights) {
        if (l->type == LightType::Directional || !l->isActiveAndEnabled() || l->intensity <= 0.f || nc >= 64) continue;
        // Measured to the edge of the light's reach and negative inside it. A light 30 m away with
        // range 25 scores 5 and goes ahead of one 10 m away with range 2, which scores 8.
        float dist = Vector3::Distance(l->transform().position(), v.camPos) - l->range;
        if (dist > q.drawDistance) continue;
        cands[static_cast<size_t>(nc++)] = {l, dist};
    }
    std::sort(cands.begin(), cands.begin() + nc, [](const Cand& a, const Cand& b) { return a.score < b.score; });
    // The smallest limit wins: the candidates found, the size of the block's arrays or the quality
    // level's budget.
    int nl = std::min({nc, kMaxLights, q.maxLocalLights});
    for (int i = 0; i < nl; ++i) {
        Light* l = cands[static_cast<size_t>(i)].l;
        size_t k = static_cast<size_t>(i);
        fb.lightPos[k] = glm::vec4(glm::vec3(l->transform().position()), std::max(l->range, 0.01f));
        fb.lightColor[k] = vec(l->color, l->intensity);
        // Overwrites the alpha that vec stored: w carries the kind of light, 2 for a spot and 1
        // for the others.
        fb.lightColor[k].w = l->type == LightType::Spot ? 2.f : 1.f;
        float half = Mathf::Clamp(l->spotAngle, 1.f, 179.f) * 0.5f * Mathf::Deg2Rad;
        fb.lightDir[k] = glm::vec4(glm::vec3(l->transform().forward()), std::cos(half));
        // The cosine of a cone at 80% of the half angle, beside the full one in lightDir. A 60
        // degree spot stores cos 30 = 0.866 there and cos 24 = 0.914 here.
        fb.lightMisc[k] = glm::vec4(std::cos(half * 0.8f), 0.f, 0.f, 0.f);
    }
    fb.counts = glm::ivec4(nl, 0, 0, 0);
    fb.time = glm::vec4(Time::time(), 0.f, 0.f, 0.f);
}

// Returns false when the viewport covers no pixel; nothing has been cleared or uploaded then, and
// skyPass is left as it was. The time spent is added to submitMs either way.
bool RenderSystem::Impl::bindTarget(const Camera& cam, FrameContext& f, bool& skyPass) {
    auto ts = Clock::now();
    // Target and viewport.
    int tw, th;
    if (cam.targetTexture) {
        glBindFramebuffer(GL_FRAMEBUFFER, cam.targetTexture->framebuffer());
        tw = cam.targetTexture->width();
        th = cam.targetTexture->height();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
        tw = f.targetW;
        th = f.targetH;
    }
    Rect r = cam.rect;
    int vx = static_cast<int>(std::lround(Mathf::Clamp01(r.x) * static_cast<float>(tw)));
    int vy = static_cast<int>(std::lround(Mathf::Clamp01(r.y) * static_cast<float>(th)));
    // Both edges are rounded before subtracting, so neighbouring viewports meet exactly: halves of
    // an 801 pixel target get 401 and 400 pixels, with no gap or overlap.
    int vw = static_cast<int>(std::lround(Mathf::Clamp01(r.x + r.width) * static_cast<float>(tw))) - vx;
    int vh = static_cast<int>(std::lround(Mathf::Clamp01(r.y + r.height) * static_cast<float>(th))) - vy;
    if (vw <= 0 || vh <= 0) {
        f.submitMs += msSince(ts);
        return false;
    }
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport and obeys the scissor, so without this a small viewport would
    // wipe the whole target.
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    // glClear also obeys the write masks, so a depth mask left off by blended draws would keep the
    // old depth.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A skybox material with another program is not drawn as sky; the camera then shows just its
    // background colour.
    skyPass = cam.clearFlags == CameraClearFlags::Skybox && RenderSettings::skybox &&
              RenderSettings::skybox->shader() && RenderSettings::skybox->shader()->program() == Shader::Program::Sky;
    if (cam.clearFlags == CameraClearFlags::Skybox || cam.clearFlags == CameraClearFlags::SolidColor) {
        Color bg = cam.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clearFlags == CameraClearFlags::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    uploadFrameBlock();
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shadowsOn ? shadowMap.tex : 0);
    // Back to unit 0, so that later texture binds do not replace the shadow map on unit 2.
    glActiveTexture(GL_TEXTURE0);
    f.submitMs += msSince(ts);
    return true;
}

ScenePass RenderSystem::Impl::beginScene(bool skyPass) {
    ScenePass pass;
    pass.invert = GL::invertCulling;
    pass.skyPending = skyPass;
    resetPassState();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    instances.clear();
    // One instance per draw, in sorted order and including draws that are skipped later, so an
    // index into draws is also an index into the instance buffer. submitDraws depends on this.
    for (const Draw& d : draws) pushInstance(items[static_cast<size_t>(d.item)]);
    uploadInstances();
    return pass;
}

// Returns the index of the first draw in the transparent queue, or the size of the list when there
// is none; the blended draws can continue from there.
size_t RenderSystem::Impl::drawOpaque(ScenePass& pass, FrameContext& f) { return submitDraws(pass, 0, true, f); }

size_t RenderSystem::Impl::submitDraws(ScenePass& pass, size_t begin, bool stopAtTransparentQueue, FrameContext& f) {
    for (size_t di = begin; di < draws.size();) {
        const Draw& d = draws[di];
        Item& it = items[static_cast<size_t>(d.item)];
        Material* m = d.material;
        // The list is sorted by queue first: the first draw of the transparent queue ends the opaque ones.
        if (stopAtTransparentQueue && m->queue() >= kTransparentQueue) return di;
        // Draws of one mesh and material in a row become one instanced draw.
        size_t dj = di + 1;
        while (dj < draws.size()) {
            const Draw& e = draws[dj];
            const Item& o = items[static_cast<size_t>(e.item)];
            // Flip and shadow receiving are set once per draw call, so instances that differ in
            // them cannot share one.
            if (e.material != m || o.mesh != it.mesh || e.sub != d.sub || o.flip != it.flip ||
                o.receiveShadows != it.receiveShadows)
                break;
            ++dj;
        }
        size_t first = di;
        // Moved on before the checks below, so that a continue skips the whole run instead of
        // looping on it.
        di = dj;
        // Blended materials below the transparent queue draw among the opaque ones.
        setBlending(pass, drawsBlended(m));
        if (m->shader()->program() == Shader::Program::Sky) continue;
        const Program& p = m->shader()->program() == Shader::Program::Particles ? particles : standard;
        useProgram(p);
        bindMaterial(p, m);
        if (!it.mesh->bind()) continue;
        // The instance attributes start at the run's first entry, because GL 3.3 and ES 3.0 have
        // no base instance parameter: a run starting at draw 12 skips 12 instances.
        it.mesh->setInstanceData(instanceVbo, first * sizeof(Instance));
        // Front faces are clockwise on screen; a mirrored object or an inverted pass swaps them.
        setFront(!(it.flip != pass.invert));
        p.set1(Program::kReceiveShadows, p.receiveShadows, it.receiveShadows ? 1.f : 0.f);
        Mesh::SubMesh sm = it.mesh->subMesh(d.sub);
        if (sm.count == 0) continue;
        GLsizei count = static_cast<GLsizei>(dj - first);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.count), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(sm.start) * sizeof(uint32_t)), count);
        ++f.stats.drawCalls;
        if (count > 1) ++f.stats.instancedRuns;
        f.stats.instances += count;
        f.stats.triangles += static_cast<int>(sm.count / 3) * count;
    }
    return draws.size();
}

void RenderSystem::Impl::endScene() {
    glDisable(GL_BLEND);
    // Depth writes come back on for the next clear, and unbinding the vertex array keeps later
    // buffer binds from changing the last mesh's.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace lj
