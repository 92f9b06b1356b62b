// The vehicle camera rig: mode cycle and the mirror groups, the driver's seat, the
// orbit's limits, collisions and UI blocking, the trackside modes, view turning,
// the mirror projection and the top-down camera.
#include "camera/Cam360.h"
#include "camera/CamInvert.h"
#include "camera/CamRotate.h"
#include "camera/CameraController.h"
#include "camera/CinematicCamera.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Physics.h"
#include "platform/physics/VehiclePhysics.h"
#include "platform/render/Camera.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"
#include "trip/GameManager.h"
#include "vehicle/VehicleManager.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace lj;

namespace {

// Builds the scene pieces the tests share. The controller finds its vehicle by the "Player" tag,
// so a test makes the vehicle and the rig, then runs at least one step before it reads the target
// or the camera's pose.
class CameraTest : public test::EngineTest {
protected:
    // Fifty steps make a second. Some expected values depend on this step, such as the ten frames
    // of a 50 degree turn.
    static constexpr float kDt = 0.02f;
    void step(int n = 1) { frames(n, kDt); }

    // A plain vehicle: tagged "Player", with its view configuration and a seat anchor.
    GameObject& vehicleObject(const Vector3& pos = {0.f, 0.f, 0.f}) {
        auto& v = GameObject::Create("Bus");
        v.setTag("Player");
        v.transform().setPosition(pos);
        auto& seat = GameObject::Create("DriverView", &v.transform());
        // To the left, up and ahead of the vehicle's origin and tilted down a little, so a camera
        // that copied only the vehicle's own pose would be noticed.
        seat.transform().setLocalPosition({-0.8f, 2.1f, 5.f});
        seat.transform().setLocalEulerAngles({5.f, 0.f, 0.f});
        auto& vm = v.AddComponent<VehicleManager>();
        vm.driverView = &seat;
        // These two values come back in later tests as the distance and height of the chase view.
        vm.viewDistance = 12.f;
        vm.viewHeight = 4.f;
        return v;
    }
    GameObject& groundMesh() {
        auto& g = GameObject::Create("Road");
        auto mesh = std::make_shared<CollisionMesh>();
        const float h = 2000.f;
        mesh->vertices = {{-h, 0.f, -h}, {h, 0.f, -h}, {h, 0.f, h}, {-h, 0.f, h}};
        // Both triangles are wound so that the cross product of their edges points up, and
        // together they cover a square 4 km wide.
        mesh->indices = {0, 2, 1, 0, 3, 2};
        g.AddComponent<MeshCollider>().mesh = mesh;
        return g;
    }
    // The rig: the controller on the root, its camera on a child, the two groups.
    CameraController& rig() {
        // This group is only tagged and not handed to the controller, while CameraLooks is
        // assigned as a field. Both pointers are kept so that tests can see whether the groups are
        // shown.
        spion = &GameObject::Create("Spion");
        spion->setTag("Spion");
        looks = &GameObject::Create("CameraLooks");
        auto& root = GameObject::Create("CameraRig");
        // The camera sits on a child: the tests read position and rotation from the controller's
        // root and the field of view from this camera.
        auto& camGo = GameObject::Create("Camera", &root.transform());
        cam = &camGo.AddComponent<Camera>();
        auto& c = root.AddComponent<CameraController>();
        c.CameraLooks = looks;
        return c;
    }
    // Measures to the aim point, which is the target's position plus the offset, not to the
    // vehicle's origin. It needs a target, so a step must have run first.
    float distanceToAim(CameraController& c) {
        return Vector3::Distance(c.transform().position(), c.target->transform().position() + c.m_targetOffset);
    }

