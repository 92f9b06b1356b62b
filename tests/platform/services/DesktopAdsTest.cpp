// The desktop's house ads: banner strip, interstitial with a delayed close button, app-open
// ad reporting its close, the rewarded video's 5 s countdown, and the player's opt-out.
#include "platform/core/Core.h"
#include "platform/services/DesktopAds.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"

#include <memory>
#include <optional>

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

}  // namespace
}  // namespace lj::test
