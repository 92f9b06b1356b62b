// The desktop's house ads: banner strip, interstitial with a delayed close button, app-open
// ad reporting its close, the rewarded video's 5 s countdown, and the player's opt-out.
#include "platform/core/Core.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/services/DesktopAds.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"

#include <memory>
#include <optional>
#include <string>

namespace lj::test {
namespace {

class DesktopAdsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ads = std::make_shared<DesktopAds>();
        ads->allowed = [this] { return allow; };
        ads->initialize();
    }
    void TearDown() override {
        ads.reset();
        EngineTest::TearDown();
    }
    static bool shown(const char* name) {
        GameObject* g = GameObject::Find(name);
        return g && g->activeInHierarchy();
    }
    std::shared_ptr<DesktopAds> ads;
    bool allow = true;
};

TEST_F(DesktopAdsTest, TheBannerIsASlimStripAtTheTopThatStaysAcrossScenes) {
    SceneManager::RegisterScene("Lain", [](Scene&) {});
    ads->showBanner(BannerPosition::Top);
    frames(1);
    ASSERT_TRUE(ads->bannerShown());
    auto* rt = GameObject::Find("IklanBanner")->GetComponent<RectTransform>();
    const UiRect r = rt->screenRect();
    const Vector2 screen = UiSystem::instance().screenSize();
    EXPECT_NEAR(r.y + r.height, screen.y, 1.f);     // touches the top edge
    EXPECT_LE(r.height, 0.08f * screen.y);           // and is slim
    EXPECT_LT(r.width, 0.5f * screen.x);
    // It takes no taps: a button under it still gets them.
    EXPECT_EQ(UiSystem::instance().raycast({screen.x * 0.5f, screen.y - 5.f}), nullptr);
    SceneManager::LoadScene("Lain");
    frames(2);
    EXPECT_TRUE(ads->bannerShown());
    ads->hideBanner();
    EXPECT_FALSE(ads->bannerShown());
}

TEST_F(DesktopAdsTest, AnInterstitialCanBeClosedOnlyAfterItsCountdown) {
    ads->showInterstitial();
    frames(1);
    EXPECT_TRUE(ads->fullScreenShown());
    EXPECT_FALSE(shown("TutupIklan"));
    ads->close();  // too early: still there
    EXPECT_TRUE(ads->fullScreenShown());
    advance(3.1f);
    EXPECT_TRUE(shown("TutupIklan"));
    ads->close();
    EXPECT_FALSE(ads->fullScreenShown());
    // A second one right after is not shown: full-screen ads keep a gap.
    ads->showInterstitial();
    EXPECT_FALSE(ads->fullScreenShown());
}

TEST_F(DesktopAdsTest, AnAppOpenAdReportsItsCloseAndOneNotShownReportsAtOnce) {
    int closed = 0;
    ads->showAppOpen([&closed] { ++closed; });
    advance(3.5f);
    EXPECT_EQ(closed, 0);
    ads->close();
    EXPECT_EQ(closed, 1);
    ads->showAppOpen([&closed] { ++closed; });  // inside the gap
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(ads->fullScreenShown());
}

TEST_F(DesktopAdsTest, ARewardedVideoReportsWatchedOnlyWhenItRunsOut) {
    EXPECT_TRUE(ads->isRewardedVideoAvailable());
    std::optional<bool> result;
    ads->showRewardedVideo([&result](bool w) { result = w; });
    frames(1);
    EXPECT_TRUE(shown("IklanVideo"));
    EXPECT_FALSE(ads->isRewardedVideoAvailable());
    advance(4.8f);
    EXPECT_FALSE(result.has_value());
    advance(0.3f);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result);
    EXPECT_FALSE(ads->rewardedShown());

    result.reset();
    ads->showRewardedVideo([&result](bool w) { result = w; });
    advance(2.f);
    // The player presses the skip button.
    GameObject* skip = GameObject::Find("TutupVideo");
    ASSERT_NE(skip, nullptr);
    skip->GetComponent<Button>()->onClick.Invoke();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    advance(5.f);
    EXPECT_FALSE(*result);  // reported once
}

