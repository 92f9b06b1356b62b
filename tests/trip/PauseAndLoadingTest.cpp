// The trip's pause (the clock, the physics, the fades and the sound stand still, and come
// back on resume) and the loading panel of a chunk change (a bar that moves all through
// the dark spell, the next place's name, the bus's mark moving along the route).
#include "TripFixture.h"
#include "platform/input/ScriptedInput.h"
#include "support/AudioListen.h"
#include "trip/LoadingPanel.h"
#include "trip/TripPause.h"

#include <cmath>
#include <limits>

namespace lj::test {
namespace {

class PauseTest : public TripTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(AudioDevice::openLoopback(kRate, 2));
        TripTest::SetUp();
        SceneManager::RegisterScene("Play", [this](Scene&) { ++playLoads; });
    }
    void TearDown() override {
        TripTest::TearDown();
        AudioDevice::close();
    }
    // The pause with its panel and the two pages, as the builder wires it.
    TripPause& pauseFor(GameManager& m) {
        auto& canvas = GameObject::Create("CanvasPause");
        canvas.AddComponent<Canvas>().sortingOrder = 30;
        auto& p = canvas.AddComponent<TripPause>();
        p.gameManager = m;
        auto& root = panel("PanelPause", &canvas.transform(), false);
        p.panel = root;
        p.main = panel("HalamanJeda", &root.transform());
        p.settings = panel("HalamanPengaturan", &root.transform(), false);
        return p;
    }
    // A looping tone on the bus, as the engine's sound would be.
    AudioSource& engineSound() {
        std::vector<float> tone = sine(400.0, 0.25);
        auto& s = player()->AddComponent<AudioSource>();
        s.playOnAwake = false;
        s.loop = true;
        s.clip = AudioClip::Create("mesin", tone, 1, kRate);
        s.Play();
        return s;
    }
    static float loudness(double seconds) { return peak(listen(seconds).slice(0.03, seconds).left); }
    int playLoads = 0;
};

TEST_F(PauseTest, EscStopsTheClockThePhysicsTheFadeAndTheSoundAndEscAgainGivesThemBack) {
    GameManager& m = trip(Options{.dynamicVehicle = true});
    TripPause& p = pauseFor(m);
    startUp();
    engineSound();
    auto* body = player()->GetComponent<Rigidbody>();
    body->setVelocity({0.f, 0.f, 10.f});
    // In the middle of a chunk change's darkening, so that a routine is running too.
    moveTo(exitOf(2));
    advance(0.5f);
    ASSERT_GT(fade(), 0.f);
    ASSERT_GT(loudness(0.1), 0.2f);

    ScriptedInput::tapKey("escape");
    frames(1);
    ASSERT_TRUE(p.paused());
    EXPECT_TRUE(shown(p.panel));
    EXPECT_FALSE(shown(m.PanelTopMenu));
    EXPECT_FALSE(shown(m.PanelKontrol));
    const float t0 = Time::time(), a0 = fade();
    const Vector3 x0 = player()->transform().position();
    EXPECT_LT(loudness(3.0), 1e-4f);
    EXPECT_FLOAT_EQ(Time::time(), t0);
    EXPECT_FLOAT_EQ(fade(), a0);
    EXPECT_LT((player()->transform().position() - x0).magnitude(), 1e-4f);

    ScriptedInput::tapKey("escape");
    frames(1);
    EXPECT_FALSE(p.paused());
    EXPECT_FALSE(shown(p.panel));
    EXPECT_TRUE(shown(m.PanelTopMenu));
    EXPECT_TRUE(shown(m.PanelKontrol));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    EXPECT_GT(loudness(0.3), 0.2f);
    EXPECT_GT(Time::time(), t0 + 0.2f);
    EXPECT_GT(fade(), a0);  // the change goes on where it stood
    EXPECT_GT((player()->transform().position() - x0).magnitude(), 1.f);
    // The change still takes its usual course: one interstitial, the next chunk in.
    advance(7.f);
    EXPECT_TRUE(SceneManager::IsLoaded("Terrain3"));
    EXPECT_EQ(ads->count("interstitial"), 1);
}

