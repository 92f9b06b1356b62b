// Routes over the road network: every ordered pair of cities can be driven,
// chunk by chunk through exits that exist, in the lane a bus keeps to.
#include "WorldFixture.h"

#include "platform/core/Log.h"

using namespace lj;
using namespace lj::content::world;
using lj::test::inTrigger;
using lj::test::shippedGraph;
using lj::test::shippedWorld;

namespace {

const char* const kCities[] = {"Jakarta", "Bandung", "Semarang", "Solo", "Yogyakarta", "Surabaya", "Malang", "Banyuwangi"};

void checkRoute(const World& w, const Route& r, const City& from, const City& to) {
    ASSERT_TRUE(r.found);
    ASSERT_FALSE(r.chunks.empty());
    EXPECT_EQ(r.chunks.front(), from.chunk);
    EXPECT_EQ(r.chunks.back(), to.chunk);
    ASSERT_GE(r.lane.size(), 2u);
    ASSERT_EQ(r.lane.size(), r.laneChunk.size());
    EXPECT_LT(Vector3::Distance(r.lane.front(), from.marker.position), 0.5f) << "starts at the origin's marker";
    // It ends level with the destination's marker, in the lane that arrives
    // there (the marker itself faces the way out), so it runs through the arch.
    const Chunk& dest = *w.chunk(to.chunk);
    const Road& destRoad = *dest.road(to.road);
    float lat = 0.f;
    const float sEnd = destRoad.centre.project(r.lane.back().x, r.lane.back().z, &lat);
    const float sMarker = destRoad.centre.project(to.marker.position.x, to.marker.position.z, nullptr);
    EXPECT_NEAR(sEnd, sMarker, 0.5f) << "ends at the destination's marker";
    EXPECT_LT(lat, destRoad.halfWidth());
    // It leaves the way the origin's marker faces.
    Vector3 first = r.lane[1] - r.lane[0];
    first.y = 0.f;
    EXPECT_GT(Vector3::Dot(first.normalized(), from.marker.forward()), 0.99f);

    // Consecutive chunks are joined by a crossing through an exit of the first
    // that names the second; the lane runs through that exit's trigger just before.
    size_t chunkPos = 0;
    size_t lanePos = 0;
    float driven = 0.f;
    for (size_t i = 0; i < r.steps.size(); ++i) {
        const RouteStep& st = r.steps[i];
        const Chunk& c = w.chunks[static_cast<size_t>(st.chunk)];
        if (st.kind == RouteStep::Kind::Drive) {
            driven += std::fabs(st.toS - st.fromS);
            continue;
        }
        ASSERT_GE(st.exit, 0);
        ASSERT_LT(static_cast<size_t>(st.exit), c.exits.size());
        const Exit& e = c.exits[static_cast<size_t>(st.exit)];
        ASSERT_LT(chunkPos + 1, r.chunks.size());
        EXPECT_EQ(r.chunks[chunkPos], c.name);
        EXPECT_EQ(r.chunks[chunkPos + 1], e.nextScene);
        ++chunkPos;
        // The drive before the crossing ends at the exit's road end, the one after
        // starts at the entry's road end.
        ASSERT_GT(i, 0u);
        ASSERT_LT(i + 1, r.steps.size());
        const RouteStep& before = r.steps[i - 1];
        const RouteStep& after = r.steps[i + 1];
        EXPECT_EQ(c.roads[static_cast<size_t>(before.road)].id, e.road);
        const Chunk& n = w.chunks[static_cast<size_t>(after.chunk)];
        EXPECT_EQ(n.name, e.nextScene);
        EXPECT_EQ(n.roads[static_cast<size_t>(after.road)].id, e.entryRoad);
        bool through = false;
        for (; lanePos < r.lane.size() && r.laneChunk[lanePos] == st.chunk; ++lanePos)
            through = through || inTrigger(e, r.lane[lanePos]);
        // Lane points are spaced up to 10 m; look between them too.
        for (size_t k = 1; k < r.lane.size() && !through; ++k)
            for (float f = 0.f; f <= 1.f && !through; f += 0.1f)
                through = r.laneChunk[k] == st.chunk && inTrigger(e, Vector3::LerpUnclamped(r.lane[k - 1], r.lane[k], f));
        EXPECT_TRUE(through) << "the lane misses the trigger of " << c.name << " " << e.id;
    }
    EXPECT_EQ(chunkPos + 1, r.chunks.size());
    EXPECT_NEAR(driven, r.length, 1.f);

    // Within each chunk the lane touches no trigger but the one it leaves by: a
    // bus following it never loads a chunk it does not mean to.
    for (size_t k = 0; k + 1 < r.lane.size(); ++k) {
        if (r.laneChunk[k] != r.laneChunk[k + 1]) continue;
        const Chunk& c = w.chunks[static_cast<size_t>(r.laneChunk[k])];
        const Exit* used = nullptr;
        for (const RouteStep& st : r.steps)
            if (st.kind == RouteStep::Kind::Cross && st.chunk == r.laneChunk[k]) used = &c.exits[static_cast<size_t>(st.exit)];
        for (const Exit& e : c.exits) {
            if (&e == used) continue;
            for (float f = 0.f; f <= 1.f; f += 0.25f)
                EXPECT_FALSE(inTrigger(e, Vector3::LerpUnclamped(r.lane[k], r.lane[k + 1], f)))
                    << from.name << " to " << to.name << " brushes " << c.name << " " << e.id;
        }
        // No jumps inside a chunk.
        EXPECT_LT(Vector3::Distance(r.lane[k], r.lane[k + 1]), 16.f) << c.name;
    }
}

}  // namespace