TEST_F(DesktopAdsTest, TurnedOffBannersAndInterstitialsShowNothingButRewardedStaysOffered) {
    allow = false;
    ads->showBanner(BannerPosition::Top);
    ads->showInterstitial();
    int closed = 0;
    ads->showAppOpen([&closed] { ++closed; });
    frames(1);
    EXPECT_FALSE(ads->bannerShown());
    EXPECT_FALSE(ads->fullScreenShown());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(ads->isRewardedVideoAvailable());
    bool done = false;
    ads->showRewardedVideo([&done](bool w) { done = w; });
    advance(5.2f);
    EXPECT_TRUE(done);
}

TEST_F(DesktopAdsTest, AnEngineResetTakesThePanelsAndTheyComeBackWhenAsked) {
    ads->showBanner(BannerPosition::Top);
    frames(1);
    Engine::instance().reset();
    ads->showBanner(BannerPosition::Top);
    frames(1);
    EXPECT_TRUE(ads->bannerShown());
}

// Under a full-screen ad or a rewarded video the game stands still and is silent; closing
// it gives back the time scale and the sound as they were (a game already silent stays so).
// Where the game says its scene is not held (the menu), time and sound go on.
TEST_F(DesktopAdsTest, AFullScreenAdOrAVideoHoldsTheGamesTimeAndSoundUntilItCloses) {
    struct Case {
        const char* what;
        float scale;
        bool silent;
        bool holds;
    };
    for (Case c : {Case{"interstitial", 1.f, false, true}, Case{"video", 0.5f, false, true},
                   Case{"interstitial", 1.f, true, true}, Case{"interstitial", 1.f, false, false}}) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.scale) + (c.silent ? " silent" : "") +
                     (c.holds ? "" : " not held"));
        Engine::instance().reset();
        ads = std::make_shared<DesktopAds>();
        if (!c.holds) ads->holdsGame = [] { return false; };
        ads->initialize();
        Time::setTimeScale(c.scale);
        AudioListener::setPause(c.silent);
        const bool video = std::string(c.what) == "video";
        if (video)
            ads->showRewardedVideo([](bool) {});
        else
            ads->showInterstitial();
        const float gameTime = Time::time();
        advance(2.f);
        EXPECT_EQ(Time::timeScale(), c.holds ? 0.f : c.scale);
        EXPECT_EQ(AudioListener::pause(), c.holds || c.silent);
        if (c.holds)
            EXPECT_FLOAT_EQ(Time::time(), gameTime);
        else
            EXPECT_GT(Time::time(), gameTime + 1.5f);
        advance(video ? 3.2f : 1.2f);  // the video runs out; the ad's close button is up
        if (!video) ads->close();
        EXPECT_FALSE(ads->fullScreenShown() || ads->rewardedShown());
        EXPECT_EQ(Time::timeScale(), c.scale);
        EXPECT_EQ(AudioListener::pause(), c.silent);
        const float after = Time::time();
        advance(1.f);
        EXPECT_GT(Time::time(), after);
    }
    AudioListener::setPause(false);
}

// The ad holds the sound for a reason of its own: the window coming back or the game's pause
// letting go under the ad does not bring the sound back before the ad closes.
TEST_F(DesktopAdsTest, TheSoundStaysHeldUnderTheAdWhenTheOtherPausesLetGo) {
    Engine::instance().reset();
    ads = std::make_shared<DesktopAds>();
    ads->initialize();
    AudioSystem::instance().setGamePaused(true);
    ads->showInterstitial();
    advance(0.5f);
    AudioListener::setPause(true);   // the window goes to the background...
    AudioListener::setPause(false);  // ...and comes back
    AudioSystem::instance().setGamePaused(false);
    EXPECT_TRUE(AudioListener::pause());
    advance(3.f);
    ads->close();
    EXPECT_FALSE(AudioListener::pause());
}

// The app-open ad waits for the first minute of a run, and never shows on a first launch.
TEST_F(DesktopAdsTest, TheAppOpenAdSkipsTheFirstLaunchAndTheFirstMinute) {
    struct Case {
        bool firstLaunch;
        float at;  // seconds into the run
        bool shows;
    };
    for (Case c : {Case{false, 12.f, false}, Case{false, 61.f, true}, Case{true, 12.f, false}, Case{true, 200.f, false}}) {
        SCOPED_TRACE(std::to_string(c.firstLaunch) + " at " + std::to_string(c.at));
        Engine::instance().reset();
        ads = std::make_shared<DesktopAds>();
        ads->appOpenAfter = 60.f;
        ads->firstLaunch = c.firstLaunch;
        ads->initialize();
        advance(c.at, 0.5f);
        int closed = 0;
        ads->showAppOpen([&closed] { ++closed; });
        EXPECT_EQ(ads->fullScreenShown(), c.shows);
        EXPECT_EQ(closed, c.shows ? 0 : 1);  // one not shown reports at once
    }
}

