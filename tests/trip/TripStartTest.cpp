// Trip start-up: route defaults, the city table, the placed vehicle and markers, the first chunk.
#include "TripFixture.h"

#include "platform/core/Application.h"

#include <algorithm>

namespace lj::test {
namespace {

using TripStartTest = TripTest;

// Starts a trip under different stored settings and scene options and checks what is in place at
// creation, after the first frame and once the delayed first chunk has loaded. Settings go into
// PersistentStore before trip() creates the GameManager, because the expectations right after that
// call already depend on them. Tests that walk a table of cases rebuild the fixture per row, so no
// row sees the scene or settings of the one before. The names() helper turns object references
// into strings, with "<gone>" for a dead one, so that a whole list can be compared in order.
std::vector<std::string> names(const std::vector<Ref<GameObject>>& v) {
    std::vector<std::string> out;
    for (auto& r : v) out.push_back(r ? r->name() : "<gone>");
    return out;
}

TEST_F(TripStartTest, WithNoSavedRouteTheTripRunsFromJakartaToBandungOnTerrain2) {
    LogCapture log;
    // The log capture has to exist before this call: the destination is logged during creation,
    // and no frame has run when the log is checked below.
    GameManager& m = trip();
    // Creation happens before any frame.
    EXPECT_EQ(PersistentStore::GetString(Keys::KotaAsal), "Jakarta");
    EXPECT_EQ(PersistentStore::GetString(Keys::KotaTujuan), "Bandung");
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_EQ(m.Rute->text, "Jakarta - Bandung");
    EXPECT_TRUE(log.contains("Bandung"));
    GameObject* bus = player();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->name(), "Bus0");
    EXPECT_EQ(bus->transform().position(), markers["Jakarta"]->transform().position());
    // Rotations are compared by the angle between them, since a quaternion and its negation are
    // the same rotation and rounding would upset an exact match.
    EXPECT_LT(Quaternion::Angle(bus->transform().rotation(), markers["Jakarta"]->transform().rotation()), 0.01f);
    GameObject* start = GameObject::Find("StartMarker");
    GameObject* finish = GameObject::Find("FinishMarker");
    ASSERT_TRUE(start && finish);
    EXPECT_EQ(start->transform().position(), markers["Jakarta"]->transform().position());
    // The bus takes over the city marker's rotation, but the start and finish markers take just
    // its position and stay unrotated.
    EXPECT_LT(Quaternion::Angle(start->transform().rotation(), Quaternion::identity()), 0.01f);
    EXPECT_EQ(finish->transform().position(), markers["Bandung"]->transform().position());
    EXPECT_LT(Quaternion::Angle(finish->transform().rotation(), Quaternion::identity()), 0.01f);
    // Despite its name, Spawnpoint refers to the destination's marker, not to the place where the
    // bus was put.
    EXPECT_EQ(m.Spawnpoint.get(), markers["Bandung"]);

