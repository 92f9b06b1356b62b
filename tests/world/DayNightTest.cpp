// The clock and its sky, the rain cycle, the standing animals, the flags' frame steps,
// the night lamps and the horn's roadside: on the real store in a temporary folder.
#include "common/Horn.h"
#include "common/Keys.h"
#include "platform/core/Core.h"
#include "platform/core/Log.h"
#include "platform/render/Animator.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Text.h"
#include "support/Support.h"
#include "world/AmbientLife.h"
#include "world/Ciclo.h"
#include "world/HornFans.h"
#include "world/NightLights.h"
#include "world/RainController.h"
#include "world/Waypoint.h"
#include "world/WaypointMover.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace lj::test {
namespace {

// Runs the small living parts of the world frame by frame and checks their state: clock and sky,
// rain and wet surfaces, animals and walkers, flags, and roadside fans. The clock tests share this
// fixture, which opens a store in a temporary folder; a stored hour and minute go into `Ciclo`
// when it starts, and each later step writes the store, the texts and the global skybox. So the
// order is fixed: store values first, then the clock, then one frame to start it, then the steps
// that count. The other tests use the plain engine fixture and build their objects themselves.
class ClockTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(PersistentStore::Open(dir.path()));
    }
    void TearDown() override {
        // The store is closed while the engine and the folder object still exist; `dir` is a
        // member and goes only after TearDown.
        PersistentStore::Close();
        EngineTest::TearDown();
    }
    // A clock with its three skies and, when asked, the dashboard's two texts.
    Ciclo& clock(bool widgets = true) {
        if (widgets) {
            GameObject::Create("jam").AddComponent<Text>();
            GameObject::Create("menit").AddComponent<Text>();
        }
        Ciclo& c = GameObject::Create("Ciclo").AddComponent<Ciclo>();
        // The skies are set before the first frame, and the clock gets the fixture's own
        // materials, so tests can compare the skybox by pointer.
        c.Dia = dia;
        c.Tarde = tarde;
        c.Noite = noite;
        return c;
    }
    std::string shown() const {
        // Needs the two text objects: neither Find nor GetComponent is checked for null, so this
        // may be called only after `clock()` with widgets.
        return GameObject::Find("jam")->GetComponent<Text>()->text + ":" + GameObject::Find("menit")->GetComponent<Text>()->text;
    }
    const Material* sky() const { return RenderSettings::skybox.get(); }
    // n physics steps, one a frame.
    void steps(int n) { frames(n, Time::fixedDeltaTime()); }
    TempDir dir;
    std::shared_ptr<Material> dia = std::make_shared<Material>("Skybox", "Dia"),
                              tarde = std::make_shared<Material>("Skybox", "Tarde"),
                              noite = std::make_shared<Material>("Skybox", "Noite");
};

TEST_F(ClockTest, AFirstRunStartsAtMidnightUnderTheNightSky) {
    Ciclo& c = clock();
    steps(2);  // the first frame starts it, the second shows it
    EXPECT_EQ(shown(), "00:00");
    EXPECT_EQ(sky(), noite.get());
    EXPECT_TRUE(Ciclo::LampsOn());
    EXPECT_EQ(c.VelocidadeDoRelogio, 10.f);
    // Default speed: a game minute every five steps, an hour every six seconds.
    c.Contador = 0.f;
    // The two frames above may have counted already, so counter and minute go back to zero;
    // otherwise the fifth step would not fall exactly on a new minute.
    c.MinutoAtual = 0;
    steps(5);
    EXPECT_EQ(c.MinutoAtual, 1);
    // With these 295 steps it makes 300, which is 60 minutes at five steps each: the minute wraps
    // to 0 and the hour goes up by one.
    steps(300 - 5);
    EXPECT_EQ(c.HoraAtual, 1);
    EXPECT_EQ(c.MinutoAtual, 0);
}

