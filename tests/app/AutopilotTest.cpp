// The autopilot on a real bus and a real road: the road surface of the Jakarta chunk
// as a mesh collider, the route's lane from the city marker to the chunk's exit.
#include "app/Autopilot.h"
#include "common/Keys.h"
#include "content/world/RoadGraph.h"
#include "content/world/WorldLoader.h"
#include "content/world/WorldMesh.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Physics.h"
#include "platform/physics/VehiclePhysics.h"
#include "platform/store/PersistentStore.h"
#include "support/Support.h"
#include "vehicle/VehicleManager.h"
#include "vehicle/VehiclelInput.h"

#include <sstream>

#include <gtest/gtest.h>

#include <cmath>

using namespace lj;
using namespace lj::content::world;

namespace {

const World& world() { return sharedWorld(); }
const RoadGraph& graph() {
    static const RoadGraph g(world());
    return g;
}

bool inTrigger(const Exit& e, const Vector3& p) {
    const Vector3 fwd = headingOf(e.trigger.yaw), right = rightOf(fwd);
    const Vector3 d = p - e.trigger.position;
    return std::fabs(Vector3::Dot(d, right)) <= e.triggerSize.x * 0.5f &&
           std::fabs(Vector3::Dot(d, fwd)) <= e.triggerSize.z * 0.5f;
}

class AutopilotTest : public test::EngineTest {
public:
    static constexpr float kDt = 0.02f;

    // The chunk's road surface (asphalt and shoulders) and its ground, as static meshes.
    void buildChunk(const Chunk& chunk) {
        TerrainSampler terrain(chunk);
        auto mesh = std::make_shared<CollisionMesh>();
        auto add = [&](const MeshData& m) {
            const auto base = static_cast<uint32_t>(mesh->vertices.size());
            mesh->vertices.insert(mesh->vertices.end(), m.positions.begin(), m.positions.end());
            for (uint32_t i : m.indices) mesh->indices.push_back(base + i);
        };
        for (const MeshData& m : buildRoadMeshes(terrain))
            if (m.material != "road_marking") add(m);
        auto& road = GameObject::Create("Road");
        road.AddComponent<MeshCollider>().mesh = mesh;

        auto ground = std::make_shared<CollisionMesh>();
        const MeshData t = buildTerrainMesh(terrain);
        ground->vertices = t.positions;
        ground->indices = t.indices;
        auto& g = GameObject::Create("Terrain");
        g.transform().setPosition({0.f, -0.05f, 0.f});  // just under the road where they meet
        g.AddComponent<MeshCollider>().mesh = ground;
    }

