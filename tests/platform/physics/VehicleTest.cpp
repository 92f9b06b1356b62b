// The bus on the real Bullet world: driving, braking, steering, slopes, tyres, impacts.
#include "PhysicsFixture.h"

namespace lj::test {
namespace {

class VehicleTest : public PhysicsTest {};

TEST_F(VehicleTest, SettlesOnItsWheelsAndStaysUpright) {
    ground();
    auto& v = bus();
    // Two seconds for the drop from y = 0.2 and the suspension's bounce to die out before the pose
    // is measured.
    steps(100);
    Transform& t = v.transform();
    EXPECT_NEAR(t.position().x, 0.f, 0.05f);
    EXPECT_NEAR(t.position().z, 0.f, 0.1f);
    // A dot product of 0.999 allows a lean of about 2.6 degrees.
    EXPECT_GT(Vector3::Dot(t.up(), Vector3::up()), 0.999f);
    for (int i = 0; i < v.wheelCount(); ++i) {
        EXPECT_TRUE(v.wheelGrounded(i)) << i;
        EXPECT_EQ(v.wheelGround(i), GroundHardness::Hard);
    }
    EXPECT_NEAR(v.speed(), 0.f, 0.05f);
}

TEST_F(VehicleTest, AcceleratesForwardToTopSpeedAndNoFurther) {
    ground();
    auto& v = bus();
    steps(50);
    drive(v, 250, 0.f, 1.f, 0.f, 0.f);  // 5 s
    EXPECT_GT(v.speed(), 5.f);
    EXPECT_GT(v.transform().position().z, 10.f);
    EXPECT_NEAR(v.transform().position().x, 0.f, 0.5f);
    float top = 0.f;
    // Drives one step at a time so the peak is sampled at each step. The loop ends at 98 % of top
    // speed or after 3000 steps (60 s); a bus that times out short of 97 % fails the check below.
    for (int i = 0; i < 3000 && top < v.tuning.topSpeed * 0.98f; ++i) {
        drive(v, 1, 0.f, 1.f, 0.f, 0.f);
        top = std::max(top, v.speed());
    }
    EXPECT_GT(top, v.tuning.topSpeed * 0.97f);
    float most = 0.f;
    // Ten more seconds at full throttle, since reaching top speed does not show that it is held:
    // an overshoot past 1 % fails.
    for (int i = 0; i < 500; ++i) {
        drive(v, 1, 0.f, 1.f, 0.f, 0.f);
        most = std::max(most, v.speed());
    }
    EXPECT_LE(most, v.tuning.topSpeed * 1.01f);
    EXPECT_GE(v.gear(), 4);
}

TEST_F(VehicleTest, StopsFrom80KmhWithinBusDistance) {
    ground();
    auto& v = bus();
    steps(50);
    // 80 km/h is 22.2 m/s, the unit speed() is compared in.
    float target = 80.f / 3.6f;
    for (int i = 0; i < 3000 && v.speed() < target; ++i) drive(v, 1, 0.f, 1.f, 0.f, 0.f);
    ASSERT_GE(v.speed(), target);
    Vector3 start = v.transform().position();
    int n = 0;
    // The step limit of 20 s keeps a bus that never stops from hanging the test. It then fails on
    // distance or passes only if it crept.
    while (v.speed() > 0.05f && n < 1000) {
        drive(v, 1, 0.f, 0.f, 1.f, 0.f);
        ++n;
    }
    float d = Vector3::Distance(start, v.transform().position());
    // From 22.2 m/s, v squared over 2d gives a mean deceleration of about 7.1 m/s² at 35 m and 4.1
    // m/s² at 60 m. The lower bound catches brakes that bite too hard, the upper one brakes that
    // are too weak.
    EXPECT_GT(d, 35.f);
    EXPECT_LT(d, 60.f);
    EXPECT_GT(Vector3::Dot(v.transform().up(), Vector3::up()), 0.99f);
}

TEST_F(VehicleTest, NegativeThrottleDrivesBackwards) {
    ground();
    auto& v = bus();
    steps(50);
    // speed() is signed along the bus's forward axis, so four seconds of reverse must give a
    // negative value, and the limit is compared with the negated reverseTopSpeed.
    drive(v, 200, 0.f, -1.f, 0.f, 0.f);
    EXPECT_LT(v.speed(), -2.f);
    EXPECT_LE(v.speed(), 0.f);
    EXPECT_GE(v.speed(), -v.tuning.reverseTopSpeed * 1.02f);
    EXPECT_LT(v.transform().position().z, -3.f);
    EXPECT_EQ(v.gear(), -1);
}

TEST_F(VehicleTest, PositiveSteeringTurnsRightAndLockNarrowsWithSpeed) {
    ground();
    auto& v = bus();
    steps(50);
    drive(v, 150, 0.f, 0.6f, 0.f, 0.f);
    // The run-up comes first because the narrowed lock shows only at speed: with steering at 1 the
    // angle must stay below maxSteerAngle(). The bus faces +Z, so a right turn moves it toward +X.
    drive(v, 60, 1.f, 0.3f, 0.f, 0.f);
    EXPECT_GT(v.transform().position().x, 0.5f);
    EXPECT_GT(v.transform().forward().x, 0.1f);
    EXPECT_GT(v.steerAngle(), 0.f);
    EXPECT_LT(v.steerAngle(), v.maxSteerAngle());
    // At a standstill the full lock is reached.
    auto& v2 = bus({50.f, 0.2f, 0.f});
    steps(30);
    // Full brake keeps this bus standing while the steering moves. One second is given for each
    // side, so the second run also covers the swing from one lock to the other.
    drive(v2, 50, 1.f, 0.f, 1.f, 0.f);
    EXPECT_NEAR(v2.steerAngle(), v2.maxSteerAngle(), 2.f);
    drive(v2, 50, -1.f, 0.f, 1.f, 0.f);
    EXPECT_NEAR(v2.steerAngle(), -v2.maxSteerAngle(), 2.f);
}

TEST_F(VehicleTest, TightTurnRollsTheBodyButDoesNotTipIt) {
    ground();
    auto& v = bus();
    steps(50);
    for (int i = 0; i < 3000 && v.speed() < 12.f; ++i) drive(v, 1, 0.f, 1.f, 0.f, 0.f);
    float maxRoll = 0.f;
    for (int i = 0; i < 250; ++i) {
        drive(v, 1, 1.f, 0.5f, 0.f, 0.f);
        // The right vector's dot with world up is the sine of the roll: 0.1 gives about 5.7
        // degrees. The clamp matters because rounding can push the dot just past 1, where asin
        // returns NaN.
        float roll = std::asin(std::clamp(Vector3::Dot(v.transform().right(), Vector3::up()), -1.f, 1.f)) * Mathf::Rad2Deg;
        maxRoll = std::max(maxRoll, std::fabs(roll));
        // 0.9 is a lean of about 26 degrees. ASSERT ends the test at the first step that exceeds
        // it, so the message names the step where tipping began.
        ASSERT_GT(Vector3::Dot(v.transform().up(), Vector3::up()), 0.9f) << "step " << i;
    }
    EXPECT_GT(maxRoll, 0.5f);  // visible
    EXPECT_LT(maxRoll, 10.f);
    // The lock narrows with speed: well short of the standstill lock at 12 m/s and more.
    for (int i = 0; i < 3000 && v.speed() < 20.f; ++i) drive(v, 1, 0.f, 1.f, 0.f, 0.f);
    drive(v, 50, 1.f, 0.f, 0.f, 0.f);
    EXPECT_LT(v.steerAngle(), 0.5f * v.maxSteerAngle());
    EXPECT_GT(v.steerAngle(), 0.f);
}

TEST_F(VehicleTest, HandbrakeHoldsOnATenPercentSlope) {
    // A ten percent grade is atan(0.1), about 5.7 degrees. The same rotation goes to the ground
    // and the bus, so the wheels start parallel to the surface.
    float angle = std::atan(0.1f) * Mathf::Rad2Deg;
    Quaternion slope = Quaternion::Euler(-angle, 0.f, 0.f);  // rises toward +Z
    ground(0.f, hardGround(), slope);
    auto& v = bus(slope * Vector3(0.f, 0.3f, 0.f), slope);
    drive(v, 100, 0.f, 0.f, 0.f, 1.f);
    // The reference position is taken after two seconds, so settling into the springs is not
    // counted as creep. The next five seconds may then add no more than 5 cm.
    Vector3 held = v.transform().position();
    drive(v, 250, 0.f, 0.f, 0.f, 1.f);
    EXPECT_LT(Vector3::Distance(held, v.transform().position()), 0.05f);
    // Released, it rolls back down.
    drive(v, 150, 0.f, 0.f, 0.f, 0.f);
    // The bus faces uphill, so rolling back reads as a negative speed.
    EXPECT_LT(v.speed(), -0.5f);
}

struct SlipCase {
    bool soft;
    GroundHardness expected;
};
class SkidTest : public VehicleTest, public ::testing::WithParamInterface<SlipCase> {};

TEST_P(SkidTest, LockedWheelsSkid) {
    ground(0.f, GetParam().soft ? softGround() : hardGround());
    auto& v = bus();
    // Slip is read only while this flag is on; the last check clears it and expects 0 with no step
    // in between, so the getter itself must heed the flag.
    v.extendedTyreData = true;
    steps(50);
    for (int i = 0; i < 3000 && v.speed() < 15.f; ++i) drive(v, 1, 0.f, 1.f, 0.f, 0.f);
    // Just 0.2 s of handbrake from 15 m/s: long enough to lock the wheels, short enough that the
    // bus is still moving and they slide. Wheels without a handbrake keep rolling and act as the
    // control group.
    drive(v, 10, 0.f, 0.f, 0.f, 1.f);
    for (int i = 0; i < v.wheelCount(); ++i) {
        EXPECT_EQ(v.wheelGround(i), GetParam().expected);
        if (v.wheels[static_cast<size_t>(i)].handbrake) {
            EXPECT_GT(v.wheelCombinedSlip(i), 7.f) << i;
            EXPECT_NEAR(v.wheelAngularVelocity(i), 0.f, 1.f) << i;
        } else {
            EXPECT_LT(v.wheelCombinedSlip(i), 2.f) << i;
        }
    }
    v.extendedTyreData = false;
    EXPECT_EQ(v.wheelCombinedSlip(2), 0.f);
}
INSTANTIATE_TEST_SUITE_P(Ground, SkidTest,
                         ::testing::Values(SlipCase{false, GroundHardness::Hard}, SlipCase{true, GroundHardness::Soft}));

TEST_F(VehicleTest, DrivenFlagsAndRollingWheels) {
    ground();
    auto& v = bus();
    steps(50);
    drive(v, 200, 0.f, 0.5f, 0.f, 0.f);
    int driven = 0;
    for (int i = 0; i < v.wheelCount(); ++i) {
        if (v.wheelDriven(i)) ++driven;
        float r = v.wheels[static_cast<size_t>(i)].collider->radius;
        // A wheel that rolls without slipping has a rim speed equal to the road speed: 10 rad/s at
        // a radius of 0.5 m is 5 m/s. The tolerance leaves room for drive slip.
        EXPECT_NEAR(v.wheelAngularVelocity(i) * r, v.speed(), 0.5f) << i;
    }
    EXPECT_EQ(driven, 2);
}

class ImpactTest : public VehicleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ImpactTest, ImpactIntoAWallIsReportedOnce) {
    bool soft = GetParam();
    ground();
    // The near face is at z = 29.5 and the box spans y = 0 to 4, so the bus meets it head on.
    auto& wall = box({0.f, 2.f, 30.f}, {20.f, 4.f, 1.f}, "Wall");
    if (soft) wall.GetComponent<BoxCollider>()->sharedMaterial = softGround();
    auto& v = bus();
    v.processContacts = true;
    std::vector<VehicleImpact> got;
    v.addImpactListener([&](const VehicleImpact& i) { got.push_back(i); });
    steps(50);
    for (int i = 0; i < 3000 && v.speed() < 8.f; ++i) drive(v, 1, 0.f, 1.f, 0.f, 0.f);
    // Throttle is released at 8 m/s and the bus coasts into the wall. The four seconds include the
    // time after the hit, in which a lasting contact must not add a second report.
    drive(v, 200, 0.f, 0.f, 0.f, 0.f);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_GT(got[0].localVelocity.z, 5.f);
    EXPECT_LT(got[0].localVelocity.z, 12.f);
    EXPECT_LT(std::fabs(got[0].localVelocity.x), 1.f);
    // Positive local z is toward the front, so this shows that the contact point was given in the
    // bus's own frame and not in world space.
    EXPECT_GT(got[0].localPosition.z, 5.f);
    EXPECT_EQ(got[0].hard, !soft);
    // Without contact processing nothing is reported.
    got.clear();
    v.processContacts = false;
    // Backs off for two seconds, then drives at the wall again for three, this time with
    // processing switched off.
    drive(v, 100, 0.f, -1.f, 0.f, 0.f);
    drive(v, 150, 0.f, 1.f, 0.f, 0.f);
    EXPECT_TRUE(got.empty());
}
INSTANTIATE_TEST_SUITE_P(Wall, ImpactTest, ::testing::Values(false, true));

TEST_F(VehicleTest, EntersAFinishVolumeOnceWithBodyAndSensorInside) {
    ground();
    // The volume spans z = 30 to 50. The bus brings its own colliders and a 13 m sensor into it,
    // yet they belong to one body and must count as one entry.
    auto& fin = box({0.f, 1.5f, 40.f}, {8.f, 3.f, 20.f}, "Finish");
    fin.setTag("Finish");
    fin.GetComponent<BoxCollider>()->isTrigger = true;
    auto& v = bus();
    auto& sensor = GameObject::Create("Sensor", &v.transform());
    sensor.transform().setLocalPosition({0.f, 1.5f, 0.f});
    auto& sc = sensor.AddComponent<BoxCollider>();
    sc.size = {3.f, 2.f, 13.f};
    sc.isTrigger = true;
    struct Flags : Component {
        int finish = 0;
        void OnTriggerEnter(Collider& c) override { finish += c.CompareTag("Finish") ? 1 : 0; }
    };
    auto& f = v.gameObject().AddComponent<Flags>();
    steps(30);
    // Drives until the origin reaches the volume's middle, then brakes for four seconds, so the
    // parts of the bus have time to overlap it at different moments.
    for (int i = 0; i < 600 && v.transform().position().z < 40.f; ++i) drive(v, 1, 0.f, 0.6f, 0.f, 0.f);
    drive(v, 200, 0.f, 0.f, 1.f, 0.f);
    EXPECT_GT(v.transform().position().z, 35.f);
    EXPECT_EQ(f.finish, 1);
}

TEST_F(VehicleTest, HandbrakeHoldsItOnAMovingDeckWithoutParenting) {
    ground();
    auto& ferry = GameObject::Create("Kapal");
    ferry.AddComponent<Rigidbody>().setIsKinematic(true);
    auto& deck = GameObject::Create("Deck", &ferry.transform());
    deck.transform().setLocalPosition({0.f, 0.5f, 0.f});
    deck.AddComponent<BoxCollider>().size = {6.f, 1.f, 20.f};
    // The deck is 1 m thick and centred at y = 0.5, so its top is at y = 1 and the bus starts 0.2
    // m above it.
    auto& v = bus({0.f, 1.2f, 0.f});
    drive(v, 60, 0.f, 0.f, 0.f, 1.f);
    float z0 = v.transform().position().z;
    for (int i = 1; i <= 150; ++i) {
        // The deck moves before each step, 0.02 m per 0.02 s. After 150 steps it has gone 3 m, and
        // the bus must have been carried as far by tyre grip alone.
        ferry.transform().setPosition({0.f, 0.f, 0.02f * static_cast<float>(i)});  // 1 m/s
        drive(v, 1, 0.f, 0.f, 0.f, 1.f);
    }
    EXPECT_NEAR(v.transform().position().z - z0, 3.f, 0.2f);
}

TEST_F(VehicleTest, RidesAFerryAndDrivesOffWhenReleased) {
    ground();
    auto& ferry = GameObject::Create("Kapal");
    ferry.transform().setPosition({0.f, 0.f, 0.f});
    ferry.AddComponent<Rigidbody>().setIsKinematic(true);
    auto& deck = GameObject::Create("Deck", &ferry.transform());
    deck.transform().setLocalPosition({0.f, 0.5f, 0.f});
    deck.AddComponent<BoxCollider>().size = {6.f, 1.f, 20.f};
    auto& v = bus({0.f, 1.2f, 0.f});
    steps(60);
    // Boarded: parented to the ferry and held kinematic.
    v.transform().SetParent(&ferry.transform(), true);
    // Kinematic, so the solver does not move it against its parent; the ferry's transform alone
    // carries it. The local position read next must therefore still hold at the end of the
    // crossing.
    v.body()->setIsKinematic(true);
    Vector3 onDeck = v.transform().localPosition();
    for (int i = 1; i <= 200; ++i) {
        // 0.1 m per step is 5 m/s, 20 m in total. The wheels stand still relative to the deck, so
        // their spin must not be derived from world speed.
        ferry.transform().setPosition({0.f, 0.f, 0.1f * static_cast<float>(i)});
        drive(v, 1, 0.f, 0.f, 0.f, 1.f);
    }
    EXPECT_NEAR(v.transform().position().z, 20.f + onDeck.z, 0.01f);
    for (int i = 0; i < v.wheelCount(); ++i) EXPECT_NEAR(v.wheelAngularVelocity(i), 0.f, 0.2f) << i;  // not 9.6 rad/s
    // Released at the far shore: a root again, dynamic, it drives on.
    v.transform().SetParent(nullptr, true);
    // Detached before it becomes dynamic, so the simulated body is no longer a child of the moving
    // ferry. A second on the handbrake then lets the suspension take the load again.
    v.body()->setIsKinematic(false);
    drive(v, 50, 0.f, 0.f, 0.f, 1.f);
    EXPECT_GT(Vector3::Dot(v.transform().up(), Vector3::up()), 0.995f);
    for (int i = 0; i < v.wheelCount(); ++i) EXPECT_TRUE(v.wheelGrounded(i)) << i;
    drive(v, 300, 0.f, 0.7f, 0.f, 0.f);
    // The deck now ends at z = 30, so passing 40 means the bus drove off its edge and went on over
    // the ground.
    EXPECT_GT(v.transform().position().z, 40.f);
}

TEST_F(VehicleTest, MovedToANewChunkItKeepsItsSpeedAndSettlesCalmly) {
    ground();
    auto& v = bus();
    steps(50);
    for (int i = 0; i < 3000 && v.speed() < 10.f; ++i) drive(v, 1, 0.f, 1.f, 0.f, 0.f);
    // Only the pose is written, while the bus is moving at 10 m/s or more. The velocity has to
    // survive the move, which the speed check after a single step shows.
    v.transform().SetPositionAndRotation({200.f, 0.3f, 500.f}, v.transform().rotation());
    drive(v, 1, 0.f, 0.f, 0.f, 0.f);
    EXPECT_NEAR(v.transform().position().x, 200.f, 0.1f);
    EXPECT_GT(v.speed(), 9.5f);
    float highest = 0.f;
    for (int i = 0; i < 50; ++i) {
        drive(v, 1, 0.f, 0.f, 0.f, 0.f);
        highest = std::max(highest, v.transform().position().y);
    }
    // A jump in the suspension after the move would throw the body up; the peak is tracked over a
    // second because the final height alone could hide it.
    EXPECT_LT(highest, 0.5f);
    EXPECT_GT(v.speed(), 8.f);
    EXPECT_GT(Vector3::Dot(v.transform().up(), Vector3::up()), 0.995f);
}

TEST_F(VehicleTest, CastsIgnoreTheVehicleItself) {
    ground();
    auto& v = bus();
    steps(20);
    Vector3 inside = v.transform().TransformPoint({0.f, 2.f, 0.f});
    RaycastHit hit;
    // The plain world cast starts 20 m behind the bus and hits its body. This is the control: it
    // proves the bus can be hit, so the vehicle's own casts below must be skipping it.
    ASSERT_TRUE(Physics::Raycast(inside + Vector3(0.f, 0.f, -20.f), Vector3::forward(), hit, 40.f));
    EXPECT_EQ(hit.gameObject()->name(), "Body");
    // From inside the bus a downward ray and sphere cast find the ground, not the bus.
    ASSERT_TRUE(v.Raycast(inside, Vector3::down(), hit, 10.f));
    EXPECT_EQ(hit.gameObject()->name(), "Ground");
    EXPECT_NEAR(hit.point.y, 0.f, 0.01f);
    ASSERT_TRUE(v.SphereCast(inside, 0.3f, Vector3::down(), hit, 10.f));
    EXPECT_EQ(hit.gameObject()->name(), "Ground");
    // A sphere cast's distance is how far the centre travels before touching: from a height of 2 m
    // with radius 0.3 it is 1.7 m.
    EXPECT_NEAR(hit.distance, inside.y - 0.3f, 0.05f);
    // Nothing but the bus lies ahead, so a hit here could only be the bus itself.
    EXPECT_FALSE(v.Raycast(inside, Vector3::forward(), hit, 10.f));
}

TEST_F(VehicleTest, BadInputsAreRefusedWithOneWarning) {
    ground();
    auto& v = bus();
    LogCapture cap;
    v.SetInputs(std::nanf(""), std::nanf(""), 0.f, 0.f);
    // Out-of-range values are clamped: steering 5 becomes 1, throttle -7 becomes -1, brake 3
    // becomes 1 and handbrake -1 becomes 0.
    v.SetInputs(5.f, -7.f, 3.f, -1.f);
    EXPECT_EQ(v.steerInput(), 1.f);
    EXPECT_EQ(v.throttleInput(), -1.f);
    EXPECT_EQ(v.brakeInput(), 1.f);
    EXPECT_EQ(v.handbrakeInput(), 0.f);
    // NaN passes through ordinary comparisons, so it is replaced by 0 and does not keep the
    // previous steering of 1. The three calls together may log one warning, since inputs arrive at
    // each step and would flood the log.
    v.SetInputs(std::nanf(""), 0.f, 0.f, 0.f);
    EXPECT_EQ(v.steerInput(), 0.f);
    EXPECT_EQ(cap.count(LogLevel::Warning), 1);
    steps(20);
    EXPECT_TRUE(std::isfinite(v.transform().position().y));
}

}  // namespace
}  // namespace lj::test

