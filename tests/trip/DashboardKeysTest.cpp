// The dashboard's keys on a trip: each key works its operation, a held key lets go on
// release, and nothing but the help key works while the driving controls are hidden.
#include "TripFixture.h"

#include "platform/input/ScriptedInput.h"
#include "trip/DashboardKeys.h"

#include <set>
#include <string>

namespace lj::test {
namespace {

class DashboardKeysTest : public TripTest {
protected:
    void SetUp() override {
        TripTest::SetUp();
        trip();
        startUp();
        auto& rem = GameObject::Create("LampuNyalaBelakang");
        rem.SetActive(false);
        gm->LampuNyalaBelakang = rem;
        help = &GameObject::Create("Bantuan");
        help->SetActive(false);
        auto& keys = gm->gameObject().AddComponent<DashboardKeys>();
        keys.gameManager = *gm;
        keys.help = *help;
    }
    void tap(const char* key) {
        ScriptedInput::tapKey(key);
        frames(2);
    }
    GameObject* help = nullptr;
};

// Two operations on one key, or a dashboard key that also drives, would fire both.
TEST(DashboardKeyTable, EveryOperationHasItsOwnKeyApartFromTheDrivingKeys) {
    const std::set<std::string> driving = {"w", "a", "s", "d", "c", "up", "down", "left", "right", "space", "f1", "f11"};
    std::set<std::string> seen;
    for (const DashKey& k : dashKeys()) {
        const std::string key(k.key);
        SCOPED_TRACE(key);
        EXPECT_TRUE(seen.insert(key).second) << "used twice";
        EXPECT_FALSE(driving.count(key)) << "also a driving key";
        EXPECT_NE(k.down, nullptr);
        EXPECT_FALSE(k.label.empty());
        EXPECT_FALSE(k.help.empty());
    }
}

TEST_F(DashboardKeysTest, KeysWorkTheOperationsAndAHeldKeyLetsGoOnRelease) {
    tap("q");
    EXPECT_TRUE(gm->isKiri);
    tap("q");
    EXPECT_FALSE(gm->isKiri);
    tap("p");
    EXPECT_TRUE(gm->RemStatus);

    ScriptedInput::pressKey("b");
    frames(2);
    EXPECT_TRUE(gm->LampuNyalaBelakang->activeSelf());
    frames(30);
    EXPECT_TRUE(gm->LampuNyalaBelakang->activeSelf()) << "held";
    ScriptedInput::releaseKey("b");
    frames(2);
    EXPECT_FALSE(gm->LampuNyalaBelakang->activeSelf());

    tap("f1");
    EXPECT_TRUE(help->activeSelf());
    tap("f1");
    EXPECT_FALSE(help->activeSelf());
}

TEST_F(DashboardKeysTest, WhileTheDrivingControlsAreHiddenOnlyTheHelpKeyWorks) {
    gm->PanelKontrol->SetActive(false);  // the map, the finish or the failure is up
    tap("q");
    tap("p");
    EXPECT_FALSE(gm->isKiri);
    EXPECT_FALSE(gm->RemStatus);
    tap("f1");
    EXPECT_TRUE(help->activeSelf());

    gm->PanelKontrol->SetActive(true);
    tap("q");
    EXPECT_TRUE(gm->isKiri);
}

}  // namespace
}  // namespace lj::test