    GameObject* spion = nullptr;
    GameObject* looks = nullptr;
    Camera* cam = nullptr;
};

TEST_F(CameraTest, KeyCAndPadButtonsCycleTheModesAndOnlyTheDriverViewShowsTheMirrors) {
    vehicleObject();
    CameraController& c = rig();
    step();
    EXPECT_EQ(c.mode, ModeEnum::Follow);
    EXPECT_FALSE(spion->activeSelf());  // hidden on the first frame

    struct Press {
        std::function<void()> press, release;
        ModeEnum expected;
    };
    // One full round: Follow, Orbit, Cinematic, Driver and Follow again. The key and two buttons
    // on different pads take turns, and each moves the same cycle one place on.
    const Press presses[] = {
        {[] { ScriptedInput::tapKey("c"); }, [] {}, ModeEnum::Orbit},
        {[] { ScriptedInput::pressPadButton(1, 10); }, [] { ScriptedInput::releasePadButton(1, 10); }, ModeEnum::Cinematic},
        {[] { ScriptedInput::pressPadButton(2, 7); }, [] { ScriptedInput::releasePadButton(2, 7); }, ModeEnum::Driver},
        {[] { ScriptedInput::tapKey("c"); }, [] {}, ModeEnum::Follow},  // four presses: back at the start
    };
    for (const Press& p : presses) {
        p.press();
        step();
        p.release();
        step(2);  // holding or releasing changes nothing more
        EXPECT_EQ(c.mode, p.expected);
        EXPECT_EQ(c.m_prevMode, p.expected);
        const bool driver = p.expected == ModeEnum::Driver;
        EXPECT_EQ(spion->activeSelf(), driver);
        EXPECT_EQ(looks->activeSelf(), driver);
    }
}

TEST_F(CameraTest, DisabledControllerDoesNotCycleAndTheButtonsOnlySetTheMode) {
    vehicleObject();
    CameraController& c = rig();
    step();
    // A direct call still reaches a disabled component, so NextCameraMode has to check the enabled
    // state itself.
    c.setEnabled(false);
    c.NextCameraMode();
    EXPECT_EQ(c.mode, ModeEnum::Follow);
    c.setEnabled(true);

    // Unlike the cycle, these methods pick a mode directly and leave both mirror groups alone.
    c.CameraOrbit();
    step();
    EXPECT_EQ(c.mode, ModeEnum::Orbit);
    EXPECT_FALSE(spion->activeSelf());
    c.CameraSopir();  // the driver's view, but the mirrors stay as they were
    step();
    EXPECT_EQ(c.mode, ModeEnum::Driver);
    EXPECT_FALSE(spion->activeSelf());
    EXPECT_FALSE(looks->activeSelf());
    c.CameraFollow();
    step();
    EXPECT_EQ(c.mode, ModeEnum::Follow);
}

TEST_F(CameraTest, TheDriverSeatFollowsTheViewPointExactly) {
    GameObject& v = vehicleObject({10.f, 0.f, 20.f});
    // Away from the origin and turned by 30 degrees, the seat's world pose depends on the parent's
    // position and rotation as well as its own local values.
    v.transform().setEulerAngles({0.f, 30.f, 0.f});
    CameraController& c = rig();
    c.mode = ModeEnum::Driver;
    step();
    // Goes up to the vehicle and back down by name, which ends at the same seat object that
    // driverView points to.
    Transform& seat = *v.GetComponent<VehicleManager>()->driverView->transform().parent()->Find("DriverView");
    EXPECT_NEAR(Vector3::Distance(c.transform().position(), seat.position()), 0.f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(c.transform().rotation(), seat.rotation()), 0.f, 0.01f);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 75.f);
    // A single step after a jump of 3 m must put the camera exactly on the seat again, so this
    // mode allows no smoothing.
    v.transform().Translate({0.f, 0.f, 3.f});
    step();
    EXPECT_NEAR(Vector3::Distance(c.transform().position(), seat.position()), 0.f, 1e-4f);
}

