// The trip frame among traffic, headless, under the autopilot: Jakarta to Bandung at each
// traffic density the settings offer (Low, Medium, High). For each it drives a while to
// settle, then times the steady frames (no scene being built before or after) and reports
// the median, p99 and worst frame, the cars alive (objects tagged "Car", active), the
// casts per frame (the world's ray and sphere casts, the wheels' suspension rays apart)
// and our heap allocations per steady frame (support/AllocCounter.h; the goal is 0).
// At the end a table sets cars alive against frame cost, level by level.
//
// Until the game's traffic drives, BM_PilotAmongBoxes gives the autopilot's own share:
// the bus on a plain among N box cars tagged "Car" (a queue ahead in its lane, oncoming
// ones in the other), each moved every physics step, with its frame cost and our
// allocations per frame.
//
//   bench_traffic --benchmark_filter=/2    High only (/0 Low, /1 Medium)
//   LJ_ALLOC_TRACE=1 bench_traffic         the call stack of each of our allocations in the
//                                          steady frames (a frame building a scene aside)
#include "app/Autopilot.h"
#include "common/Keys.h"
#include "content/Content.h"
#include "platform/core/Core.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/physics/VehiclePhysics.h"
#include "vehicle/VehiclelInput.h"
#include "platform/render/Display.h"
#include "platform/store/PersistentStore.h"

#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace lj;

namespace {

const char* const kLevels[] = {"Low", "Medium", "High"};
constexpr int kSettleFrames = 60 * 20;  // the first chunk built, the traffic spawned
constexpr int kSteadyFrames = 60 * 30;

struct LevelRun {
    bool ok = false;
    std::vector<double> frameUs;
    double carsAlive = 0.0;      // mean over the steady frames
    int carsAliveMost = 0;
    double casts = 0.0, wheelRays = 0.0;  // per steady frame
    allocs::Counts allocations;           // over the steady frames
    long allocsWorst = 0;                 // ours, in the worst steady frame
    int carsMet = 0, nearMisses = 0, collisions = 0;
};

LevelRun g_runs[3];

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1)));
    return v[i];
}

int countCars(std::vector<GameObject*>& scratch) {
    GameObject::FindGameObjectsWithTag("Car", scratch);
    return static_cast<int>(scratch.size());  // only active objects are found
}

LevelRun driveAt(const char* level) {
    LevelRun run;
    Debug::setQuiet(true);
    Engine& engine = Engine::instance();
    engine.reset();
    const std::string dir = (std::filesystem::temp_directory_path() / "lintasjawa-bench-traffic").string();
    std::filesystem::remove_all(dir);
    PersistentStore::Open(dir);
    DisplayOptions d;
    d.headless = true;
    if (!Display::open(d)) return run;
    content::registerScenes();
    Random::InitState(2026);  // the same traffic every run
    app::AutopilotTrip pilot("Jakarta", "Bandung");
    std::string why;
    if (!pilot.prepare(why, true)) return run;
    PersistentStore::SetString(Keys::Traffic, level);  // as the settings menu writes it
    SceneManager::LoadScene("Play");
    SceneManager::applyPending();
    std::ostringstream out, err;
    bool over = false;
    for (int frame = 0; frame < kSettleFrames && !over; ++frame) {
        engine.frame(1.f / 60.f);
        over = pilot.afterFrame(out, err).has_value();
    }
    std::vector<GameObject*> scratch;
    scratch.reserve(1024);
    using Clock = std::chrono::steady_clock;
    long cars = 0;
    uint64_t casts = 0, rays = 0;
    for (int guard = 0; !over && static_cast<int>(run.frameUs.size()) < kSteadyFrames && guard < kSteadyFrames * 20;
         ++guard) {
        const bool busy = SceneManager::busy();
        const uint64_t c0 = Physics::castCount(), r0 = Physics::wheelRayCount();
        allocs::start();
        allocs::trace(!busy);  // with LJ_ALLOC_TRACE set
        const auto t0 = Clock::now();
        engine.frame(1.f / 60.f);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        allocs::trace(false);
        allocs::stop();
        const allocs::Counts a = allocs::counts();
        if (!busy && !SceneManager::busy()) {
            run.frameUs.push_back(us);
            casts += Physics::castCount() - c0;
            rays += Physics::wheelRayCount() - r0;
            const int alive = countCars(scratch);
            cars += alive;
            run.carsAliveMost = std::max(run.carsAliveMost, alive);
            run.allocations.ours += a.ours;
            run.allocations.library += a.library;
            run.allocations.workers += a.workers;
            run.allocsWorst = std::max(run.allocsWorst, a.ours);
        }
        over = pilot.afterFrame(out, err).has_value();
    }
    const double n = static_cast<double>(std::max<size_t>(run.frameUs.size(), 1));
    run.carsAlive = static_cast<double>(cars) / n;
    run.casts = static_cast<double>(casts) / n;
    run.wheelRays = static_cast<double>(rays) / n;
    if (GameObject* bus = GameObject::FindWithTag("Player"))
        if (auto* a = bus->GetComponent<app::Autopilot>()) {
            run.carsMet = a->traffic().carsMet();
            run.nearMisses = a->traffic().nearMisses();
            run.collisions = a->traffic().collisions();
        }
    run.ok = static_cast<int>(run.frameUs.size()) == kSteadyFrames;
    engine.reset();
    PersistentStore::Close();
    Display::close();
    return run;
}

