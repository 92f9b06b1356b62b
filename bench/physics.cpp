// The physics world alone: one bus and 0 to 400 traffic cars on a 20,000-triangle road
// mesh, 3,000 steps of 0.02 s, through our layer (components, wheel colliders, the
// engine's fixed step) and the same bodies built directly in Bullet with its raycast
// vehicle, set up to do the same work. A second pair drives the bus and 200 cars as
// plain boxes, which compares the layer alone. Each run reports the median step time
// and the heap allocations of the last 1,000 steps; the vehicle runs are made in three
// rounds, ours next to raw, and the program ends with a table of the best medians by
// number of cars and the like-for-like ratio at 200 cars.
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
#include <limits>
#include <map>
#include <new>
#include <vector>

using namespace lj;

// ---------------------------------------------------------------- allocation counter
// The replaced operators below pair malloc with free; GCC cannot see that once inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Shared by the replaced operator new and by Bullet's allocation hook, so both sides are counted
// in one place. It is never reset: each run takes a snapshot at step kCountFrom and subtracts it
// at the end. Relaxed order is enough, as nothing but the total depends on it.
std::atomic<long> g_allocs{0};
// Bullet takes its memory through its own allocator and not through operator new, so main installs
// this pair there; otherwise the raw side's allocations would go uncounted. A failed malloc is
// passed on as null, not thrown.
void* countedMalloc(size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void countedFree(void* p) { std::free(p); }
}  // namespace

