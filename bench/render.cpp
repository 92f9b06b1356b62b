// The renderer on a town block: about 2,000 objects, 300 k triangles, 8 local lights and
// one mirror camera, drawn at 1280×720 offscreen (Mesa's software GL when there is no GPU).
// Reports frames per second at quality levels 0, 2 and 3, and the CPU time spent before
// any GL call (culling, sorting, light choice) and issuing the calls.
//
// Also counts heap allocations per steady frame: malloc and its kin are replaced for the
// whole process, so the GL driver's allocations are seen too. Each allocation is put down
// to whoever called into the allocator first, past the C and C++ runtimes: this program
// (our engine and game code, linked in) or a shared library (the GL driver, SDL, epoxy);
// allocations on threads other than the main one are the driver's workers. The figure to
// keep for our code is 0, headless and windowed.
//
//   bench_render                      the benchmark
//   LJ_SCREENSHOT=town.png bench_render   also saves one frame of the block at quality 3
#include "content/TownBlock.h"
#include "platform/core/Core.h"
#include "platform/media/ScreenCapture.h"
#include "platform/render/Display.h"
#include "platform/render/Gl.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/GlUiRenderer.h"

#include <benchmark/benchmark.h>

#include <execinfo.h>
#include <link.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------- allocation counter

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace counter {

enum Kind { Ours, Runtime, Library };
struct Range {
    uintptr_t lo, hi;
    Kind kind;
};
Range g_ranges[1024];
int g_rangeCount = 0;
pthread_t g_main;
std::atomic<bool> g_on{false};
std::atomic<long> g_ours{0}, g_library{0}, g_workers{0};
thread_local bool t_inside = false;

Kind kindOf(const void* a) {
    auto x = reinterpret_cast<uintptr_t>(a);
    for (int i = 0; i < g_rangeCount; ++i)
        if (x >= g_ranges[i].lo && x < g_ranges[i].hi) return g_ranges[i].kind;
    return Library;
}

// The code of every loaded object, by who it belongs to.
void mapObjects() {
    g_rangeCount = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* n = info->dlpi_name ? info->dlpi_name : "";
            Kind k = Library;
            if (!*n) k = Ours;  // the program itself
            else if (std::strstr(n, "/libc.so") || std::strstr(n, "/libstdc++") || std::strstr(n, "/libgcc_s") ||
                     std::strstr(n, "/libm.so") || std::strstr(n, "/ld-linux"))
                k = Runtime;
            for (int i = 0; i < info->dlpi_phnum && g_rangeCount < 1024; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
                uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
                g_ranges[g_rangeCount++] = {lo, lo + ph.p_memsz, k};
            }
            return 0;
        },
        nullptr);
}

// Called by the replaced allocator functions only: frame 0 is here, frame 1 the function
// the caller called.
__attribute__((noinline)) void note() {
    if (!g_on.load(std::memory_order_relaxed) || t_inside) return;
    t_inside = true;
    if (!pthread_equal(pthread_self(), g_main)) {
        g_workers.fetch_add(1, std::memory_order_relaxed);
    } else {
        void* frames[32];
        int n = backtrace(frames, 32);
        Kind k = Library;
        for (int i = 2; i < n; ++i) {
            k = kindOf(frames[i]);
            if (k != Runtime) break;
        }
        (k == Ours ? g_ours : g_library).fetch_add(1, std::memory_order_relaxed);
    }
    t_inside = false;
}

void start() {
    static bool ready = [] {
        g_main = pthread_self();
        void* f[4];
        backtrace(f, 4);  // loads the unwinder before anything is counted
        return true;
    }();
    (void)ready;
    mapObjects();  // the GL driver is loaded with the context
    g_ours = 0;
    g_library = 0;
    g_workers = 0;
    g_on = true;
}
void stop() { g_on = false; }

struct PerFrame {
    double ours, library, workers;
};

