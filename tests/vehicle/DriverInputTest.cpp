// Driver input: the pedal table, tilt steering, the control-mode key, the on-screen
// wheel and the two toggle buttons.
#include "common/Keys.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Physics.h"
#include "platform/physics/VehiclePhysics.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"
#include "vehicle/Setir.h"
#include "vehicle/Transmisi.h"
#include "vehicle/VehiclelInput.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lj;

namespace {

class DriverInputTest : public test::EngineTest {
protected:
    static constexpr float kStep = 0.02f;  // one physics step per frame
    void step(int n = 1) { frames(n, kStep); }

    GameObject& groundMesh() {
        auto& g = GameObject::Create("Road");
        auto mesh = std::make_shared<CollisionMesh>();
        const float h = 2000.f;
        mesh->vertices = {{-h, 0.f, -h}, {h, 0.f, -h}, {h, 0.f, h}, {-h, 0.f, h}};
        mesh->indices = {0, 2, 1, 0, 3, 2};
        g.AddComponent<MeshCollider>().mesh = mesh;
        return g;
    }
    // A bus standing on a flat road with the driving input on it.
    VehiclelInput& bus() {
        groundMesh();
        auto& g = GameObject::Create("Bus");
        g.setTag("Player");
        g.transform().setPosition({0.f, 0.2f, 0.f});
        vehicle = &VehiclePhysics::Build(g);
        auto& in = g.AddComponent<VehiclelInput>();
        step(50);  // settle on the springs
        return in;
    }
    // Sets the body moving along its forward at v and lets one step read it.
    void rollAt(float v) {
        vehicle->body()->setVelocity(vehicle->transform().forward() * v);
        vehicle->body()->setAngularVelocity(Vector3::zero());
    }
    VehiclePhysics* vehicle = nullptr;
};

// The decision table between driving, braking and reversing, first match winning.
TEST(PedalTable, ChoosesThrottleAndBrakeBySpeedAndPedal) {
    struct Case {
        float speed, vertical, throttle, brake;
    };
    const Case cases[] = {
        {0.f, -0.5f, -0.5f, 0.f},   // standing, pedal back: drive backwards
        {5.f, -0.5f, 0.f, 0.5f},    // moving forwards, pedal back: brake
        {5.f, 0.05f, 0.05f, 0.f},   // moving forwards: the pedal threshold does not apply
        {0.f, 0.05f, 0.f, 0.f},     // standing: a pedal of 0.05 does nothing
        {-2.f, 0.8f, 0.f, 0.8f},    // rolling backwards, pedal forward: brake
        {-0.05f, 0.8f, 0.8f, 0.f},  // barely rolling backwards: drive
        {0.1f, -0.5f, -0.5f, 0.f},  // exactly 0.1 m/s forwards is not moving: reverse
        {0.11f, -0.5f, 0.f, 0.5f},
        {-3.f, -0.7f, -0.7f, 0.f},  // rolling backwards, pedal back: keep reversing
        {0.f, 0.f, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        const float forward = Mathf::Clamp01(c.vertical), reverse = Mathf::Clamp01(-c.vertical);
        const auto p = VehiclelInput::ChoosePedals(c.speed, forward, reverse);
        EXPECT_FLOAT_EQ(p.throttle, c.throttle) << "speed " << c.speed << " pedal " << c.vertical;
        EXPECT_FLOAT_EQ(p.brake, c.brake) << "speed " << c.speed << " pedal " << c.vertical;
    }
}

TEST(TiltSteering, MapsTheDeviceAngleToFullLock) {
    auto reading = [](float deg) {  // a vector whose atan2(x, -y) is deg
        const float r = deg * Mathf::Deg2Rad;
        return Vector3(std::sin(r), -std::cos(r), 0.f);
    };
    struct Case {
        float deg, steer;
    };
    const Case cases[] = {{120.f, 1.f}, {-30.f, -1.f / 3.f}, {0.f, 0.f}, {45.f, 0.5f}, {-90.f, -1.f}, {-170.f, -1.f}};
    for (const Case& c : cases) EXPECT_NEAR(VehiclelInput::TiltSteering(reading(c.deg)), c.steer, 1e-5f) << c.deg;
    EXPECT_FLOAT_EQ(VehiclelInput::TiltSteering(Vector3::zero()), 0.f);  // no reading: centred
}

// The same table through the real component and a real bus: the speed the physics
// reports decides.
TEST_F(DriverInputTest, PedalAxisDrivesBrakesAndReversesARealBus) {
    bus();
    VirtualInput::SetAxis("Vertical", -0.5f);
    step();
    EXPECT_FLOAT_EQ(vehicle->throttleInput(), -0.5f);  // standing: backwards
    EXPECT_FLOAT_EQ(vehicle->brakeInput(), 0.f);

    rollAt(5.f);
    step();
    EXPECT_GT(vehicle->speed(), 4.f);
    step();
    EXPECT_FLOAT_EQ(vehicle->throttleInput(), 0.f);  // moving forwards: the same pedal brakes
    EXPECT_FLOAT_EQ(vehicle->brakeInput(), 0.5f);

    VirtualInput::SetAxis("Vertical", 0.8f);
    rollAt(-2.f);
    step(2);
    EXPECT_LT(vehicle->speed(), -1.f);
    EXPECT_FLOAT_EQ(vehicle->throttleInput(), 0.f);  // rolling back: forward pedal brakes
    EXPECT_FLOAT_EQ(vehicle->brakeInput(), 0.8f);

    VirtualInput::SetAxis("Vertical", 3.f);  // out of range from a kit: clamped
    VirtualInput::SetAxis("Jump", 1.f);
    rollAt(0.f);
    step(2);
    EXPECT_FLOAT_EQ(vehicle->throttleInput(), 1.f);
    EXPECT_FLOAT_EQ(vehicle->handbrakeInput(), 1.f);
}

TEST_F(DriverInputTest, TiltModeSteersFromTheAccelerometerAndIsCaseSensitive) {
    struct Case {
        const char* mode;
        float expected;  // with the rig at 0.4 and the device tilted to full lock
    };
    const Case cases[] = {{"Tilt", 1.f}, {"tilt", 0.4f}, {"Tombol", 0.4f}, {"Kiri", 0.4f}, {"", 0.4f}};
    for (const Case& c : cases) {
        Engine::instance().reset();
        PersistentStore::SetString(Keys::Setir, c.mode);
        VehiclelInput& in = bus();
        EXPECT_EQ(in.Tilt, std::string(c.mode) == "Tilt") << c.mode;
        TouchControlRig::SetAxis("Horizontal", 0.4f);
        const float r = 120.f * Mathf::Deg2Rad;
        ScriptedInput::setAcceleration(Vector3(std::sin(r), -std::cos(r), 0.f));
        step(3);
        EXPECT_NEAR(vehicle->steerInput(), c.expected, 1e-5f) << c.mode;
        EXPECT_NEAR(in.steerInput, c.expected, 1e-5f) << c.mode;
    }
}

TEST_F(DriverInputTest, OwnsTheVirtualSteeringAxisWhileEnabled) {
    VehiclelInput& in = bus();
    EXPECT_TRUE(VirtualInput::AxisExists("Horizontal"));
    EXPECT_EQ(VirtualInput::axes().VirtualAxisReference("Horizontal"), in.m_SteerAxis);
    in.setEnabled(false);
    EXPECT_FALSE(VirtualInput::AxisExists("Horizontal"));
    in.setEnabled(true);
    EXPECT_TRUE(VirtualInput::AxisExists("Horizontal"));
}

TEST_F(DriverInputTest, WithoutAPhysicsComponentNothingIsWritten) {
    auto& g = GameObject::Create("Cart");
    auto& in = g.AddComponent<VehiclelInput>();
    VirtualInput::SetAxis("Vertical", 1.f);
    step(3);
    EXPECT_FALSE(in.target);
    EXPECT_FLOAT_EQ(in.forwardInput, 0.f);
}

// ---------------------------------------------------------------- the on-screen wheel

class WheelTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ui().setScreenSize(1280, 720);
        auto& canvasGo = GameObject::Create("Canvas");
        canvasGo.AddComponent<Canvas>();
        GameObject& pic = CreateWidget("Setir", &canvasGo.transform());
        pic.GetComponent<RectTransform>()->Anchor({0.2f, 0.3f}, {300.f, 300.f});
        image = &pic.AddComponent<Image>();
        group = &pic.AddComponent<CanvasGroup>();
        pic.AddComponent<EventTrigger>();
        auto& holder = GameObject::Create("Steering");
        wheel = &holder.AddComponent<Setir>();
        wheel->setir = image;
        frames(1);
        centre = wheel->wheelCenter;
    }
    static UiSystem& ui() { return UiSystem::instance(); }
    Vector2 onRim(float degFromUpClockwise, float radius = 100.f) const {
        const float r = degFromUpClockwise * Mathf::Deg2Rad;
        return centre + Vector2(std::sin(r), std::cos(r)) * radius;
    }
    Image* image = nullptr;
    CanvasGroup* group = nullptr;
    Setir* wheel = nullptr;
    Vector2 centre;
};