TEST_F(CameraTest, ViewConfigurationAndTargetOffsetComeFromTheVehicle) {
    GameObject& v = vehicleObject();
    auto& rb = v.AddComponent<Rigidbody>();
    // A kinematic body is not moved by gravity, so the vehicle stays put during the step.
    rb.setIsKinematic(true);
    rb.setCenterOfMass({0.f, 1.2f, 0.5f});
    // A yaw of 90 degrees turns local z into world x, so the centre of mass (0, 1.2, 0.5) becomes
    // the offset (0.5, 1.2, 0).
    v.transform().setEulerAngles({0.f, 90.f, 0.f});
    CameraController& c = rig();
    step();
    EXPECT_FLOAT_EQ(c.Follow.distance, 12.f);
    EXPECT_FLOAT_EQ(c.Follow.height, 4.f);
    EXPECT_FLOAT_EQ(c.Orbit.distance, 12.f);
    EXPECT_NEAR(Vector3::Distance(c.m_targetOffset, Vector3(0.5f, 1.2f, 0.f)), 0.f, 1e-4f);  // turned with the bus

    // A new target without a VehicleManager or a body: old view settings, no offset.
    v.setTag("Untagged");
    auto& cart = GameObject::Create("Cart");
    cart.setTag("Player");
    step();
    EXPECT_EQ(c.target.get(), &cart);
    EXPECT_FLOAT_EQ(c.Follow.distance, 12.f);
    EXPECT_EQ(c.m_targetOffset, Vector3::zero());
}

TEST_F(CameraTest, TheChaseViewSettlesBehindTheDirectionOfTravel) {
    GameObject& v = vehicleObject();
    CameraController& c = rig();
    step();
    // 300 steps of 0.02 s are 6 seconds and 90 m of travel, time for the view to swing round. The
    // vehicle is moved but not turned, so only its motion can tell the camera where behind is.
    for (int i = 0; i < 300; ++i) {  // driving east at 15 m/s
        v.transform().Translate(Vector3(15.f * kDt, 0.f, 0.f), Space::World);
        step();
    }
    // From the camera to the vehicle: +12 in x means the camera trails 12 m to the west of a bus
    // going east.
    const Vector3 behind = v.transform().position() - c.transform().position();
    EXPECT_NEAR(behind.x, 12.f, 0.3f);
    EXPECT_NEAR(behind.z, 0.f, 0.3f);
    EXPECT_NEAR(c.transform().position().y, 4.f, 1e-3f);  // the height follows at once
}

TEST_F(CameraTest, OrbitPitchAndDistanceStayInsideTheirLimits) {
    vehicleObject();
    CameraController& c = rig();
    c.mode = ModeEnum::Orbit;
    step();
    // One finger swept up and down hard, for a while.
    ScriptedInput::fingerDown(1, {600.f, 300.f});
    // For 60 frames the finger climbs 40 pixels a frame, from 300 to 2660, then comes down again
    // from 2700. That is far more than the pitch range needs, so both ends are tried, while the
    // steady move in x turns the yaw.
    for (int i = 0; i < 120; ++i) {
        ScriptedInput::fingerMove(1, {600.f + 40.f * static_cast<float>(i), i < 60 ? 300.f + 40.f * static_cast<float>(i) : 2700.f - 40.f * static_cast<float>(i - 60)});
        step();
        EXPECT_GE(c.Orbit.rotationXAxis, 2.f);
        EXPECT_LE(c.Orbit.rotationXAxis, 80.f);
    }
    ScriptedInput::fingerUp(1);
    step();
    EXPECT_NE(c.Orbit.rotationYAxis, 0.f);

    // A pinch changes the distance in proportion to the fingers' spread, within 3..50 m.
    struct Pinch {
        float start, from, to, expected;
    };
    // The expected distance is start * from / to, held within the limits: 10 * 330 / 300 = 11, but
    // 10 * 100 / 600 = 1.67 becomes 3 and 40 * 200 / 100 = 80 becomes 50.
    for (const Pinch& p : {Pinch{10.f, 300.f, 330.f, 10.f * 300.f / 330.f}, Pinch{10.f, 330.f, 300.f, 11.f},
                           Pinch{10.f, 100.f, 600.f, 3.f}, Pinch{3.f, 600.f, 100.f, 18.f},
                           Pinch{40.f, 200.f, 100.f, 50.f}}) {
        c.Orbit.distance = p.start;
        ScriptedInput::fingerDown(1, {640.f - p.from / 2.f, 360.f});
        ScriptedInput::fingerDown(2, {640.f + p.from / 2.f, 360.f});
        // One frame with both fingers at their first spread gives the pinch something to compare
        // the later moves with.
        step();
        // The spread changes in 200 equal parts, yet the final distance must depend only on the
        // first and last spread.
        for (int i = 1; i <= 200; ++i) {
            const float sep = p.from + (p.to - p.from) * static_cast<float>(i) / 200.f;
            ScriptedInput::fingerMove(1, {640.f - sep / 2.f, 360.f});
            ScriptedInput::fingerMove(2, {640.f + sep / 2.f, 360.f});
            step();
            EXPECT_GE(c.Orbit.distance, 3.f);
            EXPECT_LE(c.Orbit.distance, 50.f);
            // Checks where the camera really stands, not just the distance it was asked to keep.
            EXPECT_LE(distanceToAim(c), 50.f + 1e-3f);
        }
        ScriptedInput::fingerUp(1);
        ScriptedInput::fingerUp(2);
        // A frame with no finger down ends this pinch before the next one sets its own distance.
        step();
        EXPECT_NEAR(c.Orbit.distance, p.expected, 0.05f) << p.start << " m, " << p.from << " -> " << p.to;
    }
}

