// The physics world alone: one bus and 200 traffic cars on a 20,000-triangle road mesh,
// 3,000 steps of 0.02 s, through our layer (components, wheel colliders, the engine's
// fixed step) and the same bodies built directly in Bullet with its raycast vehicle.
// A second pair drives the same bodies as plain boxes, which compares the layer alone.
// Each run reports the median step time and the heap allocations of the last 1,000
// steps; the program ends with the ratios of the medians.
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/physics/VehiclePhysics.h"
#include "world/CarMove.h"
#include "world/CarWheels.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

using namespace lj;

// ---------------------------------------------------------------- allocation counter
// The replaced operators below pair malloc with free; GCC cannot see that once inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> g_allocs{0};
void* countedMalloc(size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void countedFree(void* p) { std::free(p); }
}  // namespace

void* operator new(size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

constexpr int kCars = 200;
constexpr int kSteps = 3000;
constexpr int kCountFrom = 2000;  // steady state: allocations counted from here
constexpr float kDt = 0.02f;

// 100 x 100 quads, 20,000 triangles, 1 km wide and 2 km long, gently rolling.
std::shared_ptr<CollisionMesh> roadMesh() {
    auto m = std::make_shared<CollisionMesh>();
    const int n = 100;
    const float width = 1000.f, length = 2000.f;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            float px = -width / 2 + static_cast<float>(x) * width / n;
            float pz = -length / 2 + static_cast<float>(z) * length / n;
            m->vertices.push_back({px, 0.4f * std::sin(px * 0.05f) * std::cos(pz * 0.04f), pz});
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            uint32_t a = static_cast<uint32_t>(z * (n + 1) + x), b = a + 1, c = a + n + 1, d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

// Twenty lanes along +Z, ten cars each, far enough apart that nobody meets.
Vector3 carStart(int i) {
    return {-380.f + static_cast<float>(i % 20) * 40.f, 0.8f, -950.f + static_cast<float>(i / 20) * 80.f};
}
const Vector3 kBusStart{420.f, 0.8f, -900.f};

double median(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double g_ourMedian = 0.0, g_rawMedian = 0.0, g_ourBodies = 0.0, g_rawBodies = 0.0;

// ---------------------------------------------------------------- our layer

CarMove& buildCar(const Vector3& pos) {
    ConstructionBatch batch;
    auto& root = GameObject::Create("Car");
    root.setTag("Car");
    root.transform().setPosition(pos);
    root.AddComponent<Rigidbody>().setMass(1200.f);
    auto& box = GameObject::Create("Box", &root.transform());
    box.transform().setLocalPosition({0.f, 0.9f, 0.f});
    box.AddComponent<BoxCollider>().size = {1.8f, 1.f, 4.2f};
    auto& cw = root.AddComponent<CarWheels>();
    const Vector3 at[4] = {{-0.8f, 0.5f, 1.3f}, {0.8f, 0.5f, 1.3f}, {-0.8f, 0.5f, -1.3f}, {0.8f, 0.5f, -1.3f}};
    for (const Vector3& p : at) {
        auto& wo = GameObject::Create("Wheel", &root.transform());
        wo.transform().setLocalPosition(p);
        auto& w = wo.AddComponent<WheelCollider>();
        w.radius = 0.32f;
        w.suspensionDistance = 0.25f;
        w.suspensionSpring = {30000.f, 3500.f};
        cw.WheelColliders.emplace_back(w);
    }
    cw.useCustomCenterOfMass = true;
    cw.centerOfMassOffset = {0.f, 0.3f, 0.1f};
    auto& cm = root.AddComponent<CarMove>();
    cm.carDriveType = CarDriveType::RearWheelDrive;
    cm.topspeed = 30.f;
    return cm;
}

void BM_OurLayer(benchmark::State& state) {
    Debug::setQuiet(true);
    for (auto _ : state) {
        Engine::instance().reset();
        auto& road = GameObject::Create("Road");
        road.AddComponent<MeshCollider>().mesh = roadMesh();
        auto& busObj = GameObject::Create("Bus");
        busObj.transform().setPosition(kBusStart);
        VehiclePhysics& bus = VehiclePhysics::Build(busObj);
        std::vector<CarMove*> cars;
        for (int i = 0; i < kCars; ++i) cars.push_back(&buildCar(carStart(i)));
        Engine& e = Engine::instance();
        std::vector<double> times;
        times.reserve(kSteps);
        long allocs = 0;
        for (int s = 0; s < kSteps; ++s) {
            if (s == kCountFrom) allocs = g_allocs.load();
            auto t0 = std::chrono::steady_clock::now();
            bus.SetInputs(0.f, 0.5f, 0.f, 0.f);
            for (CarMove* c : cars) c->Move(0.6f, 0.f, 0.f, 0.f);
            e.frame(kDt);
            auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        long steadyAllocs = g_allocs.load() - allocs;
        g_ourMedian = median(times);
        state.counters["step_median_us"] = g_ourMedian;
        state.counters["allocs_per_step"] = static_cast<double>(steadyAllocs) / (kSteps - kCountFrom);
        int upright = 0;
        for (CarMove* c : cars) upright += c->transform().up().y > 0.9f ? 1 : 0;
        state.counters["cars_upright"] = upright;
        state.counters["bus_speed"] = bus.speed();
        Engine::instance().reset();
    }
}
BENCHMARK(BM_OurLayer)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- raw Bullet

struct RawVehicle {
    std::unique_ptr<btBoxShape> box;
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btRaycastVehicle> vehicle;
};

void BM_RawBullet(benchmark::State& state) {
    for (auto _ : state) {
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
        world.setGravity(btVector3(0, -9.81f, 0));
        auto mesh = roadMesh();
        btTriangleIndexVertexArray array(static_cast<int>(mesh->indices.size() / 3),
                                         reinterpret_cast<int*>(mesh->indices.data()), 3 * sizeof(uint32_t),
                                         static_cast<int>(mesh->vertices.size()), &mesh->vertices[0].x,
                                         sizeof(Vector3));
        btBvhTriangleMeshShape roadShape(&array, true);
        btCollisionObject road;
        road.setCollisionShape(&roadShape);
        road.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(&road);
        btDefaultVehicleRaycaster raycaster(&world);

        auto make = [&](const btVector3& pos, float mass, const btVector3& half, const btVector3& boxAt,
                        const btVector3& com, float radius, float rest, float stiffness, float damping,
                        const btVector3 (&wheelsAt)[4]) {
            RawVehicle v;
            v.box = std::make_unique<btBoxShape>(half);
            v.shape = std::make_unique<btCompoundShape>(false, 1);
            v.shape->addChildShape(btTransform(btQuaternion::getIdentity(), boxAt - com), v.box.get());
            btVector3 inertia;
            v.shape->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, v.shape.get(), inertia);
            v.body = std::make_unique<btRigidBody>(info);
            v.body->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos + com));
            v.body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(v.body.get());
            btRaycastVehicle::btVehicleTuning tuning;
            tuning.m_suspensionStiffness = stiffness / mass * 4.f;
            tuning.m_suspensionDamping = damping / mass * 4.f;
            tuning.m_suspensionCompression = damping / mass * 4.f;
            tuning.m_maxSuspensionTravelCm = rest * 100.f;
            tuning.m_frictionSlip = 1.f;
            v.vehicle = std::make_unique<btRaycastVehicle>(tuning, v.body.get(), &raycaster);
            v.vehicle->setCoordinateSystem(0, 1, 2);
            for (int i = 0; i < 4; ++i)
                v.vehicle->addWheel(wheelsAt[i] - com, btVector3(0, -1, 0), btVector3(-1, 0, 0), rest, radius, tuning,
                                    i < 2);
            world.addAction(v.vehicle.get());
            return v;
        };
        VehicleTuning bt;
        const btVector3 busWheels[4] = {{-bt.track / 2, bt.mountHeight, bt.frontAxleZ},
                                        {bt.track / 2, bt.mountHeight, bt.frontAxleZ},
                                        {-bt.track / 2, bt.mountHeight, bt.rearAxleZ},
                                        {bt.track / 2, bt.mountHeight, bt.rearAxleZ}};
        std::vector<RawVehicle> all;
        all.push_back(make({kBusStart.x, kBusStart.y, kBusStart.z}, bt.mass, btVector3(bt.bodySize.x, bt.bodySize.y, bt.bodySize.z) * 0.5f,
                           {bt.bodyCenter.x, bt.bodyCenter.y, bt.bodyCenter.z},
                           {bt.centerOfMass.x, bt.centerOfMass.y, bt.centerOfMass.z}, bt.wheelRadius,
                           bt.suspensionTravel, bt.springRear, bt.damperRear, busWheels));
        const btVector3 carWheels[4] = {{-0.8f, 0.5f, 1.3f}, {0.8f, 0.5f, 1.3f}, {-0.8f, 0.5f, -1.3f}, {0.8f, 0.5f, -1.3f}};
        for (int i = 0; i < kCars; ++i) {
            Vector3 p = carStart(i);
            all.push_back(make({p.x, p.y, p.z}, 1200.f, {0.9f, 0.5f, 2.1f}, {0, 0.9f, 0}, {0, 0.3f, 0.1f}, 0.32f,
                               0.25f, 30000.f, 3500.f, carWheels));
        }
        std::vector<double> times;
        times.reserve(kSteps);
        long allocs = 0;
        for (int s = 0; s < kSteps; ++s) {
            if (s == kCountFrom) allocs = g_allocs.load();
            auto t0 = std::chrono::steady_clock::now();
            for (size_t k = 0; k < all.size(); ++k) {
                btRaycastVehicle& v = *all[k].vehicle;
                float steer = 0.f;
                float force = k == 0 ? 18000.f : 2000.f;
                v.setSteeringValue(-steer * SIMD_RADS_PER_DEG, 0);
                v.setSteeringValue(-steer * SIMD_RADS_PER_DEG, 1);
                v.applyEngineForce(force, 2);
                v.applyEngineForce(force, 3);
                float sp = v.getCurrentSpeedKmHour();
                if (k > 0 && sp > 30.f) {
                    btVector3 lv = all[k].body->getLinearVelocity();
                    all[k].body->setLinearVelocity(lv * (30.f / sp));
                }
            }
            world.stepSimulation(kDt, 0, kDt);
            auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        long steadyAllocs = g_allocs.load() - allocs;
        int upright = 0;
        for (auto& v : all) upright += v.body->getWorldTransform().getBasis().getColumn(1).y() > 0.9f ? 1 : 0;
        state.counters["cars_upright"] = upright - 1;
        g_rawMedian = median(times);
        state.counters["step_median_us"] = g_rawMedian;
        state.counters["allocs_per_step"] = static_cast<double>(steadyAllocs) / (kSteps - kCountFrom);
        for (auto& v : all) {
            world.removeAction(v.vehicle.get());
            world.removeRigidBody(v.body.get());
        }
        world.removeCollisionObject(&road);
    }
}
BENCHMARK(BM_RawBullet)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- bodies without wheels
// The same 201 bodies as plain boxes sliding on the road under a push, so that what is
// compared is the layer itself (sync, triggers, contacts) and not two wheel models.

void BM_OurLayerBodies(benchmark::State& state) {
    Debug::setQuiet(true);
    for (auto _ : state) {
        Engine::instance().reset();
        auto& road = GameObject::Create("Road");
        road.AddComponent<MeshCollider>().mesh = roadMesh();
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i <= kCars; ++i) {
            ConstructionBatch batch;
            auto& g = GameObject::Create("Box");
            g.transform().setPosition(i == kCars ? kBusStart + Vector3(0.f, 0.7f, 0.f) : carStart(i) + Vector3(0.f, 0.5f, 0.f));
            auto& rb = g.AddComponent<Rigidbody>();
            rb.setMass(i == kCars ? 12000.f : 1200.f);
            auto& child = GameObject::Create("Shape", &g.transform());
            child.AddComponent<BoxCollider>().size = i == kCars ? Vector3(2.5f, 2.6f, 12.f) : Vector3(1.8f, 1.f, 4.2f);
            bodies.push_back(&rb);
        }
        Engine& e = Engine::instance();
        std::vector<double> times;
        times.reserve(kSteps);
        long allocs = 0;
        for (int s = 0; s < kSteps; ++s) {
            if (s == kCountFrom) allocs = g_allocs.load();
            auto t0 = std::chrono::steady_clock::now();
            for (Rigidbody* b : bodies) b->AddForce({0.f, 0.f, b->mass() * 6.f});
            e.frame(kDt);
            auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        long steadyAllocs = g_allocs.load() - allocs;
        g_ourBodies = median(times);
        state.counters["step_median_us"] = g_ourBodies;
        state.counters["allocs_per_step"] = static_cast<double>(steadyAllocs) / (kSteps - kCountFrom);
        Engine::instance().reset();
    }
}
BENCHMARK(BM_OurLayerBodies)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RawBodies(benchmark::State& state) {
    for (auto _ : state) {
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
        world.setGravity(btVector3(0, -9.81f, 0));
        auto mesh = roadMesh();
        btTriangleIndexVertexArray array(static_cast<int>(mesh->indices.size() / 3),
                                         reinterpret_cast<int*>(mesh->indices.data()), 3 * sizeof(uint32_t),
                                         static_cast<int>(mesh->vertices.size()), &mesh->vertices[0].x,
                                         sizeof(Vector3));
        btBvhTriangleMeshShape roadShape(&array, true);
        btCollisionObject road;
        road.setCollisionShape(&roadShape);
        road.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(&road);
        std::vector<RawVehicle> all;
        for (int i = 0; i <= kCars; ++i) {
            bool bus = i == kCars;
            Vector3 p = bus ? kBusStart + Vector3(0.f, 0.7f, 0.f) : carStart(i) + Vector3(0.f, 0.5f, 0.f);
            float mass = bus ? 12000.f : 1200.f;
            RawVehicle v;
            v.box = std::make_unique<btBoxShape>(bus ? btVector3(1.25f, 1.3f, 6.f) : btVector3(0.9f, 0.5f, 2.1f));
            v.shape = std::make_unique<btCompoundShape>(false, 1);
            v.shape->addChildShape(btTransform::getIdentity(), v.box.get());
            btVector3 inertia;
            v.shape->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, v.shape.get(), inertia);
            v.body = std::make_unique<btRigidBody>(info);
            v.body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            v.body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(v.body.get());
            all.push_back(std::move(v));
        }
        std::vector<double> times;
        times.reserve(kSteps);
        long allocs = 0;
        for (int s = 0; s < kSteps; ++s) {
            if (s == kCountFrom) allocs = g_allocs.load();
            auto t0 = std::chrono::steady_clock::now();
            for (auto& v : all) v.body->applyCentralForce(btVector3(0, 0, 6.f / v.body->getInvMass()));
            world.stepSimulation(kDt, 0, kDt);
            auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        long steadyAllocs = g_allocs.load() - allocs;
        g_rawBodies = median(times);
        state.counters["step_median_us"] = g_rawBodies;
        state.counters["allocs_per_step"] = static_cast<double>(steadyAllocs) / (kSteps - kCountFrom);
        for (auto& v : all) world.removeRigidBody(v.body.get());
        world.removeCollisionObject(&road);
    }
}
BENCHMARK(BM_RawBodies)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    btAlignedAllocSetCustom(countedMalloc, countedFree);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_rawMedian > 0.0 && g_ourMedian > 0.0)
        std::printf("median step: ours %.1f us, raw Bullet %.1f us, ratio %.2f\n", g_ourMedian, g_rawMedian,
                    g_ourMedian / g_rawMedian);
    if (g_rawBodies > 0.0 && g_ourBodies > 0.0)
        std::printf("median step, bodies only: ours %.1f us, raw Bullet %.1f us, ratio %.2f\n", g_ourBodies,
                    g_rawBodies, g_ourBodies / g_rawBodies);
    return 0;
}
