// What a camera draws after its opaque queue: the sky, over the pixels nothing opaque
// covered, then the blended surfaces back to front.
#include "platform/render/RenderPasses.h"

#include <algorithm>

namespace lj {

using namespace rendering;

// The skybox material must be set, as it is used without a check. Missing optional values fall
// back to a white sun of size 0, no stars and an exposure of 1.
void RenderSystem::Impl::drawSky(ScenePass& pass, FrameContext& f) {
    pass.skyPending = false;
    Material* sm = RenderSettings::skybox.get();
    useProgram(sky);
    // A different vertex array is bound below, so the remembered mesh no longer holds.
    boundMesh = nullptr;
    Color top = sm->GetColor("_SkyTop"), hor = sm->GetColor("_SkyHorizon"), gr = sm->GetColor("_SkyGround");
    Color sc = sm->HasValue("_SunColor") ? sm->GetColor("_SunColor") : Color::white();
    glUniform4f(sky.skyTop, top.r, top.g, top.b, 1.f);
    glUniform4f(sky.skyHorizon, hor.r, hor.g, hor.b, 1.f);
    glUniform4f(sky.skyGround, gr.r, gr.g, gr.b, 1.f);
    glUniform4f(sky.skySun, sc.r, sc.g, sc.b, sm->GetFloat("_SunSize", 0.f));
    glUniform4f(sky.skyMisc, sm->GetFloat("_Stars", 0.f), sm->GetFloat("_Exposure", 1.f), 0.f, 0.f);
    const auto& peaks = RenderSettings::distantPeaks;
    const int np = std::min(static_cast<int>(peaks.size()), RenderSettings::kMaxDistantPeaks);
    glUniform1i(sky.peakCount, np);
    // The guard matters because an empty list has no first element to point at.
    if (np > 0) glUniform4fv(sky.peaks, np, &peaks[0].x);
    setCull(false);
    glDepthMask(GL_FALSE);
    // The draw reads no vertex attributes, but a core profile still requires a bound vertex array.
    if (!emptyVao) glGenVertexArrays(1, &emptyVao);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    ++f.stats.drawCalls;
}

void RenderSystem::Impl::drawTransparent(ScenePass& pass, size_t begin, FrameContext& f) {
    submitDraws(pass, begin, false, f);
}

// pass.blending mirrors the GL state so that repeated calls cost nothing; blending changed
// elsewhere would make it wrong.
void RenderSystem::Impl::setBlending(ScenePass& pass, bool on) {
    if (on == pass.blending) return;
    pass.blending = on;
    if (on) {
        glEnable(GL_BLEND);
        // Alpha builds up as coverage: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

}  // namespace lj