// A touch that goes down on a button belongs to the UI, even when it slides off.
TEST_F(CameraTest, ATouchThatStartsOnAButtonDoesNotOrbit) {
    vehicleObject();
    auto& es = GameObject::Create("EventSystem");
    es.AddComponent<EventSystem>();
    auto& canvasGo = GameObject::Create("Canvas");
    canvasGo.AddComponent<Canvas>();
    GameObject& gas = CreateWidget("Gas", &canvasGo.transform());
    gas.GetComponent<RectTransform>()->Anchor({0.9f, 0.2f}, {150.f, 150.f});
    gas.AddComponent<Image>();
    gas.AddComponent<Button>();
    CameraController& c = rig();
    c.mode = ModeEnum::Orbit;
    step();
    // The button's place in pixels follows from the screen size, so this comes before the first
    // touch.
    UiSystem::instance().setScreenSize(1280, 720);

    struct Case {
        Vector2 start;
        bool orbits;
    };
    // The button is anchored at 0.9 and 0.2 of 1280 by 720, which is (1152, 144), the first start
    // point. The second lies well away from it.
    const Case cases[] = {{{1152.f, 144.f}, false}, {{400.f, 400.f}, true}};
    for (const Case& k : cases) {
        const float yaw = c.Orbit.rotationYAxis;
        ScriptedInput::fingerDown(1, k.start);  // reaches the UI as touch 0 too
        step();
        // Twenty moves of 20 pixels carry the finger 400 pixels to the left, well off a button 150
        // pixels wide.
        for (int i = 1; i <= 20; ++i) {
            const Vector2 p = k.start + Vector2(-20.f * static_cast<float>(i), 0.f);
            ScriptedInput::fingerMove(1, p);
            step();
        }
        // Read while the finger is still down, because the block belongs to this touch.
        EXPECT_EQ(c.Orbit.uiBlocking, !k.orbits);
        ScriptedInput::fingerUp(1);
        // Leaves time for any motion that goes on after the finger lifts, so a late turn would be
        // caught as well.
        step(30);
        EXPECT_EQ(std::fabs(c.Orbit.rotationYAxis - yaw) > 1.f, k.orbits) << k.start.x;
    }
}

TEST_F(CameraTest, OrbitKeepsTheCameraOnThisSideOfAWall) {
    groundMesh();
    auto& bus = GameObject::Create("Bus");
    bus.setTag("Player");
    bus.transform().setPosition({0.f, 0.2f, 0.f});
    VehiclePhysics::Build(bus);
    auto& wall = GameObject::Create("Wall");
    wall.transform().setPosition({0.f, 5.f, -14.f});
    // The wall is 1 m thick and centred at z = -14, so its near face is at -13.5. A camera 20 m
    // behind the bus would otherwise stand beyond it.
    wall.AddComponent<BoxCollider>().size = {40.f, 10.f, 1.f};
    CameraController& c = rig();
    c.mode = ModeEnum::Orbit;
    c.Orbit.distance = 20.f;
    step(120);
    const float d = distanceToAim(c);
    EXPECT_LT(c.transform().position().z, -7.f);  // behind the bus...
    EXPECT_GT(c.transform().position().z, -13.5f);  // ...but short of the wall
    EXPECT_LT(d, 20.f);

    // With collisions off the camera returns to its full 20 m, which shows that the wall was what
    // held it back.
    c.cameraCollisions = false;
    step(60);
    EXPECT_NEAR(distanceToAim(c), 20.f, 0.05f);
}