    // The chunk is asked for after 1 s, behind the loading panel.
    advance(0.9f);
    EXPECT_FALSE(SceneManager::IsLoaded("Terrain2"));
    EXPECT_TRUE(shown(m.CanvasLoading));
    // 0.9 s + 0.3 s = 1.2 s, which is past the 1 s delay, so the chunk is loaded and the panel is
    // gone again.
    advance(0.3f);
    EXPECT_TRUE(SceneManager::IsLoaded("Terrain2"));
    // The chunk is loaded beside the base scene and does not replace it, hence two scenes.
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_FALSE(shown(m.CanvasLoading));
    EXPECT_FLOAT_EQ(m.loadingBar->fillAmount, 0.f);
    // Active points beneath the group at every depth, in depth-first order, the group itself excluded.
    EXPECT_EQ(names(m.teleportPositions), (std::vector<std::string>{"Terrain2/T0", "Terrain2/T1", "Terrain2/T1a"}));
    ASSERT_TRUE(m.CinematicParent);
    EXPECT_EQ(m.CinematicParent->name(), "Cinematic");
    // The first frame tied the controller to the vehicle.
    EXPECT_EQ(m.player.get(), bus);
    EXPECT_EQ(m.target.get(), bus);
    EXPECT_TRUE(m.spawnManager);
    ASSERT_TRUE(m.vehicleManager);
    EXPECT_EQ(m.PintuKiri.get(), m.vehicleManager->PintuKiri.get());
    EXPECT_LT(Quaternion::Angle(m.Rotasi_Pintu_Kiri, Quaternion::Euler(0.f, 10.f, 0.f)), 0.01f);
    EXPECT_EQ(m.originalColor, Color(0.4f, 0.4f, 0.4f, 1.f));
    // The first chunk never shows an interstitial; a banner is asked for on the first frame.
    EXPECT_EQ(ads->count("interstitial"), 0);
    // A lower bound, because repeated requests for the banner are acceptable here; the
    // interstitial above must be exactly zero.
    EXPECT_GE(ads->count("banner:top"), 1);
    advance(2.5f);
    EXPECT_FLOAT_EQ(fade(), 0.f);
}

TEST_F(TripStartTest, EachOriginHasItsMarkerAndFirstChunkAndUnknownNamesFallBack) {
    // The first two fields are what gets stored, the other three what must come of it. The chunk
    // depends on the origin alone: Solo gives Terrain13 whether the trip ends in Malang or in
    // Solo.
    struct Case {
        const char* asal;
        const char* tujuan;
        const char* chunk;
        const char* startAt;
        const char* finishAt;
    } cases[] = {
        {"Jakarta", "Bandung", "Terrain2", "Jakarta", "Bandung"},
        {"Bandung", "Jakarta", "Terrain11", "Bandung", "Jakarta"},
        {"Semarang", "Solo", "Terrain5", "Semarang", "Solo"},
        {"Solo", "Malang", "Terrain13", "Solo", "Malang"},
        {"Yogyakarta", "Malang", "Terrain13", "Yogyakarta", "Malang"},
        {"Surabaya", "Banyuwangi", "Terrain7", "Surabaya", "Banyuwangi"},
        {"Malang", "Semarang", "Terrain15", "Malang", "Semarang"},
        {"Banyuwangi", "Yogyakarta", "Terrain16", "Banyuwangi", "Yogyakarta"},
        {"Solo", "Solo", "Terrain13", "Solo", "Solo"},            // start and finish in one city
        {"Bekasi", "Atlantis", "Terrain2", "Jakarta", "Bandung"},  // neither is one of the eight
        {"solo", "", "Terrain2", "Jakarta", "Bandung"},            // names are case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.asal) + " -> " + c.tujuan);
        // The test framework has already run SetUp() once, so that fixture is taken down first.
        // The last row's fixture is left for the framework's own TearDown(), which keeps the calls
        // paired.
        TearDown();
        SetUp();
        PersistentStore::SetString(Keys::KotaAsal, c.asal);
        PersistentStore::SetString(Keys::KotaTujuan, c.tujuan);
        GameManager& m = trip();
        EXPECT_EQ(m.Rute->text, std::string(c.asal) + " - " + c.tujuan);  // raw texts
        // For "Bekasi" to "Atlantis" the label still reads "Bekasi - Atlantis", yet the bus stands
        // at Jakarta and the finish at Bandung: the fallback changes the places, not the texts.
        EXPECT_EQ(player()->transform().position(), markers[c.startAt]->transform().position());
        EXPECT_LT(Quaternion::Angle(player()->transform().rotation(), markers[c.startAt]->transform().rotation()), 0.01f);
        EXPECT_EQ(GameObject::Find("FinishMarker")->transform().position(), markers[c.finishAt]->transform().position());
        // The stored texts are left as they were.
        EXPECT_EQ(PersistentStore::GetString(Keys::KotaAsal), c.asal);
        advance(1.2f);
        EXPECT_TRUE(SceneManager::IsLoaded(c.chunk));
        EXPECT_EQ(SceneManager::sceneCount(), 2);
    }
}

TEST_F(TripStartTest, AStoredCarIdOutsideTheListFallsBackToVehicleZeroWithAWarning) {
    // The scene offers two vehicles, so 0 and 1 are valid and 2 is the first id past the end. The
    // values -1 and 1 << 30 cover a negative id and one far out of range.
    struct Case {
        int id;
        const char* placed;
        bool warned;
    } cases[] = {{1, "Bus1", false}, {0, "Bus0", false}, {2, "Bus0", true}, {-1, "Bus0", true}, {1 << 30, "Bus0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TearDown();
        SetUp();
        PersistentStore::SetInt(Keys::CarID, c.id);
        // Created anew in each row and after SetUp(), so that the count covers just this row's
        // trip.
        LogCapture log;
        trip();
        ASSERT_NE(player(), nullptr);
        EXPECT_EQ(player()->name(), c.placed);
        EXPECT_EQ(log.count(LogLevel::Warning) > 0, c.warned);
        EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
    }
}

TEST_F(TripStartTest, AVehicleAlreadyInTheSceneIsUsedAndNoneIsPlaced) {
    auto& existing = GameObject::Create("Ready");
    existing.setTag("Player");
    // The vehicle gets a SpawnManager but no VehicleManager, which is why the first is found below
    // and the second stays empty.
    existing.AddComponent<SpawnManager>();
    GameManager& m = trip();
    EXPECT_FALSE(m.player);  // none created
    // The controller picks up the existing vehicle in its first frame, not at creation, so the
    // player reference is still empty before this line.
    frames(1);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
    EXPECT_EQ(m.player.get(), &existing);
    EXPECT_TRUE(m.spawnManager);
    EXPECT_FALSE(m.vehicleManager);  // its parts are simply not copied
    EXPECT_FALSE(m.m_vehicle);
}

TEST_F(TripStartTest, ATripWithoutMarkersVehiclesOrDisplayRunsWithoutCrashing) {
    LogCapture log;
    Options o;
    o.hud = false;
    o.markers = false;
    o.vehicles = 0;
    GameManager& m = trip(o);
    advance(4.f);
    EXPECT_TRUE(SceneManager::IsLoaded("Terrain2"));
    EXPECT_FALSE(m.player);
    // Either level will do; what counts is that the lack of vehicles and markers leaves some trace
    // in the log.
    EXPECT_GE(log.count(LogLevel::Warning) + log.count(LogLevel::Error), 1);
    // These calls reach for display parts that were left out by the options; getting through them
    // is the check.
    m.ToggleParking();
    m.SembunyiKontrol();
    m.TampilMap();
    m.TutupMap();
    m.KembaliKemenu();
    // The return to the menu is given time to finish, and it must have loaded the menu exactly
    // once.
    advance(3.5f);
    EXPECT_EQ(menuLoads, 1);
}

TEST_F(TripStartTest, ControlLayoutFollowsTheSteeringSetting) {
    struct Case {
        const char* setir;  // nullptr: no key
        bool setirKiri, tombol;
    } cases[] = {
        {nullptr, true, false}, {"Tombol", false, true}, {"Tilt", false, false},
        {"Kiri", true, false},  {"Kanan", true, false},  {"tilt", true, true},  // unknown: both left as in the scene
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setir ? c.setir : "(absent)");
        TearDown();
        SetUp();
        // For the nullptr row the key stays absent, which differs from storing an empty text and
        // exercises the default.
        if (c.setir) PersistentStore::SetString(Keys::Setir, c.setir);
        GameManager& m = trip();  // both panels start shown
        EXPECT_EQ(shown(m.KontrolSetirKiri), c.setirKiri);
        EXPECT_EQ(shown(m.KontrolTombol), c.tombol);
    }
}

TEST_F(TripStartTest, GraphicsLevelAndTrafficGroupFollowTheSettings) {
    struct Case {
        const char* value;  // nullptr: no key
        int level;          // quality level after creation; the menu left it at 1
        int traffic;        // index of the one group switched on, -1 for none
    } cases[] = {
        {nullptr, 2, 1}, {"Medium", 2, 1}, {"Low", 0, 0}, {"High", 3, 2}, {"high", 1, -1}, {"Ultra", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        TearDown();
        SetUp();
        // Level 1 is not the result of any recognised value (those give 0, 2 and 3), so finding 1
        // afterwards proves that "high" and "Ultra" changed nothing.
        QualitySettings::SetQualityLevel(1);
        if (c.value) {
            PersistentStore::SetString(Keys::Graphic, c.value);
            PersistentStore::SetString(Keys::Traffic, c.value);
        }
        trip();
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
        // With traffic at -1 the comparison is false for all three indexes, so every group must be
        // off.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(traffic[i]->activeSelf(), i == c.traffic) << i;
    }
}

}  // namespace
}  // namespace lj::test