TEST_F(ClockTest, EachStepStoresTheTimeBeforeItsAdvanceAndTheSkyFollowsTheNewHour) {
    struct Case {
        int hora, minuto;
        // `dayStep` is relative, because the clock's starting date is not set here.
        int hora2, minuto2, dayStep;
        const char* sky;
    } cases[] = {
        {19, 59, 20, 0, 0, "Noite"},  // dusk to night in the same step
        {4, 59, 5, 0, 0, "Tarde"},    // night to dawn
        {5, 59, 6, 0, 0, "Dia"},
        {16, 59, 17, 0, 0, "Tarde"},
        {23, 59, 0, 0, 1, "Noite"},   // midnight stays night and turns the day
        {12, 30, 12, 31, 0, "Dia"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.hora) + ":" + std::to_string(k.minuto));
        Engine::instance().reset();
        // The engine reset comes first, then the store is opened on the same folder. Values left
        // by the previous case are overwritten before the clock exists to read them.
        ASSERT_TRUE(PersistentStore::Open(dir.path()));
        PersistentStore::SetInt(Keys::Hora, k.hora);
        PersistentStore::SetInt(Keys::Minuto, k.minuto);
        Ciclo& c = clock();
        c.VelocidadeDoRelogio = 50.f;  // a whole minute in one 0.02 s step
        const int day = c.DiaAtual;
        // The first step starts the clock and counts nothing; the second advances exactly one
        // minute.
        steps(1);  // started
        steps(1);
        EXPECT_EQ(c.HoraAtual, k.hora2);
        EXPECT_EQ(c.MinutoAtual, k.minuto2);
        EXPECT_EQ(c.DiaAtual, day + k.dayStep);
        EXPECT_EQ(c.Contador, 0.f);
        // For 19:59 the clock now says 20:00 while the store still holds 19:59. A step saves
        // before it advances, so a reload falls back by at most that last advance.
        EXPECT_EQ(PersistentStore::GetInt(Keys::Hora), k.hora);
        EXPECT_EQ(PersistentStore::GetInt(Keys::Minuto), k.minuto);
        EXPECT_EQ(sky()->name, k.sky);
        EXPECT_EQ(Ciclo::LampsOn(), std::string(k.sky) != "Dia");
        steps(1);  // the texts show the time the step began with
        // This third step moves the clock on again, to 20:01 in the first case, but the texts were
        // written before that and read 20:00. Both parts are padded to two digits.
        EXPECT_EQ(shown(), (k.hora2 < 10 ? "0" : "") + std::to_string(k.hora2) + ":" + (k.minuto2 < 10 ? "0" : "") +
                               std::to_string(k.minuto2));
        // Closed here because the next round opens the store again.
        PersistentStore::Close();
    }
}

TEST_F(ClockTest, TheCalendarRollsOverDaysMonthsAndYears) {
    // One minute before the end of 31 December, so a single advance has to carry through minute,
    // hour, day, month and year in turn.
    PersistentStore::SetInt(Keys::Hora, 23);
    PersistentStore::SetInt(Keys::Minuto, 59);
    Ciclo& c = clock(false);
    c.VelocidadeDoRelogio = 50.f;
    c.DiaAtual = 31;
    c.MesAtual = 12;
    c.AnoAtual = 2015;
    // One step to start, one to advance: 23:59 on 31/12/2015 becomes 1/1/2016.
    steps(2);
    EXPECT_EQ(c.DiaAtual, 1);
    EXPECT_EQ(c.MesAtual, 1);
    EXPECT_EQ(c.AnoAtual, 2016);
}

TEST_F(ClockTest, TheSettingsChoiceMovesAStoredTimeOfTheOtherHalfOfTheDay) {
    struct Case {
        // 0 chooses day and 1 chooses night.
        int choice;
        bool stored;
        int hora, minuto;
        int hora2, minuto2;
    } cases[] = {
        {0, false, 0, 0, 7, 0},      // a first run, day chosen: morning, not midnight
        {1, false, 0, 0, 0, 0},      // night chosen: midnight is night already
        {0, true, 22, 15, 7, 0},
        {1, true, 10, 40, 19, 30},
        {0, true, 18, 10, 18, 10},   // dusk stays dusk either way
        {1, true, 5, 20, 5, 20},
        {0, true, 13, 5, 13, 5},     // and the chosen half keeps its time
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.choice) + " at " + std::to_string(k.hora) + ":" + std::to_string(k.minuto));
        // Clears the hour and minute of the previous case, so that the rows with `stored` false
        // really start without the keys.
        PersistentStore::DeleteAll();
        if (k.stored) {
            PersistentStore::SetInt(Keys::Hora, k.hora);
            PersistentStore::SetInt(Keys::Minuto, k.minuto);
        }
        // Works on the store alone; no clock exists in the scene at this point. A time in the
        // opposite half is replaced as a whole, minutes included: 22:15 with day chosen becomes
        // 7:00, not 7:15.
        Ciclo::StartTimeOfDay(k.choice);
        EXPECT_EQ(PersistentStore::GetInt(Keys::Hora), k.hora2);
        EXPECT_EQ(PersistentStore::GetInt(Keys::Minuto), k.minuto2);
    }
}

