// The renderer on a town block: about 2,000 objects, 300 k triangles, 8 local lights and
// one mirror camera, drawn at 1280×720 offscreen (Mesa's software GL when there is no GPU).
// Reports frames per second at quality levels 0, 2 and 3, and the CPU time spent before
// any GL call (culling, sorting, light choice) and issuing the calls.
//
// Also counts heap allocations per steady frame (support/AllocCounter.h): ours, the GL
// driver's on the main thread and on its own threads. The figure to keep for our code is
// 0, headless and windowed.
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

#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
    allocs::start();
    for (auto _ : state) {
        list.vertices[0].x = static_cast<float>(frames % 7);
        ui.draw(list);
        glFinish();
        ++frames;
    }
    allocs::stop();
    const auto [ours, lib, workers] = allocs::perFrame(state, allocs::counts(), frames, "driver");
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
    allocs::start();
    for (auto _ : state) {
        lj::Engine::instance().frame(1.f / 60.f);
        if (!headless) glFinish();
        ++frames;
    }
    allocs::stop();
    const auto [ours, lib, workers] = allocs::perFrame(state, allocs::counts(), frames, "driver");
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