// Whether p lies inside a solid's box (its own rotation and scale taken into account).
bool insideBox(const BoxCollider& b, const Vector3& p) {
    // The inverse transform removes position, rotation and scale, so plain half sizes can be
    // compared. The comparisons are strict, so a point exactly on a face counts as outside.
    const Vector3 local = b.transform().InverseTransformPoint(p) - b.center;
    return std::fabs(local.x) < b.size.x * 0.5f && std::fabs(local.y) < b.size.y * 0.5f &&
           std::fabs(local.z) < b.size.z * 0.5f;
}

// The chase and orbit cameras in a street: walls, a house round the spot the camera
// wants, a trunk in the line of sight, a house beside the line that is no obstacle, and a
// trigger volume that is no solid. The camera never ends inside a solid, always sees the
// bus past them, and pulls in only when something is in the way.
TEST_F(CameraTest, ChaseAndOrbitPullInInFrontOfSolidsAndOnlyThen) {
    groundMesh();
    auto& bus = GameObject::Create("Bus");
    bus.setTag("Player");
    bus.transform().setPosition({0.f, 0.2f, 0.f});
    VehiclePhysics& vp = VehiclePhysics::Build(bus);
    vp.body()->setIsKinematic(true);  // it stands still while the street changes round it
    CameraController& c = rig();
    c.Orbit.distance = 20.f;
    struct Case {
        const char* what;
        bool capsule;
        Vector3 at, size;  // a capsule's radius in x, height in y
        float yaw;
        bool trigger, inTheWay;
    };
    // The last two must leave the camera where it was: one solid stands clear of the line, and the
    // other volume is only a trigger.
    const Case cases[] = {
        {"a wall right behind", false, {0.f, 5.f, -8.f}, {30.f, 10.f, 0.6f}, 0.f, false, true},
        {"a house round the camera's spot", false, {0.f, 6.f, -15.f}, {12.f, 12.f, 14.f}, 0.f, false, true},
        {"a house turned across the line", false, {1.f, 5.f, -8.f}, {9.f, 10.f, 5.f}, 35.f, false, true},
        {"a trunk in the line of sight", true, {0.f, 0.f, -6.f}, {0.6f, 12.f, 0.f}, 0.f, false, true},
        {"a house beside the line", false, {9.f, 5.f, -12.f}, {4.f, 10.f, 20.f}, 0.f, false, false},
        {"a trigger volume round the spot", false, {0.f, 5.f, -14.f}, {20.f, 20.f, 14.f}, 0.f, true, false},
    };
    for (const ModeEnum mode : {ModeEnum::Follow, ModeEnum::Orbit})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(mode == ModeEnum::Follow ? "chase: " : "orbit: ") + k.what);
            auto& solid = GameObject::Create("Solid");
            solid.transform().SetPositionAndRotation(k.at, Quaternion::Euler(0.f, k.yaw, 0.f));
            BoxCollider* box = nullptr;
            if (k.capsule) {
                auto& cap = solid.AddComponent<CapsuleCollider>();
                cap.radius = k.size.x;
                cap.height = k.size.y;
                // The centre is raised by half the height, so the capsule stands on its position
                // instead of being sunk halfway into the ground.
                cap.center = {0.f, k.size.y * 0.5f, 0.f};
            } else {
                box = &solid.AddComponent<BoxCollider>();
                box->size = k.size;
                box->isTrigger = k.trigger;
                if (k.trigger) solid.setLayer(Layers::Default);  // a trigger on a layer the casts see
            }
            c.mode = mode;
            c.cameraCollisions = false;
            // First the camera settles with collisions off, which gives the spot it wants. The
            // same time with collisions on then shows how far the solid moved it.
            step(90);
            const Vector3 free = c.transform().position();
            c.cameraCollisions = true;
            step(90);
            const Vector3 at = c.transform().position();
            const Vector3 aim = bus.transform().position() + c.m_targetOffset;
            if (box && !k.trigger) {
                EXPECT_FALSE(insideBox(*box, at));
            }
            if (k.capsule) {
                const Vector3 d = at - k.at;
                // The trunk is upright, so the horizontal distance from its axis is enough to tell
                // whether the camera is inside.
                EXPECT_GT(std::hypot(d.x, d.z), k.size.x);
            }
            CastOptions o;
            // The line starts at the bus's own aim point, so its body has to be left out or it
            // could block the view itself. Triggers are skipped because they hide nothing.
            o.ignore = vp.body();
            o.hitTriggers = false;
            RaycastHit hit;
            EXPECT_FALSE(Physics::Linecast(aim, at, hit, o)) << "the view of the bus is blocked";
            if (k.inTheWay) {
                // Half a metre of margin keeps small leftovers of smoothing from passing as a real
                // pull-in.
                EXPECT_LT(Vector3::Distance(aim, at), Vector3::Distance(aim, free) - 0.5f);
            } else {
                EXPECT_LT(Vector3::Distance(at, free), 0.05f);
            }
            // The frames after this let the solid go before the next case puts another in the same
            // street.
            Destroy(&solid);
            step(2);
        }
}

