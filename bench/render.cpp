// The renderer on a town block: about 2,000 objects, 300 k triangles, 8 local lights and
// one mirror camera, drawn at 1280×720 offscreen (Mesa's software GL when there is no GPU).
// Reports frames per second at quality levels 0, 2 and 3, and the CPU time spent before
// any GL call (culling, sorting, light choice) and issuing the calls.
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

#include <benchmark/benchmark.h>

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
