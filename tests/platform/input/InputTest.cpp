/*
 * Queues scripted key, pad, mouse, finger and sensor input and checks what game code then reads
 * back through the polling calls. Queued input is applied when a frame runs, so the tests follow
 * one order: queue, run frames, then ask. Down and up are edges that last one frame, while held
 * state stays until a release is applied. The axis tests also pass a frame length where easing is
 * measured, since eased values depend on game time. An axis object registered by the game is
 * different: a value written to it is readable at once, without a frame.
 */
#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/VirtualInput.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"

namespace lj::test {

class InputTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The result is dropped on purpose: the call only makes sure the singleton has been
        // touched after the engine's set-up and before a test queues anything.
        InputSystem::instance();
    }
};

TEST_F(InputTest, KeyIsDownForExactlyOneFrame) {
    ScriptedInput::pressKey("C");
    EXPECT_FALSE(Input::GetKey("c"));  // nothing changes between frames
    frames(1);
    EXPECT_TRUE(Input::GetKeyDown("c"));
    EXPECT_TRUE(Input::GetKey("C"));
    frames(1);
    // The down edge is gone on the second frame although the key is still held, so the two queries
    // must disagree here.
    EXPECT_FALSE(Input::GetKeyDown("c"));
    EXPECT_TRUE(Input::GetKey("c"));
    ScriptedInput::releaseKey("c");
    frames(1);
    EXPECT_TRUE(Input::GetKeyUp("c"));
    EXPECT_FALSE(Input::GetKey("c"));
    // A tap: down one frame, up the next.
    ScriptedInput::tapKey("space");
    frames(1);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    frames(1);
    EXPECT_TRUE(Input::GetKeyUp("space"));
    EXPECT_FALSE(Input::GetKey("space"));
}

// Names are asked in any case; a name that only shares a prefix or differs by one
// letter is another key.
TEST_F(InputTest, KeyNamesMatchWholeAndInAnyCase) {
    // The names are chosen so that near misses exist: "joystick 1 button 1" is a prefix of the
    // held "joystick 1 button 10", and "f1" of "f12".
    for (const char* held : {"left shift", "joystick 1 button 10", "f12"}) ScriptedInput::pressKey(held);
    frames(1);
    struct Case {
        const char* asked;
        bool held;
    } cases[] = {
        {"left shift", true}, {"Left Shift", true}, {"LEFT SHIFT", true}, {"Joystick 1 Button 10", true},
        {"F12", true},        {"left", false},      {"left shif", false}, {"left shifts", false},
        {"right shift", false}, {"joystick 1 button 1", false}, {"f1", false}, {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Input::GetKey(c.asked), c.held) << c.asked;
        // One frame has run since the press, so the edge and the held state must give the same
        // answer for each name.
        EXPECT_EQ(Input::GetKeyDown(c.asked), c.held) << c.asked;
    }
    for (const char* held : {"left shift", "joystick 1 button 10", "f12"}) ScriptedInput::releaseKey(held);
    frames(1);
    EXPECT_TRUE(Input::GetKeyUp("LEFT SHIFT"));
    // "left" was never down, so the release of "left shift" must not give it an up edge.
    EXPECT_FALSE(Input::GetKeyUp("left"));
}

// A handler that runs while the frame's events are applied (a button clicked with the
// mouse) may queue more: they are applied at the next poll, each exactly once, however
// the queue's buffers are reused from frame to frame.
TEST_F(InputTest, EventsQueuedWhileEventsAreAppliedComeNextFrame) {
    UiSystem::instance().setScreenSize(1280, 720);
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& go = CreateWidget("Tombol", &canvas.transform());
    // Anchored at the middle of a 1280 x 720 screen, the widget has its centre at 640, 360, the
    // point clicked below.
    go.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {200.f, 200.f});
    go.AddComponent<Image>();
    int clicks = 0;
    go.AddComponent<Button>().onClick.AddListener([&] {
        ++clicks;
        // The key alternates: click 1 queues K, click 2 J, click 3 K. An event left over from the
        // round before would therefore show up as the wrong key.
        InputSystem::instance().keyDown(clicks % 2 ? "K" : "J");
    });
    frames(1);
    const Vector2 centre{640.f, 360.f};
    for (int round = 1; round <= 3; ++round) {
        InputSystem::instance().mouseButton(0, true, centre);
        InputSystem::instance().mouseButton(0, false, centre);
        frames(1);
        EXPECT_EQ(clicks, round);
        // The click was handled during this frame, but the key it queued must not be visible yet;
        // it shows one frame later and its edge is gone the frame after that.
        EXPECT_FALSE(Input::GetKeyDown("k") || Input::GetKeyDown("j")) << "round " << round;
        frames(1);
        EXPECT_TRUE(Input::GetKeyDown(round % 2 ? "k" : "j")) << "round " << round;
        frames(1);
        EXPECT_FALSE(Input::GetKeyDown("k") || Input::GetKeyDown("j")) << "round " << round;
        // Nothing else releases K or J. Without this, K would still be held from round 1 and round
        // 3 could not see a new down edge.
        InputSystem::instance().releaseAll();
        frames(1);
    }
}