// A request for zero bytes becomes one byte, because malloc(0) may return null, which would be
// taken here for a failure. The array form forwards to this one, so an array is counted once.
void* operator new(size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// The sized forms are replaced too, since the compiler may call them instead of the plain ones;
// every block from the operators above has to end in std::free.
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

constexpr int kSteps = 3000;
constexpr int kCountFrom = 2000;  // steady state: allocations counted from here
constexpr float kDt = 0.02f;
// Also the number of car boxes in the wheel-less pair, where the index kHeadlineCars itself stands
// for the bus. It has to be one of kCarCounts, or the headline ratio at the end finds no entry and
// is not printed.
constexpr int kHeadlineCars = 200;
constexpr float kFriction = 0.8f;  // our layer's default for tyres, bodies and the road
constexpr float kCarTopSpeedKmh = 30.f;

// 100 x 100 quads, 20,000 triangles, 1 km wide and 2 km long, gently rolling.
std::shared_ptr<CollisionMesh> roadMesh() {
    auto m = std::make_shared<CollisionMesh>();
    const int n = 100;
    const float width = 1000.f, length = 2000.f;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            float px = -width / 2 + static_cast<float>(x) * width / n;
            float pz = -length / 2 + static_cast<float>(z) * length / n;
            // The height stays within 0.4 m of zero, below the 0.8 m at which the vehicles'
            // origins start.
            m->vertices.push_back({px, 0.4f * std::sin(px * 0.05f) * std::cos(pz * 0.04f), pz});
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // A row holds n + 1 = 101 vertices, so the vertex one row on is 101 further. For x =
            // 2, z = 1: a = 103, b = 104, c = 204, d = 205. The order a, c, b and b, c, d makes
            // both triangles face up.
            uint32_t a = static_cast<uint32_t>(z * (n + 1) + x), b = a + 1, c = a + n + 1, d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

// Twenty lanes along +Z, rows 40 m apart, so that nobody meets and even 400 cars stay
// on the road for the whole run.
Vector3 carStart(int i) {
    // Car 45 is in lane 45 % 20 = 5 and row 45 / 20 = 2, so it starts at x = -180, z = -870. Of
    // 400 cars the last row starts at z = -190; at 30 km/h, 60 s take it at most 500 m further,
    // well short of the road's end at z = 1000.
    return {-380.f + static_cast<float>(i % 20) * 40.f, 0.8f, -950.f + static_cast<float>(i / 20) * 40.f};
}
// One lane spacing beyond the last car lane, which is at x = 380.
const Vector3 kBusStart{420.f, 0.8f, -950.f};

// Sorts the caller's vector in place, so the times are no longer in step order afterwards. With an
// even count it takes the upper of the two middle values: index 1500 of 3,000. An empty vector
// gives 0.
double median(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Median step time by number of traffic cars, for each side: the best of the rounds,
// each side's run next to the other's so that both meet the same machine load.
constexpr int kRounds = 3;
// 0 is the bus alone, the baseline that the per-car table in main subtracts.
constexpr int kCarCounts[] = {0, 50, 100, 200, 400};
std::map<int, double> g_ours, g_raw, g_oursFar;
// The first round inserts its median and later rounds can only lower it: 120, 100 and 110 us leave
// 100.
void keepBest(std::map<int, double>& m, int cars, double median) {
    auto [it, added] = m.emplace(cars, median);
    if (!added) it->second = std::min(it->second, median);
}
// Medians of the wheel-less pair, which is run once. Zero means that the benchmark has not run,
// and main then prints no line for the pair.
double g_ourBodies = 0.0, g_rawBodies = 0.0;

// ---------------------------------------------------------------- our layer

CarMove& buildCar(const Vector3& pos) {
    ConstructionBatch batch;
    auto& root = GameObject::Create("Car");
    root.setTag("Car");
    root.transform().setPosition(pos);
    // The mass, box, wheel places, springs and centre of mass given here are written out again in
    // BM_RawBullet, where the box is in half sizes. A change on one side only makes the two sides
    // simulate different cars.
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
    cm.speedType = SpeedType::KPH;
    cm.topspeed = kCarTopSpeedKmh;
    return cm;
}

// range(1) set: cars beyond the default far distance of the bus take the far path, as
// in the game; else every car is near, as every raw vehicle is.
void BM_OurLayer(benchmark::State& state) {
    Debug::setQuiet(true);
    const int nCars = static_cast<int>(state.range(0));
    const bool farPath = state.range(1) != 0;
    for (auto _ : state) {
        Engine::instance().reset();
        if (!farPath) Physics::setFarDistance(std::numeric_limits<float>::infinity());
        auto& road = GameObject::Create("Road");
        road.AddComponent<MeshCollider>().mesh = roadMesh();
        auto& busObj = GameObject::Create("Bus");
        busObj.transform().setPosition(kBusStart);
        VehiclePhysics& bus = VehiclePhysics::Build(busObj);
        std::vector<CarMove*> cars;
        for (int i = 0; i < nCars; ++i) cars.push_back(&buildCar(carStart(i)));
        Engine& e = Engine::instance();
        std::vector<double> times;
        // Reserved up front so that recording a time never allocates within the counted steps.
        times.reserve(kSteps);
        long allocs = 0;
        for (int s = 0; s < kSteps; ++s) {
            // The snapshot is taken before the timed span of step 2,000, so the difference covers
            // steps 2,000 to 2,999, the 1,000 steps it is later divided by.
            if (s == kCountFrom) allocs = g_allocs.load();
            auto t0 = std::chrono::steady_clock::now();
            // The controls are given anew in each step and inside the timed span, as the raw side
            // does with its engine forces and speed caps.
            bus.SetInputs(0.f, 0.5f, 0.f, 0.f);
            for (CarMove* c : cars) c->Move(0.6f, 0.f, 0.f, 0.f);
            e.frame(kDt);
            auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        // Read before anything else is done with the results: keepBest may add a map node and the
        // counters allocate as well, which would be charged to the steps.
        long steadyAllocs = g_allocs.load() - allocs;
        double med = median(times);
        keepBest(farPath ? g_oursFar : g_ours, nCars, med);
        state.counters["step_median_us"] = med;
        state.counters["allocs_per_step"] = static_cast<double>(steadyAllocs) / (kSteps - kCountFrom);
        int upright = 0;
        double speed = 0.0;
        for (CarMove* c : cars) {
            // An up vector with y above 0.9 is within about 26 degrees of vertical. The count
            // shows whether the cars drove normally, without which the step time would mean
            // little.
            upright += c->transform().up().y > 0.9f ? 1 : 0;
            speed += c->CurrentSpeed() / 3.6;
        }
        state.counters["cars_upright"] = upright;
        state.counters["car_speed"] = nCars ? speed / nCars : 0.0;
        state.counters["bus_speed"] = bus.speed();
        Engine::instance().reset();
    }
}

// ---------------------------------------------------------------- raw Bullet
//
// The same bodies built directly in Bullet with its raycast vehicle, set up as our layer
// sets itself up, so that the two sides do the same work: suspension rays that skip the
// vehicle's own chassis, the same springs and dampers (Bullet scales them by the chassis
// mass), no cap on the suspension force, the same friction for tyres, bodies and road,
// the same speed caps, only moving bodies' bounds updated, and the road's bounds raised
// a few metres so that pairs with it are kept.

// Bullet's default raycaster hits the vehicle's own chassis, and only reports rigid
// bodies; this one skips the chassis and reports any solid object.
struct OwnRaycaster final : btVehicleRaycaster {
    // Keeps a reference to the world and the chassis pointer without owning either, so both have
    // to outlive it.
    OwnRaycaster(btCollisionWorld& w, const btCollisionObject* self) : world(w), self(self) {}
    btCollisionWorld& world;
    const btCollisionObject* self;

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& a, const btVector3& b, const btCollisionObject* s)
            : ClosestRayResultCallback(a, b), self(s) {}
        const btCollisionObject* self;
        // The base class's check of collision groups is not called, so groups and masks play no
        // part in the wheel rays: the vehicle's own chassis is the one object left out.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return proxy->m_clientObject != self;
        }
    };

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        Callback cb(from, to, self);
        world.rayTest(from, to, cb);
        // Null tells the vehicle that this wheel has no ground under it, and its suspension then
        // gives no force.
        if (!cb.hasHit() || !cb.m_collisionObject->hasContactResponse()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        // The fraction is along the whole ray, which is as long as the suspension's rest length
        // plus the wheel radius. For a car that is 0.25 + 0.32 = 0.57 m, so a fraction of 0.8
        // means ground at 0.456 m and a suspension length of 0.136 m.
        result.m_distFraction = cb.m_closestHitFraction;
        // Bullet's vehicle only tests this pointer for null. That is why the road can be a plain
        // btCollisionObject here and need not be a rigid body.
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }
};

// Each member holds raw pointers to ones above it: the body to its shape, the vehicle to its body
// and raycaster. Destruction runs from the bottom up, so the order has to stay. As each part is on
// the heap, a RawVehicle can be moved into a vector without upsetting those pointers. The box runs
// leave raycaster and vehicle null.
struct RawVehicle {
    std::unique_ptr<btBoxShape> box;
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<OwnRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    float topSpeedKmh = 0.f;
    float engineForce = 0.f;
};

// A world and a road as our layer makes them.
struct RawWorld {
    // The members are built in this order and each uses earlier ones: the world takes the
    // dispatcher, broadphase, solver and configuration, and the road shape builds its tree from
    // the mesh through the array.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::shared_ptr<CollisionMesh> mesh = roadMesh();
    // The array refers to the mesh's vectors without copying them, so the mesh must stay alive and
    // unchanged in size. The strides are three indices per triangle and one Vector3 per vertex.
    btTriangleIndexVertexArray array{static_cast<int>(mesh->indices.size() / 3),
                                     reinterpret_cast<int*>(mesh->indices.data()), 3 * sizeof(uint32_t),
                                     static_cast<int>(mesh->vertices.size()), &mesh->vertices[0].x,
                                     sizeof(Vector3)};
    btBvhTriangleMeshShape roadShape{&array, true};
    btCollisionObject road;

    RawWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        road.setCollisionShape(&roadShape);
        road.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        road.setFriction(kFriction);
        // A sleeping object is not active, so with the forced update switched off above, Bullet
        // leaves its bounds alone in each step. Otherwise the raised bounds set below would be
        // overwritten.
        road.setActivationState(ISLAND_SLEEPING);
        // Group 1 is the road and group 2 the moving bodies. The road accepts only group 2, while
        // addBody's mask 1 | 2 lets bodies meet the road and each other.
        world.addCollisionObject(&road, 1, 2);
        btVector3 lo, hi;
        roadShape.getAabb(road.getWorldTransform(), lo, hi);
        hi.setY(hi.y() + 3.f);
        // This has to follow addCollisionObject, which creates the broadphase handle and gives it
        // the shape's own bounds. The top goes from about 0.4 m to about 3.4 m.
        broadphase.setAabb(road.getBroadphaseHandle(), lo, hi, &dispatcher);
    }
    // The road is declared after the world and so is destroyed before it. Without the removal, the
    // world's destructor would reach for an object that is gone.
    ~RawWorld() { world.removeCollisionObject(&road); }

    btRigidBody* addBody(RawVehicle& v, float mass, const btVector3& half, const btTransform& child,
                         const btTransform& pose, float angularDrag) {
        v.box = std::make_unique<btBoxShape>(half);
        // A Bullet body's origin is its centre of mass, so the box sits in a compound that can
        // hold it off centre. It has one child and no tree over its children.
        v.shape = std::make_unique<btCompoundShape>(false, 1);
        v.shape->addChildShape(child, v.box.get());
        btVector3 inertia;
        v.shape->calculateLocalInertia(mass, inertia);
        // There is no motion state, so the pose is set on the body directly below.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, v.shape.get(), inertia);
        info.m_friction = kFriction;
        v.body = std::make_unique<btRigidBody>(info);
        v.body->setWorldTransform(pose);
        // The body never falls asleep, so each step pays for all of them.
        v.body->setActivationState(DISABLE_DEACTIVATION);
        // Bullet multiplies the velocity by (1 - damping) to the power dt. With damping 1 -
        // exp(-drag) that is exp(-drag * dt): a drag of 0.05 leaves 0.999 of the spin after a 0.02
        // s step.
        v.body->setDamping(0.f, 1.f - std::exp(-angularDrag));
        world.addRigidBody(v.body.get(), 2, 1 | 2);
        return v.body.get();
    }

    // Contact points in all the manifolds of the last step; the caller asks for it outside the
    // timed span.
    int contactPoints() {
        int n = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
            n += dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
        return n;
    }
};

