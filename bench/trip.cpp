// The trip as a player plays it, headless: the frame while the bus drives Jakarta to
// Bandung under the autopilot (no traffic yet), the chunk changes on the way, and the
// peak memory of the whole trip.
//
//   LJ_ENGINE_WAV=FILE bench_trip   also records the first 70 s of the drive's sound (the
//                                   engine through the gears) to a WAV file through the
//                                   loopback device, to listen to or to analyse with sox
//                                   (LJ_ENGINE_CAR=N for garage vehicle N)
#include "app/Autopilot.h"
#include "common/Keys.h"
#include "content/Content.h"
#include "platform/audio/Audio.h"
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

int recordSound(const char* path) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    Debug::setQuiet(true);
    Engine& engine = Engine::instance();
    engine.reset();
    const std::string dir = (std::filesystem::temp_directory_path() / "lintasjawa-bench-sound").string();
    std::filesystem::remove_all(dir);
    PersistentStore::Open(dir);
    DisplayOptions d;
    d.headless = true;
    Display::open(d);
    if (!AudioDevice::openLoopback(48000, 2)) return 1;
    content::registerScenes();
    app::AutopilotTrip pilot("Jakarta", "Bandung");
    std::string why;
    if (!pilot.prepare(why)) return 1;
    // LJ_ENGINE_CAR=N records vehicle N of the garage (default 0, the minibus).
    if (const char* car = std::getenv("LJ_ENGINE_CAR")) PersistentStore::SetInt(Keys::CarID, std::atoi(car));
    SceneManager::LoadScene("Play");
    SceneManager::applyPending();
    std::ostringstream out, err;
    std::vector<float> mono;
    int64_t done = 0;
    const int rate = 48000;
    for (int frame = 0; frame < 60 * 70; ++frame) {
        engine.frame(1.f / 60.f);
        const int64_t target = (static_cast<int64_t>(frame) + 1) * rate / 60;
        const auto chunk = AudioDevice::render(static_cast<int>(target - done));
        done = target;
        for (size_t i = 0; i + 1 < chunk.size(); i += 2) mono.push_back(0.5f * (chunk[i] + chunk[i + 1]));
        if (pilot.afterFrame(out, err)) break;
    }
    const bool ok = AudioClip::Create("drive", std::move(mono), 1, rate)->SaveWav(path);
    engine.reset();
    PersistentStore::Close();
    AudioDevice::close();
    Display::close();
    return ok ? 0 : 1;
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

int main(int argc, char** argv) {
    if (const char* wav = std::getenv("LJ_ENGINE_WAV"))
        if (recordSound(wav) != 0) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
