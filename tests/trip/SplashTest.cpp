// The splash (services at 1 s and 2 s, a 10 s bar, the store flushed before the menu) and
// the six-slot vehicle activator.
#include "common/Keys.h"
#include "platform/core/Core.h"
#include "platform/services/Ads.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"
#include "trip/LoadingScene.h"
#include "trip/PlayerManager.h"

#include <memory>

namespace lj::test {
namespace {

// Drives the splash through its timed sequence with a scripted ad backend that counts calls, and
// checks which vehicle slot the player manager switches on. SetUp installs the backend and
// registers a "Menu" scene whose loader only bumps menuLoads, so a test sees a scene change as a
// count. The timing tests then step the engine's clock and read the counts, the log and the bar
// between steps.
class SplashTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ads = std::make_shared<ScriptedAds>();
        Ads::setBackend(ads);
        SceneManager::RegisterScene("Menu", [this](Scene&) { ++menuLoads; });
    }
    void TearDown() override {
        EngineTest::TearDown();
        Ads::setBackend(nullptr);
    }
    LoadingScene& splash(bool withBar = true) {
        // The batch holds back waking until this function returns, so the scene name and the bar
        // are in place before the splash first runs.
        ConstructionBatch batch;
        auto& g = GameObject::Create("Splash");
        auto& s = g.AddComponent<LoadingScene>();
        s.SceneName = "Menu";
        if (withBar) {
            auto& bar = g.AddComponent<Image>();
            bar.type = ImageType::Filled;
            bar.fillAmount = 0.7f;  // whatever the scene left there
            s.bgProg = &bar;
        }
        return s;
    }
    std::shared_ptr<ScriptedAds> ads;
    int menuLoads = 0;
};

TEST_F(SplashTest, ServicesStartAt1sAnd2sTheBarFillsIn10sAndTheMenuFollowsHalfASecondLater) {
    LogCapture log;
    LoadingScene& s = splash();
    EXPECT_FLOAT_EQ(s.speed, 20.f);
    frames(1);
    // Near zero after one frame, so the 0.7 left in the bar was overwritten.
    EXPECT_LT(s.bgProg->fillAmount, 0.01f);
    advance(0.9f);
    EXPECT_EQ(ads->count("initialize"), 0);
    advance(0.2f);
    EXPECT_EQ(ads->count("initialize"), 1);
    EXPECT_TRUE(Analytics::initialized());
    EXPECT_EQ(ads->count("banner:top"), 0);
    advance(1.f);
    EXPECT_TRUE(log.contains("Create Ads"));
    EXPECT_EQ(ads->count("banner:top"), 1);
    // The steps so far add up to 0.9 + 0.2 + 1 + 2.9 = 5 s, half of the 10 s bar.
    advance(2.9f);  // 5 s in
    EXPECT_NEAR(s.bgProg->fillAmount, 0.5f, 0.01f);
    advance(4.9f);  // 9.9 s
    EXPECT_LT(s.bgProg->fillAmount, 1.f);
    advance(0.2f);  // 10.1 s
    EXPECT_FLOAT_EQ(s.bgProg->fillAmount, 1.f);
    EXPECT_EQ(menuLoads, 0);
    advance(0.3f);
    EXPECT_EQ(menuLoads, 0);
    // The menu is due at 10.5 s: the step before ended at 10.4 s, this one ends at 10.7 s.
    advance(0.3f);  // 10.7 s
    EXPECT_EQ(menuLoads, 1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_EQ(ads->count("banner:top"), 2);  // asked again on the way out
    EXPECT_EQ(ads->count("initialize"), 1);
}

TEST_F(SplashTest, LeavingTheSplashFlushesTheStoreBeforeTheMenuLoads) {
    TempDir dir;
    ASSERT_TRUE(PersistentStore::Open(dir.str()));
    // An interval this long keeps a timed flush from clearing the unsaved state, so the flush seen
    // below comes from LoadMenuScene.
    PersistentStore::setFlushInterval(1e6f);
    LoadingScene& s = splash();
    frames(1);
    PersistentStore::SetInt(Keys::CarID, 4);
    ASSERT_TRUE(PersistentStore::hasUnsavedChanges());
    s.LoadMenuScene();  // the scene change itself comes at the end of the frame
    EXPECT_FALSE(PersistentStore::hasUnsavedChanges());
    EXPECT_EQ(menuLoads, 0);
    frames(1);
    EXPECT_EQ(menuLoads, 1);
}

TEST_F(SplashTest, ASplashWithoutItsBarStillReachesTheMenu) {
    LoadingScene& s = splash(false);
    advance(10.2f);
    EXPECT_FLOAT_EQ(s.progress(), 1.f);
    EXPECT_EQ(menuLoads, 0);
    advance(0.5f);  // the splash is gone with its scene now
    EXPECT_EQ(menuLoads, 1);
}

TEST_F(SplashTest, TheSplashsOperationsAreCalledByName) {
    LoadingScene& s = splash();
    EXPECT_TRUE(s.callOperation("CreateAds"));
    EXPECT_TRUE(s.callOperation("IniAds"));
    EXPECT_FALSE(s.callOperation("LoadMenu"));
    // No frame has run, so this one start comes from the calls by name, not from the splash's
    // timer.
    EXPECT_EQ(ads->count("initialize"), 1);
    EXPECT_EQ(menuLoads, 0);
}

TEST_F(SplashTest, ThePlayerManagerSwitchesOnTheSelectedOneOfSixVehicles) {
    // Slots run from 0 to 5, so 6, -1 and 42 match none and must leave all six vehicles off.
    for (int id : {0, 3, 5, 6, -1, 42}) {
        SCOPED_TRACE(id);
        // Ends the round that the framework or the last pass set up, so each id starts with a
        // fresh engine.
        TearDown();
        SetUp();
        PersistentStore::SetInt(Keys::CarID, id);
        GameObject* slots[6];
        {
            ConstructionBatch batch;
            auto& g = GameObject::Create("PlayerManager");
            auto& pm = g.AddComponent<PlayerManager>();
            Ref<GameObject>* fields[] = {&pm.Player1, &pm.Player2, &pm.Player3, &pm.Player4, &pm.Player5, &pm.Player6};
            for (int i = 0; i < 6; ++i) {
                slots[i] = &GameObject::Create("Player" + std::to_string(i + 1));
                // Starting inactive means an active slot can only be the manager's doing.
                slots[i]->SetActive(false);
                *fields[i] = slots[i];
            }
        }
        // The batch has closed, so the manager is awake; id 3 expects only slots[3], which is
        // Player4.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(slots[i]->activeSelf(), i == id) << i;
    }
}

}  // namespace
}  // namespace lj::test