// Spring and damper are absolute values, as in our layer; makeRawVehicle divides them by the mass.
struct RawWheelPlace {
    btVector3 at;  // in the vehicle's space
    float spring, damper;
    bool front;
};

RawVehicle makeRawVehicle(RawWorld& rw, const btVector3& pos, float mass, const btVector3& half,
                          const btVector3& boxAt, const btVector3& com, float radius, float travel,
                          const RawWheelPlace (&wheels)[4], float angularDrag) {
    RawVehicle v;
    // Everything is shifted so that the body's origin lies at the centre of mass. For a car, the
    // box goes to {0, 0.9, 0} - {0, 0.3, 0.1} = {0, 0.6, -0.1} in the body, and the body starts
    // 0.3 m higher, which leaves the box 0.9 m above pos.
    btRigidBody* body = rw.addBody(v, mass, half, btTransform(btQuaternion::getIdentity(), boxAt - com),
                                   btTransform(btQuaternion::getIdentity(), pos + com), angularDrag);
    v.raycaster = std::make_unique<OwnRaycaster>(rw.world, body);
    btRaycastVehicle::btVehicleTuning base;
    // Bullet wants this in centimetres: 0.25 m becomes 25. As the rest length is also 0.25 m, the
    // suspension can be pressed in completely.
    base.m_maxSuspensionTravelCm = travel * 100.f;
    base.m_frictionSlip = kFriction;
    base.m_maxSuspensionForce = BT_LARGE_FLOAT;
    v.vehicle = std::make_unique<btRaycastVehicle>(base, body, v.raycaster.get());
    // The indices of the right, up and forward axes: X, Y and Z. Bullet's default has Z up, which
    // would not fit the wheel directions given below.
    v.vehicle->setCoordinateSystem(0, 1, 2);
    for (const RawWheelPlace& w : wheels) {
        btRaycastVehicle::btVehicleTuning t = base;
        // Bullet multiplies the suspension force by the chassis mass, so the mass is divided out
        // first: 30000 / 1200 = 25 for a car.
        t.m_suspensionStiffness = w.spring / mass;
        t.m_suspensionDamping = w.damper / mass;
        t.m_suspensionCompression = w.damper / mass;
        btWheelInfo& info =
            v.vehicle->addWheel(w.at - com, btVector3(0, -1, 0), btVector3(-1, 0, 0), travel, radius, t, w.front);
        info.m_maxSuspensionForce = BT_LARGE_FLOAT;
    }
    // As an action, the vehicle is updated inside stepSimulation. The world keeps only the
    // pointer, so the action has to be removed before the vehicle is destroyed.
    rw.world.addAction(v.vehicle.get());
    return v;
}