// ---------------------------------------------------------------- trackside

GameObject& markerGroup(const std::vector<Vector3>& points) {
    auto& g = GameObject::Create("Cinematic");
    g.setTag("Cinematic");
    // The children are made in the order of the list, and that order decides which of two equally
    // near points wins.
    for (size_t i = 0; i < points.size(); ++i) {
        auto& p = GameObject::Create("Point" + std::to_string(i), &g.transform());
        p.transform().setPosition(points[i]);
    }
    return g;
}

TEST_F(CameraTest, TheEarlierOfEqualPointsWinsAndInactivePointsAreLeftOut) {
    GameObject& g = markerGroup({{-10.f, 0.f, 0.f}, {10.f, 0.f, 0.f}, {0.f, 0.f, 30.f}});
    auto& nested = GameObject::Create("Nested", &g.transform().GetChild(2)->gameObject().transform());
    nested.transform().setPosition({0.f, 0.f, 25.f});
    auto& off = GameObject::Create("Off", &g.transform());
    // This point is 1 m from the origin, nearer than any other, so it would win the first lookup
    // below if inactive points were counted.
    off.transform().setPosition({0.f, 0.f, 1.f});
    off.SetActive(false);
    auto points = CollectCameraPositions(&g);
    // The three points of the group and the one nested under the third.
    ASSERT_EQ(points.size(), 4u);  // the group itself and the inactive point are not points
    EXPECT_EQ(points[3].get(), &nested);  // hierarchy order, depth-first
    EXPECT_EQ(ClosestCameraPosition(points, Vector3::zero(), nullptr), points[0].get());  // a tie
    // From z = 24 the nested point is 1 m away and its parent at z = 30 is 6 m away.
    EXPECT_EQ(ClosestCameraPosition(points, {0.f, 0.f, 24.f}, nullptr), &nested);
    EXPECT_EQ(ClosestCameraPosition({}, Vector3::zero(), &nested), &nested);  // empty: the previous one
}

