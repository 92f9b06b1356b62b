// The traffic cars' wheel drive on the real Bullet world.
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "support/Support.h"
#include "world/CarMove.h"
#include "world/CarWheels.h"

#include <memory>

namespace lj::test {
namespace {

class CarMoveTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& g = GameObject::Create("Road");
        auto mesh = std::make_shared<CollisionMesh>();
        float h = 1000.f;
        mesh->vertices = {{-h, 0.f, -h}, {h, 0.f, -h}, {h, 0.f, h}, {-h, 0.f, h}};
        // Both triangles are wound so that their edge cross product points up: for 0, 2, 1 the
        // edges (2h, 0, 2h) and (2h, 0, 0) give +y. Reversing the order would turn the faces down.
        mesh->indices = {0, 2, 1, 0, 3, 2};
        g.AddComponent<MeshCollider>().mesh = mesh;
    }
    // A 1.2 t car with four wheels and a tyre mesh object per wheel.
    CarMove& car(const Vector3& pos, CarDriveType type = CarDriveType::RearWheelDrive) {
        // The batch lives until the function returns, so it spans the whole assembly, including
        // the fields set after each AddComponent.
        ConstructionBatch batch;
        auto& root = GameObject::Create("Car");
        root.setTag("Car");
        root.transform().setPosition(pos);
        root.AddComponent<Rigidbody>().setMass(1200.f);
        // The box hangs on a child raised by 0.9 m, so it spans 0.4 to 1.4 m above the root and
        // leaves the ground to the wheels.
        auto& bodyObj = GameObject::Create("Box", &root.transform());
        bodyObj.transform().setLocalPosition({0.f, 0.9f, 0.f});
        bodyObj.AddComponent<BoxCollider>().size = {1.8f, 1.f, 4.2f};
        auto& cw = root.AddComponent<CarWheels>();
        // The order matters: 0 and 1 are the front pair (z = 1.3), 2 and 3 the rear pair, left
        // before right. The tests index the wheels by it.
        const Vector3 at[4] = {{-0.8f, 0.5f, 1.3f}, {0.8f, 0.5f, 1.3f}, {-0.8f, 0.5f, -1.3f}, {0.8f, 0.5f, -1.3f}};
        for (const Vector3& p : at) {
            auto& wo = GameObject::Create("Wheel", &root.transform());
            wo.transform().setLocalPosition(p);
            auto& w = wo.AddComponent<WheelCollider>();
            w.radius = 0.32f;
            w.suspensionDistance = 0.25f;
            w.suspensionSpring = {30000.f, 3500.f};
            cw.WheelColliders.emplace_back(w);
            // Tyres have no parent, so they do not ride along with the car by themselves. They are
            // added in step with the colliders, and index i means the same wheel in both lists.
            cw.tireMeshes.emplace_back(GameObject::Create("Tyre"));
        }
        cw.useCustomCenterOfMass = true;
        cw.centerOfMassOffset = {0.f, 0.3f, 0.1f};
        auto& cm = root.AddComponent<CarMove>();
        cm.carDriveType = type;
        cm.topspeed = 50.f;
        return cm;
    }
    void run(CarMove& c, int frames, float accel, float foot, float hand, float steer) {
        for (int i = 0; i < frames; ++i) {
            c.Move(accel, foot, hand, steer);
            Engine::instance().frame(0.02f);
        }
    }
};

TEST_F(CarMoveTest, DrivesForwardAndIsCappedAtTopSpeed) {
    auto& c = car({0.f, 0.1f, 0.f});
    run(c, 50, 0.f, 0.f, 0.f, 0.f);
    // 1000 frames of 0.02 s are 20 s of full throttle, long enough to reach the cap and stay at
    // it.
    run(c, 1000, 1.f, 0.f, 0.f, 0.f);
    EXPECT_GT(c.transform().position().z, 50.f);
    EXPECT_NEAR(c.CurrentSpeed(), 50.f, 1.f);
    EXPECT_LE(c.CurrentSpeed(), 50.5f);  // capped before each step, so at most one step over
    EXPECT_NEAR(c.transform().position().x, 0.f, 0.5f);
    EXPECT_GE(c.gear(), 3);
    EXPECT_GT(c.Revs(), 0.f);
    EXPECT_LE(c.Revs(), 1.f);
}

