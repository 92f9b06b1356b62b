// The shadow pass: the sun's depth map over the first screen camera's surroundings, drawn
// before any camera so every camera's lit surfaces can sample it.
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderPasses.h"
#include "platform/render/Renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace lj {

namespace rendering {

// Does nothing when a framebuffer of this size exists; otherwise it drops the old pair and builds
// a new one. A rebuild leaves the new framebuffer bound but the early return does not, so the
// caller binds it either way.
void ShadowMap::ensure(int s) {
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
    // Sampling then returns the outcome of comparing a reference depth with the stored one, not
    // the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    // There is no colour image here, so drawing and reading colour are both switched off.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Debug::LogError("Shadow map {} is incomplete", s);
}

void ShadowMap::release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (tex) glDeleteTextures(1, &tex);
    // With the names zeroed a second release does nothing, and the next ensure builds afresh.
    fbo = tex = 0;
    size = 0;
}

}  // namespace rendering

using namespace rendering;

// Leaves its result in shadowMat and shadowsOn; on an early return shadowsOn stays false and
// shadowMat keeps its old value. It overwrites the shared visible and instances lists and does not
// restore the framebuffer or viewport, so the next pass must set its own.
void RenderSystem::Impl::shadowPass(FrameContext& f) {
    const QualityPreset& q = f.q;
    // Shadows from the sun over the first screen camera's surroundings.
    shadowsOn = false;
    Camera* shadowCam = nullptr;
    for (Camera* c : order)
        if (!c->targetTexture) {
            shadowCam = c;
            break;
        }
    // When each camera draws into a texture, the first in order stands in.
    if (!shadowCam && !order.empty()) shadowCam = order.front();
    Light* sun = f.sun;
    if (!(f.useGl && q.shadows && sun && sun->shadows && shadowCam)) return;

    Vector3 d = sun->transform().forward();
    Vector3 camPos = shadowCam->transform().position();
    // The box lies mostly ahead of the camera. With a shadowDistance of 100 the centre is 40 ahead
    // and r is 60, so along a view square to the light it reaches from 20 behind to 100 ahead.
    Vector3 centre = camPos + shadowCam->transform().forward() * (q.shadowDistance * 0.4f);
    float r = q.shadowDistance * 0.6f;
    // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
    // sun takes another axis.
    Vector3 up = std::fabs(d.y) > 0.95f ? Vector3::forward() : Vector3::up();
    // The light's view is anchored at the world origin and depends on the sun's direction alone.
    // That keeps the texel grid still while the camera moves, which the snapping below relies on.
    glm::mat4 lv = glm::lookAtRH(glm::vec3(Vector3::zero() - d * 300.f), glm::vec3(0.f), glm::vec3(up));
    // Snap the centre to whole texels so shadows do not crawl as the camera moves.
    glm::vec3 lc = glm::vec3(lv * glm::vec4(glm::vec3(centre), 1.f));
    // With r 60 and a map of 2048, a texel is 120 / 2048 = 0.0586; a centre at 10 is 170.67 texels
    // and snaps down to 170, or 9.961.
    float texel = 2.f * r / static_cast<float>(q.shadowMapSize);
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    // A right-handed view looks along negative z, so -lc.z is the centre's distance in front of
    // the light. The 600 on both sides keeps casters far outside the box's width in depth range; a
    // negative near plane is valid in an orthographic projection.
    glm::mat4 lp = glm::orthoRH_NO(lc.x - r, lc.x + r, lc.y - r, lc.y + r, -lc.z - 600.f, -lc.z + 600.f);
    glm::mat4 lvp = lp * lv;
    Frustum lf;
    lf.from(lvp);
    auto tl = Clock::now();
    visible.clear();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const Item& it = items[static_cast<size_t>(i)];
        // Culling uses the light's box, so a caster the camera cannot see still throws its shadow
        // into view.
        if (it.castShadows && !it.worldSpace && lf.intersects(it.bounds)) visible.push_back(i);
    }
    f.stats.cullMs += msSince(tl);
    auto td = Clock::now();
    // Casters of one mesh draw together.
    std::sort(visible.begin(), visible.end(), [&](int a, int b) {
        // The address order means nothing in itself; it puts equal meshes side by side, as the run
        // search below needs.
        return items[static_cast<size_t>(a)].mesh < items[static_cast<size_t>(b)].mesh;
    });
    instances.clear();
    // The draw loop uses a position in visible as a position in the instance buffer, so both must
    // keep the same order.
    for (int i : visible) pushInstance(items[static_cast<size_t>(i)]);
    f.stats.drawListMs += msSince(td);
    auto ts = Clock::now();
    shadowMap.ensure(q.shadowMapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap.fbo);
    glViewport(0, 0, q.shadowMapSize, q.shadowMapSize);
    // glClear obeys the scissor box and the depth mask, so both are set before the clear.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT);
    resetPassState();
    useProgram(shadow);
    glUniformMatrix4fv(shadow.lightViewProj, 1, GL_FALSE, glm::value_ptr(lvp));
    setCull(false);
    uploadInstances();
    // Each turn draws one run of equal meshes. For A A B the first call draws two instances and
    // counts as an instanced run; the second draws one and does not.
    for (size_t i = 0; i < visible.size();) {
        Mesh* mesh = items[static_cast<size_t>(visible[i])].mesh;
        size_t j = i + 1;
        while (j < visible.size() && items[static_cast<size_t>(visible[j])].mesh == mesh) ++j;
        if (mesh->bind()) {
            // The draw call counts instances from zero, so the attributes are pointed at the run's
            // first entry instead.
            mesh->setInstanceData(instanceVbo, i * sizeof(Instance));
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh->triangles.size()), GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(j - i));
            ++f.stats.drawCalls;
            if (j - i > 1) ++f.stats.instancedRuns;
            f.stats.instances += static_cast<int>(j - i);
        }
        i = j;
    }
    boundMesh = nullptr;
    f.submitMs += msSince(ts);
    // Maps clip space from -1..1 to the 0..1 of texture coordinates and depth: the scale applies
    // first, so -1 becomes 0 and 1 becomes 1.
    glm::mat4 bias = glm::translate(glm::mat4(1.f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.f), glm::vec3(0.5f));
    shadowMat = bias * lvp;
    shadowsOn = true;
}

}  // namespace lj