namespace lj::test {
namespace {

// Big coaches carry a second rear axle: a tag axle that only carries, one that steers
// against the front, or a driven tandem. Each must settle, track, turn and stop as the
// two-axle bus does.
struct AxleCase {
    // Used as the test name's suffix, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    bool driven, steered;
};
class ThreeAxleTest : public PhysicsTest, public ::testing::WithParamInterface<AxleCase> {
protected:
    VehicleTuning tuning() const {
        VehicleTuning t;
        t.mass = 15000.f;
        t.axles = 3;
        t.rearAxleZ = -2.6f;
        // The rear axles stand 1.35 m apart. Everything not set here keeps the VehicleTuning
        // default.
        t.thirdAxleZ = -3.95f;
        t.thirdAxleDriven = GetParam().driven;
        t.thirdAxleSteered = GetParam().steered;
        t.brakeTorque = 40000.f;
        return t;
    }
};

TEST_P(ThreeAxleTest, SettlesTracksTurnsAndStopsLikeATwoAxleBus) {
    ground();
    auto& v = bus({0.f, 0.2f, 0.f}, Quaternion::identity(), tuning());
    ASSERT_EQ(v.wheelCount(), 6);
    steps(100);
    for (int i = 0; i < v.wheelCount(); ++i) EXPECT_TRUE(v.wheelGrounded(i)) << i;
    EXPECT_GT(Vector3::Dot(v.transform().up(), Vector3::up()), 0.999f);
    int driven = 0;
    for (int i = 0; i < v.wheelCount(); ++i) driven += v.wheelDriven(i) ? 1 : 0;
    // The front axle does not drive: two driven wheels on the second axle, and two more when the
    // third is driven.
    EXPECT_EQ(driven, GetParam().driven ? 4 : 2);

    // Straight on: up to 80 km/h without wandering off the line.
    const float target = 80.f / 3.6f;
    for (int i = 0; i < 3000 && v.speed() < target; ++i) drive(v, 1, 0.f, 1.f, 0.f, 0.f);
    ASSERT_GE(v.speed(), target);
    EXPECT_NEAR(v.transform().position().x, 0.f, 0.5f);
    EXPECT_GT(v.transform().forward().z, 0.999f);
    // Full brakes: within a bus's distance, upright.
    const Vector3 start = v.transform().position();
    for (int n = 0; v.speed() > 0.05f && n < 1000; ++n) drive(v, 1, 0.f, 0.f, 1.f, 0.f);
    const float d = Vector3::Distance(start, v.transform().position());
    EXPECT_GT(d, 35.f);
    EXPECT_LT(d, 60.f);
    EXPECT_GT(Vector3::Dot(v.transform().up(), Vector3::up()), 0.99f);

    // A right turn beside the same bus on two axles: it swings right as that one does, the
    // front steers right, a steered tag axle left.
    VehicleTuning two = tuning();
    // The reference differs in axle count alone; mass, brakes and the other tuning stay equal, so
    // a difference in the turn comes from the third axle.
    two.axles = 2;
    auto& t = bus({60.f, 0.2f, 0.f}, Quaternion::identity(), tuning());
    auto& ref = bus({120.f, 0.2f, 0.f}, Quaternion::identity(), two);
    steps(50);
    for (int i = 0; i < 300; ++i) {
        const float steer = i < 150 ? 0.f : 1.f, throttle = i < 150 ? 0.6f : 0.3f;
        // Both buses get their inputs before one shared step. Calling drive() for each would step
        // the world twice per round and leave one bus a step behind in its inputs.
        ref.SetInputs(steer, throttle, 0.f, 0.f);
        t.SetInputs(steer, throttle, 0.f, 0.f);
        steps(1);
    }
    EXPECT_GT(t.transform().position().x, 60.5f);
    EXPECT_GT(t.transform().forward().x, 0.3f);
    // Heading within a third of the two-axle bus's: a tandem turns a little wider.
    const float heading = std::atan2(t.transform().forward().x, t.transform().forward().z);
    const float refHeading = std::atan2(ref.transform().forward().x, ref.transform().forward().z);
    EXPECT_GT(heading, refHeading * 0.66f);
    EXPECT_LT(heading, refHeading * 1.5f);
    EXPECT_GT(t.steerAngle(), 0.f);
    for (const VehiclePhysics::Wheel& w : t.wheels) {
        // In cases where no wheel has rearSteer the loop checks nothing.
        if (w.rearSteer) {
            EXPECT_LT(w.collider->steerAngle, 0.f);
        }
    }
    // Tyres that fight the turn would scrub it to a crawl and lift the body.
    EXPECT_GT(t.speed(), ref.speed() * 0.6f);
    EXPECT_GT(Vector3::Dot(t.transform().up(), Vector3::up()), 0.95f);
}

INSTANTIATE_TEST_SUITE_P(Axles, ThreeAxleTest,
                         ::testing::Values(AxleCase{"TagAxle", false, false}, AxleCase{"SteeredTag", false, true},
                                           AxleCase{"DrivenTandem", true, false}),
                         [](const ::testing::TestParamInfo<AxleCase>& p) { return std::string(p.param.name); });

TEST(VehicleTuningTest, LoadsFromJsonAndKeepsMissingFields) {
    VehicleTuning t;
    ASSERT_TRUE(LoadVehicleTuning(R"({"mass": 15000, "topSpeed": 25, "centerOfMass": [0, 1.3, 0.2],
                                     "gearRatios": [5, 3, 2, 1.4, 1], "torqueCurve": [[600, 800], [1500, 1400]]})",
                                  t));
    EXPECT_EQ(t.mass, 15000.f);
    EXPECT_EQ(t.topSpeed, 25.f);
    EXPECT_EQ(t.centerOfMass.y, 1.3f);
    EXPECT_EQ(t.gearRatios.size(), 5u);
    EXPECT_EQ(t.torqueCurve.back().torque, 1400.f);
    // track is absent from the text, so it must equal the value of a freshly built VehicleTuning.
    EXPECT_EQ(t.track, VehicleTuning{}.track);
}