// A house video pays each kind of reward at most once per cooldown of play time: in between
// the service offers none, tells how long is left, and a request reports "not watched". A
// skipped video starts no cooldown; a reward of another kind is not held up.
TEST_F(DesktopAdsTest, EachKindOfRewardWaitsItsCooldownAfterAWatchedVideo) {
    struct Case {
        Reward kind;
        float cooldown;
    };
    for (Case c : {Case{Reward::Money, 300.f}, Case{Reward::Vehicle, 300.f}, Case{Reward::PremiumVehicle, 86400.f}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Engine::instance().reset();
        ads = std::make_shared<DesktopAds>();
        ads->initialize();
        std::optional<bool> result;
        ads->showRewardedVideoFor(c.kind, [&result](bool w) { result = w; });
        advance(1.f);
        ads->close();  // skipped
        ASSERT_EQ(result, std::optional<bool>(false));
        EXPECT_TRUE(ads->isRewardedAvailableFor(c.kind));

        result.reset();
        ads->showRewardedVideoFor(c.kind, [&result](bool w) { result = w; });
        advance(5.2f);
        ASSERT_EQ(result, std::optional<bool>(true));
        EXPECT_FALSE(ads->isRewardedAvailableFor(c.kind));
        EXPECT_NEAR(ads->rewardedWaitFor(c.kind), c.cooldown, 0.5f);
        EXPECT_TRUE(ads->isRewardedAvailableFor(Reward::Other));
        const Reward other = c.kind == Reward::Money ? Reward::Vehicle : Reward::Money;
        EXPECT_TRUE(ads->isRewardedAvailableFor(other));

        result.reset();
        ads->showRewardedVideoFor(c.kind, [&result](bool w) { result = w; });
        EXPECT_EQ(result, std::optional<bool>(false));
        EXPECT_FALSE(ads->rewardedShown());

        advance(c.cooldown - 10.f, c.cooldown > 1000.f ? 5.f : 0.5f);
        EXPECT_FALSE(ads->isRewardedAvailableFor(c.kind));
        EXPECT_NEAR(ads->rewardedWaitFor(c.kind), 10.f, 5.5f);
        advance(11.f, 0.5f);
        EXPECT_TRUE(ads->isRewardedAvailableFor(c.kind));
        EXPECT_EQ(ads->rewardedWaitFor(c.kind), 0.f);
    }
}

// Quitting does not reset a cooldown: the time left is kept in the store and the next run
// waits out the rest; a stored wait longer than the cooldown is not believed.
TEST_F(DesktopAdsTest, ACooldownOutlastsAQuitAndAnImpossibleStoredWaitIsCleared) {
    TempDir dir;
    ASSERT_TRUE(PersistentStore::Open(dir.str()));
    auto make = [] {
        auto a = std::make_shared<DesktopAds>();
        a->cooldownKeys[static_cast<int>(Reward::Money)] = "TestJedaUang";
        a->initialize();
        return a;
    };
    ads = make();
    ads->showRewardedVideoFor(Reward::Money, [](bool) {});
    advance(5.2f);
    advance(100.f, 0.5f);
    ads.reset();  // the run ends; the store stays open (an engine reset would close it)
    frames(1);

    ads = make();
    EXPECT_NEAR(ads->rewardedWaitFor(Reward::Money), 200.f, 6.f);
    EXPECT_FALSE(ads->isRewardedAvailableFor(Reward::Money));
    ads.reset();  // the run ends; the store stays open (an engine reset would close it)
    frames(1);

    LogCapture log;
    PersistentStore::SetFloat("TestJedaUang", 1e9f);
    ads = make();
    EXPECT_EQ(ads->rewardedWaitFor(Reward::Money), 0.f);
    EXPECT_TRUE(log.contains("out of range"));
    ads.reset();
    PersistentStore::Close();
}

}  // namespace
}  // namespace lj::test
