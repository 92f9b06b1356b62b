// The world's stops and crossings keep the layout the trip's sensors read, every bus
// carries seat paths that lead from its left door to seats inside it, and a real bus
// standing in a stop lets go of the stop once its trigger has sunk.
#include "content/scenes/ChunkScenes.h"
#include "content/scenes/Vehicles.h"
#include "content/world/WorldLoader.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/render/TextMesh.h"
#include "support/Support.h"
#include "trip/KAManager.h"
#include "trip/PenumpangManager.h"
#include "trip/PenumpangMover.h"
#include "trip/PickupManager.h"
#include "world/Waypoint.h"
#include "world/WaypointMover.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

using namespace lj;
using namespace lj::content;
namespace w = lj::content::world;

namespace {

// Checks built content by loading scenes and instantiating bus prefabs, then reading the resulting
// objects by tag, child index and component. One group of tests walks the chunks' stops and
// crossings, another plays a crossing's lamps through two closings, a parameterised one measures
// seat paths in each bus's own space, and the last runs physics with a hand-made stop. Scene loads
// are asynchronous, so frames must be pumped until the operation is done before anything is looked
// up. Child order matters throughout: a stop holds its trigger then its passenger group, and a
// crossing holds its near trigger, two barriers and then the sensor.
class RouteLifeScene : public test::EngineTest {};

TEST_F(RouteLifeScene, StopsAndCrossingsKeepTheChildOrderTheSensorsRead) {
    registerChunkScenes(w::sharedWorld());
    int stops = 0, crossings = 0, namedStops = 0;
    std::set<std::string> crossingRows;
    for (const w::Chunk& c : w::sharedWorld().chunks) {
        if (c.stops.empty() && c.crossings.empty()) continue;
        // Scenes load additively, so without this reset the tag searches below would also find the
        // stops and crossings of earlier chunks and count them again. The scenes are registered
        // afresh after each reset, before the load.
        Engine::instance().reset();
        registerChunkScenes(w::sharedWorld());
        auto op = SceneManager::LoadSceneAsync(c.name, LoadSceneMode::Additive);
        // The cap of 3000 frames keeps a load that never ends from hanging the test; it then fails
        // at the assertion below.
        for (int i = 0; i < 3000 && !op->isDone(); ++i) frames(1);  // as long as the build's workers take
        ASSERT_TRUE(op->succeeded()) << c.name;
        frames(1);  // the labels name themselves on their first frame
        if (!c.towns.empty()) {
            EXPECT_GE(c.stops.size(), 2u) << c.name << " has a town";
        }
        for (GameObject* t : GameObject::FindGameObjectsWithTag("Penumpang")) {
            ++stops;
            // The tag sits on the trigger, not on the stop itself, so the stop is reached through
            // the parent and its children are then checked by index.
            Transform* stop = t->transform().parent();
            ASSERT_NE(stop, nullptr);
            EXPECT_EQ(stop->GetChild(0), &t->transform()) << stop->gameObject().name();
            Transform* group = stop->GetChild(1);
            ASSERT_NE(group, nullptr);
            EXPECT_GE(group->childCount(), 2) << stop->gameObject().name();
            EXPECT_LE(group->childCount(), 8) << stop->gameObject().name();
            // A set drops duplicates, so its size equals the passenger count only if the seat
            // numbers all differ: seats 1, 2, 2 and 5 give a size of 3 against 4 passengers.
            std::set<int> seats;
            for (Transform* p : group->children()) {
                auto* m = p->gameObject().GetComponent<WaypointMover>();
                ASSERT_NE(m, nullptr);
                EXPECT_FALSE(m->enabled()) << "waiting until the board button";
                EXPECT_TRUE(m->penumpang);
                seats.insert(m->tempatDuduk);
                EXPECT_NE(p->gameObject().GetComponent<PenumpangMover>(), nullptr);
                auto* a = p->gameObject().GetComponent<Animator>();
                ASSERT_NE(a, nullptr);
                for (const char* s : {"idle", "walk", "sit", "run"}) EXPECT_TRUE(a->HasState(s)) << s;
            }
            EXPECT_EQ(seats.size(), static_cast<size_t>(group->childCount())) << "one seat each";
            // A town's stop names itself on the board under its roof.
            if (Transform* building = stop->Find("Bangunan"))
                for (Transform* ch : building->children())
                    if (ch->gameObject().name().rfind("Halte ", 0) == 0) {
                        // Searching backwards from position 0 can match only at the start, so this
                        // counts children whose name begins with the prefix, not ones that merely
                        // contain it.
                        ++namedStops;
                        Transform* label = ch->Find("Tulisan");
                        ASSERT_NE(label, nullptr);
                        EXPECT_EQ(label->gameObject().GetComponent<TextMesh>()->text, ch->gameObject().name());
                    }
        }
        for (GameObject* t : GameObject::FindGameObjectsWithTag("KAclose")) {
            ++crossings;
            // A chunk is filed by its upper z edge alone, so a region from -50 to 50 counts as
            // north. The set must end with both rows.
            crossingRows.insert(c.region.maxZ > 0.f ? "north" : "south");
            Transform& x = *t->transform().parent();
            EXPECT_EQ(x.GetChild(0), &t->transform());
            for (int i : {1, 2}) {
                auto* a = x.GetChild(i)->gameObject().GetComponent<Animator>();
                ASSERT_NE(a, nullptr) << x.gameObject().name() << " barrier " << i;
                EXPECT_TRUE(a->HasState("KAclose") && a->HasState("KAopen"));
            }
            EXPECT_NE(x.GetChild(1)->gameObject().GetComponent<AudioSource>(), nullptr) << "the bell";
            EXPECT_FALSE(x.GetChild(3)->gameObject().activeSelf()) << "the sensor waits for a bus";
            // Unlike the near trigger, barriers and sensor, the far trigger has no fixed index
            // here; it may be any child that carries the tag.
            bool far = false;
            for (Transform* ch : x.children()) far = far || ch->gameObject().CompareTag("KAopen");
            EXPECT_TRUE(far) << x.gameObject().name();
        }
    }
    EXPECT_GT(stops, 0);
    EXPECT_GT(namedStops, 0);
    EXPECT_GE(crossings, 3);
    EXPECT_EQ(crossingRows.size(), 2u) << "crossings on the north and the south road";
}

// A shut crossing's warning lamps flash in turn, the two of each post never lit together,
// and go on flashing when the crossing shuts again for the next bus.
TEST_F(RouteLifeScene, AShutCrossingFlashesItsTwoLampsInTurn) {
    // The loop has no break, so the last chunk with a crossing is the one loaded.
    const w::Chunk* withCrossing = nullptr;
    for (const w::Chunk& c : w::sharedWorld().chunks)
        if (!c.crossings.empty()) withCrossing = &c;
    ASSERT_NE(withCrossing, nullptr);
    registerChunkScenes(w::sharedWorld());
    auto op = SceneManager::LoadSceneAsync(withCrossing->name, LoadSceneMode::Additive);
    for (int i = 0; i < 3000 && !op->isDone(); ++i) frames(1);  // as long as the build's workers take
    ASSERT_TRUE(op->succeeded());
    GameObject* close = GameObject::FindWithTag("KAclose");
    ASSERT_NE(close, nullptr);
    GameObject& sensor = close->transform().parent()->GetChild(3)->gameObject();
    Transform* kiri = sensor.transform().Find("Lampu kiri");
    Transform* kanan = sensor.transform().Find("Lampu kanan");
    ASSERT_NE(kiri, nullptr);
    ASSERT_NE(kanan, nullptr);
    // The second pass switches the same sensor on again after a spell off, which catches flashing
    // that starts only on the first activation.
    for (int shut = 0; shut < 2; ++shut) {
        sensor.SetActive(true);
        int changes = 0;
        // Read after activation but before a frame runs, so a switch made in the very first frame
        // is counted too.
        bool was = kiri->gameObject().activeSelf();
        for (int f = 0; f < 60; ++f) {  // 3 s
            Engine::instance().frame(0.05f);
            const bool now = kiri->gameObject().activeSelf();
            EXPECT_NE(now, kanan->gameObject().activeSelf()) << "one lamp of the pair at a time";
            changes += now != was;
            was = now;
        }
        // Sixty frames of 0.05 s make 3 s, or six half-second switches; one either way is allowed
        // for where the first and last fall.
        EXPECT_GE(changes, 5) << "a switch every half second, shut " << shut;
        EXPECT_LE(changes, 7) << "shut " << shut;
        sensor.SetActive(false);
        // Eighty frames pass with the sensor inactive before it is shut again.
        Engine::instance().advance(4.f, 0.05f);
    }
}

class BusSeats : public test::EngineTest, public ::testing::WithParamInterface<int> {
protected:
    const CatalogueEntry& entry() const { return vehicleCatalogue()[static_cast<size_t>(GetParam())]; }
};

// Each path is read from its first point, the door, to its last, the seat, with at least one point
// between.
TEST_P(BusSeats, TenPathsLeadFromTheLeftDoorToSeatsInsideTheBus) {
    GameObject* bus = Instantiate(vehiclePrefab(entry()), Vector3::zero(), Quaternion::identity());
    ASSERT_NE(bus, nullptr);
    EXPECT_NE(bus->GetComponent<PenumpangManager>()->pickupPoint.get(), nullptr);
    EXPECT_NE(bus->GetComponent<PickupManager>()->pickupPoint.get(), nullptr);
    EXPECT_NE(bus->GetComponent<KAManager>(), nullptr);
    GameObject* tagged = nullptr;
    for (Transform* t : bus->transform().descendants())
        if (t->gameObject().CompareTag("Waypoint")) tagged = &t->gameObject();
    ASSERT_NE(tagged, nullptr);
    auto* seats = tagged->GetComponent<WaypointManager>();
    ASSERT_NE(seats, nullptr);
    const Vector3 size = entry().tuning.bodySize;
    std::set<std::pair<int, int>> spots;
    for (int n = 1; n <= WaypointManager::kSeats; ++n) {
        WaypointsHolder* path = seats->seatPath(n);
        ASSERT_NE(path, nullptr) << "seat " << n;
        ASSERT_GE(path->count(), 3);
        // Points are turned into the bus's own space, so the limits below compare directly with
        // the body size wherever the bus stands.
        const Vector3 door = bus->transform().InverseTransformPoint(path->at(0)->transform().position());
        const Vector3 seat = bus->transform().InverseTransformPoint(path->at(path->count() - 1)->transform().position());
        // Negative x is the bus's left. For a body 2.5 wide the door point must lie below -1.25,
        // while the seat must stay within 1.25 of the middle.
        EXPECT_LT(door.x, -size.x * 0.5f) << "boards from the kerb side, outside";
        EXPECT_LT(std::fabs(seat.x), size.x * 0.5f) << "seat " << n << " inside";
        // Length is measured from the body's centre, which may be off the origin: with a length of
        // 12 and a centre at z = 1, seats must lie between -5 and 7.
        EXPECT_LT(std::fabs(seat.z - entry().tuning.bodyCenter.z), size.z * 0.5f) << "seat " << n << " inside";
        EXPECT_EQ(path->at(path->count() - 1)->callFunction, "Sit");
        int pays = 0;
        for (int i = 0; i < path->count(); ++i) pays += path->at(i)->callFunction == "PlaySound";
        EXPECT_EQ(pays, 1) << "one fare per passenger";
        // Positions are rounded to tenths, so seats at x = 0.48 and 0.52 with the same z both
        // become 5 and count as one spot.
        spots.insert({static_cast<int>(std::lround(seat.x * 10.f)), static_cast<int>(std::lround(seat.z * 10.f))});
    }
    // This ten is a literal while the loop runs to kSeats, so the two must change together.
    EXPECT_EQ(spots.size(), 10u) << "ten different seats";
}

// The range is half open, giving indices 0 to 5, so the catalogue needs at least six entries and a
// seventh would go untested. The ids become test names, which GoogleTest requires to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Catalogue, BusSeats, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& p) { return vehicleCatalogue()[static_cast<size_t>(p.param)].id; });

TEST_F(RouteLifeScene, ARealBusStandingInAStopLetsGoOfItOnceTheTriggerSinks) {
    auto& ground = GameObject::Create("Jalan");
    auto mesh = std::make_shared<CollisionMesh>();
    const float h = 200.f;
    mesh->vertices = {{-h, 0.f, -h}, {h, 0.f, -h}, {h, 0.f, h}, {-h, 0.f, h}};
    // Both triangles are wound so that the cross product of their edges, taken in index order,
    // points up, towards the bus.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    ground.AddComponent<MeshCollider>().mesh = mesh;
    // The bus starts 0.3 above the ground and drops onto it during the settling time.
    GameObject* bus = Instantiate(vehiclePrefab(vehicleCatalogue()[0]), Vector3(0.f, 0.3f, 0.f), Quaternion::identity());
    ASSERT_NE(bus, nullptr);
    auto& stop = GameObject::Create("Halte");
    // Created before the passenger group so that it becomes child 0 and the group child 1, the
    // order checked on the real stops.
    auto& t = GameObject::Create("Tanda", &stop.transform());
    t.setTag("Penumpang");
    t.transform().setPosition({0.f, 2.f, 0.f});
    auto& box = t.AddComponent<BoxCollider>();
    box.isTrigger = true;
    // Centred at y = 2 with a height of 4, the box spans 0 to 4 above the ground and surrounds the
    // bus at the origin.
    box.size = {8.f, 4.f, 16.f};
    GameObject::Create("Penumpang", &stop.transform());
    advance(3.f, 0.02f);  // settled and standing still
    auto* pm = bus->GetComponent<PenumpangManager>();
    ASSERT_TRUE(pm->Penumpang);
    // The trigger is moved, not disabled or destroyed: its centre goes from y = 2 to -8, so its
    // top lies at -6, well below the ground the bus stands on.
    t.transform().Translate(Vector3::up() * -10.f, Space::Self);
    // Twenty-five steps of 0.02 s give the physics time to notice the lost overlap while the bus
    // itself stays put.
    advance(0.5f, 0.02f);
    EXPECT_FALSE(pm->Penumpang) << "the sunk trigger's old contact must not keep the stop";
}

}  // namespace