TEST_F(CameraTest, CinematicModeFilmsFromTheNearestPointAndEasesItsZoom) {
    GameObject& v = vehicleObject({0.f, 0.f, 0.f});
    GameObject& group = markerGroup({{35.f, 0.f, 0.f}, {-35.f, 0.f, 0.f}, {0.f, 0.f, 300.f}});
    auto& gmHolder = GameObject::Create("GameManager");
    gmHolder.SetActive(false);  // only its marker group is needed here
    auto& gm = gmHolder.AddComponent<GameManager>();
    gm.CinematicParent = &group;
    CameraController& c = rig();
    c.Cinematic.gameManager = &gm;
    cam->fieldOfView = 60.f;
    c.mode = ModeEnum::Cinematic;
    // One long step of 0.1 s, so that the first move of the zoom is large enough to measure: 60 +
    // (40 - 60) * 0.1 = 58 degrees.
    frames(1, 0.1f);
    ASSERT_EQ(c.Cinematic.cameraPositions.size(), 3u);
    EXPECT_EQ(c.Cinematic.closestPosition.get(), &group.transform().GetChild(0)->gameObject());  // a tie: the earlier
    EXPECT_NEAR(Vector3::Distance(c.transform().position(), {35.f, 0.f, 0.f}), 0.f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(c.transform().forward(), Vector3(-1.f, 0.f, 0.f)), 0.f, 0.01f);
    EXPECT_NEAR(cam->fieldOfView, 60.f + (40.f - 60.f) * 0.1f, 1e-3f);  // one eased step
    // At a tenth of the gap per frame, 20 degrees shrink to far less than the tolerance within 100
    // frames.
    frames(100, 0.1f);
    EXPECT_NEAR(cam->fieldOfView, 40.f, 0.01f);  // 35 m is within 70 m

    // The third point, at z = 300, is now 100 m away and the first two more than 200 m, so the
    // view must switch over and widen to 46 degrees.
    v.transform().setPosition({0.f, 0.f, 200.f});
    frames(100, 0.1f);
    EXPECT_EQ(c.Cinematic.closestPosition.get(), &group.transform().GetChild(2)->gameObject());
    EXPECT_NEAR(cam->fieldOfView, CameraCinematic::WantedFieldOfView(100.f), 0.01f);
    EXPECT_NEAR(CameraCinematic::WantedFieldOfView(100.f), 46.f, 1e-4f);

    // Back to the driver's seat: 75 degrees again.
    c.CameraSopir();
    step();
    EXPECT_FLOAT_EQ(cam->fieldOfView, 75.f);
}

TEST_F(CameraTest, WithoutAMarkerGroupTheCinematicRigStaysWhereItIs) {
    vehicleObject({0.f, 0.f, 50.f});
    CameraController& c = rig();
    c.mode = ModeEnum::Cinematic;
    c.transform().setPosition({1.f, 2.f, 3.f});
    step(10);
    // Compared exactly, with the bus 50 m up the road: with no points to film from, nothing may
    // write the position, not even by a rounding error.
    EXPECT_EQ(c.transform().position(), Vector3(1.f, 2.f, 3.f));
}

TEST_F(CameraTest, StandAloneCinematicCameraZoomsTighter) {
    GameObject& v = vehicleObject({0.f, 0.f, 0.f});
    (void)v;
    GameObject& group = markerGroup({{0.f, 0.f, 35.f}, {0.f, 0.f, -35.f}});
    auto& camGo = GameObject::Create("TrackCam");
    auto& tc = camGo.AddComponent<Camera>();
    tc.fieldOfView = 60.f;
    auto& cc = camGo.AddComponent<CinematicCamera>();
    // This camera takes its marker group directly and needs no GameManager. Its target is left
    // unset, and the check below expects it to find the Player.
    cc.CameraPositionsParent = &group;
    frames(200, 0.1f);
    EXPECT_EQ(cc.target.get(), GameObject::FindWithTag("Player"));
    EXPECT_EQ(cc.closestPosition.get(), &group.transform().GetChild(0)->gameObject());  // a tie: the earlier
    // Both points are 35 m from the bus, so the angle is 60 - 900 / 35, about 34.29 degrees.
    EXPECT_NEAR(tc.fieldOfView, 60.f - 30.f * 30.f / 35.f, 0.01f);
    EXPECT_NEAR(tc.fieldOfView, 34.29f, 0.01f);
}

// ---------------------------------------------------------------- companions

