// The screen buffer the screen cameras draw into, its way onto the window, and the overlay
// (the user interface) drawn over the finished picture.
#include "platform/core/Log.h"
#include "platform/render/RenderPasses.h"
#include "platform/render/Screen.h"

namespace lj {

namespace rendering {

// Rebuilds the colour and depth buffers, plus a single-sampled texture to resolve into when there
// are samples. Needs a current GL context, and changes the framebuffer binding when it rebuilds.
void ScreenTarget::ensure(int width, int height, int wantSamples) {
    if (fbo && w == width && h == height && samples == wantSamples) return;
    // Must come before the new size is stored, since release() zeroes w and h.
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
    // Depth takes the same sample count as colour; with differing counts the framebuffer would be
    // incomplete.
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

// Zeroing the names makes a second call harmless and tells ensure() that there is nothing to
// reuse.
void ScreenTarget::release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
    if (resolveTex) glDeleteTextures(1, &resolveTex);
    fbo = color = depth = resolveFbo = resolveTex = 0;
    w = h = 0;
}

}  // namespace rendering

using namespace rendering;

void RenderSystem::Impl::prepareScreen(FrameContext& f, int width, int height) {
    // The size is recorded in headless runs too; only the buffers need GL.
    f.targetW = width;
    f.targetH = height;
    if (!f.useGl) return;
    auto ts = Clock::now();
    screen.ensure(width, height, f.q.antiAliasing);
    // Counted as submit time, which render() subtracts from the total to get the preparation time.
    f.submitMs += msSince(ts);
}

void RenderSystem::Impl::presentScreen(FrameContext& f) {
    auto ts = Clock::now();
    int targetW = f.targetW, targetH = f.targetH;
    // The screen buffer onto the window: resolve samples, then scale.
    glDisable(GL_SCISSOR_TEST);
    GLuint src = screen.fbo;
    if (screen.samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screen.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screen.resolveFbo);
        // GL resolves samples only between rectangles of equal size, so scaling to the window has
        // to be a second blit.
        glBlitFramebuffer(0, 0, targetW, targetH, 0, 0, targetW, targetH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        src = screen.resolveFbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // At scale 1 the pixels are copied exactly. With "Low" on a 1280x720 window, a 640x360 picture
    // is stretched to twice its width and height, with linear filtering to smooth it.
    bool same = targetW == Screen::width() && targetH == Screen::height();
    glBlitFramebuffer(0, 0, targetW, targetH, 0, 0, Screen::width(), Screen::height(), GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    // Sets up what the overlay drawer is promised: the window's framebuffer bound and a viewport
    // over all of it, not the smaller internal size.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::width(), Screen::height());
    f.submitMs += msSince(ts);
}

void RenderSystem::Impl::drawOverlay(const std::function<void()>& overlay) {
    // The window's framebuffer is bound and the viewport covers it (see setOverlayDrawer).
    if (overlay) overlay();
    // The overlay may have bound framebuffers of its own, so the window's is bound again before
    // the frame ends.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace lj
