// The junction lights' cycle, frame by frame on the engine's clock.
#include "platform/core/Core.h"
#include "support/Support.h"
#include "world/Perempatan.h"

#include <limits>
#include <string>
#include <vector>

namespace lj::test {
namespace {

class PerempatanTest : public EngineTest {
protected:
    Perempatan* lights = nullptr;
    Ref<GameObject> marker[4], red[4], green[4];

    void SetUp() override {
        EngineTest::SetUp();
        auto& junction = GameObject::Create("Perempatan");
        lights = &junction.AddComponent<Perempatan>();
        Ref<GameObject>* fields[4][3] = {{&lights->Lampu1, &lights->Merah1, &lights->Hijau1},
                                         {&lights->Lampu2, &lights->Merah2, &lights->Hijau2},
                                         {&lights->Lampu3, &lights->Merah3, &lights->Hijau3},
                                         {&lights->Lampu4, &lights->Merah4, &lights->Hijau4}};
        for (int a = 0; a < 4; ++a) {
            const std::string n = std::to_string(a + 1);
            marker[a] = GameObject::Create("Lampu" + n, &junction.transform());
            red[a] = GameObject::Create("Merah" + n, &junction.transform());
            green[a] = GameObject::Create("Hijau" + n, &junction.transform());
            *fields[a][0] = marker[a];
            *fields[a][1] = red[a];
            *fields[a][2] = green[a];
        }
    }
    // One frame lasting `dt` seconds of game time. The engine cuts a frame to a third of a
    // second, so longer jumps are made with the clock sped up for that frame.
    void gameFrame(float dt) {
        Time::setTimeScale(dt * 3.f);
        Engine::instance().frame(1.f / 3.f);
        Time::setTimeScale(1.f);
    }
    // "G" for an approach whose green lamp alone shows, "R" for red lamp and marker
    // shown with the green hidden, "?" for any other mix; one letter per approach.
    std::string shown() const {
        std::string s;
        for (int a = 0; a < 4; ++a) {
            const bool m = marker[a]->activeSelf(), r = red[a]->activeSelf(), g = green[a]->activeSelf();
            s += (!m && !r && g) ? 'G' : (m && r && !g) ? 'R' : '?';
        }
        return s;
    }
};

TEST_F(PerempatanTest, EachApproachTakesItsGreenInTurnWithHoldsAndTheResetAt39Seconds) {
    struct Case {
        const char* what;
        float startTimer;
        std::vector<float> frameTimes;
        const char* expected;  // shown() afterwards
        float timer;           // the timer afterwards
    };
    const Case cases[] = {
        {"the first frame shows approach 1 green whatever the scene showed", 0.f, {0.02f}, "GRRR", 0.02f},
        {"a frame-time jump from 8.9 to 10.2 s goes straight to phase 2", 8.9f, {1.3f}, "RGRR", 10.2f},
        {"during 9-10 s approach 1 is still green and its marker absent", 0.f, {5.f, 4.5f}, "GRRR", 9.5f},
        {"the hold after phase 2 keeps it", 0.f, {10.5f, 9.f}, "RGRR", 19.5f},
        {"phase 3 from 20 s, held until 30 s", 0.f, {20.5f, 9.f}, "RRGR", 29.5f},
        {"phase 4 from 30 s", 0.f, {30.5f, 8.f}, "RRRG", 38.5f},
        {"past 39 s the timer resets and nothing changes that frame", 0.f, {30.5f, 8.f, 1.f}, "RRRG", 0.f},
        {"the frame after the reset applies phase 1", 0.f, {30.5f, 8.f, 1.f, 0.02f}, "GRRR", 0.02f},
        {"a jump far past the cycle resets too", 10.f, {30.f}, "????", 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int a = 0; a < 4; ++a) {  // everything shown, as an untouched scene might
            marker[a]->SetActive(true);
            red[a]->SetActive(true);
            green[a]->SetActive(true);
        }
        lights->timer = c.startTimer;
        for (float dt : c.frameTimes) gameFrame(dt);
        EXPECT_EQ(shown(), c.expected);
        EXPECT_NEAR(lights->timer, c.timer, 1e-4f);
    }
}

// How long each approach's red lasts, by the cycle: what the zebras' walkers go by.
TEST(PerempatanRed, TheRedTimeLeftOfEachApproachFollowsTheCycle) {
    struct Case {
        float t;
        float left[4];  // approaches 1..4
    };
    const Case cases[] = {
        {0.f, {0.f, 10.f, 20.f, 30.f}},
        {9.5f, {0.f, 0.5f, 10.5f, 20.5f}},  // approach 1's hold is still its green
        {10.f, {29.f, 0.f, 10.f, 20.f}},
        {25.f, {14.f, 24.f, 0.f, 5.f}},
        {30.f, {9.f, 19.f, 29.f, 0.f}},
        {38.9f, {0.1f, 10.1f, 20.1f, 0.f}},
        {-1.f, {0.f, 10.f, 20.f, 30.f}},  // outside the cycle: as at its start
        {std::numeric_limits<float>::quiet_NaN(), {0.f, 10.f, 20.f, 30.f}},
    };
    for (const Case& c : cases)
        for (int a = 1; a <= 4; ++a) EXPECT_NEAR(Perempatan::RedTimeLeft(a, c.t), c.left[a - 1], 1e-4f) << "t " << c.t << " approach " << a;
    EXPECT_EQ(Perempatan::RedTimeLeft(0, 5.f), 0.f);
    EXPECT_EQ(Perempatan::RedTimeLeft(5, 5.f), 0.f);
}

TEST_F(PerempatanTest, ObjectsSwitchedByOtherCodeAreOverwrittenNextFrameAndMissingOnesAreSkipped) {
    frames(3, 0.1f);
    ASSERT_EQ(shown(), "GRRR");
    marker[0]->SetActive(true);
    green[0]->SetActive(false);
    red[2]->SetActive(false);
    green[3]->SetActive(true);
    frames(1, 0.1f);
    EXPECT_EQ(shown(), "GRRR");

    // A lamp removed from the scene leaves the others running.
    Destroy(red[1].get());
    frames(1, 0.1f);
    lights->timer = 12.f;
    frames(1, 0.1f);
    EXPECT_FALSE(green[0]->activeSelf());
    EXPECT_TRUE(green[1]->activeSelf());
    EXPECT_FALSE(marker[1]->activeSelf());
}

}  // namespace
}  // namespace lj::test