TEST_F(PauseTest, GoingToTheBackgroundOpensThePauseAndComingBackKeepsItUntilThePlayerResumes) {
    GameManager& m = trip();
    TripPause& p = pauseFor(m);
    startUp();
    engineSound();
    Engine::instance().applicationPause(true);
    frames(1);
    EXPECT_TRUE(p.paused());
    Engine::instance().applicationPause(false);
    const float t0 = Time::time();
    EXPECT_LT(loudness(0.5), 1e-4f);
    EXPECT_TRUE(p.paused());
    EXPECT_TRUE(shown(p.panel));
    EXPECT_FLOAT_EQ(Time::time(), t0);
    // The gamepad's start button resumes.
    ScriptedInput::pressPadButton(1, 7);
    frames(1);
    ScriptedInput::releasePadButton(1, 7);
    EXPECT_FALSE(p.paused());
    EXPECT_GT(loudness(0.3), 0.2f);
}

TEST_F(PauseTest, RestartAndBackToMenuRunTheClockAgainAndLeaveOnce) {
    struct Case {
        const char* name;
        void (TripPause::*op)();
        bool toMenu;
    };
    for (const Case& c : {Case{"restart", &TripPause::Restart, false}, Case{"menu", &TripPause::BackToMenu, true}}) {
        SCOPED_TRACE(c.name);
        Engine::instance().reset();
        ads->calls.clear();
        menuLoads = playLoads = 0;
        GameManager& m = trip();
        TripPause& p = pauseFor(m);
        startUp();
        p.Pause();
        (p.*c.op)();
        (p.*c.op)();  // a second tap changes nothing
        EXPECT_FALSE(p.paused());
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
        advance(0.5f);
        p.Pause();  // the screen is already going dark: no pause now
        EXPECT_FALSE(p.paused());
        advance(4.f);
        EXPECT_EQ(menuLoads, c.toMenu ? 1 : 0);
        EXPECT_EQ(playLoads, c.toMenu ? 0 : 1);
        EXPECT_EQ(ads->count("interstitial"), c.toMenu ? 1 : 0);
    }
}

TEST_F(PauseTest, TheSettingsPageWritesTheMenusKeysAndAppliesTheSteeringAtOnce) {
    GameManager& m = trip();
    TripPause& p = pauseFor(m);
    startUp();
    p.Pause();
    p.ShowSettings();
    EXPECT_FALSE(shown(p.main));
    const auto choices = TripPause::choices();
    auto find = [&](std::string_view key, std::string_view value) {
        for (std::size_t i = 0; i < choices.size(); ++i)
            if (choices[i].key == key && choices[i].value == value) return i;
        ADD_FAILURE() << key << " " << value;
        return std::size_t{0};
    };
    p.Choose(find(Keys::Setir, "Tombol"));
    EXPECT_EQ(PersistentStore::GetString(Keys::Setir), "Tombol");
    EXPECT_TRUE(m.KontrolTombol->activeSelf());
    EXPECT_FALSE(m.KontrolSetirKiri->activeSelf());
    p.Choose(find(Keys::Traffic, "High"));
    EXPECT_TRUE(traffic[2]->activeSelf());
    EXPECT_FALSE(traffic[1]->activeSelf());
    p.Choose(find(Keys::DayNight, "1"));
    EXPECT_EQ(PersistentStore::GetInt(Keys::DayNight), 1);
    // The ads switch hides the banner at once, as the menu's does.
    p.Choose(find(Keys::Iklan, "0"));
    EXPECT_EQ(PersistentStore::GetInt(Keys::Iklan, 1), 0);
    EXPECT_EQ(ads->calls.back(), "banner:hide");
    LogCapture log;
    p.Choose(choices.size());  // past the table: a line, nothing written
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    // Esc leaves the settings page first, then the pause.
    ScriptedInput::tapKey("escape");
    frames(1);
    EXPECT_TRUE(p.paused());
    EXPECT_TRUE(shown(p.main));
    ScriptedInput::tapKey("escape");
    frames(1);
    EXPECT_FALSE(p.paused());
}

