/*
 * Plays clips built in code on small object hierarchies, moves engine time on in fixed steps and
 * reads the result back from transforms, state names and the log. Most tests fill a controller
 * with named states, hand it to build() and run one frame so that a state is entered before they
 * check anything. The fixture's pointers are null until build() has run. The door test at the end
 * makes its own hierarchy and leaves them unused.
 */
#include "platform/core/Core.h"
#include "platform/render/Animator.h"
#include "support/Support.h"

namespace lj::test {

namespace {
// Publishes Step under a text name through operations(), which is how an animation event that
// carries only a string can reach it.
class Counter : public Behaviour {
public:
    int steps = 0;
    void Step() { ++steps; }
    std::span<const Operation> operations() const override {
        // Static because the returned span only points at the array, which must outlive the call.
        static const Operation ops[] = {operation<&Counter::Step>("Step")};
        return ops;
    }
};
}  // namespace

class AnimatorTest : public EngineTest {
protected:
    GameObject* root = nullptr;
    Transform* blade = nullptr;
    Animator* anim = nullptr;

    void build(std::shared_ptr<AnimatorController> ctl) {
        root = &GameObject::Create("Wiper");
        // The child's name matters: clips address it by the path "blade", relative to the object
        // that holds the Animator.
        blade = &GameObject::Create("blade", &root->transform()).transform();
        anim = &root->AddComponent<Animator>();
        anim->runtimeAnimatorController = std::move(ctl);
    }
    // DeltaAngle gives the signed turn from zero, so an angle read back as 270 compares as -90.
    float bladeZ() const { return Mathf::DeltaAngle(0.f, blade->localEulerAngles().z); }
};

TEST_F(AnimatorTest, WiperSweepsAndFreezesWhenDisabled) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddState("Idle", AnimationClip::Hold("Idle", "blade", AnimProperty::RotationZ, 0.f));
    // The swing goes from 0 to -90 and back within its 1 s: -45 at 0.25 s, -90 at 0.5 s, -45 again
    // at 0.75 s.
    ctl->AddState("Sweep", AnimationClip::Swing("Sweep", "blade", AnimProperty::RotationZ, 0.f, -90.f, 1.f));
    build(ctl);
    frames(1);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    anim->Play("Sweep");
    EXPECT_EQ(anim->currentStateName(), "Sweep");  // at once
    advance(0.25f, 0.05f);
    EXPECT_NEAR(bladeZ(), -45.f, 1.f);
    advance(0.25f, 0.05f);
    EXPECT_NEAR(bladeZ(), -90.f, 1.f);
    anim->setEnabled(false);
    // These 0.4 s must not count. If they did, the clip would stand at 0.9 s with the blade nearly
    // back at 0.
    advance(0.4f, 0.05f);
    EXPECT_NEAR(bladeZ(), -90.f, 1.f);  // frozen where it was
    anim->setEnabled(true);
    advance(0.25f, 0.05f);
    EXPECT_NEAR(bladeZ(), -45.f, 1.f);  // carries on from there, on the way back
    // Playing the state it is in does not restart it.
    anim->Play("Sweep");
    // The 0.5 s before the pause and the 0.25 s after it give 0.75 of a 1 s clip, while a restart
    // would read 0. The tolerance leaves room for one 0.05 s step.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 0.06f);
}

TEST_F(AnimatorTest, CrossFadeBlendsAndReportsStates) {
    auto ctl = std::make_shared<AnimatorController>();
    // State and clip names differ on purpose here: the checks below look for the state's name,
    // "KAopen", not the clip's, "open".
    ctl->AddState("KAopen", AnimationClip::Hold("open", "blade", AnimProperty::RotationZ, 90.f));
    ctl->AddState("KAclose", AnimationClip::Hold("close", "blade", AnimProperty::RotationZ, 0.f));
    build(ctl);
    frames(1);
    EXPECT_NEAR(bladeZ(), 90.f, 0.5f);
    anim->CrossFadeInFixedTime("KAclose", 0.5f);
    EXPECT_TRUE(anim->IsInTransition(0));
    // During a fade the state being left still counts as the current one, and the target is
    // reported as the next.
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "KAopen");
    EXPECT_EQ(anim->GetNextAnimatorStateInfo(0).name, "KAclose");
    // Half of the 0.5 s fade has passed, so 90 and 0 mix to 45.
    advance(0.25f, 0.05f);
    EXPECT_NEAR(bladeZ(), 45.f, 3.f);
    // 0.55 s in total, one step beyond the fade, so the target has become the current state.
    advance(0.3f, 0.05f);
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("KAclose"));
    EXPECT_NEAR(bladeZ(), 0.f, 0.5f);
}

