// The map's camera and screens: the three remembered places and the glides between them,
// the top-down cameras over the bus, the heading arrow, the screens that draw only while
// shown, and the distance left on the GPS screen.
#include "camera/CamMapManager.h"
#include "camera/MapScreens.h"
#include "camera/MiniMap.h"
#include "common/Keys.h"
#include "platform/core/Core.h"
#include "platform/store/PersistentStore.h"
#include "support/Support.h"

#include <gtest/gtest.h>

namespace lj::test {
namespace {

// Checks the map camera, the top-down followers, the panel-bound camera and the route distance
// against hand-worked numbers. The fixture opens a fresh store in a temporary folder and places a
// bus tagged "Player"; map() then builds the manager with its camera and city markers. Tests write
// the city keys before calling map() and run a frame before reading the places. The distance test
// stands apart and needs neither scene nor store.
class MapTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(PersistentStore::Open(dir.str()));
        bus = &GameObject::Create("Bus");
        bus->setTag("Player");
        bus->transform().setPosition({1000.f, 12.f, 300.f});
    }
    // The map camera far from the origin, as in the trip, with a marker per city.
    CamMapManager& map() {
        auto& go = GameObject::Create("KameraPeta");
        // The markers lie at height 0 and the camera at 20060, so an expected place takes x and z
        // from its marker and y from here.
        go.transform().setPosition({0.f, 20060.f, 0.f});
        auto& m = go.AddComponent<CamMapManager>();
        auto& cam = GameObject::Create("MapCam", &go.transform());
        m.MapCam = cam;
        // Pairs each marker field with its position, so one loop can create and wire them all
        // through the member pointer.
        const std::pair<Ref<GameObject> CamMapManager::*, Vector3> cities[] = {
            {&CamMapManager::Jakarta, {600.f, 0.f, 180.f}},     {&CamMapManager::Bandung, {3210.f, 0.f, -1500.f}},
            {&CamMapManager::Semarang, {5000.f, 0.f, 900.f}},   {&CamMapManager::Solo, {6000.f, 0.f, -800.f}},
            {&CamMapManager::Yogyakarta, {7000.f, 0.f, -1200.f}}, {&CamMapManager::Surabaya, {11000.f, 0.f, 850.f}},
            {&CamMapManager::Malang, {12000.f, 0.f, -900.f}},   {&CamMapManager::Banyuwangi, {15700.f, 0.f, 200.f}}};
        for (const auto& [field, at] : cities) {
            auto& g = GameObject::Create("Kota");
            g.transform().setPosition(at);
            m.*field = g;
        }
        return m;
    }
    Vector3 pos(const CamMapManager& m) const { return m.transform().position(); }
    TempDir dir;
    GameObject* bus = nullptr;
};

TEST_F(MapTest, ThePlacesComeFromTheStoreWithJakartaForAnythingElse) {
    struct Case {
        const char *from, *to;
        Vector3 home, tujuan;
    };
    // A null origin means the key is absent. "Bogor" has no marker and "surabaya" differs only in
    // case, so both fall back to Jakarta's 600, 180.
    const Case cases[] = {
        {nullptr, "Bandung", {600.f, 20060.f, 180.f}, {3210.f, 20060.f, -1500.f}},
        {"Surabaya", "Bogor", {11000.f, 20060.f, 850.f}, {600.f, 20060.f, 180.f}},
        {"surabaya", "Banyuwangi", {600.f, 20060.f, 180.f}, {15700.f, 20060.f, 200.f}},  // names are exact
    };
    for (const Case& c : cases) {
        if (c.from) PersistentStore::SetString(Keys::KotaAsal, c.from);
        else PersistentStore::DeleteKey(Keys::KotaAsal);
        PersistentStore::SetString(Keys::KotaTujuan, c.to);
        CamMapManager& m = map();
        frames(1);
        EXPECT_EQ(m.homePosition, c.home) << c.to;
        EXPECT_EQ(m.tujuanPosition, c.tujuan) << c.to;
        EXPECT_EQ(m.playerPosition, Vector3(1000.f, 20060.f, 300.f));  // the camera's own height
        EXPECT_FALSE(m.MapCam->activeSelf());
        // The frame after Destroy lets the old manager go before the next round builds its own.
        // The old city markers stay, but each manager holds references to its own set.
        Destroy(&m.gameObject());
        frames(1);
    }
}

TEST_F(MapTest, GlidesLandExactlyAfterASecondAndTwoAtOnceEndAtTheLaterOnesPlace) {
    PersistentStore::SetString(Keys::KotaAsal, "Semarang");
    PersistentStore::SetString(Keys::KotaTujuan, "Banyuwangi");
    CamMapManager& m = map();
    frames(1);
    m.MoveHome();
    // From x 0 to Semarang at 5000, a steady glide would be at 2500 by now.
    advance(0.5f, 0.05f);
    // Slowing as it closes in: over half the way in the first half second.
    EXPECT_GT(pos(m).x, 2500.f);
    EXPECT_LT(pos(m).x, 5000.f);
    m.MoveTujuan();
    // The first glide's second runs out during this step, while the later one is only halfway; its
    // ending must not leave the camera at home.
    advance(0.5f, 0.05f);
    advance(0.55f, 0.05f);  // the later glide's own second has passed
    // Compared without tolerance: near 15700 neighbouring floats are about 0.001 apart, so a glide
    // that merely comes close would fail.
    EXPECT_EQ(pos(m), m.tujuanPosition) << "exactly there, far from the origin too";
    frames(3);
    EXPECT_EQ(pos(m), m.tujuanPosition);

    // The start of the route, not the bus now; a jump goes to the bus now, and no finished
    // glide pulls the camera back after it.
    bus->transform().setPosition({9000.f, 40.f, -500.f});
    m.MovePlayer();
    advance(1.1f, 0.05f);
    EXPECT_EQ(pos(m), Vector3(1000.f, 20060.f, 300.f));
    // No frame runs before the check, so the jump has to take effect within the call.
    m.KeTengah();
    EXPECT_EQ(pos(m), Vector3(9000.f, 20060.f, -500.f));
    frames(5);
    EXPECT_EQ(pos(m), Vector3(9000.f, 20060.f, -500.f));
}

