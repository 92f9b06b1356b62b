// The runner's hold and axis lines reach the game through the real input path.
#include "app/App.h"
#include "platform/input/Input.h"
#include "support/Support.h"

#include <sstream>

using namespace lj;

namespace {

struct Probe : Behaviour {
    float vertical = 0.f;
    bool rightHeld = false;
    int framesHeld = 0;
    void Update() override {
        vertical = Input::GetAxisRaw("Vertical");
        rightHeld = Input::GetKey("right");
        if (rightHeld) ++framesHeld;
    }
};

using RunnerHooksTest = test::EngineTest;

TEST_F(RunnerHooksTest, AxisAndHoldReachInput) {
    auto& probe = GameObject::Create("probe").AddComponent<Probe>();
    std::ostringstream out, err;
    app::ScriptRunner runner(app::runnerHooks(), out, err);
    ASSERT_EQ(runner.run("axis Vertical 0.8\nwait 0.1\n"), 0) << err.str();
    EXPECT_NEAR(probe.vertical, 0.8f, 1e-4f);
    ASSERT_EQ(runner.run("axis Vertical 0\nhold right 0.5\n"), 0) << err.str();
    // The hold ran its half second; the key is released again shortly after.
    EXPECT_NEAR(probe.framesHeld, 30, 2);  // half a second of 60 frames a second
    ASSERT_EQ(runner.run("wait 0.2\n"), 0);
    EXPECT_FALSE(probe.rightHeld);
    EXPECT_NEAR(probe.vertical, 0.f, 1e-4f);
}

TEST_F(RunnerHooksTest, ShotWithoutAPictureIsAnError) {
    std::ostringstream out, err;
    app::ScriptRunner runner(app::runnerHooks(), out, err);
    EXPECT_NE(runner.run("shot /tmp/never.png\n"), 0);
}

}  // namespace