TEST_F(AnimatorTest, OneShotStateReturnsToItsNextStateByItself) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddState("idle", AnimationClip::Hold("idle", "blade", AnimProperty::PositionY, 0.f));
    AnimatorState& sit = ctl->AddState("sit", AnimationClip::Move("sit", "blade", AnimProperty::PositionY, 0.f, -0.5f, 1.f));
    // AddState returns a reference to the state it added, so these settings reach the controller
    // through it.
    sit.next = "idle";
    sit.transitionDuration = 0.2f;
    build(ctl);
    frames(1);
    anim->Play("sit");
    // 0.9 s still lies inside the 1 s clip. The next advance brings the total to 1.3 s, past the
    // clip and a 0.2 s fade that starts at its end.
    advance(0.9f, 0.05f);
    EXPECT_EQ(anim->currentStateName(), "sit");
    advance(0.4f, 0.05f);
    EXPECT_EQ(anim->currentStateName(), "idle");
    EXPECT_NEAR(blade->localPosition().y, 0.f, 0.01f);
}

TEST_F(AnimatorTest, EventsCallOperationsByName) {
    // An empty path means the Animator's own object.
    auto clip = AnimationClip::Swing("walk", "", AnimProperty::PositionY, 0.f, 0.05f, 1.f);
    clip->AddEvent(0.5f, "Step");
    // No component offers this name; the event must pass without upsetting playback or the count.
    clip->AddEvent(0.7f, "NobodyHasThis");
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddState("walk", clip);
    build(ctl);
    Counter& counter = root->AddComponent<Counter>();
    frames(1);
    // The clip loops each second, so Step falls due at 0.5 s and 1.5 s; the third would come at
    // 2.5 s, after the 2.2 s played.
    advance(2.2f, 0.1f);
    EXPECT_EQ(counter.steps, 2);
}

TEST_F(AnimatorTest, UnknownStateIsIgnored) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddState("Tutup", AnimationClip::Hold("t", "blade", AnimProperty::RotationY, 0.f));
    build(ctl);
    frames(1);
    // Created after the first frame, so the count below covers just the two failed requests, one
    // warning each.
    LogCapture log;
    anim->Play("Buka");
    anim->CrossFade("Buka", 0.1f);
    EXPECT_EQ(anim->currentStateName(), "Tutup");
    EXPECT_EQ(log.count(LogLevel::Warning), 2);
    // Without a controller nothing happens at all.
    anim->runtimeAnimatorController.reset();
    frames(2);
    EXPECT_EQ(anim->currentStateName(), "");
}

}  // namespace lj::test

namespace lj::test {

// One clip moving several objects: both door leaves and the frame's own position.
TEST_F(AnimatorTest, OneClipDrivesSeveralChildren) {
    GameObject& door = GameObject::Create("Door");
    Transform& left = GameObject::Create("left", &door.transform()).transform();
    Transform& right = GameObject::Create("right", &door.transform()).transform();
    Transform& knob = GameObject::Create("knob", &left).transform();
    auto open = std::make_shared<AnimationClip>("Buka");
    open->SetCurve("left", AnimProperty::RotationY, AnimationCurve::Linear(0.f, 0.f, 1.f, -90.f));
    open->SetCurve("right", AnimProperty::RotationY, AnimationCurve::Linear(0.f, 0.f, 1.f, 90.f));
    open->SetCurve("left/knob", AnimProperty::ScaleX, AnimationCurve::Linear(0.f, 1.f, 1.f, 2.f));
    open->SetCurve("", AnimProperty::PositionY, AnimationCurve::Linear(0.f, 0.f, 1.f, 0.5f));
    // No child has this name. The other curves must still move their targets.
    open->SetCurve("missing", AnimProperty::PositionX, AnimationCurve::Constant(3.f));
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddState("Buka", open);
    Animator& a = door.AddComponent<Animator>();
    a.runtimeAnimatorController = ctl;
    LogCapture log;
    // A frame of zero length enters the state without using up clip time, so the 0.5 s below lands
    // exactly halfway: 45 degrees each way, scale 1.5, height 0.25.
    frames(1, 0.f);
    advance(0.5f, 0.05f);
    EXPECT_NEAR(Mathf::DeltaAngle(0.f, left.localEulerAngles().y), -45.f, 0.5f);
    EXPECT_NEAR(Mathf::DeltaAngle(0.f, right.localEulerAngles().y), 45.f, 0.5f);
    EXPECT_NEAR(knob.localScale().x, 1.5f, 1e-3f);
    EXPECT_NEAR(door.transform().localPosition().y, 0.25f, 1e-3f);
    EXPECT_EQ(log.count("missing"), 1);  // warned once, then skipped
}

}  // namespace lj::test
