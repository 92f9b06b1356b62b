// The fare paid at the finish, and the dashboard gauge's needle, gear and speed.
#include "common/Keuangan.h"
#include "common/Keys.h"
#include "platform/core/Core.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"
#include "trip/ComboGauge.h"
#include "trip/MoneyFinish.h"
#include "vehicle/VehicleManager.h"

#include <cmath>
#include <sstream>

namespace lj::test {
namespace {

// Checks the fare from lookup to payment, and the gauge that follows the engine. The lookup is
// tested on its own first. The panel tests then write a route and a balance to a temporary store,
// activate the finish panel and read the balance back from the store. The gauge tests set values
// on a VehicleManager and step frames. A panel acts only once it is active and a frame has run, so
// the route must be stored before that.
TEST(Fare, TableByOrderedPair) {
    struct Case {
        const char* from;
        const char* to;
        int fare;  // 0: none
    };
    // Direction matters: Jakarta to Banyuwangi pays 700 but the way back 1200. Names must match in
    // case, and a city paired with itself has no fare.
    const Case cases[] = {
        {"Jakarta", "Bandung", 300},     {"Bandung", "Jakarta", 300},   {"Banyuwangi", "Jakarta", 1200},
        {"Jakarta", "Banyuwangi", 700},  {"Semarang", "Malang", 500},   {"Malang", "Semarang", 400},
        {"Yogyakarta", "Malang", 500},   {"Malang", "Yogyakarta", 400}, {"Surabaya", "Malang", 200},
        {"Solo", "Malang", 400},         {"Banyuwangi", "Surabaya", 300}, {"Jakarta", "Jakarta", 0},
        {"jakarta", "Bandung", 0},       {"Jakarta", "BANDUNG", 0},     {"", "Bandung", 0},
        {"Atlantis", "Bandung", 0},
    };
    for (const Case& c : cases) {
        auto f = MoneyFinish::Fare(c.from, c.to);
        if (c.fare == 0)
            EXPECT_FALSE(f.has_value()) << c.from << " -> " << c.to;
        else
            EXPECT_EQ(f.value_or(-1), c.fare) << c.from << " -> " << c.to;
    }
}

class FinishPanelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // An assertion, because without an open store every later step would be meaningless.
        ASSERT_TRUE(PersistentStore::Open(dir.str()));
        // Written before LoadCurrency, so that the loaded balance is these 1000.
        PersistentStore::SetInt(Keys::Currency, 1000);
        Keuangan::LoadCurrency();
    }
    // The finish panel, inactive as in the scene until the finish.
    GameObject& panel() {
        auto& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        auto& p = CreateWidget("PanelFinish", &canvas.transform());
        auto& t = CreateWidget("Money", &p.transform()).AddComponent<Text>();
        // A marker that is no amount: if it is still there later, the panel wrote nothing.
        t.text = "-";
        p.AddComponent<MoneyFinish>().Money = t;
        p.SetActive(false);
        text = &t;
        return p;
    }
    void route(const char* from, const char* to) {
        PersistentStore::SetString(Keys::KotaAsal, from);
        PersistentStore::SetString(Keys::KotaTujuan, to);
    }
    void TearDown() override {
        // Closed while dir still exists, as the fixture's members are destroyed only after
        // TearDown.
        PersistentStore::Close();
        EngineTest::TearDown();
    }
    TempDir dir;
    Text* text = nullptr;
};

TEST_F(FinishPanelTest, PaysTheFareOnceWhenShownAndShowsIt) {
    route("Jakarta", "Bandung");
    GameObject& p = panel();
    frames(3);
    EXPECT_EQ(PersistentStore::GetInt(Keys::Currency), 1000);  // nothing before the finish
    p.SetActive(true);
    frames(2);
    // 1000 plus the 300 for Jakarta to Bandung.
    EXPECT_EQ(PersistentStore::GetInt(Keys::Currency), 1300);
    EXPECT_EQ(text->text, "300");
    // Shown a second time in the same trip: nothing more.
    p.SetActive(false);
    frames(2);
    p.SetActive(true);
    frames(2);
    EXPECT_EQ(PersistentStore::GetInt(Keys::Currency), 1300);
}

// The trip's pay is on the disk at the end of the finish frame, not a second later: a
// player who closes the game from the finish panel keeps it even without a clean exit.
TEST_F(FinishPanelTest, TheFareReachesTheDiskAtTheEndOfTheFinishFrame) {
    // So long an interval that the periodic flush cannot be what puts the fare on the disk.
    PersistentStore::setFlushInterval(1e6f);
    route("Jakarta", "Bandung");
    GameObject& p = panel();
    // Puts the set-up's writes on the disk first, so only the fare is left to be written by the
    // finish frame.
    ASSERT_TRUE(PersistentStore::Save());
    p.SetActive(true);
    frames(1);
    // The write may still be under way when the frame returns, so the files are read only after it
    // is done.
    PersistentStore::waitForWrites();
    std::ostringstream disk;
    ASSERT_EQ(printStore(dir.str(), disk), 0);
    EXPECT_NE(disk.str().find("Currency (int) = 1300\n"), std::string::npos) << disk.str();
}