TEST_F(InputTest, JoystickButtonsByPadAndAnyPad) {
    ScriptedInput::pressPadButton(1, 10);
    ScriptedInput::pressPadButton(2, 7);
    frames(1);
    EXPECT_TRUE(Input::GetKeyDown("joystick 1 button 10"));
    EXPECT_TRUE(Input::GetKeyDown("joystick 2 button 7"));
    // A name without a pad number answers for whichever pad has the button down, here pad 2, while
    // the numbered name for pad 1 stays false.
    EXPECT_TRUE(Input::GetKeyDown("joystick button 7"));
    EXPECT_FALSE(Input::GetKeyDown("joystick 1 button 7"));
    frames(1);
    EXPECT_FALSE(Input::GetKeyDown("joystick 1 button 10"));
    EXPECT_TRUE(Input::GetKey("joystick 1 button 10"));
}

// The keyboard and a gamepad drive the game's axes on the desktop: steering on both kits'
// "Horizontal", pedals on "Vertical", handbrake on "Jump".
TEST_F(InputTest, KeysAndGamepadFeedTheAxes) {
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* axis;
        float expect;
    };
    // Each row applies one input and names the axis it should move. The left trigger shows both
    // sign and scale: pulled to 0.5 it gives -0.5 on "Vertical". A stick at 0.1 lies in the dead
    // zone and must read exactly as if untouched.
    std::vector<Case> cases = {
        {"right arrow", [] { ScriptedInput::pressKey("right"); }, "Horizontal", 1.f},
        {"A key", [] { ScriptedInput::pressKey("a"); }, "Horizontal", -1.f},
        {"W key", [] { ScriptedInput::pressKey("w"); }, "Vertical", 1.f},
        {"down arrow", [] { ScriptedInput::pressKey("down"); }, "Vertical", -1.f},
        {"space", [] { ScriptedInput::pressKey("space"); }, "Jump", 1.f},
        {"left stick left", [] { ScriptedInput::setPadAxis(1, 0, -1.f); }, "Horizontal", -1.f},
        {"stick in dead zone", [] { ScriptedInput::setPadAxis(1, 0, 0.1f); }, "Horizontal", 0.f},
        {"right trigger", [] { ScriptedInput::setPadAxis(1, 5, 1.f); }, "Vertical", 1.f},
        {"left trigger", [] { ScriptedInput::setPadAxis(1, 4, 0.5f); }, "Vertical", -0.5f},
        {"pad button 0", [] { ScriptedInput::pressPadButton(1, 0); }, "Jump", 1.f},
        {"scripted axis", [] { ScriptedInput::setAxis("Vertical", 0.25f); }, "Vertical", 0.25f},
    };
    for (const Case& c : cases) {
        // Starts each row from a clean state; otherwise the right arrow held by the first row
        // would work against the A key of the second.
        Engine::instance().reset();
        c.act();
        frames(30);  // keyboard axes ease in over a third of a second
        // The same input has to reach both kits' axis readers and the raw one, so all three are
        // compared with one expected value.
        EXPECT_NEAR(VirtualInput::GetAxis(c.axis), c.expect, 1e-4f) << c.what;
        EXPECT_NEAR(TouchControlRig::GetAxis(c.axis), c.expect, 1e-4f) << c.what;
        EXPECT_NEAR(Input::GetAxisRaw(c.axis), c.expect, 1e-4f) << c.what;
    }
}

TEST_F(InputTest, KeyboardAxisEasesInAndSnapsOnReversal) {
    ScriptedInput::pressKey("right");
    // The axis gains 3 per second, so six frames of 0.05 s give 0.3 * 3 = 0.9, while the raw value
    // is 1 straight away.
    frames(6, 0.05f);  // 0.3 s
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.9f, 1e-3f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.f);
    ScriptedInput::releaseKey("right");
    ScriptedInput::pressKey("left");
    frames(1, 0.05f);
    // On reversal the value drops to 0 before easing the other way: 0 - 3 * 0.05 = -0.15. Without
    // the snap it would still be 0.9 - 0.15 = 0.75.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.15f, 1e-3f);
}

