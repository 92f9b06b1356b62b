// The trip as a player plays it, headless: the frame while the bus drives Jakarta to
// Bandung under the autopilot (no traffic yet), the chunk changes on the way, and the
// peak memory of the whole trip; and a bus standing at a stop while eight passengers walk
// their seat paths into it (the frame's time and our heap allocations per frame).
//
//   LJ_ENGINE_WAV=FILE bench_trip   also records the first 70 s of the drive's sound (the
//                                   engine through the gears) to a WAV file through the
//                                   loopback device, to listen to or to analyse with sox
//                                   (LJ_ENGINE_CAR=N for garage vehicle N)
#include "app/Autopilot.h"
#include "common/Keuangan.h"
#include "common/Keys.h"
#include "content/Content.h"
#include "content/scenes/People.h"
#include "content/scenes/Vehicles.h"
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/render/Display.h"
#include "platform/store/PersistentStore.h"
#include "trip/PenumpangMover.h"
#include "world/WaypointMover.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

using namespace lj;

// Our heap allocations (operator new), counted while a measured frame runs; straight to
// the C library's allocator underneath.
extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
}
namespace {
std::atomic<long> g_news{0};
}  // namespace
void* operator new(std::size_t n) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }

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

// A bus at a stop: eight people walk from the kerb through its door to their seats, pay
// and sit. Frames are timed from the moment they set off until all sit; allocations are
// counted in the frames after the first second (the walkers' first frames fill caches).
void BM_StopEightPassengers(benchmark::State& state) {
    std::vector<double> frameUs, quietUs;  // every frame; those without a payment
    long allocs = 0, steadyFrames = 0, allocatingFrames = 0, payingFrames = 0;
    bool seated = false;
    for (auto _ : state) {
        Debug::setQuiet(true);
        Engine& engine = Engine::instance();
        engine.reset();
        const std::string dir = (std::filesystem::temp_directory_path() / "lintasjawa-bench-stop").string();
        std::filesystem::remove_all(dir);
        PersistentStore::Open(dir);
        DisplayOptions d;
        d.headless = true;
        Display::open(d);
        auto& ground = GameObject::Create("Jalan");
        auto mesh = std::make_shared<CollisionMesh>();
        mesh->vertices = {{-200.f, 0.f, -200.f}, {200.f, 0.f, -200.f}, {200.f, 0.f, 200.f}, {-200.f, 0.f, 200.f}};
        mesh->indices = {0, 2, 1, 0, 3, 2};
        ground.AddComponent<MeshCollider>().mesh = mesh;
        GameObject* bus = Instantiate(content::vehiclePrefab(content::vehicleCatalogue()[2]), Vector3(0.f, 0.3f, 0.f),
                                      Quaternion::identity());
        Transform* ride = bus->transform().Find("TitikPenumpang");
        auto& group = GameObject::Create("Penumpang");
        std::vector<WaypointMover*> movers;
        for (int i = 0; i < 8; ++i) {
            GameObject& p = content::buildPerson(&group.transform(), 1234u + static_cast<uint32_t>(i) * 7919u);
            p.transform().setPosition({-5.f, 0.2f, -3.f + 0.8f * static_cast<float>(i)});
            auto& m = p.AddComponent<WaypointMover>();
            m.penumpang = true;
            m.tempatDuduk = i + 1;
            m.followingType = FollowType::Facing;
            m.movementSpeed = 1.4f;
            m.waypointActivationDistance = 0.3f;
            m.dynamicWaypointsUpdate = true;
            m.setEnabled(false);
            p.AddComponent<PenumpangMover>();
            movers.push_back(&m);
        }
        for (int f = 0; f < 120; ++f) engine.frame(1.f / 60.f);  // the bus settles on its wheels
        if (ride) group.transform().SetParent(ride, true);
        for (WaypointMover* m : movers) m->setEnabled(true);
        using Clock = std::chrono::steady_clock;
        for (int f = 0; f < 60 * 30; ++f) {
            const long before = g_news.load(std::memory_order_relaxed);
            const int balance = Keuangan::currency;
            auto t0 = Clock::now();
            engine.frame(1.f / 60.f);
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            frameUs.push_back(us);
            // A fare paid at the door saves the balance to the disk in that frame.
            if (Keuangan::currency != balance) ++payingFrames;
            if (us > 4000.0 && std::getenv("LJ_SLOW_FRAMES")) std::fprintf(stderr, "slow frame %d: %.0f us%s\n", f, us, Keuangan::currency != balance ? " (paid)" : "");
            else quietUs.push_back(us);
            const long made = g_news.load(std::memory_order_relaxed) - before;
            if (f >= 60) {
                ++steadyFrames;
                allocs += made;
                allocatingFrames += made > 0;
            }
            seated = std::all_of(movers.begin(), movers.end(), [](const WaypointMover* m) { return m->currentWaypoint < 0; });
            if (seated && f > 90) break;
        }
        engine.reset();
        PersistentStore::Close();
        Display::close();
    }
    state.counters["seated"] = seated ? 1 : 0;
    state.counters["frames"] = static_cast<double>(frameUs.size());
    state.counters["frame_median_us"] = percentile(frameUs, 0.5);
    state.counters["frame_worst_us"] = percentile(frameUs, 1.0);
    state.counters["frame_worst_unpaid_us"] = percentile(quietUs, 1.0);
    state.counters["frames_over_4ms"] =
        static_cast<double>(std::count_if(frameUs.begin(), frameUs.end(), [](double us) { return us > 4000.0; }));
    state.counters["paying_frames"] = static_cast<double>(payingFrames);
    state.counters["allocs_per_steady_frame"] = steadyFrames ? static_cast<double>(allocs) / static_cast<double>(steadyFrames) : 0.0;
    state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
}
BENCHMARK(BM_StopEightPassengers)->Iterations(1)->Unit(benchmark::kMillisecond);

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
