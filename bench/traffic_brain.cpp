// Traffic's share of a frame: cars driving round a flat loop lane under their brains
// (three rays each, path following, Bullet's wheels), and one spawn pass of a long
// two-way road with the busy group's cars alive.
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "world/CarAIController.h"
#include "world/CarMove.h"
#include "world/CarWheels.h"
#include "world/TrafficManager.h"
#include "world/pool/RecyclerManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace lj;

namespace {

GameObject& car(Transform* parent) {
    auto& root = GameObject::Create("Mobil", parent);
    root.setTag("Car");
    root.AddComponent<Rigidbody>().setMass(1200.f);
    auto& hull = GameObject::Create("Badan", &root.transform());
    hull.transform().setLocalPosition({0.f, 1.05f, 0.f});
    hull.AddComponent<BoxCollider>().size = {1.75f, 1.1f, 4.2f};
    auto& cw = root.AddComponent<CarWheels>();
    const Vector3 at[4] = {{-0.78f, 0.5f, 1.35f}, {0.78f, 0.5f, 1.35f}, {-0.78f, 0.5f, -1.35f}, {0.78f, 0.5f, -1.35f}};
    for (const Vector3& p : at) {
        auto& wo = GameObject::Create("Roda", &root.transform());
        wo.transform().setLocalPosition(p);
        auto& w = wo.AddComponent<WheelCollider>();
        w.radius = 0.32f;
        w.suspensionDistance = 0.25f;
        cw.WheelColliders.emplace_back(w);
    }
    root.AddComponent<CarMove>().topspeed = 100.f;
    return root;
}

// A flat ground, the pools, the player at the centre and a closed two-lane lane round it.
TrafficManager& world(int cars, float radius) {
    Engine::instance().reset();
    Debug::setQuiet(true);
    auto& g = GameObject::Create("Ground");
    auto mesh = std::make_shared<CollisionMesh>();
    const float h = 2000.f;
    mesh->vertices = {{-h, 0.f, -h}, {h, 0.f, -h}, {h, 0.f, h}, {-h, 0.f, h}};
    mesh->indices = {0, 2, 1, 0, 3, 2};
    g.AddComponent<MeshCollider>().mesh = mesh;
    {
        ConstructionBatch batch;
        auto& pools = GameObject::Create("Pools").AddComponent<Kalvor::RecyclerManager>();
        Kalvor::RecycleBin b;
        b.label = "Car1";
        b.MaxItems = cars;
        b.Template = Prefab{"Mobil", [](Transform* p) -> GameObject& { return car(p); }};
        pools.Pools.push_back(std::move(b));
    }
    auto& bus = GameObject::Create("Bus");
    bus.setTag("Player");
    ConstructionBatch batch;
    auto& tm = GameObject::Create("Traffic").AddComponent<TrafficManager>();
    tm.loopPath = true;
    tm.PoolLabels = {"Car1"};
    const int n = static_cast<int>(2.f * Mathf::PI * radius / 10.f);
    for (int i = 0; i < n; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(n) * 2.f * Mathf::PI;
        tm.pathPoint.emplace_back(radius * std::sin(a), 0.3f, radius * std::cos(a));
    }
    tm.player = bus;
    tm.setEnabled(false);
    return tm;
}

// Arg: cars alive.
void BM_TrafficFrame(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    TrafficManager& tm = world(cars, 300.f);
    tm.DrawCurved(false);
    const int per = std::max(1, tm.getPointsTotal(0) / std::max(1, cars / 2));
    for (int i = 0, j = 1; i < cars; ++i, j += per) tm.SpawnCarAt(i % 2, 1 + j % (tm.getPointsTotal(0) - 3));
    Engine::instance().advance(3.f, 0.02f);  // on their wheels and moving
    for (auto _ : state) Engine::instance().frame(0.02f);
    state.counters["cars"] = static_cast<double>(CarAIController::alive().size());
    Engine::instance().reset();
}
BENCHMARK(BM_TrafficFrame)->Arg(20)->Arg(60)->Unit(benchmark::kMicrosecond);

// One ring pass over a 1.9 km closed road with the busy group's cars alive.
void BM_SpawnPass(benchmark::State& state) {
    TrafficManager& tm = world(70, 300.f);
    tm.spawnClearance = 17.f;
    tm.DrawCurved(false);
    tm.SpawnTraffic();  // fills the ring
    for (auto _ : state) tm.SpawnTraffic();
    state.counters["cars"] = static_cast<double>(CarAIController::alive().size());
    Engine::instance().reset();
}
BENCHMARK(BM_SpawnPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
