// The parking brake holds a real bus on a slope even though the driver input writes its own
// handbrake value into the vehicle in every physics step.
#include "TripFixture.h"

#include "platform/physics/VehiclePhysics.h"

namespace lj::test {
namespace {

using ParkingBrakeTest = TripTest;

// Writes the controls as the driver input does: every physics step, handbrake released.
struct ReleasedControls : Behaviour {
    void FixedUpdate() override {
        if (auto* v = GetComponent<VehiclePhysics>()) v->SetInputs(0.f, 0.f, 0.f, 0.f);
    }
};

class ParkedOnASlope : public ParkingBrakeTest {
protected:
    // An 8° slope through the Jakarta marker, the bus standing on it facing uphill.
    GameManager& parkedTrip() {
        Options o;
        o.edit = [this](GameManager& m) {
            const Quaternion slope = Quaternion::Euler(-8.f, 0.f, 0.f);
            auto& g = GameObject::Create("Ground");
            g.transform().SetPositionAndRotation({0.f, 0.f, 0.f}, slope);
            auto mesh = std::make_shared<CollisionMesh>();
            const float h = 400.f;
            mesh->vertices = {{-h, 0.f, -h}, {h, 0.f, -h}, {h, 0.f, h}, {-h, 0.f, h}};
            mesh->indices = {0, 2, 1, 0, 3, 2};
            auto& c = g.AddComponent<MeshCollider>();
            c.mesh = mesh;
            c.sharedMaterial = std::make_shared<PhysicMaterial>(PhysicMaterial{"Asphalt", 0.9f, 0.f, SurfaceType::Hard});
            markers["Jakarta"]->transform().SetPositionAndRotation(slope * Vector3(0.f, 0.2f, 0.f), slope);
            m.Vehicle = {Prefab{"Bus", [](Transform* parent) -> GameObject& {
                                    auto& b = GameObject::Create("Bus", parent);
                                    b.setTag("Player");
                                    VehiclePhysics::Build(b);
                                    b.AddComponent<ReleasedControls>();
                                    return b;
                                }}};
        };
        return trip(o);
    }
    float driftOver(float seconds) {
        const Vector3 from = player()->transform().position();
        advance(seconds, 0.02f);
        return (player()->transform().position() - from).magnitude();
    }
};

TEST_F(ParkedOnASlope, TheBrakeReadsOneAfterEveryFrameAndHoldsTheBusWhileTheReleaseLetsItRoll) {
    GameManager& m = parkedTrip();
    frames(1);
    ASSERT_TRUE(m.m_vehicle);
    m.ToggleParking();
    for (int i = 0; i < 120; ++i) {
        frames(1, 0.02f);
        ASSERT_FLOAT_EQ(m.m_vehicle->handbrakeInput(), 1.f) << "frame " << i;
    }
    EXPECT_LT(driftOver(4.f), 0.1f);
    m.ToggleParking();
    frames(1, 0.02f);
    EXPECT_FLOAT_EQ(m.m_vehicle->handbrakeInput(), 0.f);  // the release writes nothing; the driver input does
    EXPECT_GT(driftOver(4.f), 1.f);
}

}  // namespace
}  // namespace lj::test