    VehiclePhysics& busAt(const Pose& pose) {
        auto& g = GameObject::Create("Bus");
        g.setTag("Player");
        g.transform().SetPositionAndRotation(pose.position + Vector3(0.f, 0.3f, 0.f), pose.rotation());
        VehiclePhysics& vp = VehiclePhysics::Build(g);
        g.AddComponent<VehiclelInput>();
        return vp;
    }
};

// In every control mode: in tilt mode the pilot tilts the device as a player would.
TEST_F(AutopilotTest, DrivesFromJakartaThroughItsChunkToTheExit) {
  for (const char* mode : {"Tombol", "Tilt"}) {
    SCOPED_TRACE(mode);
    Engine::instance().reset();
    PersistentStore::SetString(Keys::Setir, mode);
    const City& jakarta = *world().city("Jakarta");
    const Chunk& chunk = *world().chunk(jakarta.chunk);
    const Route route = graph().planRoute("Jakarta", "Bandung");
    ASSERT_TRUE(route.found);
    const int ci = world().chunkIndex(jakarta.chunk);
    std::vector<Vector3> lane;
    for (size_t i = 0; i < route.lane.size() && route.laneChunk[i] == ci; ++i) lane.push_back(route.lane[i]);
    const Exit* exit = nullptr;
    for (const RouteStep& st : route.steps)
        if (st.kind == RouteStep::Kind::Cross) {
            exit = &chunk.exits[static_cast<size_t>(st.exit)];
            break;
        }
    ASSERT_NE(exit, nullptr);

    buildChunk(chunk);
    VehiclePhysics& bus = busAt(jakarta.marker);
    auto& pilot = bus.gameObject().AddComponent<app::Autopilot>();
    ASSERT_TRUE(pilot.SetPath(lane));

    float worst = 0.f, top = 0.f, steered = 0.f;
    bool reached = false;
    int steps = 0;
    for (; steps < 60 * 50 * 4 && !reached; ++steps) {
        frames(1, kDt);
        if (steps > 100) worst = std::max(worst, pilot.crossTrackError());
        top = std::max(top, bus.speed());
        steered = std::max(steered, std::fabs(bus.steerInput()));
        reached = inTrigger(*exit, bus.transform().position());
    }
    EXPECT_TRUE(reached);
    EXPECT_LT(worst, 1.f);  // a straight chunk: close to the lane all the way
    EXPECT_GT(top, 16.f);   // 60-80 km/h on the straights
    EXPECT_LT(top, 23.f);
    EXPECT_GT(steered, 0.02f);  // the wheel did the work
  }
}

// The whole trip over every chunk of the route; at each exit the bus is put at the next
// chunk's entry 3 s after touching the trigger, as the trip does behind the black screen.
void driveWholeRoute(AutopilotTest& t, const std::string& from, const std::string& to) {
    const Route route = graph().planRoute(from, to);
    ASSERT_TRUE(route.found);
    for (const std::string& name : route.chunks) t.buildChunk(*world().chunk(name));
    std::vector<const Exit*> exits;
    for (const RouteStep& st : route.steps)
        if (st.kind == RouteStep::Kind::Cross)
            exits.push_back(&world().chunks[static_cast<size_t>(st.chunk)].exits[static_cast<size_t>(st.exit)]);

    VehiclePhysics& bus = t.busAt(world().city(from)->marker);
    auto& pilot = bus.gameObject().AddComponent<app::Autopilot>();
    // The road's own lane, over the shut bridge too: only road surfaces are built here, and
    // the way over the ferry needs the ferry (the binary's EveryTrip runs that way).
    ASSERT_TRUE(pilot.SetPath(route.lane));

    const float dt = AutopilotTest::kDt;
    size_t next = 0;
    float moveAt = -1.f;
    float worst = 0.f;
    const int limit = static_cast<int>((pilot.pathLength() / 5.f + 120.f) / dt);
    int steps = 0;
    for (; steps < limit && !pilot.arrived(); ++steps) {
        Engine::instance().frame(dt);
        const float now = static_cast<float>(steps) * dt;
        const Vector3 p = bus.transform().position();
        if (next < exits.size() && moveAt < 0.f && inTrigger(*exits[next], p)) moveAt = now + 3.f;
        if (moveAt >= 0.f && now >= moveAt) {
            bus.transform().SetPositionAndRotation(exits[next]->entry.position, exits[next]->entry.rotation());
            ++next;
            moveAt = -1.f;
        }
        if (pilot.relocations() == static_cast<int>(next) && steps % 10 == 0) worst = std::max(worst, pilot.crossTrackError());
    }
    EXPECT_TRUE(pilot.arrived()) << "stopped at s=" << pilot.progress() << " of " << pilot.pathLength();
    EXPECT_EQ(next, exits.size());
    EXPECT_EQ(pilot.relocations(), static_cast<int>(exits.size()));
    EXPECT_LT(Vector3::Distance(bus.transform().position(), route.lane.back()), 3.f);
    EXPECT_LT(std::fabs(bus.speed()), 0.5f);
    EXPECT_LT(worst, 1.75f);  // half a lane at most, in the towns' tight corners
}

// Every ordered pair of cities, end to end on the road surfaces.
class EveryRoute : public AutopilotTest, public ::testing::WithParamInterface<std::pair<std::string, std::string>> {};

TEST_P(EveryRoute, ReachesTheDestinationMarker) { driveWholeRoute(*this, GetParam().first, GetParam().second); }

std::vector<std::pair<std::string, std::string>> allPairs() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const City& a : world().cities)
        for (const City& b : world().cities)
            if (a.name != b.name) out.emplace_back(a.name, b.name);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cities, EveryRoute, ::testing::ValuesIn(allPairs()),
                         [](const auto& pair) { return pair.param.first + "_" + pair.param.second; });

