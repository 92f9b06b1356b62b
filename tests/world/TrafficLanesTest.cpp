// Lane grids, the path registry, the spawn passes and what happens when a spawner goes away.
#include "TrafficFixture.h"
#include "world/PathManager.h"
#include "world/TrafficPath.h"

#include <algorithm>
#include <cmath>

namespace lj::test {
namespace {

using Dir = WalkPath::EnumDir;

TEST_F(TrafficTest, LaneGridsLieBesideTheControlLineAndRunByTheDirectionRule) {
    struct Case {
        Dir dir;
        int ways;
        float spacing;
        std::vector<float> x;        // sideways place of each lane (control line at x = 0, travel +z)
        std::vector<bool> forward;
    };
    const Case cases[] = {
        {Dir::JalurKiri, 2, 7.f, {-3.5f, 3.5f}, {true, false}},  // keep left
        {Dir::JalurKanan, 2, 7.f, {-3.5f, 3.5f}, {false, true}},
        {Dir::Maju, 3, 7.f, {0.f, 7.f, -7.f}, {true, true, true}},
        {Dir::Mundur, 4, 3.f, {-1.5f, 1.5f, -4.5f, 4.5f}, {false, false, false, false}},
        {Dir::JalurKiri, 0, 0.1f, {0.f}, {true}},  // at least one lane, at least 0.6 m apart
    };
    for (const Case& k : cases) {
        auto& tm = spawner(straight(5, 10.f), k.ways, k.dir);
        tm.lineSpacing = k.spacing;
        tm.DrawCurved(true);
        SCOPED_TRACE(std::string(WalkPath::DirName(k.dir)) + " ways " + std::to_string(k.ways));
        ASSERT_EQ(tm.points.size(), k.x.size());
        EXPECT_GE(tm.lineSpacing, 0.6f);
        EXPECT_EQ(tm.getPointsTotal(0), 7);
        for (size_t w = 0; w < k.x.size(); ++w) {
            EXPECT_EQ(tm._forward[w], k.forward[w]) << w;
            EXPECT_EQ(WalkPath::LaneForward(k.dir, static_cast<int>(w)), k.forward[w]);
            for (int j = 1; j <= 5; ++j) {
                Vector3 p = tm.getNextPoint(static_cast<int>(w), j);
                EXPECT_NEAR(p.x, k.x[w], 1e-4f) << w << "," << j;
                EXPECT_NEAR(p.z, 10.f * static_cast<float>(j - 1), 1e-4f);
            }
            // The ends copy their neighbours.
            EXPECT_EQ(tm.getNextPoint(static_cast<int>(w), 0), tm.getStartPoint(static_cast<int>(w)));
            EXPECT_EQ(tm.getNextPoint(static_cast<int>(w), 6), tm.getNextPoint(static_cast<int>(w), 5));
        }
    }
}

TEST_F(TrafficTest, BendsAndLoopsTurnTheLanesWithTheRoad) {
    // A bend from +z to +x: at the corner the lanes lie on the bisector.
    auto& bend = spawner({{0.f, 0.f, 0.f}, {0.f, 0.f, 20.f}, {20.f, 0.f, 20.f}}, 2, Dir::JalurKiri);
    bend.DrawCurved(false);
    const float s = 3.5f / std::sqrt(2.f);
    EXPECT_NEAR(bend.getNextPoint(0, 2).x, -s, 1e-4f);  // lane 0 outside (left) of a right-hand bend
    EXPECT_NEAR(bend.getNextPoint(0, 2).z, 20.f + s, 1e-4f);
    EXPECT_NEAR(bend.getNextPoint(1, 2).x, s, 1e-4f);
    EXPECT_NEAR(bend.getNextPoint(1, 2).z, 20.f - s, 1e-4f);
    EXPECT_NEAR(bend.getNextPoint(0, 3).z, 23.5f, 1e-4f);  // the last point follows the last leg

    // A closed square: the first and last points see each other.
    auto& loop = spawner({{0.f, 0.f, 0.f}, {0.f, 0.f, 40.f}, {40.f, 0.f, 40.f}, {40.f, 0.f, 0.f}}, 1, Dir::Maju, true);
    loop.DrawCurved(false);
    EXPECT_NEAR(loop.getNextPoint(0, 1).x, 0.f, 1e-4f);
    auto& open = spawner({{0.f, 0.f, 0.f}, {0.f, 0.f, 40.f}, {40.f, 0.f, 40.f}, {40.f, 0.f, 0.f}}, 2, Dir::Maju, false);
    open.DrawCurved(false);
    EXPECT_NEAR(open.getNextPoint(0, 1).x, -3.5f, 1e-4f);
    loop.numberOfWays = 2;
    loop.DrawCurved(false);
    // Closed, the first corner is a corner too: its lane point sits on the diagonal.
    EXPECT_NEAR(loop.getNextPoint(0, 1).x, -s, 1e-4f);
    EXPECT_NEAR(loop.getNextPoint(0, 1).z, -s, 1e-4f);
}

TEST_F(TrafficTest, ASpawnerWithOneControlObjectBuildsNoGridAndNeverSpawns) {
    pools();
    player({0.f, 0.f, 0.f});
    LogCapture log;
    auto& tm = spawner({{0.f, 0.f, 5.f}}, 2, Dir::JalurKiri, false, true);
    frames(5);
    advance(5.f);
    EXPECT_TRUE(tm.points.empty());
    EXPECT_EQ(activeCars(), 0);
    EXPECT_EQ(tm.SpawnCarAt(0, 1), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    // Asking a lane for a point it does not have gives a nearby point, not a fault.
    auto& two = spawner(straight(2, 10.f), 1, Dir::Maju);
    two.DrawCurved(false);
    EXPECT_EQ(two.getNextPoint(3, 99), two.getNextPoint(0, 3));
    EXPECT_EQ(log.count("has no point"), 1);
}

TEST_F(TrafficTest, ThePathRegistryKeepsNamesUnique) {
    LogCapture log;
    auto make = [](const char* name, bool withPath) -> GameObject& {
        ConstructionBatch batch;
        auto& go = GameObject::Create(name);
        if (withPath) go.AddComponent<PathManager>();
        return go;
    };
    auto& holder = GameObject::Create("Registry");
    auto& reg = holder.AddComponent<TrafficPath>();
    GameObject& a = make("Road(Clone)", true);
    GameObject& b = make("Road(Clone)", true);
    GameObject& c = make("Road", true);
    EXPECT_EQ(a.name(), "Road");
    EXPECT_EQ(b.name(), "Road#1");
    EXPECT_EQ(c.name(), "Road#2");
    EXPECT_EQ(log.count("Renamed Road(Clone) to Road#1 because a path with the same name was found."), 1);
    EXPECT_EQ(log.count("Renamed Road to Road#2 because a path with the same name was found."), 1);
    ASSERT_EQ(TrafficPath::Paths.size(), 3u);
    EXPECT_EQ(TrafficPath::Paths["Road#1"].get(), b.GetComponent<PathManager>());

    GameObject& bare = make("Bare", false);
    TrafficPath::AddPath(bare);
    EXPECT_EQ(log.count("Path object 'Bare' has no PathManager attached"), 1);

    // A path that is gone leaves its name free.
    Destroy(&a);
    frames(1);
    GameObject& d = make("Road", true);
    EXPECT_EQ(d.name(), "Road");
    EXPECT_EQ(TrafficPath::Paths.size(), 3u);

    Destroy(&reg);
    frames(1);
    EXPECT_TRUE(TrafficPath::Paths.empty());
}

TEST_F(TrafficTest, SpawnPassesFillNearTheLaneAndRingButNeverOnACarOrTheBus) {
    pools(200);
    auto& bus = player({-3.5f, 0.f, 100.f});  // standing on lane 0
    // Points every 10 m over 600 m, two lanes of a two-way road.
    auto& tm = spawner(straight(61, 10.f), 2, Dir::JalurKiri);
    tm.player = bus;
    tm.SpawnAwal();
    const int initial = activeCars();
    // Start fill: every point within 250 m of the bus, except those near it.
    int expected = 0;
    for (int w = 0; w < 2; ++w)
        for (int j = 1; j <= 60; ++j) {
            Vector3 p = tm.getNextPoint(w, j);
            float d = Vector3::Distance(p, bus.transform().position());
            if (d < 250.f && d >= tm.playerClearance) ++expected;
        }
    EXPECT_EQ(initial, expected);
    for (const CarAIController* car : CarAIController::alive()) {
        Vector3 p = car->transform().position();
        EXPECT_GE(Vector3::Distance(p, bus.transform().position()), tm.playerClearance);
        EXPECT_LT(Vector3::Distance(p, bus.transform().position()), 250.f);
        const MovePath* mp = car->GetComponent<MovePath>();
        ASSERT_NE(mp, nullptr);
        EXPECT_EQ(mp->forward, mp->w == 0);
        // It faces along its lane's direction.
        EXPECT_NEAR(car->transform().forward().z, mp->forward ? 1.f : -1.f, 1e-4f);
        EXPECT_EQ(mp->walkPath.get(), &tm);
    }
    // Nothing lies in the ring yet: points 250..350 m from the bus.
    tm.SpawnTraffic();
    const int afterRing = activeCars();
    int ring = 0;
    for (int w = 0; w < 2; ++w)
        for (int j = 1; j <= 59; ++j) {
            float d = Vector3::Distance(tm.getNextPoint(w, j), bus.transform().position());
            if (d > 250.f && d < 350.f) ++ring;
        }
    EXPECT_EQ(afterRing - initial, ring);
    EXPECT_GT(ring, 0);
    // The ring's points are taken: passes that follow put no second car on them.
    tm.SpawnTraffic();
    tm.SpawnTraffic();
    EXPECT_EQ(activeCars(), afterRing);
    // No two cars are within a car length of each other in one lane.
    const auto& cars = CarAIController::alive();
    for (size_t i = 0; i < cars.size(); ++i)
        for (size_t k = i + 1; k < cars.size(); ++k) {
            Vector3 a = cars[i]->transform().position(), b = cars[k]->transform().position();
            if (std::fabs(a.x - b.x) < 1.f) {
                EXPECT_GE(std::fabs(a.z - b.z), tm.spawnClearance);
            }
        }
    // A car of another spawner standing on a point keeps it empty as well.
    auto& other = spawner(straight(61, 10.f), 2, Dir::JalurKiri);
    other.player = bus;
    other.SpawnAwal();
    EXPECT_EQ(activeCars(), afterRing);
}

// A bus at speed: the start fill (a new chunk's spawners, the bus driving in) leaves its
// own lane empty ahead for as far as it needs to stop; the lane beside and the standing
// bus's lane fill as before.
TEST_F(TrafficTest, TheFillLeavesABusAtSpeedRoomToStopInItsLane) {
    struct Case {
        float speed;
        float ownLaneFrom, ownLaneTo;  // where the first car ahead in the bus's lane may stand
    };
    // Points every 10 m; 12 m around the bus, and at 16 m/s also 1 s and a 3 m/s² stop.
    const float stop = 12.f + 16.f + 16.f * 16.f / 6.f;
    for (const Case& c : {Case{0.f, 12.f, 22.f}, Case{16.f, stop, stop + 10.f}}) {
        SCOPED_TRACE(c.speed);
        Engine::instance().reset();
        SetUp();
        pools(200);
        auto& bus = player({-3.5f, 0.f, 100.f});  // on lane 0, driving +z
        auto* body = bus.GetComponent<Rigidbody>();
        body->setIsKinematic(false);
        body->setVelocity({0.f, 0.f, c.speed});
        auto& tm = spawner(straight(61, 10.f), 2, Dir::JalurKiri);
        tm.player = bus;
        tm.SpawnAwal();
        float own = 1e9f, beside = 1e9f;
        for (const CarAIController* car : CarAIController::alive()) {
            const Vector3 p = car->transform().position();
            const float ahead = p.z - 100.f;
            if (ahead <= 0.f) continue;
            float& nearest = std::fabs(p.x + 3.5f) < 1.f ? own : beside;
            nearest = std::min(nearest, ahead);
        }
        EXPECT_GE(own, c.ownLaneFrom);
        EXPECT_LE(own, c.ownLaneTo);
        EXPECT_LE(beside, 20.f);
    }
}

TEST_F(TrafficTest, ALongClearanceIsKeptAlongACurvingLane) {
    pools(100);
    // A half circle of 300 m radius, a point every 10 m or so, the bus at its centre.
    std::vector<Vector3> arc;
    for (int i = 0; i <= 90; ++i) {
        float a = static_cast<float>(i) / 90.f * Mathf::PI;
        arc.emplace_back(300.f * std::cos(a), 0.f, 300.f * std::sin(a));
    }
    auto& bus = player({0.f, 0.f, 0.f});
    auto& tm = spawner(arc, 2, Dir::JalurKiri);
    tm.player = bus;
    tm.spawnClearance = 60.f;
    for (int pass = 0; pass < 3; ++pass) tm.SpawnTraffic();
    std::vector<float> at[2];
    for (const CarAIController* car : CarAIController::alive()) {
        const Vector3 p = car->transform().position();
        at[car->movePath->w].push_back(std::atan2(p.z, p.x) * 300.f);  // distance along the arc
    }
    for (auto& lane : at) {
        ASSERT_GE(lane.size(), 2u);
        std::sort(lane.begin(), lane.end());
        for (size_t i = 1; i < lane.size(); ++i) EXPECT_GE(lane[i] - lane[i - 1], 60.f - 0.5f);
        // ... and no thinner than it need be: the next car stands within two spacings.
        for (size_t i = 1; i < lane.size(); ++i) EXPECT_LT(lane[i] - lane[i - 1], 2.f * 60.f);
    }
}

TEST_F(TrafficTest, CarsOfASpawnerThatGoesAwayAreRecycledAtOnce) {
    auto& reg = pools(60);
    auto& bus = player({0.f, 0.f, 0.f});
    // The spawner lives in a chunk scene added over the trip scene.
    Ref<TrafficManager> chunkSpawner;
    SceneManager::RegisterScene("ChunkTest", [&](Scene&) {
        chunkSpawner = &spawner(straight(31, 10.f, 30.f), 2, Dir::JalurKiri, false, true);
    });
    auto load = SceneManager::LoadSceneAsync("ChunkTest", LoadSceneMode::Additive);
    for (int i = 0; i < 10 && !load->isDone(); ++i) frames(1);
    ASSERT_TRUE(chunkSpawner);
    // Another spawner, in the trip scene, keeps its cars.
    auto& stay = spawner(straight(31, 10.f, -30.f), 2, Dir::JalurKiri);
    stay.player = bus;
    stay.SpawnAwal();
    const int stayCars = CarAIController::CountOn(&stay);
    frames(30);
    const int chunkCars = CarAIController::CountOn(chunkSpawner.get());
    ASSERT_GT(chunkCars, 0);
    auto unload = SceneManager::UnloadSceneAsync("ChunkTest");
    for (int i = 0; i < 10 && !unload->isDone(); ++i) frames(1);
    EXPECT_FALSE(chunkSpawner);
    EXPECT_GT(stayCars, 0);
    EXPECT_EQ(activeCars(), CarAIController::CountOn(&stay));
    EXPECT_EQ(reg.Pools[0].restCount() + activeCars(), reg.Pools[0].ObjectCount());
    // The pool hands the recycled cars out again to the spawner that is left.
    frames(60);
    for (const CarAIController* car : CarAIController::alive())
        EXPECT_EQ(car->GetComponent<MovePath>()->walkPath.get(), &stay);

    // A spawner destroyed on its own does the same.
    auto& gone = spawner(straight(31, 10.f, 60.f), 1, Dir::Maju);
    gone.player = bus;
    gone.SpawnAwal();
    ASSERT_GT(CarAIController::CountOn(&gone), 0);
    Destroy(&gone.gameObject());
    frames(2);
    for (const CarAIController* car : CarAIController::alive())
        EXPECT_EQ(car->GetComponent<MovePath>()->walkPath.get(), &stay);
}

}  // namespace
}  // namespace lj::test
