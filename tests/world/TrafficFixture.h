/*
 * Builds the small world the traffic tests run in: flat ground, pooled cars, the player's bus and
 * spawners over given control points. SetUp lays only the ground, and each test adds the rest
 * through the helpers. Cars depend on two of them together: pools() stores a bin whose template
 * calls buildTrafficCar, and spawner() asks for cars by that bin's label. A spawner is disabled
 * unless asked otherwise, so a test can run its passes by hand.
 */
#pragma once
// A flat world with a pool of four-wheeled traffic cars, for the lane, spawner and brain tests.
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "support/Support.h"
#include "world/CarAIController.h"
#include "world/CarMove.h"
#include "world/CarWheels.h"
#include "world/MovePath.h"
#include "world/TrafficManager.h"
#include "world/pool/RecyclerManager.h"

#include <memory>
#include <vector>

namespace lj::test {

// A 1.2 t car: box body 1.8 x 1 x 4.2 m, four wheels, the traffic drive; tagged "Car".
inline GameObject& buildTrafficCar(Transform* parent) {
    auto& root = GameObject::Create("Sedan", parent);
    root.setTag("Car");
    root.AddComponent<Rigidbody>().setMass(1200.f);
    auto& bodyObj = GameObject::Create("Box", &root.transform());
    // Centred at 0.9 m and 1 m high, the box spans 0.4 to 1.4 m above the root, which keeps it off
    // the ground when the root is at road level.
    bodyObj.transform().setLocalPosition({0.f, 0.9f, 0.f});
    bodyObj.AddComponent<BoxCollider>().size = {1.8f, 1.f, 4.2f};
    auto& cw = root.AddComponent<CarWheels>();
    // Front pair first, then rear, left before right; WheelColliders keeps this order.
    const Vector3 at[4] = {{-0.8f, 0.5f, 1.3f}, {0.8f, 0.5f, 1.3f}, {-0.8f, 0.5f, -1.3f}, {0.8f, 0.5f, -1.3f}};
    for (const Vector3& p : at) {
        auto& wo = GameObject::Create("Wheel", &root.transform());
        wo.transform().setLocalPosition(p);
        auto& w = wo.AddComponent<WheelCollider>();
        w.radius = 0.32f;
        // Travel plus radius is 0.57 m, more than the 0.5 m mounting height.
        w.suspensionDistance = 0.25f;
        w.suspensionSpring = {30000.f, 3500.f};
        cw.WheelColliders.emplace_back(w);
    }
    cw.useCustomCenterOfMass = true;
    cw.centerOfMassOffset = {0.f, 0.3f, 0.1f};
    auto& cm = root.AddComponent<CarMove>();
    cm.carDriveType = CarDriveType::RearWheelDrive;
    cm.topspeed = 100.f;
    return root;
}

class TrafficTest : public EngineTest {
protected:
    static constexpr float kHalfLength = 2.1f;  // of the car's box

    void SetUp() override {
        EngineTest::SetUp();
        // A fixed seed makes the random draws repeat from run to run.
        Random::InitState(7);
        auto& g = GameObject::Create("Ground");
        auto mesh = std::make_shared<CollisionMesh>();
        float h = 2000.f;
        mesh->vertices = {{-h, 0.f, -h}, {h, 0.f, -h}, {h, 0.f, h}, {-h, 0.f, h}};
        // Both triangles are wound so that their edge cross product points up (+y).
        mesh->indices = {0, 2, 1, 0, 3, 2};
        g.AddComponent<MeshCollider>().mesh = mesh;
    }

    // The default label must match the one spawner() puts in PoolLabels.
    Kalvor::RecyclerManager& pools(int maxItems = 40, const std::string& label = "Car1") {
        ConstructionBatch batch;
        auto& go = GameObject::Create("Pools");
        auto& r = go.AddComponent<Kalvor::RecyclerManager>();
        Kalvor::RecycleBin b;
        b.label = label;
        b.MaxItems = maxItems;
        b.Template = Prefab{"Sedan", [](Transform* parent) -> GameObject& { return buildTrafficCar(parent); }};
        r.Pools.push_back(std::move(b));
        return r;
    }

    // The player's vehicle: a static box tagged "Player".
    GameObject& player(const Vector3& at) {
        auto& p = GameObject::Create("Bus");
        p.setTag("Player");
        p.transform().setPosition(at);
        p.AddComponent<Rigidbody>().setIsKinematic(true);
        auto& box = GameObject::Create("Body", &p.transform());
        // Half the 3 m height, so the box stands on the given position; it reaches 6 m ahead and
        // behind.
        box.transform().setLocalPosition({0.f, 1.5f, 0.f});
        box.AddComponent<BoxCollider>().size = {2.5f, 3.f, 12.f};
        return p;
    }

    // A spawner over the given control points; `live` lets it run its own passes.
    TrafficManager& spawner(const std::vector<Vector3>& pts, int ways, WalkPath::EnumDir dir, bool loop = false,
                            bool live = false, Transform* parent = nullptr) {
        ConstructionBatch batch;
        auto& go = GameObject::Create("Traffic", parent);
        auto& tm = go.AddComponent<TrafficManager>();
        tm.numberOfWays = ways;
        tm.direction = dir;
        tm.loopPath = loop;
        tm.PoolLabels = {"Car1"};
        for (size_t i = 0; i < pts.size(); ++i) {
            auto& c = GameObject::Create("P" + std::to_string(i), &go.transform());
            c.transform().setPosition(pts[i]);
            // The two lists are filled together, so index i means the same control point in both.
            tm.pathPointTransform.emplace_back(c);
            tm.pathPoint.push_back(pts[i]);
        }
        // Set while the batch is still open, after the path is complete.
        tm.setEnabled(live);
        return tm;
    }

    // The last point lies at (n - 1) * step: five points 10 m apart end at z = 40.
    static std::vector<Vector3> straight(int n, float step, float x = 0.f) {
        std::vector<Vector3> v;
        for (int i = 0; i < n; ++i) v.emplace_back(x, 0.f, static_cast<float>(i) * step);
        return v;
    }

    // A red-light marker: a trigger box tagged "LampuMerah" across the road at z.
    static GameObject& redLight(float x, float z) {
        auto& red = GameObject::Create("Merah");
        red.setTag("LampuMerah");
        red.transform().setPosition({x, 1.f, z});
        auto& box = red.AddComponent<BoxCollider>();
        box.size = {3.f, 2.f, 0.5f};
        box.isTrigger = true;
        return red;
    }

    // Counts the cars of all spawners together; CountOn gives those of one.
    static int activeCars() { return static_cast<int>(CarAIController::alive().size()); }
};

}  // namespace lj::test