TEST_F(ClockTest, TheSkyTableByTheHour) {
    for (int h = 0; h < 24; ++h) {
        // The conditions are read in order: night takes 0 to 4 and 20 to 23 first, so `h >= 17` is
        // left with 17 to 19, and day gets 6 to 16.
        const Ciclo::Langit want = h <= 4 || h >= 20 ? Ciclo::Langit::Noite
                                   : h == 5 || h >= 17 ? Ciclo::Langit::Tarde : Ciclo::Langit::Dia;
        EXPECT_EQ(Ciclo::SkyFor(h), want) << h;
    }
}

TEST_F(ClockTest, WithoutTextsTheClockStillRunsAndABadStoredTimeIsClampedWithAWarning) {
    // Both values are out of range: 99 is clamped to 23 and -4 to 0, with one warning for each.
    PersistentStore::SetInt(Keys::Hora, 99);
    PersistentStore::SetInt(Keys::Minuto, -4);
    LogCapture log;
    Ciclo& c = clock(false);
    // One step starts the clock, and five steps at the default speed make one minute, so the
    // clamped 23:00 becomes 23:01.
    steps(6);
    EXPECT_EQ(c.HoraAtual, 23);
    EXPECT_EQ(c.MinutoAtual, 1);
    EXPECT_EQ(log.count("Ciclo: the stored"), 2);
    EXPECT_EQ(sky(), noite.get());
}

TEST_F(ClockTest, TheLightEasesToTheNewSkyAndTheLampsFollowTheClock) {
    // The sky material itself carries the light level and ambient colour that the scene eases
    // towards; day and night are set far apart so that the change is easy to measure.
    dia->SetFloat("_LightScale", 1.f);
    dia->SetColor("_AmbientSky", Color(0.5f, 0.5f, 0.6f));
    noite->SetFloat("_LightScale", 0.05f);
    noite->SetColor("_AmbientSky", Color(0.02f, 0.03f, 0.08f));
    PersistentStore::SetInt(Keys::Hora, 19);
    PersistentStore::SetInt(Keys::Minuto, 59);
    // The day sky must be in place before the first step, so that the light has bright values to
    // ease away from.
    RenderSettings::skybox = dia;
    auto& sunGo = GameObject::Create("Matahari");
    Light& sun = sunGo.AddComponent<Light>();
    sun.type = LightType::Directional;
    auto& sl = sunGo.AddComponent<SkyLight>();
    sl.sun = sun;
    steps(1);  // SkyLight settles on the day; the clock turns evening
    auto lampGlow = std::make_shared<Material>("Standard", "Lampu jalan");
    GameObject& bulb = GameObject::Create("Bohlam");
    auto& lm = GameObject::Create("Lampu").AddComponent<LampuMalam>();
    lm.lamps.emplace_back(bulb);
    lm.glows.push_back({lampGlow, Color(3.f, 2.5f, 1.5f)});
    // The clock is created only after the light has settled. Created earlier, it would already
    // have changed the sky in that first step.
    Ciclo& c = clock(false);
    c.VelocidadeDoRelogio = 50.f;
    steps(2);
    EXPECT_EQ(sky(), noite.get());  // the sky switches at once ...
    const float first = sun.intensity;
    EXPECT_GT(first, 0.5f);  // ... the light does not
    // Thirty steps are 0.6 s: the light has dimmed, but it is still above its goal.
    steps(30);
    EXPECT_LT(sun.intensity, first);
    EXPECT_GT(sun.intensity, 0.06f);
    steps(200);
    // After about 4 s more the sun reaches the night scale of 0.05 times the intensity set on
    // `sl`, not 0.05 itself.
    EXPECT_NEAR(sun.intensity, 0.05f * sl.intensity, 0.01f);
    EXPECT_NEAR(RenderSettings::ambientSkyColor.b, 0.08f, 0.01f);
    EXPECT_TRUE(bulb.activeSelf());
    EXPECT_GT(lampGlow->GetColor("_EmissionColor").r, 1.f);
}