void BM_TrafficFrame(benchmark::State& state) {
    const auto level = static_cast<size_t>(state.range(0));
    LevelRun run;
    for (auto _ : state) run = driveAt(kLevels[level]);
    g_runs[level] = run;
    if (!run.ok) {
        state.SkipWithError("the trip ended before the steady frames were counted");
        return;
    }
    state.SetLabel(kLevels[level]);
    state.counters["cars_alive"] = run.carsAlive;
    state.counters["cars_alive_most"] = run.carsAliveMost;
    state.counters["frame_median_us"] = percentile(run.frameUs, 0.5);
    state.counters["frame_p99_us"] = percentile(run.frameUs, 0.99);
    state.counters["frame_worst_us"] = percentile(run.frameUs, 1.0);
    state.counters["casts_per_frame"] = run.casts;
    state.counters["wheel_rays_per_frame"] = run.wheelRays;
    allocs::perFrame(state, run.allocations, static_cast<long>(run.frameUs.size()));
    state.counters["allocs_ours_worst"] = static_cast<double>(run.allocsWorst);
}
BENCHMARK(BM_TrafficFrame)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

// A box car that drives straight on at its speed and, once far behind the bus, comes
// round again far ahead of it, as a pool would send it out.
class BoxCar : public Behaviour {
public:
    float speed = 12.f;
    float wrapBehind = 300.f, wrapAhead = 600.f;
    Ref<GameObject> bus;

protected:
    void FixedUpdate() override {
        Transform& t = transform();
        Vector3 p = t.position() + t.forward() * (speed * Time::fixedDeltaTime());
        if (GameObject* b = bus.get(); b && p.z < b->transform().position().z - wrapBehind) p.z += wrapBehind + wrapAhead;
        t.setPosition(p);
    }
};

struct BoxRun {
    int cars = 0;
    std::vector<double> frameUs;
    std::vector<double> withoutPilotUs;
    allocs::Counts allocations;
    double casts = 0.0;
};
std::vector<BoxRun> g_boxRuns;