TEST_F(WheelTest, TakesItsCentreAndRestingLookOnTheFirstFrame) {
    EXPECT_NEAR(centre.x, 1280.f * 0.2f, 0.5f);
    EXPECT_NEAR(centre.y, 720.f * 0.3f, 0.5f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
    EXPECT_TRUE(wheel->eventTrigger);
}

// A clockwise stroke turns the wheel positive on both halves, and crossing the top or
// the bottom makes no jump (that frame's step is simply not counted).
TEST_F(WheelTest, AClockwiseCircleTurnsTheWheelClockwise) {
    ui().pointerDown(0, onRim(5.f));
    frames(1);
    for (float a = 15.f; a <= 365.f; a += 10.f) {
        ui().pointerMove(0, onRim(a));
        const float before = wheel->wheelAngle;
        frames(1);
        const bool crossing = a == 185.f || a == 365.f;
        EXPECT_NEAR(wheel->wheelAngle - before, crossing ? 0.f : 10.f, 0.01f) << "at " << a;
    }
    EXPECT_NEAR(wheel->wheelAngle, 340.f, 0.1f);
    EXPECT_FLOAT_EQ(group->alpha(), 1.f);
    EXPECT_NEAR(wheel->GetInput(), 0.68f, 1e-6f);
    EXPECT_EQ(wheel->GetAngle(), static_cast<int>(std::floor(wheel->wheelAngle)));
    // The picture turns the other way round the screen's z axis.
    EXPECT_NEAR(Mathf::DeltaAngle(image->transform().eulerAngles().z, -wheel->wheelAngle), 0.f, 0.01f);

    // Anticlockwise back past the limit is held at -maxAngle.
    for (int turn = 0; turn < 3; ++turn)
        for (float a = 355.f; a >= 5.f; a -= 10.f) {
            ui().pointerMove(0, onRim(a));
            frames(1);
        }
    EXPECT_FLOAT_EQ(wheel->wheelAngle, -500.f);
    EXPECT_FLOAT_EQ(wheel->GetInput(), -1.f);
}

// A tap lets go of the wheel as a drag does: the wheel goes on springing back instead of
// freezing turned with the steering off-centre.
TEST_F(WheelTest, ATapWithoutADragLetsGoOfTheWheel) {
    wheel->wheelAngle = 30.f;
    ui().pointerDown(0, onRim(45.f));
    frames(1);
    EXPECT_TRUE(wheel->isPressed());
    EXPECT_FLOAT_EQ(group->alpha(), 1.f);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 30.f);  // no return to centre while held
    ui().pointerUp(0, onRim(45.f));
    frames(3);
    EXPECT_FALSE(wheel->isPressed());
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 0.f);

    // A drag that ends lets go too, once.
    ui().pointerDown(0, onRim(45.f));
    ui().pointerMove(0, onRim(45.f, 140.f));
    ui().pointerUp(0, onRim(45.f, 140.f));
    frames(1);
    EXPECT_FALSE(wheel->isPressed());
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 0.f);
}