TEST_F(MapTest, TopDownCamerasFollowTheBusAndTheArrowPointsWhereItGoes) {
    auto& cam = GameObject::Create("KameraMinimap");
    cam.transform().SetPositionAndRotation({0.f, 20050.f, 0.f}, Quaternion::Euler(90.f, 0.f, 0.f));
    cam.AddComponent<MiniMapCam>();
    auto& arrow = GameObject::Create("Panah");
    arrow.AddComponent<MiniMap>();
    struct Case {
        float yaw, arrow;
    };
    // The arrow turns against the yaw, modulo 360: 90 gives 270, and -45 gives 45.
    for (const Case& c : {Case{0.f, 0.f}, Case{90.f, 270.f}, Case{180.f, 180.f}, Case{270.f, 90.f}, Case{-45.f, 45.f}}) {
        // Adding the yaw to x moves the bus in each case, so a camera that stopped following would
        // be caught.
        bus->transform().SetPositionAndRotation({200.f + c.yaw, 30.f, -40.f}, Quaternion::Euler(0.f, c.yaw, 0.f));
        frames(1);
        EXPECT_EQ(cam.transform().position(), Vector3(200.f + c.yaw, 20050.f, -40.f));
        // DeltaAngle takes the shorter way round, so 359.995 against 0 counts as 0.005 off.
        EXPECT_NEAR(Mathf::DeltaAngle(arrow.transform().eulerAngles().z, c.arrow), 0.f, 0.01f) << c.yaw;
    }
    // The bus has turned through every case, yet the camera keeps looking straight down with its
    // first heading.
    EXPECT_NEAR(Quaternion::Angle(cam.transform().rotation(), Quaternion::Euler(90.f, 0.f, 0.f)), 0.f, 1e-3f);
    EXPECT_FLOAT_EQ(MiniMap::ArrowAngle(450.f), 270.f);
    EXPECT_FLOAT_EQ(MiniMap::ArrowAngle(std::numeric_limits<float>::quiet_NaN()), 0.f);
}

TEST_F(MapTest, AScreensCameraIsActiveOnlyWhileTheScreenShows) {
    auto& cam = GameObject::Create("MapCam");
    auto& panel = GameObject::Create("PanelMap");
    // No frame runs in this test, so the companion must switch during SetActive itself.
    panel.AddComponent<ShownWith>().companion = cam;
    panel.SetActive(false);
    EXPECT_FALSE(cam.activeSelf());
    panel.SetActive(true);
    EXPECT_TRUE(cam.activeSelf());
    panel.SetActive(false);
    EXPECT_FALSE(cam.activeSelf());
}

TEST(GpsDistance, MeasuresWhatIsLeftFromTheNearestPointOfTheRoute) {
    // The legs are 1000 and 2000 long, 3000 in all; the small height changes add under 0.02, well
    // inside the tolerance of 0.5.
    const std::vector<Vector3> route = {{0.f, 0.f, 0.f}, {0.f, 5.f, 1000.f}, {2000.f, 9.f, 1000.f}};
    struct Case {
        Vector3 at;
        float left;
        const char* text;
    };
    // At (30, 500) the nearest point is (0, 500), leaving 500 + 2000 = 2500. Beyond the end the
    // nearest point is the end itself, leaving 0, and before the start it is the start, leaving
    // the full 3000. Under a kilometre the text changes to whole metres.
    const Case cases[] = {
        {{0.f, 0.f, 0.f}, 3000.f, "3,0 km ke Bandung"},      {{30.f, 0.f, 500.f}, 2500.f, "2,5 km ke Bandung"},
        {{1500.f, 0.f, 990.f}, 500.f, "500 m ke Bandung"},   {{2500.f, 0.f, 1000.f}, 0.f, "0 m ke Bandung"},
        {{-50.f, 0.f, -80.f}, 3000.f, "3,0 km ke Bandung"},
    };
    for (const Case& c : cases) {
        const float left = GpsDistance::Remaining(route, c.at);
        EXPECT_NEAR(left, c.left, 0.5f) << c.at.x << "," << c.at.z;
        EXPECT_EQ(GpsDistance::Describe(left, "Bandung"), c.text);
    }
    EXPECT_EQ(GpsDistance::Remaining({}, {}), 0.f);
    // A negative distance reads as 0, and an empty name drops the "ke" part too.
    EXPECT_EQ(GpsDistance::Describe(-5.f, ""), "0 m");
}

}  // namespace
}  // namespace lj::test