// On a flat plain: a straight, a right-hand bend of 30 m radius and a straight again.
TEST_F(AutopilotTest, SlowsForABendFindsItsPlaceAfterBeingMovedAndStopsAtTheEnd) {
    auto plain = std::make_shared<CollisionMesh>();
    const float h = 3000.f;
    plain->vertices = {{-h, 0.f, -h}, {h, 0.f, -h}, {h, 0.f, h}, {-h, 0.f, h}};
    plain->indices = {0, 2, 1, 0, 3, 2};
    GameObject::Create("Plain").AddComponent<MeshCollider>().mesh = plain;
    std::vector<Vector3> lane;
    for (float z = 0.f; z < 400.f; z += 10.f) lane.emplace_back(0.f, 0.f, z);
    for (float a = 0.f; a <= 90.f; a += 5.f)  // centre of the bend at (30, 0, 400)
        lane.emplace_back(30.f - 30.f * std::cos(a * Mathf::Deg2Rad), 0.f, 400.f + 30.f * std::sin(a * Mathf::Deg2Rad));
    for (float x = 40.f; x <= 600.f; x += 10.f) lane.emplace_back(x, 0.f, 430.f);

    VehiclePhysics& bus = busAt(Pose{{0.f, 0.f, 0.f}, 0.f});
    auto& pilot = bus.gameObject().AddComponent<app::Autopilot>();
    ASSERT_TRUE(pilot.SetPath(lane));
    const float bendS = 400.f + 0.25f * 2.f * Mathf::PI * 30.f * 0.5f;  // the bend's middle
    EXPECT_LT(pilot.plannedSpeed(bendS), std::sqrt(pilot.lateralAccel * 30.f) + 0.5f);
    EXPECT_NEAR(pilot.plannedSpeed(200.f), pilot.cruiseSpeed, 0.01f);

    auto run = [&](float untilS) {
        float fastestInBend = 0.f, worst = 0.f;
        for (int i = 0; i < 6000 && pilot.progress() < untilS && !pilot.arrived(); ++i) {
            frames(1, kDt);
            if (std::fabs(pilot.progress() - bendS) < 15.f) fastestInBend = std::max(fastestInBend, bus.speed());
            if (i > 50) worst = std::max(worst, pilot.crossTrackError());
        }
        return std::make_pair(fastestInBend, worst);
    };
    auto moveTo = [&](float s) {  // as a chunk change or a teleport does: no warning
        const auto& p = pilot.path();
        size_t i = 0;
        while (i + 2 < p.size() && Vector3::Distance(p[i], p[0]) < s) ++i;  // the path's first leg is straight
        bus.transform().SetPositionAndRotation(p[i] + Vector3(0.f, 0.3f, 0.f), Quaternion::identity());
    };

    run(150.f);
    moveTo(300.f);  // ahead
    frames(2, kDt);
    EXPECT_EQ(pilot.relocations(), 1);
    EXPECT_NEAR(pilot.progress(), 300.f, 5.f);
    moveTo(100.f);  // and back
    frames(2, kDt);
    EXPECT_EQ(pilot.relocations(), 2);
    EXPECT_NEAR(pilot.progress(), 100.f, 5.f);

    const auto [fastestInBend, worst] = run(1e9f);
    EXPECT_TRUE(pilot.arrived());
    EXPECT_LT(fastestInBend, 8.f);   // slowed for the bend
    EXPECT_GT(fastestInBend, 4.f);
    EXPECT_LT(worst, 1.f);
    frames(100, kDt);  // and stays there
    EXPECT_LT(pilot.remaining(), 1.f);
    EXPECT_LT(std::fabs(bus.speed()), 0.05f);
    EXPECT_GT(TouchControlRig::GetAxis("Horizontal"), -0.01f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Jump"), 1.f);  // parked on the handbrake
}

TEST_F(AutopilotTest, TripRunTakesTheGivenRouteAndEndsAtTheFinishOrInTheSea) {
    {
        app::AutopilotTrip bad("Jakarta", "Atlantis");
        std::string why;
        EXPECT_FALSE(bad.prepare(why));
        EXPECT_NE(why.find("Atlantis"), std::string::npos);
    }
    for (bool sea : {false, true}) {
        Engine::instance().reset();
        app::AutopilotTrip trip("Semarang", "Solo");
        std::string why;
        ASSERT_TRUE(trip.prepare(why));
        EXPECT_EQ(PersistentStore::GetString(Keys::KotaAsal), "Semarang");
        EXPECT_EQ(PersistentStore::GetString(Keys::KotaTujuan), "Solo");
        std::ostringstream out, err;
        frames(1, kDt);
        EXPECT_FALSE(trip.afterFrame(out, err));  // no vehicle yet
        VehiclePhysics& bus = busAt(world().city("Semarang")->marker);
        auto& vm = bus.gameObject().AddComponent<VehicleManager>();
        frames(1, kDt);
        EXPECT_FALSE(trip.afterFrame(out, err));
        auto* pilot = bus.gameObject().GetComponent<app::Autopilot>();
        ASSERT_NE(pilot, nullptr);  // handed to the player's vehicle
        EXPECT_GT(pilot->pathLength(), 1000.f);
        (sea ? vm.Laut : vm.Finish) = true;
        // The sea ends the run at once; the finish a few frames later, once its panel has paid.
        std::optional<int> rc;
        for (int i = 0; i < 6 && !rc; ++i) {
            frames(1, kDt);
            rc = trip.afterFrame(out, err);
            if (sea) break;
        }
        ASSERT_TRUE(rc);
        EXPECT_EQ(*rc, sea ? 1 : 0);
        if (!sea) EXPECT_EQ(out.str().rfind("autopilot: Semarang -> Solo finished in ", 0), 0u) << out.str();
        else EXPECT_NE(err.str().find("sea"), std::string::npos) << err.str();
    }
}

}  // namespace