TEST_F(WheelTest, TouchesInsideTheDeadZoneDoNotTurn) {
    ui().pointerDown(0, centre + Vector2(3.f, 3.f));
    frames(1);
    ui().pointerMove(0, centre + Vector2(3.f, -3.f));
    frames(1);
    ui().pointerMove(0, centre + Vector2(-3.f, -3.f));
    frames(1);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 0.f);
}

TEST_F(WheelTest, AReleasedWheelReturnsTenDegreesAFrame) {
    struct Case {
        float start;
        std::vector<float> frames;
    };
    const Case cases[] = {{7.f, {0.f}}, {25.f, {15.f, 5.f, 0.f}}, {-25.f, {-15.f, -5.f, 0.f}}, {10.f, {0.f}}, {0.f, {0.f}}};
    for (const Case& c : cases) {
        wheel->wheelAngle = c.start;
        for (float expected : c.frames) {
            frames(1, 1.f / 30.f);  // the step is per frame, whatever the frame time
            EXPECT_FLOAT_EQ(wheel->wheelAngle, expected) << "from " << c.start;
        }
    }
}

TEST_F(WheelTest, HeldButNotInteractableStaysPut) {
    wheel->Interactable = false;
    wheel->wheelAngle = 40.f;
    ui().pointerDown(0, onRim(10.f));
    ui().pointerMove(0, onRim(90.f));
    frames(3);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 40.f);
    EXPECT_NEAR(Mathf::DeltaAngle(image->transform().eulerAngles().z, -40.f), 0.f, 0.01f);
}

