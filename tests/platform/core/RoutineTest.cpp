/*
 * Checks when coroutine routines start, resume and stop as the engine steps through frames. Each
 * routine appends to its host's log or raises a counter at the points between its waits. The tests
 * start one, move the clock with advance or frames, and compare the log, so both the order and the
 * moment of each resumption are tested. A routine runs to its first wait inside startRoutine,
 * which is why some entries are there before any frame has passed.
 */
#include "support/Support.h"

#include <string>
#include <vector>

using namespace lj;
using lj::test::EngineTest;

namespace {

class Host : public Behaviour {
public:
    std::vector<std::string> log;
    int blinks = 0;
    std::shared_ptr<AsyncOperation> op;

    Routine Seconds() {
        log.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await WaitSeconds{0.5f};
        log.push_back("half");
        co_await WaitSeconds{0.25f};
        log.push_back("three-quarters");
    }
    Routine Frames() {
        log.push_back("f" + std::to_string(Time::frameCount()));
        co_await NextFrame{};
        log.push_back("f" + std::to_string(Time::frameCount()));
        co_await NextFrame{};
        log.push_back("f" + std::to_string(Time::frameCount()));
    }
    // Has no end of its own, so it goes on until its handle is stopped or its object is
    // deactivated.
    Routine Blink() {
        while (true) {
            ++blinks;
            co_await WaitSeconds{0.2f};
        }
    }
    Routine EndOfFrameWait() {
        co_await EndOfFrame{};
        log.push_back("eof");
    }
    Routine Child() {
        log.push_back("child-begin");
        co_await WaitSeconds{0.1f};
        log.push_back("child-end");
    }
    Routine Parent() {
        log.push_back("parent-begin");
        co_await Child();
        log.push_back("parent-end");
    }
    Routine AwaitLoad() {
        op = SceneManager::LoadSceneAsync("Extra", LoadSceneMode::Additive);
        co_await op;
        log.push_back(SceneManager::IsLoaded("Extra") ? "loaded" : "not-loaded");
    }
    Routine SelfDeactivate() {
        co_await NextFrame{};
        gameObject().SetActive(false);
        log.push_back("after-deactivate");  // the routine runs to its next wait, then stops
        co_await NextFrame{};
        log.push_back("never");
    }
    Routine FixedWait() {
        co_await FixedStep{};
        log.push_back(Time::inFixedTimeStep() ? "fixed" : "not-fixed");
    }
};

// Records the render step, so a test can see that end-of-frame comes after it.
struct RenderProbe : EngineSystem {
    std::vector<std::string>* log = nullptr;
    void render() override {
        if (log) log->push_back("render");
    }
};

class RoutineTest : public EngineTest {
protected:
    // Creates the host on first use, inside the test body, when the fixture's set-up has already
    // run; later calls return the same one.
    Host& host() {
        if (!host_) host_ = &GameObject::Create("host").AddComponent<Host>();
        return *host_;
    }
    Host* host_ = nullptr;
};

// The waits fall due at 0.5 and 0.75 s. The clock is checked at 0.45, 0.55, 0.70 and 0.80 s, just
// to either side, so float rounding in the steps cannot change the outcome.
TEST_F(RoutineTest, SecondWaitsAddUpInGameTime) {
    host().startRoutine(host().Seconds());
    EXPECT_EQ(host().log.size(), 1u);  // ran to its first wait at once
    advance(0.45f, 0.05f);
    EXPECT_EQ(host().log.size(), 1u);
    advance(0.1f, 0.05f);
    EXPECT_EQ(host().log.back(), "half");
    advance(0.15f, 0.05f);
    EXPECT_EQ(host().log.back(), "half");
    advance(0.1f, 0.05f);
    EXPECT_EQ(host().log.back(), "three-quarters");
}

TEST_F(RoutineTest, ScaledTimeSlowsWaits) {
    Time::setTimeScale(0.5f);
    host().startRoutine(host().Seconds());
    advance(0.9f, 0.05f);  // 0.45 s of game time
    EXPECT_EQ(host().log.size(), 1u);
    // Brings the total to 1.1 s unscaled, which is 0.55 s of game time and past the 0.5 s wait.
    advance(0.2f, 0.05f);
    EXPECT_EQ(host().log.back(), "half");
}

TEST_F(RoutineTest, AFrameWaitResumesOnTheNextFrame) {
    frames(1);
    host().startRoutine(host().Frames());
    frames(2);
    EXPECT_EQ(host().log, (std::vector<std::string>{"f1", "f2", "f3"}));
}

TEST_F(RoutineTest, EndOfFrameComesAfterRendering) {
    RenderProbe probe;
    probe.log = &host().log;
    Engine::instance().addSystem(&probe);
    host().startRoutine(host().EndOfFrameWait());
    frames(1);
    // The probe lives on this test's stack, so it must leave the engine before the test returns.
    Engine::instance().removeSystem(&probe);
    EXPECT_EQ(host().log, (std::vector<std::string>{"render", "eof"}));
}

// The child starts within startRoutine too, and the parent goes on only once the child's 0.1 s
// wait has ended.
TEST_F(RoutineTest, ChildRoutineIsAwaitedToItsEnd) {
    host().startRoutine(host().Parent());
    EXPECT_EQ(host().log, (std::vector<std::string>{"parent-begin", "child-begin"}));
    advance(0.2f);
    EXPECT_EQ(host().log, (std::vector<std::string>{"parent-begin", "child-begin", "child-end", "parent-end"}));
}

TEST_F(RoutineTest, AsyncLoadIsAwaited) {
    // The yield spreads the build over more than one frame, so the log is still empty after the
    // first. "loaded" then shows that the scene is already live when the awaiting routine resumes.
    SceneManager::RegisterSceneSteps("Extra", [](Scene&) -> BuildTask {
        GameObject::Create("a");
        co_yield 0.5f;
        GameObject::Create("b");
    });
    host().startRoutine(host().AwaitLoad());
    frames(1);
    EXPECT_TRUE(host().log.empty());
    frames(5);
    EXPECT_EQ(host().log, (std::vector<std::string>{"loaded"}));
}

TEST_F(RoutineTest, DeactivationAndDestroyStopRoutines) {
    auto h = host().startRoutine(host().Blink());
    // Blinks come at about 0, 0.2 and 0.4 s, hence at least three.
    advance(0.5f);
    int before = host().blinks;
    EXPECT_GE(before, 3);
    host().gameObject().SetActive(false);
    EXPECT_FALSE(h.running());
    advance(1.f);
    EXPECT_EQ(host().blinks, before);
    // Reactivation does not bring it back.
    host().gameObject().SetActive(true);
    advance(1.f);
    EXPECT_EQ(host().blinks, before);
    // A routine cannot start on an inactive object.
    host().gameObject().SetActive(false);
    // Opened only here, so the count covers just the refused start.
    LogCapture cap;
    EXPECT_FALSE(host().startRoutine(host().Blink()).running());
    EXPECT_EQ(cap.count(LogLevel::Warning), 1);
}

// The object is switched off from inside its own running coroutine, whose frame may not be
// destroyed until it is suspended. Four frames are more than its two waits need, so "never" would
// show up if it lived on.
TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnObjectEndsSafely) {
    host().startRoutine(host().SelfDeactivate());
    frames(4);
    EXPECT_EQ(host().log, (std::vector<std::string>{"after-deactivate"}));
}

TEST_F(RoutineTest, StopByHandleAndFixedStepWait) {
    auto h = host().startRoutine(host().Blink());
    h.stop();
    EXPECT_FALSE(h.running());
    advance(1.f);
    // The one blink came from startRoutine itself; the stop landed before the first wait was over.
    EXPECT_EQ(host().blinks, 1);
    host().startRoutine(host().FixedWait());
    advance(0.1f);
    EXPECT_EQ(host().log, (std::vector<std::string>{"fixed"}));
}

}  // namespace
