// The trip under the desktop's full-screen ads: the bus, the trip's clock and its sound
// stand still until the ad closes, and no ad goes over the finish or failure panel.
#include "TripFixture.h"

#include "platform/audio/AudioListener.h"
#include "platform/services/DesktopAds.h"

#include <string>

namespace lj::test {
namespace {

using TripAdsTest = TripTest;

TEST_F(TripAdsTest, TheChunkChangesFullScreenAdHoldsTheBusAndItsSoundUntilItCloses) {
    auto house = std::make_shared<DesktopAds>();
    house->initialize();
    Ads::setBackend(house);
    Options o;
    o.dynamicVehicle = true;
    trip(o);
    startUp();
    auto* body = player()->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    player()->transform().setPosition(exitOf(2) - Vector3(0.f, 0.f, 2.f));
    body->setVelocity({0.f, 0.f, 8.f});
    runUntil([&] { return house->fullScreenShown(); }, 4.f);
    ASSERT_TRUE(house->fullScreenShown());

    const Vector3 held = player()->transform().position();
    const float tripTime = Time::time();
    advance(2.5f);
    EXPECT_EQ((player()->transform().position() - held).magnitude(), 0.f);
    EXPECT_EQ(Time::time(), tripTime);
    EXPECT_TRUE(AudioListener::pause());

    advance(0.6f);  // its close button is up now
    house->close();
    EXPECT_FALSE(house->fullScreenShown());
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_EQ(Time::timeScale(), 1.f);
    // The change goes on from where it stood: the bus lands in the next chunk.
    advance(4.f);
    EXPECT_GT(Time::time(), tripTime + 3.f);
    EXPECT_TRUE(SceneManager::IsLoaded("Terrain3"));
    EXPECT_LT(std::fabs(player()->transform().position().x - baseOf(3).x), 1.f);
    Ads::setBackend(nullptr);
}

// With the finish or the failure panel up, a chunk change shows no ad, and the way back to
// the menu keeps its one ad until the screen is dark.
TEST_F(TripAdsTest, NoAdGoesOverTheFinishOrTheFailurePanel) {
    struct Case {
        bool finish;  // else the failure panel
        bool leave;   // back to the menu, else a chunk change
    };
    for (Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(std::string(c.finish ? "finish" : "failure") + (c.leave ? ", leaving" : ", chunk change"));
        Engine::instance().reset();
        ads = std::make_shared<ScriptedAds>();
        Ads::setBackend(ads);
        menuLoads = 0;
        GameManager& m = trip();
        startUp();
        (c.finish ? m.PanelFinish : m.PanelFailed)->SetActive(true);
        if (c.leave) {
            m.KembaliKemenu();
            advance(2.9f);
            EXPECT_EQ(ads->count("interstitial"), 0);
            EXPECT_GE(fade(), 0.99f);  // dark by now: the ad comes over the dark, not the panel
            runUntil([&] { return menuLoads > 0; }, 1.f);
            EXPECT_EQ(ads->count("interstitial"), 1);
            EXPECT_EQ(menuLoads, 1);
        } else {
            moveTo(exitOf(2));
            advance(7.f);
            EXPECT_TRUE(SceneManager::IsLoaded("Terrain3"));
            EXPECT_EQ(ads->count("interstitial"), 0);
        }
    }
}

}  // namespace
}  // namespace lj::test