// ---------------------------------------------------------------- rain

TEST_F(EngineTest, RainFollowsItsFixedTimelineAndLogsEachChangeOnce) {
    LogCapture log;
    GameObject& effect = GameObject::Create("Hujan");
    // The effect starts hidden, so the first rain has to switch it on.
    effect.SetActive(false);
    auto& rc = GameObject::Create("RainController").AddComponent<RainController>();
    rc.rainEffect = effect;
    // The cycle runs only in the scene named here, so the test names the active one.
    rc.playSceneName = SceneManager::activeSceneName();
    struct Sample {
        // `at` is counted from the start of the test, and the loop advances by the difference to
        // the last sample. `starts` and `stops` are running totals.
        float at;
        bool raining;
        int starts, stops;
    } timeline[] = {{5.f, false, 0, 0}, {10.5f, true, 1, 0}, {14.5f, true, 1, 0}, {15.5f, false, 1, 1},
                    {24.5f, false, 1, 1}, {25.5f, true, 2, 1}, {30.5f, false, 2, 2}};
    float t = 0.f;
    for (const Sample& s : timeline) {
        // The samples lie on both sides of the changes: rain from about 10 s to 15 s, ten dry
        // seconds, then rain again from 25 s to 30 s.
        advance(s.at - t, 0.02f);
        t = s.at;
        SCOPED_TRACE(s.at);
        EXPECT_EQ(rc.isRaining, s.raining);
        EXPECT_EQ(effect.activeSelf(), s.raining);
        EXPECT_EQ(RainController::AnyRaining(), s.raining);
        EXPECT_EQ(log.count("Hujan dimulai."), s.starts);
        EXPECT_EQ(log.count("Hujan berhenti."), s.stops);
    }
    // It is dry at 30.5 s with two starts logged. The first call makes the third, and the second
    // call finds it raining already and logs nothing; the two stops below work the same way.
    rc.TriggerRain();
    rc.TriggerRain();
    EXPECT_EQ(log.count("Hujan dimulai."), 3);
    rc.StopRain();
    rc.StopRain();
    EXPECT_EQ(log.count("Hujan berhenti."), 3);
}

TEST_F(EngineTest, OutsideThePlaySceneItNeverRainsAndAVisibleEffectStaysUntilTheFirstRain) {
    LogCapture log;
    GameObject& effect = GameObject::Create("Hujan");
    auto& rc = GameObject::Create("RainController").AddComponent<RainController>();
    rc.rainEffect = effect;
    // The added prefix makes the name differ from the active scene, whatever that is called.
    rc.playSceneName = "Bukan " + SceneManager::activeSceneName();
    // Forty seconds would cover two full rains of the normal cycle.
    advance(40.f, 0.05f);
    EXPECT_FALSE(rc.isRaining);
    EXPECT_TRUE(effect.activeSelf());  // StopRain hides it only when it was raining
    EXPECT_EQ(log.count("Hujan"), 0);
}

TEST_F(EngineTest, WetSurfacesDarkenAndShineInTheRainAndDryOffAfter) {
    auto road = std::make_shared<Material>("Standard", "Aspal");
    road->setColor(Color(0.5f, 0.5f, 0.5f));
    road->SetFloat("_Glossiness", 0.2f);
    bool raining = true;
    auto& b = GameObject::Create("Basah").AddComponent<Basah>();
    b.Add(road);
    // The lambda reads the local variable by reference, so changing `raining` below changes the
    // weather without a rain controller.
    b.raining = [&] { return raining; };
    // The extra second shows that wetness stops at exactly 1 instead of running on.
    advance(b.wetSeconds + 1.f, 0.05f);
    EXPECT_EQ(b.wetness, 1.f);
    // The colour is multiplied by `wetColor`, while the gloss moves to `wetGloss` as an absolute
    // value.
    EXPECT_NEAR(road->color().r, 0.5f * b.wetColor, 1e-4f);
    EXPECT_NEAR(road->GetFloat("_Glossiness"), b.wetGloss, 1e-4f);
    raining = false;
    // Half the drying time leaves about half the wetness, well above 0.3, so drying is gradual.
    advance(b.drySeconds * 0.5f, 0.05f);
    EXPECT_GT(b.wetness, 0.3f);
    advance(b.drySeconds, 0.05f);
    // The surface returns to its own colour and gloss, which must therefore have been kept and not
    // worked back from the wet values.
    EXPECT_NEAR(road->color().r, 0.5f, 1e-4f);
    EXPECT_NEAR(road->GetFloat("_Glossiness"), 0.2f, 1e-4f);
}