void BM_RawBullet(benchmark::State& state) {
    const int nCars = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Declared before the vehicles, so they are destroyed first and the world they were added
        // to last.
        RawWorld rw;
        VehicleTuning bt;
        auto b3 = [](const Vector3& v) { return btVector3(v.x, v.y, v.z); };
        const RawWheelPlace busWheels[4] = {
            {{-bt.track / 2, bt.mountHeight, bt.frontAxleZ}, bt.springFront, bt.damperFront, true},
            {{bt.track / 2, bt.mountHeight, bt.frontAxleZ}, bt.springFront, bt.damperFront, true},
            {{-bt.track / 2, bt.mountHeight, bt.rearAxleZ}, bt.springRear, bt.damperRear, false},
            {{bt.track / 2, bt.mountHeight, bt.rearAxleZ}, bt.springRear, bt.damperRear, false}};
        std::vector<RawVehicle> all;
        // The bus is always all[0]; the sums over the cars below start at index 1 for that reason.
        all.push_back(makeRawVehicle(rw, b3(kBusStart), bt.mass, b3(bt.bodySize) * 0.5f, b3(bt.bodyCenter),
                                     b3(bt.centerOfMass), bt.wheelRadius, bt.suspensionTravel, busWheels, 0.1f));
        all.back().topSpeedKmh = bt.topSpeed * 3.6f;
        all.back().engineForce = 9000.f;
        const RawWheelPlace carWheels[4] = {{{-0.8f, 0.5f, 1.3f}, 30000.f, 3500.f, true},
                                            {{0.8f, 0.5f, 1.3f}, 30000.f, 3500.f, true},
                                            {{-0.8f, 0.5f, -1.3f}, 30000.f, 3500.f, false},
                                            {{0.8f, 0.5f, -1.3f}, 30000.f, 3500.f, false}};
        for (int i = 0; i < nCars; ++i) {
            all.push_back(makeRawVehicle(rw, b3(carStart(i)), 1200.f, {0.9f, 0.5f, 2.1f}, {0, 0.9f, 0},
                                         {0, 0.3f, 0.1f}, 0.32f, 0.25f, carWheels, 0.05f));
            all.back().topSpeedKmh = kCarTopSpeedKmh;
            all.back().engineForce = 2000.f;
        }
        std::vector<double> times;
        times.reserve(kSteps);
        long allocs = 0;
        long contacts = 0;
        for (int s = 0; s < kSteps; ++s) {
            if (s == kCountFrom) allocs = g_allocs.load();
            auto t0 = std::chrono::steady_clock::now();
            for (RawVehicle& rv : all) {
                btRaycastVehicle& v = *rv.vehicle;
                // Wheels 2 and 3 are the rear ones, by their order in the tables above. The force
                // is per wheel, so a car is pushed with 4,000 N.
                v.applyEngineForce(rv.engineForce, 2);
                v.applyEngineForce(rv.engineForce, 3);
                // The speed was worked out in the previous step and is negative in reverse, so the
                // cap acts only on forward travel. At 33 km/h with a cap of 30 the velocity is
                // scaled by 0.909; the step that follows may go slightly over again.
                float sp = v.getCurrentSpeedKmHour();
                if (sp > rv.topSpeedKmh) rv.body->setLinearVelocity(rv.body->getLinearVelocity() * (rv.topSpeedKmh / sp));
            }
            // Zero substeps makes Bullet take exactly one step of the given length, with no
            // accumulated time and no interpolation.
            rw.world.stepSimulation(kDt, 0, kDt);
            auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            if (s >= kCountFrom) contacts += rw.contactPoints();
        }
        long steadyAllocs = g_allocs.load() - allocs;
        int upright = 0;
        double speed = 0.0;
        for (size_t k = 1; k < all.size(); ++k) {
            upright += all[k].body->getWorldTransform().getBasis().getColumn(1).y() > 0.9f ? 1 : 0;
            speed += all[k].body->getLinearVelocity().length();
        }
        double med = median(times);
        keepBest(g_raw, nCars, med);
        state.counters["step_median_us"] = med;
        state.counters["allocs_per_step"] = static_cast<double>(steadyAllocs) / (kSteps - kCountFrom);
        state.counters["contact_points"] = static_cast<double>(contacts) / (kSteps - kCountFrom);
        state.counters["cars_upright"] = upright;
        state.counters["car_speed"] = nCars ? speed / nCars : 0.0;
        state.counters["bus_speed"] = all[0].vehicle->getCurrentSpeedKmHour() / 3.6f;
        // The world holds plain pointers to both, so they have to be taken out before the vector
        // frees them.
        for (auto& v : all) {
            rw.world.removeAction(v.vehicle.get());
            rw.world.removeRigidBody(v.body.get());
        }
    }
}