TEST(Route, EveryOrderedPairOfCitiesCanBeDriven) {
    const World& w = shippedWorld();
    const RoadGraph& g = shippedGraph();
    int pairs = 0;
    for (const char* a : kCities)
        for (const char* b : kCities) {
            if (std::string(a) == b) continue;
            SCOPED_TRACE(std::string(a) + " to " + b);
            const Route r = g.planRoute(a, b);
            checkRoute(w, r, *w.city(a), *w.city(b));
            ++pairs;
        }
    EXPECT_EQ(pairs, 56);
}

TEST(Route, TakesTheRoadsAJavaneseDriverWould) {
    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string> chunks;
    };
    const Case cases[] = {
        {"Jakarta", "Bandung", {"Terrain2", "Terrain9", "Terrain10", "Terrain11"}},
        {"Bandung", "Jakarta", {"Terrain11", "Terrain10", "Terrain9", "Terrain2"}},
        {"Jakarta", "Semarang", {"Terrain2", "Terrain3", "Terrain4", "Terrain5"}},
        {"Semarang", "Solo", {"Terrain5", "Terrain13"}},
        {"Solo", "Yogyakarta", {"Terrain13"}},
        {"Surabaya", "Malang", {"Terrain7", "Terrain15"}},
        {"Yogyakarta", "Malang", {"Terrain13", "Terrain14", "Terrain15"}},
        {"Banyuwangi", "Jakarta", {"Terrain16", "Terrain8", "Terrain7", "Terrain6", "Terrain5", "Terrain4", "Terrain3", "Terrain2"}},
    };
    for (const Case& c : cases) {
        const Route r = shippedGraph().planRoute(c.from, c.to);
        ASSERT_TRUE(r.found) << c.from << " to " << c.to;
        EXPECT_EQ(r.chunks, c.chunks) << c.from << " to " << c.to;
    }
}

TEST(Route, ShortestWayIsTaken) {
    // Going there and back costs the same: every road is two-way and the cities
    // are reached from the junction the same way they are left.
    for (const char* a : kCities)
        for (const char* b : kCities) {
            if (std::string(a) == b) continue;
            const Route there = shippedGraph().planRoute(a, b);
            const Route back = shippedGraph().planRoute(b, a);
            EXPECT_NEAR(there.length, back.length, 1.f) << a << " / " << b;
        }
}

TEST(Route, UnknownCityGivesNoRouteAndALogLine) {
    LogCapture log;
    const Route r = shippedGraph().planRoute("Jakarta", "Atlantis");
    EXPECT_FALSE(r.found);
    EXPECT_TRUE(r.chunks.empty());
    EXPECT_TRUE(r.lane.empty());
    EXPECT_TRUE(log.contains("Atlantis"));
}

TEST(Route, SameCityIsAnEmptyTrip) {
    const Route r = shippedGraph().planRoute("Malang", "Malang");
    ASSERT_TRUE(r.found);
    EXPECT_NEAR(r.length, 0.f, 1e-3f);
    EXPECT_EQ(r.chunks, std::vector<std::string>{"Terrain15"});
}

TEST(Route, ClosestPointOnRoadFindsTheRoadUnderAPoint) {
    const World& w = shippedWorld();
    const City* c = w.city("Bandung");
    const WorldRoadHit h = closestPointOnRoad(w, c->marker.position + Vector3(3.f, 0.f, 0.f));
    ASSERT_TRUE(h);
    EXPECT_EQ(w.chunks[static_cast<size_t>(h.chunk)].name, "Terrain11");
    EXPECT_EQ(w.chunks[static_cast<size_t>(h.chunk)].roads[static_cast<size_t>(h.hit.road)].id, "bandung");
    EXPECT_LT(h.hit.distance, 5.f);
}

TEST(Route, GraphHasJunctionsDeadEndsAndSeams) {
    const RoadGraph& g = shippedGraph();
    int deadEnds = 0, junctions = 0, seams = 0;
    for (const GraphNode& n : g.nodes()) {
        if (n.seam) ++seams;
        else if (n.roadEnds == 1) ++deadEnds;
        else if (n.roadEnds >= 3) ++junctions;
    }
    EXPECT_EQ(deadEnds, 8) << "one terminal per city";
    EXPECT_EQ(seams, 32) << "sixteen seams, an exit each way";
    EXPECT_GE(junctions, 7);
    // Each road edge offers a lane each way, on the left of its direction.
    for (size_t i = 0; i < g.edges().size(); ++i) {
        const GraphEdge& e = g.edges()[i];
        if (e.kind != GraphEdge::Kind::Road) {
            EXPECT_TRUE(g.lanePolyline(static_cast<int>(i), true).empty());
            continue;
        }
        for (bool fwd : {true, false}) {
            const auto lane = g.lanePolyline(static_cast<int>(i), fwd);
            ASSERT_GE(lane.size(), 2u);
            const Vector3 a = g.nodes()[static_cast<size_t>(fwd ? e.from : e.to)].position;
            Vector3 dir = lane[1] - lane[0];
            dir.y = 0.f;
            EXPECT_LT(Vector3::Dot(lane[0] - a, rightOf(dir.normalized())), 0.f) << "keeps left";
            EXPECT_LT(Vector3::Distance(Vector3(lane[0].x, a.y, lane[0].z), a), 12.f);
        }
    }
}