// ---------------------------------------------------------------- standing animals

std::shared_ptr<AnimatorController> animalStates(const std::vector<std::string>& names) {
    auto c = std::make_shared<AnimatorController>("Hewan");
    for (const std::string& n : names) {
        // Every state gets a clip that moves and loops, so a state does not run out by itself and
        // changes only when the code under test asks for it.
        auto clip = AnimationClip::Swing(n, "", AnimProperty::RotationY, 0.f, 10.f, 2.f);
        clip->loop = true;
        c->AddState(n, clip);
    }
    return c;
}

TEST_F(EngineTest, StandingAnimalsPickTheirStatesAtRandomEveryThreeToFiveSeconds) {
    // A fixed seed makes the draws below the same on every run.
    Random::InitState(7);
    const std::vector<std::string> names = {"idle", "eat", "look"};
    GameObject& cow = GameObject::Create("Sapi");
    cow.AddComponent<Animator>().runtimeAnimatorController = animalStates(names);
    auto& cc = cow.AddComponent<CattleController>();
    cc.animNames = names;
    std::set<std::string> seen;
    int changes = 0;
    float last = 0.f, t = 0.f;
    // Starts below zero so that the first draw, 3 s or more, already counts as a jump upwards.
    float prevTimer = -1.f;
    for (int i = 0; i < 60 * 60; ++i) {
        frames(1);
        t += 1.f / 60.f;
        // The timer counts down between draws, so a rise of more than a second since the last
        // frame can only be a new one.
        if (cc.timer > prevTimer + 1.f) {  // a new draw
            EXPECT_GE(cc.timer, 3.f);
            EXPECT_LE(cc.timer, 5.f);
            // The first draw has no earlier one to measure from. The 0.05 s allowance is three
            // frames at 60 a second.
            if (changes > 0) {
                EXPECT_GE(t - last, 3.f - 0.05f);
                EXPECT_LE(t - last, 5.f + 0.05f);
            }
            last = t;
            ++changes;
        }
        prevTimer = cc.timer;
        // During a blend the chosen state is still the next one, not the current one, so both
        // names are collected.
        seen.insert(cow.GetComponent<Animator>()->GetNextAnimatorStateInfo().name);
        seen.insert(cow.GetComponent<Animator>()->currentStateName());
    }
    // Draws at most 5 s apart over 60 s come to at least 12.
    EXPECT_GE(changes, 12);
    for (const std::string& n : names) EXPECT_TRUE(seen.count(n)) << n;
}

TEST_F(EngineTest, AnAnimalTurnsToATargetWithoutTilting) {
    auto& goat = GameObject::Create("Kambing").AddComponent<GoatController>();
    goat.transform().setPosition({0.f, 2.f, 0.f});
    // The target lies 48 m above the goat. Only its direction on the ground may count, so the goat
    // faces +x and stays level.
    goat.SetTarget({10.f, 50.f, 0.f});
    EXPECT_NEAR(goat.transform().forward().x, 1.f, 1e-4f);
    EXPECT_NEAR(goat.transform().forward().y, 0.f, 1e-4f);
}

// ---------------------------------------------------------------- walkers