// ---------------------------------------------------------------- bodies without wheels
// The same bodies as plain boxes under a push the friction holds, so that what is
// compared is the layer itself (sync, triggers, contacts) and not two wheel models.

Vector3 boxStart(int i) {
    // Index 200 is the bus, with its centre at y = 1.5; the car boxes start at y = 1.3. These are
    // centres of boxes with no offset, hence the lift over the vehicles' starting heights.
    return i == kHeadlineCars ? kBusStart + Vector3(0.f, 0.7f, 0.f) : carStart(i) + Vector3(0.f, 0.5f, 0.f);
}

void BM_OurLayerBodies(benchmark::State& state) {
    Debug::setQuiet(true);
    for (auto _ : state) {
        Engine::instance().reset();
        auto& road = GameObject::Create("Road");
        road.AddComponent<MeshCollider>().mesh = roadMesh();
        std::vector<Rigidbody*> bodies;
        // The bound is inclusive: 200 car boxes and, last, the bus.
        for (int i = 0; i <= kHeadlineCars; ++i) {
            ConstructionBatch batch;
            bool bus = i == kHeadlineCars;
            auto& g = GameObject::Create("Box");
            g.transform().setPosition(boxStart(i));
            auto& rb = g.AddComponent<Rigidbody>();
            rb.setMass(bus ? 12000.f : 1200.f);
            auto& child = GameObject::Create("Shape", &g.transform());
            child.AddComponent<BoxCollider>().size = bus ? Vector3(2.5f, 2.6f, 12.f) : Vector3(1.8f, 1.f, 4.2f);
            bodies.push_back(&rb);
        }
        Engine& e = Engine::instance();
        std::vector<double> times;
        times.reserve(kSteps);
        long allocs = 0;
        for (int s = 0; s < kSteps; ++s) {
            if (s == kCountFrom) allocs = g_allocs.load();
            auto t0 = std::chrono::steady_clock::now();
            // A force of six times the mass asks for 6 m/s² from light and heavy boxes alike, so
            // all should keep pace with each other.
            for (Rigidbody* b : bodies) b->AddForce({0.f, 0.f, b->mass() * 6.f});
            e.frame(kDt);
            auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        long steadyAllocs = g_allocs.load() - allocs;
        g_ourBodies = median(times);
        int onRoad = 0;
        for (Rigidbody* b : bodies) onRoad += std::fabs(b->transform().position().z) < 1000.f ? 1 : 0;
        state.counters["step_median_us"] = g_ourBodies;
        state.counters["allocs_per_step"] = static_cast<double>(steadyAllocs) / (kSteps - kCountFrom);
        state.counters["on_road"] = onRoad;
        Engine::instance().reset();
    }
}
BENCHMARK(BM_OurLayerBodies)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RawBodies(benchmark::State& state) {
    for (auto _ : state) {
        RawWorld rw;
        std::vector<RawVehicle> all;
        for (int i = 0; i <= kHeadlineCars; ++i) {
            bool bus = i == kHeadlineCars;
            Vector3 p = boxStart(i);
            RawVehicle v;
            // Bullet takes half sizes, so these are half of the box sizes in BM_OurLayerBodies.
            // Only addBody is used: with no wheels there is no raycaster, no vehicle and no action
            // to remove later.
            rw.addBody(v, bus ? 12000.f : 1200.f, bus ? btVector3(1.25f, 1.3f, 6.f) : btVector3(0.9f, 0.5f, 2.1f),
                       btTransform::getIdentity(), btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)),
                       0.05f);
            all.push_back(std::move(v));
        }
        std::vector<double> times;
        times.reserve(kSteps);
        long allocs = 0;
        for (int s = 0; s < kSteps; ++s) {
            if (s == kCountFrom) allocs = g_allocs.load();
            auto t0 = std::chrono::steady_clock::now();
            // Bullet multiplies the two friction values: 0.8 * 0.8 * 9.81 is about 6.28 m/s² on
            // level ground, just above the 6 m/s² of the push. A stronger push or less friction
            // would let the boxes slide away.
            for (auto& v : all) v.body->applyCentralForce(btVector3(0, 0, 6.f / v.body->getInvMass()));
            rw.world.stepSimulation(kDt, 0, kDt);
            auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        long steadyAllocs = g_allocs.load() - allocs;
        g_rawBodies = median(times);
        int onRoad = 0;
        for (auto& v : all) onRoad += std::fabs(v.body->getWorldTransform().getOrigin().z()) < 1000.f ? 1 : 0;
        state.counters["step_median_us"] = g_rawBodies;
        state.counters["allocs_per_step"] = static_cast<double>(steadyAllocs) / (kSteps - kCountFrom);
        state.counters["on_road"] = onRoad;
        for (auto& v : all) rw.world.removeRigidBody(v.body.get());
    }
}
BENCHMARK(BM_RawBodies)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the first Bullet object is made, so that its memory is counted and is
    // given back through the matching function.
    btAlignedAllocSetCustom(countedMalloc, countedFree);
    // The rounds are the outer loop, so the repeats of one car count lie far apart in time while
    // ours and raw stay next to each other. The far path is registered for 200 and 400 cars only.
    for (int round = 0; round < kRounds; ++round)
        for (int cars : kCarCounts) {
            benchmark::RegisterBenchmark("BM_OurLayer", BM_OurLayer)->Args({cars, 0})->Iterations(1)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_RawBullet", BM_RawBullet)->Arg(cars)->Iterations(1)->Unit(benchmark::kMillisecond);
            if (cars > 0 && cars != 50 && cars != 100)
                benchmark::RegisterBenchmark("BM_OurLayerFarTraffic", BM_OurLayer)
                    ->Args({cars, 1})
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A command-line filter can leave either map empty or without some counts, so each table
    // prints only what both sides have measured.
    if (!g_ours.empty() && !g_raw.empty()) {
        std::printf("\ncars   ours us    raw us   ours/raw\n");
        for (auto& [cars, ours] : g_ours) {
            auto it = g_raw.find(cars);
            if (it == g_raw.end() || it->second <= 0.0) continue;
            std::printf("%4d %9.1f %9.1f %9.2f\n", cars, ours, it->second, ours / it->second);
        }
    }
    auto o = g_ours.find(kHeadlineCars), r = g_raw.find(kHeadlineCars);
    if (o != g_ours.end() && r != g_raw.end() && r->second > 0.0)
        std::printf("%d cars and the bus: ours %.1f us, raw Bullet %.1f us\nlike-for-like ratio %.2f\n",
                    kHeadlineCars, o->second, r->second, o->second / r->second);
    // The bus-alone median is taken off before dividing by the cars. With 20 us for the bus and
    // 500 us at 200 cars, a car costs (500 - 20) / 200 = 2.4 us.
    auto o0 = g_ours.find(0);
    if (o0 != g_ours.end() && !g_oursFar.empty()) {
        std::printf("\ncost per traffic car (step median less the bus alone), cars beyond %.0f m of the bus on the far path:\n",
                    Physics::kDefaultFarDistance);
        std::printf("cars   all near us/car   far path us/car\n");
        for (auto& [cars, far] : g_oursFar) {
            auto near = g_ours.find(cars);
            if (near == g_ours.end() || cars == 0) continue;
            std::printf("%4d %17.2f %17.2f\n", cars, (near->second - o0->second) / cars, (far - o0->second) / cars);
        }
    }
    if (g_rawBodies > 0.0 && g_ourBodies > 0.0)
        std::printf("bodies only: ours %.1f us, raw Bullet %.1f us, ratio %.2f\n", g_ourBodies, g_rawBodies,
                    g_ourBodies / g_rawBodies);
    return 0;
}
