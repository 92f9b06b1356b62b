/*
 * Gives physics tests a shared scene kit on top of EngineTest. Helpers create objects in the
 * engine's scene and return references, so a test builds ground first, then boxes or a bus, then
 * advances time. Time moves through steps(), which asks for frames of 0.02 s, so 50 steps are one
 * second. drive() repeats the inputs before each of its steps.
 */
#pragma once
// Small scenes for the physics tests: ground, walls, a bus, frames of 0.02 s.
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/physics/VehiclePhysics.h"
#include "support/Support.h"

#include <cmath>
#include <memory>

namespace lj::test {

class PhysicsTest : public EngineTest {
protected:
    static constexpr float kStep = 0.02f;
    void steps(int n) { frames(n, kStep); }

    // A flat static mesh at height `top` (meshes, as roads are; casts against huge boxes are imprecise).
    GameObject& ground(float top = 0.f, std::shared_ptr<const PhysicMaterial> m = hardGround(),
                       const Quaternion& rot = Quaternion::identity(), float half = 2000.f) {
        auto& g = GameObject::Create("Ground");
        // The mesh is flat at local y = 0, and top is applied along the rotated up axis, so a
        // tilted ground is raised along its own normal.
        g.transform().SetPositionAndRotation(rot * Vector3(0.f, top, 0.f), rot);
        auto mesh = std::make_shared<CollisionMesh>();
        mesh->vertices = {{-half, 0.f, -half}, {half, 0.f, -half}, {half, 0.f, half}, {-half, 0.f, half}};
        // This index order makes both triangles' edge cross products point to +Y, the side the
        // wheels stand on.
        mesh->indices = {0, 2, 1, 0, 3, 2};
        auto& c = g.AddComponent<MeshCollider>();
        c.mesh = mesh;
        c.sharedMaterial = std::move(m);
        return g;
    }
    static std::shared_ptr<const PhysicMaterial> hardGround() {
        // Function-local static: later calls share this one material, so it is handed out as
        // const.
        static auto m = std::make_shared<PhysicMaterial>(PhysicMaterial{"Asphalt", 0.9f, 0.f, SurfaceType::Hard});
        return m;
    }
    static std::shared_ptr<const PhysicMaterial> softGround() {
        static auto m = std::make_shared<PhysicMaterial>(PhysicMaterial{"Grass", 0.7f, 0.f, SurfaceType::Soft});
        return m;
    }
    GameObject& box(const Vector3& pos, const Vector3& size, const char* name = "Box") {
        auto& g = GameObject::Create(name);
        g.transform().setPosition(pos);
        g.AddComponent<BoxCollider>().size = size;
        return g;
    }
    VehiclePhysics& bus(const Vector3& pos = {0.f, 0.2f, 0.f}, const Quaternion& rot = Quaternion::identity(),
                        const VehicleTuning& t = {}) {
        auto& g = GameObject::Create("Bus");
        g.setTag("Player");
        g.transform().SetPositionAndRotation(pos, rot);
        return VehiclePhysics::Build(g, t);
    }
    // Drives with fixed inputs for n steps.
    void drive(VehiclePhysics& v, int n, float steer, float throttle, float brake, float handbrake) {
        for (int i = 0; i < n; ++i) {
            v.SetInputs(steer, throttle, brake, handbrake);
            steps(1);
        }
    }
};

}  // namespace lj::test