TEST(VehicleTuningTest, BadTextOrValuesAreLoggedAndMadeSafe) {
    struct Case {
        const char* json;
        bool ok;
        const char* logged;
    };
    // Text that is no object, or a field of the wrong type, returns false. Numbers that are merely
    // out of range return true and are corrected, with the fields named together in one log line:
    // mass -5 must end at 100 or more, wheelRadius 1e9 at 2 or less.
    const Case cases[] = {
        {"not json", false, "not a JSON object"},
        {"[1, 2]", false, "not a JSON object"},
        {R"({"mass": "heavy"})", false, "'mass'"},
        {R"({"torqueCurve": [[1, 2, 3]]})", false, "'torqueCurve'"},
        {R"({"mass": -5, "wheelRadius": 1e9})", true, "mass, wheelRadius"},
        {R"({"axles": 5, "thirdAxleZ": 4})", true, "axles, thirdAxleZ"},
        {R"({"thirdAxleSteered": 1})", false, "'thirdAxleSteered'"},
    };
    for (const Case& c : cases) {
        VehicleTuning t;
        LogCapture cap;
        EXPECT_EQ(LoadVehicleTuning(c.json, t, "Bus"), c.ok) << c.json;
        EXPECT_TRUE(cap.contains(c.logged)) << c.json;
        EXPECT_EQ(cap.lines().size(), 1u) << c.json;
        // The limits are checked after refused input too: a failed load must leave a usable
        // tuning.
        EXPECT_GE(t.mass, 100.f);
        EXPECT_LE(t.wheelRadius, 2.f);
    }
}

}  // namespace
}  // namespace lj::test

namespace lj::test {
namespace {

// The ground under a tyre can be unloaded (a chunk change) in a frame that holds no
// physics step; the wheel must then read as on no ground, not on the freed collider.
TEST_F(PhysicsTest, WheelGroundReadsNoneOnceTheGroundIsGone) {
    GameObject& g = ground();
    VehiclePhysics& v = bus();
    steps(50);
    // Establishes that the wheel had found the ground, so None below is a real change and not the
    // starting state.
    ASSERT_EQ(v.wheelGround(0), GroundHardness::Hard);
    Destroy(&g);
    Engine::instance().frame(0.001f);  // removed at the end of a frame too short for a step
    EXPECT_EQ(v.wheelGround(0), GroundHardness::None);
    WheelHit hit;
    // Two outcomes are accepted: no hit at all, or a hit whose collider has been cleared.
    if (v.wheels[0].collider->GetGroundHit(hit)) {
        EXPECT_EQ(hit.collider, nullptr);
    }
}

}  // namespace
}  // namespace lj::test