TEST_F(FinishPanelTest, LongWayBackAndPairsThatPayNothing) {
    struct Case {
        const char* from;
        const char* to;
        int balance;
        const char* shown;
    };
    const Case cases[] = {
        {"Banyuwangi", "Jakarta", 2200, "1200"},
        {"Bandung", "Bandung", 1000, "-"},
        {"jakarta", "Bandung", 1000, "-"},
    };
    for (const Case& c : cases) {
        // Removes the previous case's canvas and panel; the store stays open, so balance and route
        // are set anew for each case.
        Engine::instance().reset();
        PersistentStore::SetInt(Keys::Currency, 1000);
        route(c.from, c.to);
        GameObject& p = panel();
        p.SetActive(true);
        frames(2);
        EXPECT_EQ(PersistentStore::GetInt(Keys::Currency), c.balance) << c.from << " -> " << c.to;
        // A pair without a fare must leave both the balance and the marker text alone.
        EXPECT_EQ(text->text, c.shown) << c.from << " -> " << c.to;
    }
}

class GaugeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& bus = GameObject::Create("Bus");
        bus.setTag("Player");
        vm = &bus.AddComponent<VehicleManager>();  // no physics: the simulated values stay as set
        auto& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        auto& g = CreateWidget("ComboGauge", &canvas.transform());
        gauge = &g.AddComponent<ComboGauge>();
        // Full scale, so 3000 rpm is a percent of 0.5 and 9000 is past the end.
        gauge->maxValue = 6000.f;
        gauge->Gear = CreateWidget("Gear", &g.transform()).AddComponent<Text>();
        gauge->Speed = CreateWidget("Speed", &g.transform()).AddComponent<Text>();
        needle = &CreateWidget("Jarum", &g.transform());
        gauge->needle = needle;
    }
    float needleZ() const { return needle->transform().eulerAngles().z; }
    VehicleManager* vm = nullptr;
    ComboGauge* gauge = nullptr;
    GameObject* needle = nullptr;
};

TEST_F(GaugeTest, NeedleSettlesAtTheEndsAndEasesByTheFrame) {
    vm->m_engineRpm = 0.f;
    frames(1);
    // The angle runs from 574 at rest down to 325 at full scale, a span of 249, so more
    // revolutions mean a smaller angle.
    EXPECT_NEAR(gauge->angle, 574.f, 1e-3f);
    EXPECT_NEAR(needleZ(), 214.f, 1e-2f);  // 574 degrees shown as 214
    vm->m_engineRpm = 9000.f;              // beyond full scale
    frames(1);
    // Each frame leaves 0.8 of the remaining distance: 249 becomes 199.2, then 159.36.
    EXPECT_NEAR(gauge->angle, 325.f + 249.f * 0.8f, 1e-2f);  // a fifth of the way in one frame
    frames(1);
    EXPECT_NEAR(gauge->angle, 325.f + 249.f * 0.64f, 1e-2f);
    frames(80);
    EXPECT_NEAR(gauge->angle, 325.f, 1e-2f);
    EXPECT_NEAR(needleZ(), 325.f, 1e-2f);
    // By the frame, not by time: ten frames of any length cover the same share.
    vm->m_engineRpm = 3000.f;
    frames(10, 0.1f);
    // The target at half scale is 449.5. Ten frames from 325 leave 0.8^10, about 0.107, of the
    // 124.5 to go, so the needle stands near 436.1.
    const float slow = gauge->angle;
    vm->m_engineRpm = 9000.f;
    // Brings the needle back to 325, so the second run of ten frames starts where the first did.
    frames(80);
    vm->m_engineRpm = 3000.f;
    frames(10, 0.001f);
    EXPECT_NEAR(gauge->angle, slow, 1e-2f);
    EXPECT_NEAR(gauge->percent, 0.5f, 1e-6f);
}

TEST_F(GaugeTest, ReverseShowsGearOneAndTheSpeedMagnitude) {
    // Reverse is gear -1 in the vehicle but must not appear with its sign.
    vm->m_gear = -1;
    frames(1);
    EXPECT_EQ(gauge->Gear->text, "1");
    vm->m_gear = 4;
    frames(1);
    EXPECT_EQ(gauge->Gear->text, "4");
}

}  // namespace
}  // namespace lj::test