TEST(WheelInput, RoundsToThreeDecimalsTiesToEven) {
    Setir s;
    struct Case {
        float angle, max, input;
    };
    const Case cases[] = {
        {250.f, 500.f, 0.5f}, {500.f, 500.f, 1.f},  {-500.f, 500.f, -1.f}, {900.f, 500.f, 1.f},
        {2.5f, 1000.f, 0.002f}, {3.5f, 1000.f, 0.004f}, {-2.5f, 1000.f, -0.002f}, {0.25f, 500.f, 0.f},
        {0.75f, 500.f, 0.002f}, {123.4f, 500.f, 0.247f}, {10.f, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        s.wheelAngle = c.angle;
        s.maxAngle = c.max;
        EXPECT_FLOAT_EQ(s.GetInput(), c.input) << c.angle << " / " << c.max;
    }
    s.maxAngle = 500.f;
    s.wheelAngle = -0.5f;
    EXPECT_EQ(s.GetAngle(), -1);  // rounded down
}

// ---------------------------------------------------------------- toggles

template <class T>
class ToggleTest : public test::EngineTest {};
using Toggles = ::testing::Types<Transmisi, HandBreak>;
TYPED_TEST_SUITE(ToggleTest, Toggles);

TYPED_TEST(ToggleTest, SwapsPictureAndControls) {
    auto& go = GameObject::Create("Toggle");
    auto& t = go.template AddComponent<TypeParam>();
    auto& img = CreateWidget("Face", nullptr).template AddComponent<Image>();
    t.ReverseSprite_D = Sprite::Create(UiTexture{});
    t.ReverseSprite_R = Sprite::Create(UiTexture{});
    t.ReverseTarget = &img;
    t.Maju = &GameObject::Create("Maju");
    t.Mundur = &GameObject::Create("Mundur");
    t.Mundur->SetActive(false);
    EXPECT_FALSE(t.ReverseGear);

    ASSERT_TRUE(go.SendMessage("ToggleReverse") == 1);
    EXPECT_TRUE(t.ReverseGear);
    EXPECT_EQ(img.sprite, t.ReverseSprite_R);
    EXPECT_FALSE(t.Maju->activeSelf());
    EXPECT_TRUE(t.Mundur->activeSelf());

    t.ToggleReverse();
    EXPECT_FALSE(t.ReverseGear);
    EXPECT_EQ(img.sprite, t.ReverseSprite_D);
    EXPECT_TRUE(t.Maju->activeSelf());
    EXPECT_FALSE(t.Mundur->activeSelf());
}

}  // namespace