// The counts since start(), per frame, also set as the benchmark's counters.
PerFrame perFrame(benchmark::State& state, long frames) {
    const double n = static_cast<double>(std::max(frames, 1L));
    const PerFrame p{static_cast<double>(g_ours.load()) / n, static_cast<double>(g_library.load()) / n,
                     static_cast<double>(g_workers.load()) / n};
    state.counters["allocs_ours"] = p.ours;
    state.counters["allocs_driver"] = p.library;
    state.counters["allocs_driver_threads"] = p.workers;
    return p;
}

}  // namespace counter

extern "C" {
__attribute__((noinline)) void* malloc(size_t n) {
    counter::note();
    return __libc_malloc(n);
}
__attribute__((noinline)) void* calloc(size_t n, size_t s) {
    counter::note();
    return __libc_calloc(n, s);
}
__attribute__((noinline)) void* realloc(void* p, size_t n) {
    counter::note();
    return __libc_realloc(p, n);
}
__attribute__((noinline)) void* memalign(size_t a, size_t n) {
    counter::note();
    return __libc_memalign(a, n);
}
__attribute__((noinline)) void* aligned_alloc(size_t a, size_t n) {
    counter::note();
    return __libc_memalign(a, n);
}
__attribute__((noinline)) int posix_memalign(void** out, size_t a, size_t n) {
    counter::note();
    void* p = __libc_memalign(a, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}

namespace {

bool g_open = false;
lj::content::TownBlockInfo g_info;

bool setUp() {
    if (g_open) return true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    lj::Debug::setQuiet(true);
    lj::DisplayOptions o;
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    o.hidden = true;
    if (!lj::Display::open(o)) return false;
    lj::Engine::instance().reset();
    g_info = lj::content::BuildTownBlock(lj::content::TimeOfDay::Dusk);
    g_open = true;
    return true;
}

void BM_TownBlockFrame(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no GL context");
        return;
    }
    lj::QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
    auto& rs = lj::RenderSystem::instance();
    lj::Engine::instance().frame(1.f / 60.f);  // uploads and shader builds happen once
    glFinish();
    double prepare = 0.0, submit = 0.0;
    int draws = 0, tris = 0;
    for (auto _ : state) {
        lj::Engine::instance().frame(1.f / 60.f);
        glFinish();  // the frame is done only when the GPU (or llvmpipe) has drawn it
        prepare += rs.stats().cpuPrepareMs;
        submit += rs.stats().cpuSubmitMs;
        draws = rs.stats().drawCalls;
        tris = rs.stats().triangles;
    }
    double n = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["cpu_prepare_ms"] = prepare / n;
    state.counters["cpu_submit_ms"] = submit / n;
    state.counters["draw_calls"] = draws;
    state.counters["triangles_drawn"] = tris;
    state.counters["objects"] = g_info.objects;
    state.counters["scene_triangles"] = g_info.triangles;
    state.counters["local_lights"] = g_info.localLights;
}
BENCHMARK(BM_TownBlockFrame)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The user interface's quads through its GL renderer: a HUD-sized list of 600 quads, in
// runs of 8 over two pictures (75 batches), one vertex moving each frame as texts and
// needles do.
// Counts heap allocations per frame the same way, and the time to submit and draw them.
void BM_UiQuads(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no GL context");
        return;
    }
    lj::GlUiRenderer ui;
    const uint8_t grey[4] = {128, 128, 128, 255}, blue[4] = {40, 60, 200, 255};
    lj::UiTexture pictures[2] = {lj::GlUiRenderer::CreateTexture(1, 1, grey), lj::GlUiRenderer::CreateTexture(1, 1, blue)};
    lj::UiDrawList list;
    list.screenWidth = 1280;
    list.screenHeight = 720;
    for (int q = 0; q < 600; ++q) {
        float x = static_cast<float>(q % 40) * 30.f, y = static_cast<float>(q / 40) * 40.f;
        unsigned t = pictures[(q / 8) % 2].glId;
        list.addRect(glm::mat4(1.f), x, y, x + 24.f, y + 30.f, 0.f, 0.f, 1.f, 1.f, 0xC0FFFFFFu, t, nullptr);
    }
    for (int i = 0; i < 3; ++i) ui.draw(list);
    glFinish();
    long frames = 0;
    counter::start();
    for (auto _ : state) {
        list.vertices[0].x = static_cast<float>(frames % 7);
        ui.draw(list);
        glFinish();
        ++frames;
    }
    counter::stop();
    const auto [ours, lib, workers] = counter::perFrame(state, frames);
    state.counters["batches"] = static_cast<double>(list.batches.size());
    std::printf("allocations per frame %.1f (user interface quads: ours %.1f, GL driver %.1f on the main thread, "
                "%.1f on its own threads)\n",
                ours + lib + workers, ours, lib, workers);
}
BENCHMARK(BM_UiQuads)->Iterations(500)->Unit(benchmark::kMillisecond);

// Heap allocations per steady frame of the block: windowed at quality levels 0, 2 and 3,
// then headless (the same scene with GL switched off, so the render system culls and
// sorts but draws nothing). Headless goes last: switching GL back on would re-upload.
void BM_TownBlockAllocations(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no GL context");
        return;
    }
    int level = static_cast<int>(state.range(0));
    bool headless = level < 0;
    if (headless) lj::gl::setAvailable(false);
    lj::QualitySettings::SetQualityLevel(headless ? 2 : level);
    for (int i = 0; i < 3; ++i) lj::Engine::instance().frame(1.f / 60.f);  // warm: uploads, first growth
    if (!headless) glFinish();
    long frames = 0;
    counter::start();
    for (auto _ : state) {
        lj::Engine::instance().frame(1.f / 60.f);
        if (!headless) glFinish();
        ++frames;
    }
    counter::stop();
    const auto [ours, lib, workers] = counter::perFrame(state, frames);
    if (headless)
        std::printf("allocations per frame %.1f (headless: ours %.1f, libraries %.1f, other threads %.1f)\n",
                    ours + lib + workers, ours, lib, workers);
    else
        std::printf("allocations per frame %.1f (windowed, quality %d: ours %.1f, GL driver and other libraries %.1f "
                    "on the main thread, %.1f on their own threads)\n",
                    ours + lib + workers, level, ours, lib, workers);
}
BENCHMARK(BM_TownBlockAllocations)->Arg(0)->Arg(2)->Arg(3)->Arg(-1)->Iterations(200)->Unit(benchmark::kMillisecond);