using LoadingPanelTest = TripTest;

TEST_F(LoadingPanelTest, TheBarMovesAllThroughTheChangeAndTheBusMovesAlongTheRoute) {
    LoadingPanel* lp = nullptr;
    GameManager& m = trip(Options{.edit = [&](GameManager& g) {
        // The route runs along the chunks: from the start of Terrain2 to that of Terrain5.
        g.Jakarta->transform().setPosition(baseOf(2));
        g.Bandung->transform().setPosition(baseOf(5));
        lp = &g.CanvasLoading->AddComponent<LoadingPanel>();
        lp->bar = g.loadingBar;
        auto& next = CreateWidget("Berikutnya", &g.CanvasLoading->transform()).AddComponent<Text>();
        lp->next = next;
        lp->bus = CreateWidget("Bus", &g.CanvasLoading->transform());
        lp->placeNames = {{"Terrain3", "Cirebon"}};
        g.loadingPanel = *lp;
    }});
    startUp();
    moveTo(exitOf(2));
    // Sample the bar every quarter second while the panel is up.
    std::vector<float> fills;
    float before = -1.f;
    for (float t = 0.f; t < 7.f; t += 0.25f) {
        advance(0.25f);
        if (!shown(m.CanvasLoading)) {
            if (!fills.empty()) break;
            continue;
        }
        if (before < 0.f) {
            before = lp->progress();
            EXPECT_EQ(lp->next->text, "Berikutnya: Cirebon");
        }
        fills.push_back(lp->fill());
    }
    ASSERT_GE(fills.size(), 10u);  // about four seconds up
    EXPECT_GT(fills.front(), 0.f);
    for (std::size_t i = 1; i + 1 < fills.size(); ++i) EXPECT_GT(fills[i], fills[i - 1]) << "sample " << i;
    EXPECT_GT(fills[fills.size() - 2], 0.9f);
    // At the exit the bus had done little of the route; at the next chunk's entry a third.
    EXPECT_LT(before, 0.05f);
    EXPECT_NEAR(lp->progress(), 1.f / 3.f, 0.01f);
    EXPECT_NEAR(lp->bus->GetComponent<RectTransform>()->anchoredPosition.get().x,
                LoadingPanel::MapPoint(106.85f, -6.2f, lp->mapSize).x * (2.f / 3.f) +
                    LoadingPanel::MapPoint(107.6f, -6.92f, lp->mapSize).x / 3.f,
                0.5f);
}

TEST(LoadingPanelMaths, ProgressAndMapPointsStayInsideWhateverTheyAreGiven) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector3 origin, destination, bus;
        float expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {100, 0, 0}, {0, 0, 0}, 0.f},        {{0, 0, 0}, {100, 0, 0}, {100, 0, 0}, 1.f},
        {{0, 0, 0}, {100, 0, 0}, {25, 0, 0}, 0.25f},     {{0, 0, 0}, {100, 0, 0}, {50, 0, 50}, 0.5f},
        {{0, 0, 0}, {100, 0, 0}, {-50, 0, 0}, 0.25f},    {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, 1.f},
        {{0, 0, 0}, {100, 0, 0}, {nan, 0, 0}, 0.f},
    };
    for (const Case& c : cases) {
        const float p = LoadingPanel::Progress(c.origin, c.destination, c.bus);
        EXPECT_NEAR(p, c.expected, 1e-4f) << c.bus.x << "," << c.bus.z;
    }
    // Every city lands inside the map, wide or narrow.
    for (Vector2 size : {Vector2{900.f, 300.f}, Vector2{500.f, 400.f}}) {
        for (auto [lon, lat] : {std::pair{106.85f, -6.2f}, std::pair{114.37f, -8.22f}, std::pair{110.37f, -7.8f}}) {
            const Vector2 q = LoadingPanel::MapPoint(lon, lat, size);
            EXPECT_LE(std::fabs(q.x), size.x / 2.f);
            EXPECT_LE(std::fabs(q.y), size.y / 2.f);
        }
    }
}

}  // namespace
}  // namespace lj::test