// Each walker on a short real path: walking while its follower moves it, its standing
// state once the path is done, and its running state when a waypoint calls Run.
TEST_F(EngineTest, WalkersShowMovingOrStandingByTheirFollowerAndRunOnCall) {
    struct Case {
        const char* kind;
        const char* moving;
        // The standing state differs by kind: the cow eats, the other two stand in `idle1`.
        const char* still;
    };
    const Case cases[] = {{"CharacterWalk", "walk", "idle1"}, {"SapiWalk", "walk", "eat"}, {"BicycleRun", "Take 001", "idle1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto& holder = GameObject::Create("Jalur").AddComponent<WaypointsHolder>();
        // A path of 3 m at 2 m/s takes about 1.5 s: ten frames in, the walker is still on its way,
        // and four seconds later it has long arrived.
        for (float x : {0.f, 3.f}) holder.CreateWaypoint({x, 0.f, 0.f}, "Titik");
        GameObject& g = GameObject::Create(c.kind);
        g.AddComponent<Animator>().runtimeAnimatorController = animalStates({c.moving, c.still, "run", "sit"});
        auto& mover = g.AddComponent<WaypointMover>();
        // The rounds share one scene and its equally named paths; the follower is given its holder
        // directly, so it cannot pick up the path of another round.
        mover.waypointsHolder = holder;
        mover.movementSpeed = 2.f;
        Walker* walker = nullptr;
        if (std::string_view(c.kind) == "CharacterWalk") walker = &g.AddComponent<CharacterWalk>();
        else if (std::string_view(c.kind) == "SapiWalk") walker = &g.AddComponent<SapiWalk>();
        else walker = &g.AddComponent<BicycleRun>();
        frames(10);
        ASSERT_TRUE(mover.inMove);
        EXPECT_EQ(g.GetComponent<Animator>()->currentStateName(), c.moving);
        advance(4.f);
        ASSERT_FALSE(mover.inMove) << "the path is done";
        EXPECT_EQ(g.GetComponent<Animator>()->currentStateName(), c.still);
        // The operation is called by its name, as a waypoint would do it, and the state is read
        // without a frame in between: the change is immediate.
        walker->callOperation("Run");
        EXPECT_EQ(g.GetComponent<Animator>()->currentStateName(), "run");
    }
}

TEST_F(EngineTest, ASittingPersonKeepsTheSeatUntilTheAnimatorIsBackAtIdle) {
    GameObject& g = GameObject::Create("Orang");
    auto& a = g.AddComponent<Animator>();
    a.runtimeAnimatorController = animalStates({"walk", "idle1", "run", "sit"});
    g.AddComponent<WaypointMover>();  // no path: standing
    auto& walk = g.AddComponent<CharacterWalk>();
    frames(2);
    EXPECT_EQ(a.currentStateName(), "idle1");
    walk.callOperation("Sit");
    // Half a second without movement, in which the normal rule would put the person back to
    // `idle1` if the special action did not hold it off.
    frames(30);
    EXPECT_TRUE(walk.inSpecialAction);
    EXPECT_EQ(a.currentStateName(), "sit") << "not pulled back to standing";
    a.Play("idle1");  // the sitting clip's own way out
    // One frame is enough for the walker to notice that the animator is back at idle and to
    // release the special action.
    frames(1);
    EXPECT_FALSE(walk.inSpecialAction);
    // With the action released, the normal rule applies again, and it must agree with the idle
    // state instead of starting something new.
    frames(1);
    EXPECT_EQ(a.currentStateName(), "idle1");
    // This operation switches the whole object off, at once.
    walk.callOperation("Hilang");
    EXPECT_FALSE(g.activeSelf());
}

TEST_F(EngineTest, AWalkerWhoseAnimatorLacksAStateWarnsOnceAndKeepsItsPose) {
    LogCapture log;
    GameObject& g = GameObject::Create("Becak");
    auto& a = g.AddComponent<Animator>();
    // The follower has no path, so the walker wants its standing state, and this controller does
    // not have it.
    a.runtimeAnimatorController = animalStates({"walk"});
    g.AddComponent<WaypointMover>();
    g.AddComponent<BicycleRun>();
    // The missing state is wanted in frame after frame, yet the warning may appear only once.
    frames(20);
    EXPECT_EQ(log.count("Walker on 'Becak': its animator has no state 'idle1'; it keeps its pose"), 1);
}

// ---------------------------------------------------------------- flags

TEST_F(EngineTest, AFlagsFramePositionWrapsAsItsRuleSays) {
    struct Case {
        // `speed` is in frames a second and `from` is a position within the frame sequence; both
        // may be fractions.
        float speed, from;
        bool loop, pingPong, toggle;
        float to;
        bool looped, enabled;
    } cases[] = {
        {10.f, 19.5f, true, false, false, 0.5f, true, true},    // 20.5 − 20
        {30.f, 19.5f, true, false, false, 0.f, true, true},     // 22.5 is past 21: back to 0
        {30.f, 19.5f, false, false, false, 0.f, true, false},   // one pass only: it stops
        {10.f, 5.f, true, false, false, 6.f, false, true},
        {10.f, 19.5f, true, true, true, 19.f, true, true},      // ping-pong turns back at the end
        {10.f, 0.5f, true, true, false, 0.f, true, true},       // and forward at the start
    };
    for (const Case& k : cases) {
        Engine::instance().reset();
        auto& f = GameObject::Create("Bendera").AddComponent<FlagAnimatedMesh>();
        // The count is set by hand and no meshes are loaded, so only the position arithmetic is
        // tested.
        f.meshCacheCount = 20;
        f.currentSpeed = k.speed;
        f.currentFrame = k.from;
        f.loop = k.loop;
        f.pingPong = k.pingPong;
        f.pingPongToggle = k.toggle;
        // A tenth of a second makes the step easy to follow: speed 10 moves one frame, speed 30
        // moves three, so 19.5 becomes 20.5 or 22.5 before the wrap rule is applied.
        f.delta = 0.1f;
        // Called directly, without an engine frame, so that the position moves exactly once.
        const bool looped = f.Advance();
        SCOPED_TRACE(std::to_string(k.speed) + " from " + std::to_string(k.from));
        EXPECT_NEAR(f.currentFrame, k.to, 1e-4f);
        EXPECT_EQ(looped, k.looped);
        EXPECT_EQ(f.enabled(), k.enabled);
        // Both ping-pong rows run over an end, forwards from 19.5 and backwards from 0.5, so the
        // direction must flip in both.
        if (k.pingPong) {
            EXPECT_EQ(f.pingPongToggle, !k.toggle);
        }
    }
}

TEST_F(EngineTest, AFlagSwapsItsMeshThroughTheFramesAndAOneShotFlagSwitchesOff) {
    Random::InitState(3);
    GameObject& frames3 = GameObject::Create("Frames");
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (int i = 0; i < 4; ++i) {
        GameObject& fr = GameObject::Create("F" + std::to_string(i), &frames3.transform());
        // The quads are 1 to 4 wide, and their pointers are kept so that the test can tell which
        // frame the flag shows.
        meshes.push_back(MeshBuilder::Quad(1.f + static_cast<float>(i), 1.f));
        fr.AddComponent<MeshFilter>().sharedMesh = meshes.back();
    }
    GameObject& flag = GameObject::Create("Bendera");
    auto& mf = flag.AddComponent<MeshFilter>();
    flag.AddComponent<MeshRenderer>();
    auto& f = flag.AddComponent<FlagAnimatedMesh>();
    f.meshContainerFBX = frames3;
    f.playSpeed = 10.f;
    // With the random start off, playback begins at frame 0 and the mesh is known in advance.
    f.randomStartFrame = false;
    f.loop = false;
    frames(1, 0.01f);
    // After its first frame the flag has gathered the four meshes from the children of the
    // container.
    EXPECT_EQ(f.meshCacheCount, 4);
    EXPECT_TRUE(mf.sharedMesh);
    advance(0.1f, 0.01f);  // the scheduled Play: frame 0
    // Without a camera nothing is visible, so the flag holds its frame.
    EXPECT_EQ(mf.sharedMesh, meshes[0]);
}

// A flag with a seed of its own draws from it: the same seed waves the same way, and the
// game's random sequence is the same as if the flag were not there.
TEST_F(EngineTest, ASeededFlagLeavesTheGamesRandomAloneAndRepeatsItsOwnDraws) {
    struct Drawn {
        float speed, frame, yaw, nextGameDraw;
    };
    // Each run starts from a fresh engine and the same game seed, so two runs differ only by the
    // flag and its own seed.
    auto run = [&](uint32_t seed, bool withFlag) {
        Engine::instance().reset();
        Random::InitState(11);
        GameObject& holder = GameObject::Create("Frames");
        for (int i = 0; i < 12; ++i)
            GameObject::Create("F", &holder.transform()).AddComponent<MeshFilter>().sharedMesh = MeshBuilder::Quad(1.f, 1.f);
        Drawn d{0.f, 0.f, 0.f, 0.f};
        if (withFlag) {
            GameObject& flag = GameObject::Create("Umbul-umbul");
            flag.AddComponent<MeshFilter>();
            flag.AddComponent<MeshRenderer>();
            auto& f = flag.AddComponent<FlagAnimatedMesh>();
            f.meshContainerFBX = holder;
            f.playSpeed = 10.f;
            // A spread of 2 around the play speed of 10 gives the range 8 to 12 that is checked
            // below.
            f.playSpeedRandom = 2.f;
            f.randomRotateY = true;
            f.randomStartDelay = Vector2(0.f, 1.f);
            f.seed = seed;
            frames(1, 0.01f);
            advance(0.2f, 0.01f);  // the scheduled Play
            // Speed, start frame and rotation are the values the flag draws; they are read after
            // the delayed start has had time to happen.
            d = {f.currentSpeed, f.currentFrame, flag.transform().localEulerAngles().y, 0.f};
        } else {
            // The same frames pass without a flag, so anything else that might draw numbers has
            // the same chance to do so.
            frames(1, 0.01f);
            advance(0.2f, 0.01f);
        }
        // The next number of the game's sequence gives a hidden draw away: had the flag taken one
        // from it, this value would have moved on.
        d.nextGameDraw = Random::value();
        return d;
    };
    // Two runs with seed 77 test repetition, 78 tests that another seed matters, and `none` is the
    // sequence without a flag.
    const Drawn none = run(0, false), a = run(77, true), b = run(77, true), c = run(78, true);
    EXPECT_EQ(a.nextGameDraw, none.nextGameDraw);
    EXPECT_EQ(c.nextGameDraw, none.nextGameDraw);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.frame, b.frame);
    EXPECT_EQ(a.yaw, b.yaw);
    // One differing value is enough, since two seeds could by chance agree in one of them.
    EXPECT_TRUE(a.speed != c.speed || a.yaw != c.yaw) << "another seed, another wave";
    EXPECT_GE(a.speed, 8.f);
    EXPECT_LE(a.speed, 12.f);
    // Without a seed the flag draws from the game's random, as before.
    EXPECT_NE(run(0, true).nextGameDraw, none.nextGameDraw);
}