// The same block headless, last for the same reason: the frame's own CPU cost with no GL
// calls to wait on (collecting renderers, culling, sorting, light choice), the steadiest
// figure of the render system's own work.
void BM_TownBlockHeadless(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no GL context");
        return;
    }
    lj::gl::setAvailable(false);
    lj::QualitySettings::SetQualityLevel(2);
    auto& rs = lj::RenderSystem::instance();
    lj::Engine::instance().frame(1.f / 60.f);
    double prepare = 0.0;
    for (auto _ : state) {
        lj::Engine::instance().frame(1.f / 60.f);
        prepare += rs.stats().cpuPrepareMs;
    }
    state.counters["cpu_prepare_ms"] = prepare / static_cast<double>(state.iterations());
    state.counters["visible"] = rs.stats().visibleRenderers;
}
BENCHMARK(BM_TownBlockHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* shot = std::getenv("LJ_SCREENSHOT")) {
        if (!setUp()) return 1;
        lj::QualitySettings::SetQualityLevel(3);
        for (int i = 0; i < 3; ++i) lj::Engine::instance().frame(1.f / 60.f);
        lj::ScreenCapture::WritePng(shot, lj::ScreenCapture::ReadScreen());
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    lj::Engine::instance().reset();
    lj::Display::close();
    return 0;
}