void BM_PilotAmongBoxes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BoxRun run;
    run.cars = n;
    for (auto _ : state) {
        Debug::setQuiet(true);
        Engine& engine = Engine::instance();
        engine.reset();
        auto plain = std::make_shared<CollisionMesh>();
        const float h = 20000.f;
        plain->vertices = {{-h, 0.f, -h}, {h, 0.f, -h}, {h, 0.f, h}, {-h, 0.f, h}};
        plain->indices = {0, 2, 1, 0, 3, 2};
        GameObject::Create("Plain").AddComponent<MeshCollider>().mesh = plain;
        auto& busObject = GameObject::Create("Bus");
        busObject.setTag("Player");
        busObject.transform().setPosition({0.f, 0.3f, 0.f});
        VehiclePhysics::Build(busObject);
        busObject.AddComponent<VehiclelInput>();
        auto& pilot = busObject.AddComponent<app::Autopilot>();
        std::vector<Vector3> lane;
        for (float z = 0.f; z <= 15000.f; z += 10.f) lane.emplace_back(0.f, 0.f, z);
        pilot.SetPath(lane);
        for (int i = 0; i < n; ++i) {
            const bool own = i % 2 == 0;  // half queue ahead in the bus's lane, half come the other way
            auto& g = GameObject::Create("BoxCar");
            g.setTag("Car");
            const float z = 60.f + static_cast<float>(i / 2) * (own ? 25.f : 18.f);
            g.transform().SetPositionAndRotation({own ? 0.f : 3.5f, 0.8f, z}, Quaternion::Euler(0.f, own ? 0.f : 180.f, 0.f));
            g.AddComponent<Rigidbody>().setIsKinematic(true);
            g.AddComponent<BoxCollider>().size = {1.8f, 1.5f, 4.4f};
            auto& c = g.AddComponent<BoxCar>();
            c.speed = own ? 14.f : 12.f;
            c.bus = busObject;
        }
        for (int i = 0; i < 60 * 10; ++i) engine.frame(1.f / 60.f);
        using Clock = std::chrono::steady_clock;
        uint64_t casts = 0;
        for (int i = 0; i < 60 * 20; ++i) {
            const uint64_t c0 = Physics::castCount();
            allocs::start();
            allocs::trace(true);  // with LJ_ALLOC_TRACE set
            const auto t0 = Clock::now();
            engine.frame(1.f / 60.f);
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            allocs::trace(false);
            allocs::stop();
            run.frameUs.push_back(us);
            const allocs::Counts a = allocs::counts();
            run.allocations.ours += a.ours;
            run.allocations.library += a.library;
            run.allocations.workers += a.workers;
            casts += Physics::castCount() - c0;
        }
        run.casts = static_cast<double>(casts) / static_cast<double>(run.frameUs.size());
        state.counters["cars_met"] = pilot.traffic().carsMet();
        state.counters["collisions"] = pilot.traffic().collisions();
        // The same scene with the pilot off: what the cars cost the engine by themselves.
        pilot.setEnabled(false);
        for (int i = 0; i < 60 * 10; ++i) {
            const auto t0 = Clock::now();
            engine.frame(1.f / 60.f);
            run.withoutPilotUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
        engine.reset();
    }
    state.counters["cars"] = n;
    state.counters["frame_median_us"] = percentile(run.frameUs, 0.5);
    state.counters["frame_p99_us"] = percentile(run.frameUs, 0.99);
    state.counters["frame_median_without_pilot_us"] = percentile(run.withoutPilotUs, 0.5);
    state.counters["casts_per_frame"] = run.casts;
    allocs::perFrame(state, run.allocations, static_cast<long>(run.frameUs.size()));
    g_boxRuns.push_back(std::move(run));
}
BENCHMARK(BM_PilotAmongBoxes)->Arg(0)->Arg(50)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

void printTable() {
    std::printf("\n%-7s %10s %10s %12s %10s %10s %12s %12s %14s %18s\n", "traffic", "cars alive", "most",
                "median us", "p99 us", "worst us", "casts/frame", "wheel rays", "ours allocs", "met/near/collided");
    for (size_t i = 0; i < 3; ++i) {
        const LevelRun& r = g_runs[i];
        if (!r.ok) continue;
        const double n = static_cast<double>(r.frameUs.size());
        char tally[48];
        std::snprintf(tally, sizeof tally, "%d/%d/%d", r.carsMet, r.nearMisses, r.collisions);
        std::printf("%-7s %10.1f %10d %12.0f %10.0f %10.0f %12.2f %12.1f %14.2f %18s\n", kLevels[i], r.carsAlive,
                    r.carsAliveMost, percentile(r.frameUs, 0.5), percentile(r.frameUs, 0.99),
                    percentile(r.frameUs, 1.0), r.casts, r.wheelRays, static_cast<double>(r.allocations.ours) / n,
                    tally);
    }
    if (g_boxRuns.empty()) return;
    std::printf("\n%-10s %12s %10s %22s %12s %14s\n", "box cars", "median us", "p99 us", "median, pilot off, us",
                "casts/frame", "ours allocs");
    for (const BoxRun& r : g_boxRuns)
        std::printf("%-10d %12.0f %10.0f %22.0f %12.2f %14.2f\n", r.cars, percentile(r.frameUs, 0.5),
                    percentile(r.frameUs, 0.99), percentile(r.withoutPilotUs, 0.5), r.casts, static_cast<double>(r.allocations.ours) / static_cast<double>(std::max<size_t>(r.frameUs.size(), 1)));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