TEST_F(CameraTest, CamRotateTurnsFiftyDegreesAndUndoesIt) {
    auto& view = GameObject::Create("View");
    auto& r = view.AddComponent<CamRotate>();
    auto yaw = [&] { return view.transform().localEulerAngles().y; };

    r.NoKanan();  // already at 0: ends at once
    EXPECT_FALSE(r.isRotating);
    EXPECT_NEAR(Mathf::DeltaAngle(0.f, yaw()), 0.f, 1e-3f);

    // Called by name, so the method has to stay reachable under exactly this text.
    view.SendMessage("KeKanan");
    EXPECT_TRUE(r.isRotating);
    // The turn takes ten steps of 5 degrees; two more show that it stops at 50 and does not run
    // on.
    step(12);
    EXPECT_FALSE(r.isRotating);
    EXPECT_NEAR(yaw(), 50.f, 1e-3f);

    r.NoKanan();
    // This hides the fixture's frames method in here only; step still calls that method.
    int frames = 0;
    // The limit of 20 makes a turn that does not end fail the test instead of hanging it.
    while (r.isRotating && frames < 20) {
        step();
        ++frames;
    }
    EXPECT_EQ(frames, 10);
    // Compared as an angle difference, since a yaw back at the start may read as just under 360 as
    // well as 0.
    EXPECT_NEAR(Mathf::DeltaAngle(0.f, yaw()), 0.f, 1e-3f);

    r.KeKiri();
    step(12);
    // Turning left from 0 by 50 degrees reads as 360 - 50 = 310.
    EXPECT_NEAR(yaw(), 310.f, 1e-3f);
    r.NoKiri();
    step(12);
    EXPECT_NEAR(Mathf::DeltaAngle(0.f, yaw()), 0.f, 1e-3f);
}

TEST_F(CameraTest, MirrorCameraFlipsItsProjectionAndCullingWhileItRenders) {
    auto& go = GameObject::Create("Mirror");
    auto& mirror = go.AddComponent<Camera>();
    auto& inv = go.AddComponent<CamInvert>();
    step();
    ASSERT_EQ(inv.cam.get(), &mirror);
    mirror.ResetProjectionMatrix();
    const glm::mat4 plain = mirror.projectionMatrix();
    inv.OnPreCull(mirror);
    inv.OnPreCull(mirror);  // each frame starts again from the default, so it never flips back
    // The scale stands on the right of the product, so x is flipped in view space before the
    // projection is applied.
    const glm::mat4 expected = plain * glm::scale(glm::mat4(1.f), glm::vec3(-1.f, 1.f, 1.f));
    const glm::mat4 got = mirror.projectionMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(got[i][j], expected[i][j], 1e-6f);
    // A point on the right of the view lands on the left of the picture.
    const glm::vec4 right = got * mirror.worldToCameraMatrix() * glm::vec4(2.f, 0.f, 10.f, 1.f);
    EXPECT_LT(right.x / right.w, 0.f);

    // Flipping x reverses the winding of every triangle, so without inverted culling the front
    // faces would be dropped. The flag is global and has to be put back before another camera
    // renders.
    inv.OnPreRender(mirror);
    EXPECT_TRUE(GL::invertCulling);
    inv.OnPostRender(mirror);
    EXPECT_FALSE(GL::invertCulling);
}

TEST_F(CameraTest, TopDownCameraStaysOverThePlayer) {
    GameObject& v = vehicleObject({100.f, 3.f, 200.f});
    auto& top = GameObject::Create("Cam360");
    top.transform().SetPositionAndRotation({0.f, 80.f, 0.f}, Quaternion::Euler(90.f, 0.f, 0.f));
    top.AddComponent<Cam360>();
    step();
    // x follows the bus, z stays 5 m short of it and y keeps the camera's starting height of 80.
    EXPECT_EQ(top.transform().position(), Vector3(100.f, 80.f, 195.f));
    // Up a hill the camera keeps its height over the bus, never ending up beneath it.
    v.transform().setPosition({-20.f, 90.f, 40.f});
    step();
    // The first step fixed the height difference at 80 - 3 = 77, so with the bus at 90 the camera
    // goes to 167. Its rotation must stay as it was set.
    EXPECT_EQ(top.transform().position(), Vector3(-20.f, 167.f, 35.f));
    EXPECT_NEAR(Quaternion::Angle(top.transform().rotation(), Quaternion::Euler(90.f, 0.f, 0.f)), 0.f, 1e-3f);
}

}  // namespace