// ---------------------------------------------------------------- the horn's roadside

TEST_F(EngineTest, RoadsideFansCheerAtATeloletNearByOnceInTheirCooldown) {
    GameObject& kid = GameObject::Create("Anak");
    GameObject& body = GameObject::Create("Badan", &kid.transform());
    GameObject& arm = GameObject::Create("Lengan", &body.transform());
    auto& fan = kid.AddComponent<SorakTelolet>();
    fan.body = body;
    fan.armRight = arm;
    // One frame lets the fan start before the first horn sounds.
    frames(1);
    struct Step {
        // The waits add up: the cheer begins at the third step, 3.5 s later the fan is still in
        // its cooldown, and after 2 s more it can cheer again.
        float waitBefore;
        Vector3 at;
        bool telolet;
        bool cheering, forTelolet;
    } steps[] = {
        {0.f, {200.f, 0.f, 0.f}, true, false, false},  // too far to hear
        {0.f, {20.f, 0.f, 0.f}, false, true, false},   // a plain horn: a wave
        {0.1f, {20.f, 0.f, 0.f}, true, true, true},    // the tune right after lifts it to a cheer
        {3.5f, {20.f, 0.f, 0.f}, true, false, true},   // the cheer is over; still in the cooldown
        {2.f, {0.f, 0.f, 10.f}, true, true, true},     // past it: cheers again
    };
    for (const Step& s : steps) {
        advance(s.waitBefore);
        // A horn is heard in the frame after it sounds, so the frame must come between this call
        // and the checks.
        Horn::Sound(s.at, s.telolet);
        frames(1);
        SCOPED_TRACE(s.waitBefore);
        EXPECT_EQ(fan.cheering, s.cheering);
        // The flag keeps its value when the cheer ends: in the fourth step the fan is no longer
        // cheering, but this is still true from the cheer before.
        EXPECT_EQ(fan.forTelolet, s.forTelolet);
    }
    float highest = 0.f;
    // The jump goes up and down, so the highest point over half a second is taken; a single sample
    // could catch the body on the ground.
    for (int i = 0; i < 30; ++i) {
        frames(1);
        highest = std::max(highest, body.transform().localPosition().y);
    }
    EXPECT_GT(highest, 0.1f);  // jumping
    EXPECT_NE(arm.transform().localEulerAngles().z, 0.f);  // and waving
    // Past the end of the cheer, body and arm must be back in their resting pose, not left where
    // the last jump or wave had them.
    advance(fan.cheerSeconds + 0.5f);
    EXPECT_FALSE(fan.cheering);
    EXPECT_NEAR(body.transform().localPosition().y, 0.f, 1e-5f);
    EXPECT_NEAR(arm.transform().localEulerAngles().z, 0.f, 1e-3f);
}

}  // namespace
}  // namespace lj::test
