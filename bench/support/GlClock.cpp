/*
 * Times OpenGL calls by swapping libepoxy's function pointers for wrappers that read the
 * time-stamp counter before and after the real call. install() puts the wrappers in and, the first
 * time, notes the steady clock and the counter side by side; timed() appends a record to a shared
 * log; between() and byEntry() use that pair to turn steady-clock times into counter values and
 * sum the records that start between them. install() has to come before these queries, and the log
 * has no lock, so calls and queries belong on one thread.
 */
#include "support/GlClock.h"

#include <epoxy/gl.h>
#include <x86intrin.h>

#include <algorithm>
#include <cstdint>

namespace glclock {
namespace {

struct Call {
    uint64_t start;  // time-stamp counter
    uint32_t ticks;
    // Index into g_names.
    uint32_t entry;
};
std::vector<Call> g_calls;
std::vector<const char*> g_names;
std::vector<void (*)()> g_restore;
bool g_installed = false;
uint64_t g_tsc0 = 0;
Clock::time_point g_steady0;

// Room for a frame's calls many times over, so recording never allocates mid-frame.
constexpr size_t kRoom = 1 << 20;

// The record is made in a destructor, after the real call has returned, so one body serves
// functions that return void and those that return a value.
template <class F, class... A>
decltype(auto) timed(uint32_t entry, F real, A... a) {
    struct Stop {
        uint32_t entry;
        uint64_t t0 = __rdtsc();
        ~Stop() {
            const uint64_t t1 = __rdtsc();
            // Past kRoom records the call still runs but is not logged. Ticks are capped at
            // UINT32_MAX, about 1.4 s on a 3 GHz counter, instead of wrapping to a small number.
            if (g_calls.size() < kRoom) g_calls.push_back({t0, static_cast<uint32_t>(std::min<uint64_t>(t1 - t0, UINT32_MAX)), entry});
        }
    } stop{entry};
    return real(a...);
}

void noop() {}

// Counter ticks per nanosecond, from the time since install().
double ticksPerNs() {
    const uint64_t t = __rdtsc();
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - g_steady0).count();
    // 3,000,000 ticks over 1,000,000 ns give 3.0. The rate is worked out anew for each query, over
    // the whole time since the first install().
    return ns > 0.0 ? static_cast<double>(t - g_tsc0) / ns : 1.0;
}

uint64_t tscAt(Clock::time_point p, double perNs) {
    const double ns = std::chrono::duration<double, std::nano>(p - g_steady0).count();
    // At 3 ticks per ns, a point 2000 ns after the base is g_tsc0 + 6000. An earlier point is held
    // at the base, as a negative double must not be converted to unsigned.
    return g_tsc0 + static_cast<uint64_t>(std::max(0.0, ns * perNs));
}

}  // namespace

// One wrapper per entry point: the real pointer is kept in a static of its own block, the
// wrapper a captureless generic lambda converted to the pointer's type.
#define LJ_GLCLOCK_WRAP(name)                                                                      \
    {                                                                                              \
        static decltype(epoxy_##name) real = nullptr;                                              \
        static uint32_t entry = 0;                                                                 \
        real = epoxy_##name;                                                                       \
        entry = static_cast<uint32_t>(g_names.size());                                             \
        g_names.push_back(#name);                                                                  \
        epoxy_##name = [](auto... a) -> decltype(auto) { return timed(entry, real, a...); };       \
        g_restore.push_back([] { epoxy_##name = real; });                                          \
    }

void install() {
    // Wrapping twice would store the wrapper itself in `real`, and the next GL call would recurse
    // without end.
    if (g_installed) return;
    g_installed = true;
    // The base pair is kept over a reinstall, so records already in the log stay on the same time
    // scale.
    if (!g_tsc0) {
        g_steady0 = Clock::now();
        g_tsc0 = __rdtsc();
    }
    g_calls.reserve(kRoom);
    // Entry numbers restart at 0 and follow the order below (glActiveTexture 0, glAttachShader 1),
    // so a reinstall gives each function its old number and earlier records still match.
    g_names.clear();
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

// Only the pointers go back; the log, names and time base stay, so between() and byEntry() still
// answer afterwards.
void uninstall() {
    for (auto restore : g_restore) restore();
    g_restore.clear();
    g_installed = false;
}

// Keeps the vector's capacity, so the room reserved by install() is still there.
void clear() { g_calls.clear(); }

Span between(Clock::time_point from, Clock::time_point to) {
    Span s;
    const double perNs = ticksPerNs();
    const uint64_t a = tscAt(from, perNs), b = tscAt(to, perNs);
    uint64_t ticks = 0;
    // A call belongs to the window by its start alone: one that begins inside and ends after `to`
    // counts in full. Both ends are inclusive.
    for (const Call& c : g_calls)
        if (c.start >= a && c.start <= b) {
            ++s.calls;
            ticks += c.ticks;
        }
    // Ticks to ns to ms: 6,000,000 ticks at 3 per ns are 2,000,000 ns, or 2 ms.
    s.ms = static_cast<double>(ticks) / perNs * 1e-6;
    return s;
}

std::vector<Entry> byEntry(Clock::time_point from, Clock::time_point to) {
    std::vector<Entry> out(g_names.size());
    for (size_t i = 0; i < out.size(); ++i) out[i].name = g_names[i];
    const double perNs = ticksPerNs();
    const uint64_t a = tscAt(from, perNs), b = tscAt(to, perNs);
    for (const Call& c : g_calls)
        if (c.start >= a && c.start <= b && c.entry < out.size()) {
            ++out[c.entry].span.calls;
            out[c.entry].span.ms += static_cast<double>(c.ticks) / perNs * 1e-6;
        }
    // Unused entries go only after the summing, because until then a position in `out` has to
    // equal the entry number.
    out.erase(std::remove_if(out.begin(), out.end(), [](const Entry& e) { return e.span.calls == 0; }), out.end());
    std::sort(out.begin(), out.end(), [](const Entry& x, const Entry& y) { return x.span.ms > y.span.ms; });
    return out;
}

double overheadNsPerCall() {
    // The same wrapper round a function that does nothing: all it costs is ours. The least
    // of a few runs, since on a busy machine one of them may lose the core half way.
    constexpr int kCalls = 40000, kRuns = 5;
    const size_t before = g_calls.size();
    void (*volatile real)() = noop;  // read each time, so the call is not folded away
    double best = 0.0;
    for (int run = 0; run < kRuns; ++run) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kCalls; ++i) timed(0, static_cast<void (*)()>(real));
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kCalls;
        if (run == 0 || ns < best) best = ns;
        // Drops the run's own records, logged under entry 0, so they neither show up as GL calls
        // nor use up room for the next run.
        g_calls.resize(before);
    }
    return best;
}

}  // namespace glclock