TEST_F(CarMoveTest, ClampsItsInputsAndSteersTheFrontWheels) {
    auto& c = car({0.f, 0.1f, 0.f});
    auto* cw = c.GetComponent<CarWheels>();
    run(c, 10, 0.f, 0.f, 0.f, 0.f);
    struct Case {
        float accel, foot, hand, steer;
        float expAccel, expBrake, expSteer;
    };
    // Row one: throttle 5 is cut to 1, a positive foot value gives no brake, and steer 3 is cut to
    // 1, the full 25 degrees. Row two: foot -0.7 becomes brake 0.7, and half steer to the left
    // gives -12.5. Row three: a NaN steer counts as 0.
    const Case cases[] = {
        {5.f, 0.5f, 0.f, 3.f, 1.f, 0.f, 25.f},
        {-1.f, -0.7f, 0.f, -0.5f, 0.f, 0.7f, -12.5f},
        {0.3f, -9.f, 2.f, std::nanf(""), 0.3f, 1.f, 0.f},
    };
    for (const Case& k : cases) {
        c.Move(k.accel, k.foot, k.hand, k.steer);
        EXPECT_FLOAT_EQ(c.AccelInput(), k.expAccel);
        EXPECT_FLOAT_EQ(c.BrakeInput(), k.expBrake);
        EXPECT_FLOAT_EQ(c.CurrentSteerAngle(), k.expSteer);
        EXPECT_FLOAT_EQ(cw->WheelColliders[0]->steerAngle, k.expSteer);
        EXPECT_FLOAT_EQ(cw->WheelColliders[1]->steerAngle, k.expSteer);
        EXPECT_FLOAT_EQ(cw->WheelColliders[2]->steerAngle, 0.f);
    }
    // The last case asked for the handbrake: only the rear wheels hold.
    EXPECT_FLOAT_EQ(cw->WheelColliders[2]->brakeTorque, c.maxHandbrakeTorque);
    EXPECT_FLOAT_EQ(cw->WheelColliders[3]->brakeTorque, c.maxHandbrakeTorque);
    EXPECT_LT(cw->WheelColliders[0]->brakeTorque, c.maxHandbrakeTorque);
}

TEST_F(CarMoveTest, DriveTypeChoosesTheDrivenWheels) {
    struct Case {
        CarDriveType type;
        bool driven[4];
    };
    const Case cases[] = {{CarDriveType::FrontWheelDrive, {true, true, false, false}},
                          {CarDriveType::RearWheelDrive, {false, false, true, true}},
                          {CarDriveType::FourWheelDrive, {true, true, true, true}}};
    float x = 0.f;
    for (const Case& k : cases) {
        auto& c = car({x, 0.1f, 0.f}, k.type);
        // Earlier cars stay in the world, so the next one starts 10 m to the side: x = 0, 10, 20.
        x += 10.f;
        run(c, 5, 0.f, 0.f, 0.f, 0.f);
        // The torque is read straight after this one call, before a frame can change it.
        c.Move(1.f, 0.f, 0.f, 0.f);
        auto* cw = c.GetComponent<CarWheels>();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(cw->WheelColliders[static_cast<size_t>(i)]->motorTorque > 0.f, k.driven[i]) << i;
        run(c, 200, 1.f, 0.f, 0.f, 0.f);
        EXPECT_GT(c.transform().position().z, 5.f);
    }
}

TEST_F(CarMoveTest, SteersRightTyresFollowAndCustomCentreOfMass) {
    auto& c = car({0.f, 0.1f, 0.f});
    run(c, 20, 0.f, 0.f, 0.f, 0.f);
    EXPECT_NEAR(c.GetComponent<Rigidbody>()->centerOfMass().y, 0.3f, 1e-5f);
    run(c, 100, 1.f, 0.f, 0.f, 0.f);
    // Two seconds of full right lock must carry the car towards +x, since it set off along +z.
    run(c, 100, 0.5f, 0.f, 0.f, 1.f);
    EXPECT_GT(c.transform().position().x, 1.f);
    auto* cw = c.GetComponent<CarWheels>();
    for (size_t i = 0; i < 4; ++i) {
        Vector3 p;
        Quaternion q;
        cw->WheelColliders[i]->GetWorldPose(p, q);
        EXPECT_LT(Vector3::Distance(cw->tireMeshes[i]->transform().position(), p), 0.5f) << i;
        EXPECT_TRUE(cw->WheelColliders[i]->isGrounded());
    }
    // Reversing: the foot brake at a standstill drives backwards.
    run(c, 300, 0.f, -1.f, 0.f, 0.f);
    // The first 6 s use up the forward speed, these 4 s more leave the car in steady reverse. The
    // speed is measured along the car's own heading, because the turn has changed it.
    run(c, 200, 0.f, -1.f, 0.f, 0.f);
    EXPECT_LT(Vector3::Dot(c.GetComponent<Rigidbody>()->velocity(), c.transform().forward()), -0.5f);
}

}  // namespace
}  // namespace lj::test
