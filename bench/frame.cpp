// The steady frame of a trip: the bus on Jakarta to Bandung under the autopilot, timed
// and its heap allocations counted once it has settled, away from chunk changes.
//
// Two counts per frame (support/AllocCounter.h):
//   ours       allocations our code asked for: the game, the engine and the standard
//              library on their behalf
//   libraries  those of everything else: the GL driver, SDL, OpenAL, SQLite, and their
//              threads
// so the driver's share can be told from ours. The goal for ours is 0.
//
// BM_SteadyFrame/0 is headless; BM_SteadyFrame/1 opens a hidden window (run it with
// SDL_VIDEODRIVER=offscreen) at quality 2, so the frame really draws. The second argument
// 1 makes it rain from the start (the streaks, the wet road, the drops on the glass), with
// the town's street lamps, flags, people and parked cars of the start in view.
//
//   LJ_ALLOC_TRACE=1 bench_frame   prints the call stack of each of our allocations in
//                                  the first steady frame that has any (addresses for
//                                  addr2line when the symbols are not exported)
//   LJ_ALLOC_TRACE=all bench_frame the same for every steady frame, each headed by
//                                  "-- frame N", to tell the rare frames from the usual
#include "app/Autopilot.h"
#include "content/Content.h"
#include "platform/core/Core.h"
#include "platform/render/Display.h"
#include "platform/store/PersistentStore.h"
#include "world/RainController.h"

#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace lj;

namespace {

struct Steady {
    bool ok = false;
    std::vector<double> frameUs;
    std::vector<long> ours, libs;  // per steady frame
    std::vector<long> libsMain;    // the libraries' on the main thread (the GL driver in our calls)
};

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Drives until the trip has settled, then records `frames` steady frames: frames in
// which no scene is being built, before or after.
Steady driveSteady(bool windowed, bool rain, int settle, int frames) {
    Steady run;
    Debug::setQuiet(true);
    Engine& engine = Engine::instance();
    engine.reset();
    std::string dir = (std::filesystem::temp_directory_path() / "lintasjawa-bench-frame").string();
    std::filesystem::remove_all(dir);
    PersistentStore::Open(dir);
    DisplayOptions d;
    d.headless = !windowed;
    d.hidden = windowed;
    d.vsync = false;
    if (!Display::open(d)) return run;
    content::registerScenes();
    app::AutopilotTrip pilot("Jakarta", "Bandung");
    std::string why;
    if (!pilot.prepare(why)) return run;
    SceneManager::LoadScene("Play");
    SceneManager::applyPending();
    std::ostringstream out, err;
    using Clock = std::chrono::steady_clock;
    bool over = false;
    bool trace = allocs::traceWanted();
    const char* traceHow = std::getenv("LJ_ALLOC_TRACE");
    const bool traceAll = trace && std::string_view(traceHow) == "all";
    for (int frame = 0; frame < settle && !over; ++frame) {
        engine.frame(1.f / 60.f);
        over = pilot.afterFrame(out, err).has_value();
        if (rain && frame == 1)
            if (GameObject* g = GameObject::Find("Hujan"))
                if (auto* rc = g->GetComponent<RainController>()) rc->TriggerRain();
    }
    allocs::start();  // after the window: the GL driver is loaded with its context
    for (int guard = 0; !over && static_cast<int>(run.frameUs.size()) < frames && guard < frames * 20; ++guard) {
        bool busy = SceneManager::busy();
        const allocs::Counts c0 = allocs::counts();
        if (trace && traceAll && !busy) std::fprintf(stderr, "-- frame %zu\n", run.frameUs.size());
        allocs::trace(trace && !busy);
        auto t0 = Clock::now();
        engine.frame(1.f / 60.f);
        double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        allocs::trace(false);
        const allocs::Counts c1 = allocs::counts();
        long o = c1.ours - c0.ours, l = (c1.library + c1.workers) - (c0.library + c0.workers);
        long lm = c1.library - c0.library;
        if (!busy && !SceneManager::busy()) {
            run.frameUs.push_back(us);
            run.ours.push_back(o);
            run.libs.push_back(l);
            run.libsMain.push_back(lm);
        }
        if (trace && !traceAll && (o > 0 || (traceHow && std::string_view(traceHow) == "libs" && lm > 0)) && !busy) trace = false;
        over = pilot.afterFrame(out, err).has_value();
    }
    allocs::stop();
    run.ok = static_cast<int>(run.frameUs.size()) == frames;
    engine.reset();
    PersistentStore::Close();
    Display::close();
    return run;
}

void BM_SteadyFrame(benchmark::State& state) {
    const bool windowed = state.range(0) != 0, rain = state.range(1) != 0;
    const int settle = windowed ? 300 : 900, frames = windowed ? 120 : 600;
    Steady run;
    for (auto _ : state) run = driveSteady(windowed, rain, settle, frames);
    if (!run.ok) {
        state.SkipWithError(windowed ? "no window (set SDL_VIDEODRIVER=offscreen) or the trip ended early"
                                     : "the trip ended before the frames were counted");
        return;
    }
    auto mean = [](const std::vector<long>& v) {
        long sum = 0;
        for (long x : v) sum += x;
        return static_cast<double>(sum) / static_cast<double>(v.size());
    };
    const double ours = mean(run.ours), libs = mean(run.libs), libsMain = mean(run.libsMain);
    const long oursMax = *std::max_element(run.ours.begin(), run.ours.end());
    // The few frames that allocate are told apart from the rest (a traffic car spawned).
    const long quiet = std::count(run.ours.begin(), run.ours.end(), 0L);
    std::printf("%s trip%s: allocations per frame %.2f ours (worst frame %ld; %ld of %zu frames none), %.2f libraries (%.2f on the main thread)\n",
                windowed ? "windowed" : "headless", rain ? " in the rain" : "", ours, oursMax, quiet, run.ours.size(), libs, libsMain);
    state.counters["allocs_ours"] = ours;
    state.counters["allocs_ours_worst"] = static_cast<double>(oursMax);
    state.counters["frames_without_ours"] = static_cast<double>(quiet);
    state.counters["allocs_libraries"] = libs;
    state.counters["allocs_libraries_main"] = libsMain;
    state.counters["frame_median_us"] = median(run.frameUs);
    state.SetLabel(std::string(windowed ? "windowed, quality 2" : "headless") + (rain ? ", rain" : ""));
}
BENCHMARK(BM_SteadyFrame)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