TEST_F(InputTest, VirtualAxisWrittenByTheGame) {
    auto axis = std::make_shared<VirtualAxis>("Horizontal");
    EXPECT_TRUE(VirtualInput::RegisterVirtualAxis(axis));
    EXPECT_TRUE(VirtualInput::AxisExists("Horizontal"));
    {
        LogCapture log;
        // A second axis of a name already taken is refused with one error, and the first stays in
        // use: the write through it below is what gets read.
        EXPECT_FALSE(VirtualInput::RegisterVirtualAxis(std::make_shared<VirtualAxis>("Horizontal")));
        EXPECT_EQ(log.count(LogLevel::Error), 1);
    }
    axis->Update(-0.4f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), -0.4f);
    // The rig's axis of the same name is a separate one.
    EXPECT_FLOAT_EQ(TouchControlRig::GetAxis("Horizontal"), 0.f);
    // A key pressed harder than the written value wins on the desktop.
    ScriptedInput::pressKey("d");
    frames(30);
    // The eased key reaches 1, which is larger in size than the written -0.4, so the key decides
    // the result despite the opposite sign.
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 1.f);
    VirtualInput::UnRegisterVirtualAxis("Horizontal");
    EXPECT_FALSE(VirtualInput::AxisExists("Horizontal"));
    // On-screen buttons: a press shows as down at the next frame only.
    VirtualInput::SetButtonDown("Jump");
    EXPECT_FALSE(VirtualInput::GetButtonDown("Jump"));
    frames(1);
    EXPECT_TRUE(VirtualInput::GetButtonDown("Jump"));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Jump"), 1.f);
    frames(1);
    EXPECT_FALSE(VirtualInput::GetButtonDown("Jump"));
    EXPECT_TRUE(VirtualInput::GetButton("Jump"));
    VirtualInput::SetButtonUp("Jump");
    frames(1);
    EXPECT_TRUE(VirtualInput::GetButtonUp("Jump"));
    EXPECT_FALSE(VirtualInput::GetButton("Jump"));
}

TEST_F(InputTest, MouseIsTouchZeroWithDeltas) {
    // Four moves cover 40 by 20 units, so each frame moves the touch by 10 and 5. The frames run:
    // 1 began, 2 to 5 moved, 6 ended, 7 no touch left.
    ScriptedInput::drag({100.f, 100.f}, {140.f, 120.f}, 4);
    frames(1, 0.02f);
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    frames(1, 0.02f);
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(t.deltaPosition.x, 10.f);
    EXPECT_FLOAT_EQ(t.deltaPosition.y, 5.f);
    EXPECT_NEAR(t.deltaTime, 0.02f, 1e-4f);
    frames(3, 0.02f);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 140.f);
    frames(1, 0.02f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    frames(1, 0.02f);
    EXPECT_EQ(Input::touchCount(), 0);
    LogCapture log;
    // An index past the touch count gives back a default touch and one warning. Its finger id is
    // 0, the same as the mouse's, so the id alone cannot tell the two apart.
    Touch none = Input::GetTouch(3);
    EXPECT_EQ(none.fingerId, 0);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

TEST_F(InputTest, TwoFingerPinch) {
    ScriptedInput::fingerDown(1, {100.f, 100.f});
    ScriptedInput::fingerDown(2, {200.f, 100.f});
    frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    ScriptedInput::fingerMove(2, {180.f, 100.f});
    frames(1);
    Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    // Position minus delta is where a finger was a frame ago. The fingers were 100 apart and are
    // now 80 apart, so the pinch measures 20.
    float prev = Vector2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    float now = Vector2::Distance(a.position, b.position);
    EXPECT_FLOAT_EQ(prev - now, 20.f);
    EXPECT_EQ(b.phase, TouchPhase::Moved);
    EXPECT_EQ(a.phase, TouchPhase::Stationary);
    ScriptedInput::fingerUp(1);
    ScriptedInput::fingerUp(2);
    // Two frames are needed: a lifted finger is still listed for one frame in its ended phase and
    // is dropped on the next.
    frames(2);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, AccelerometerAndReleaseAll) {
    EXPECT_EQ(Input::acceleration(), Vector3::zero());
    ScriptedInput::setAcceleration({0.5f, -0.8f, -0.2f});
    ScriptedInput::pressKey("w");
    frames(1);
    EXPECT_EQ(Input::acceleration(), Vector3(0.5f, -0.8f, -0.2f));
    EXPECT_TRUE(Input::GetKey("w"));
    ScriptedInput::releaseAll();
    // Releasing everything is queued like a single release and gives the held key a normal up
    // edge.
    frames(1);
    EXPECT_FALSE(Input::GetKey("w"));
    EXPECT_TRUE(Input::GetKeyUp("w"));
}

}  // namespace lj::test

namespace lj::test {

TEST_F(InputTest, HoldKeyForGameSeconds) {
    ScriptedInput::holdKey("w", 0.5f);
    frames(1, 0.1f);
    EXPECT_TRUE(Input::GetKey("w"));
    // Five frames of 0.1 s make up the 0.5 s and the key still reads as held. The check after
    // seven leaves the exact frame of release open.
    frames(4, 0.1f);
    EXPECT_TRUE(Input::GetKey("w"));
    frames(2, 0.1f);
    EXPECT_FALSE(Input::GetKey("w"));
}

}  // namespace lj::test
