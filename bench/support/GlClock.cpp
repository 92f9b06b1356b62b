#include "support/GlClock.h"

#include <epoxy/gl.h>

#include <vector>

namespace glclock {
namespace {

struct Call {
    Clock::time_point start;
    Clock::duration spent;
};
std::vector<Call> g_calls;
std::vector<void (*)()> g_restore;
bool g_installed = false;

// Room for a frame's calls many times over, so recording never allocates mid-frame.
constexpr size_t kRoom = 1 << 20;

template <class F, class... A>
decltype(auto) timed(F real, A... a) {
    struct Stop {
        Clock::time_point t0 = Clock::now();
        ~Stop() {
            if (g_calls.size() < kRoom) g_calls.push_back({t0, Clock::now() - t0});
        }
    } stop;
    return real(a...);
}

void noop() {}

}  // namespace

// One wrapper per entry point: the real pointer is kept in a static of its own block, the
// wrapper a captureless generic lambda converted to the pointer's type.
#define LJ_GLCLOCK_WRAP(name)                                                  \
    {                                                                          \
        static decltype(epoxy_##name) real = nullptr;                          \
        real = epoxy_##name;                                                   \
        epoxy_##name = [](auto... a) -> decltype(auto) { return timed(real, a...); }; \
        g_restore.push_back([] { epoxy_##name = real; });                      \
    }

void install() {
    if (g_installed) return;
    g_installed = true;
    g_calls.reserve(kRoom);
    LJ_GLCLOCK_WRAP(glActiveTexture)
    LJ_GLCLOCK_WRAP(glAttachShader)
    LJ_GLCLOCK_WRAP(glBindBuffer)
    LJ_GLCLOCK_WRAP(glBindBufferBase)
    LJ_GLCLOCK_WRAP(glBindFramebuffer)
    LJ_GLCLOCK_WRAP(glBindRenderbuffer)
    LJ_GLCLOCK_WRAP(glBindTexture)
    LJ_GLCLOCK_WRAP(glBindVertexArray)
    LJ_GLCLOCK_WRAP(glBlendFuncSeparate)
    LJ_GLCLOCK_WRAP(glBlitFramebuffer)
    LJ_GLCLOCK_WRAP(glBufferData)
    LJ_GLCLOCK_WRAP(glBufferSubData)
    LJ_GLCLOCK_WRAP(glCheckFramebufferStatus)
    LJ_GLCLOCK_WRAP(glClear)
    LJ_GLCLOCK_WRAP(glClearColor)
    LJ_GLCLOCK_WRAP(glColorMask)
    LJ_GLCLOCK_WRAP(glDeleteBuffers)
    LJ_GLCLOCK_WRAP(glDeleteTextures)
    LJ_GLCLOCK_WRAP(glDepthFunc)
    LJ_GLCLOCK_WRAP(glDepthMask)
    LJ_GLCLOCK_WRAP(glDisable)
    LJ_GLCLOCK_WRAP(glDrawArrays)
    LJ_GLCLOCK_WRAP(glDrawBuffers)
    LJ_GLCLOCK_WRAP(glDrawElements)
    LJ_GLCLOCK_WRAP(glDrawElementsInstanced)
    LJ_GLCLOCK_WRAP(glEnable)
    LJ_GLCLOCK_WRAP(glEnableVertexAttribArray)
    LJ_GLCLOCK_WRAP(glFramebufferTexture2D)
    LJ_GLCLOCK_WRAP(glFrontFace)
    LJ_GLCLOCK_WRAP(glGenBuffers)
    LJ_GLCLOCK_WRAP(glGenerateMipmap)
    LJ_GLCLOCK_WRAP(glGenTextures)
    LJ_GLCLOCK_WRAP(glGenVertexArrays)
    LJ_GLCLOCK_WRAP(glGetIntegerv)
    LJ_GLCLOCK_WRAP(glPixelStorei)
    LJ_GLCLOCK_WRAP(glReadPixels)
    LJ_GLCLOCK_WRAP(glScissor)
    LJ_GLCLOCK_WRAP(glTexImage2D)
    LJ_GLCLOCK_WRAP(glTexParameteri)
    LJ_GLCLOCK_WRAP(glTexSubImage2D)
    LJ_GLCLOCK_WRAP(glUniform1f)
    LJ_GLCLOCK_WRAP(glUniform1i)
    LJ_GLCLOCK_WRAP(glUniform2f)
    LJ_GLCLOCK_WRAP(glUniform4f)
    LJ_GLCLOCK_WRAP(glUniform4fv)
    LJ_GLCLOCK_WRAP(glUniformMatrix4fv)
    LJ_GLCLOCK_WRAP(glUseProgram)
    LJ_GLCLOCK_WRAP(glVertexAttribDivisor)
    LJ_GLCLOCK_WRAP(glVertexAttribPointer)
    LJ_GLCLOCK_WRAP(glViewport)
}

#undef LJ_GLCLOCK_WRAP

void uninstall() {
    for (auto restore : g_restore) restore();
    g_restore.clear();
    g_installed = false;
}

void clear() { g_calls.clear(); }

Span between(Clock::time_point from, Clock::time_point to) {
    Span s;
    Clock::duration d{};
    for (const Call& c : g_calls)
        if (c.start >= from && c.start <= to) {
            ++s.calls;
            d += c.spent;
        }
    s.ms = std::chrono::duration<double, std::milli>(d).count();
    return s;
}

double overheadNsPerCall() {
    // The same wrapper round a function that does nothing: all it costs is ours.
    constexpr int kCalls = 200000;
    const size_t before = g_calls.size();
    void (*real)() = noop;
    const auto t0 = Clock::now();
    for (int i = 0; i < kCalls; ++i) timed(real);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    g_calls.resize(before);
    return ns / kCalls;
}

}  // namespace glclock
