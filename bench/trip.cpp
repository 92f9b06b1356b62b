// The trip as a player plays it, headless: the frame while the bus drives Jakarta to
// Bandung under the autopilot (no traffic yet), the chunk changes on the way, and the
// peak memory of the whole trip.
#include "app/Autopilot.h"
#include "content/Content.h"
#include "platform/core/Core.h"
#include "platform/render/Display.h"
#include "platform/store/PersistentStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace lj;

namespace {

long peakRssKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

struct TripRun {
    std::vector<double> frameUs;      // every frame of the drive
    std::vector<double> chunkFrameUs; // frames in which a chunk scene was being built
    bool finished = false;
    double gameSeconds = 0.0;
};

TripRun driveTrip(const char* from, const char* to) {
    TripRun run;
    Debug::setQuiet(true);
    Engine& engine = Engine::instance();
    engine.reset();
    std::string dir = (std::filesystem::temp_directory_path() / "lintasjawa-bench-trip").string();
    std::filesystem::remove_all(dir);
    PersistentStore::Open(dir);
    DisplayOptions d;
    d.headless = true;
    Display::open(d);
    content::registerScenes();
    app::AutopilotTrip pilot(from, to);
    std::string why;
    if (!pilot.prepare(why)) return run;
    SceneManager::LoadScene("Play");
    SceneManager::applyPending();
    std::ostringstream out, err;
    using Clock = std::chrono::steady_clock;
    for (int frame = 0; frame < 60 * 60 * 20; ++frame) {
        bool building = SceneManager::busy();
        auto t0 = Clock::now();
        engine.frame(1.f / 60.f);
        double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        run.frameUs.push_back(us);
        if (building) run.chunkFrameUs.push_back(us);
        if (auto rc = pilot.afterFrame(out, err)) {
            run.finished = *rc == 0;
            break;
        }
    }
    run.gameSeconds = Time::timeAsDouble();
    engine.reset();
    PersistentStore::Close();
    Display::close();
    return run;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1)));
    return v[i];
}

void BM_TripJakartaBandung(benchmark::State& state) {
    TripRun run;
    for (auto _ : state) run = driveTrip("Jakarta", "Bandung");
    state.counters["finished"] = run.finished ? 1 : 0;
    state.counters["frames"] = static_cast<double>(run.frameUs.size());
    state.counters["game_s"] = run.gameSeconds;
    state.counters["frame_median_us"] = percentile(run.frameUs, 0.5);
    state.counters["frame_p99_us"] = percentile(run.frameUs, 0.99);
    state.counters["frame_worst_us"] = percentile(run.frameUs, 1.0);
    state.counters["chunk_frame_worst_us"] = percentile(run.chunkFrameUs, 1.0);
    state.counters["peak_rss_MB"] = static_cast<double>(peakRssKb()) / 1024.0;
}
BENCHMARK(BM_TripJakartaBandung)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
