// What the roads and fields carry besides the towns: direction signs that name the cities
// ahead with their distances on the network, kilometre posts, speed bumps in towns, and
// rice terraces that never let the ground show through.
#include "WorldFixture.h"

#include "content/world/RouteSigns.h"
#include "content/world/WorldMesh.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace lj;
using namespace lj::content::world;
using lj::test::shippedGraph;
using lj::test::shippedWorld;

namespace {

// Splits on newlines, which getline drops. Empty text gives no lines and a final newline adds
// none, but a blank line in the middle is kept as an empty string and then fails the caller's
// pattern.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

}  // namespace

TEST(RouteFurniture, DirectionSignsNameKnownCitiesNearestFirstOffTheRoad) {
    const std::regex line(R"(([A-Za-z]+) ([0-9]+) km)");
    int signs = 0;
    for (const Chunk& c : shippedWorld().chunks) {
        SCOPED_TRACE(c.name);
        for (const Sign& s : c.signs) {
            if (s.kind != "arah") continue;
            ++signs;
            const std::vector<std::string> lines = linesOf(s.text);
            ASSERT_FALSE(lines.empty());
            EXPECT_LE(lines.size(), 3u);
            // Starting at 0 lets the first line pass whatever its distance. Equal distances on
            // neighbouring lines are allowed; only a drop fails.
            int last = 0;
            for (const std::string& l : lines) {
                std::smatch m;
                // The whole line must match, so a name with a space or a hyphen fails here. It has
                // to be an assertion, because the groups of m are read just below.
                ASSERT_TRUE(std::regex_match(l, m, line)) << l;
                EXPECT_NE(shippedWorld().city(m[1].str()), nullptr) << l;
                const int km = std::stoi(m[2].str());
                EXPECT_GE(km, 1);
                EXPECT_GE(km, last) << s.text;
                last = km;
            }
            // The whole board, across its face, stands beside the roads.
            const Vector3 across = rightOf(headingOf(s.pose.yaw)) * (boardWidth(s) * 0.5f);
            // Each end is measured against its own nearest road: a board 4 m wide is tested 2 m to
            // either side of its post, where one end could reach over a shoulder though the centre
            // is clear.
            for (const Vector3& p : {s.pose.position - across, s.pose.position + across}) {
                const RoadHit h = closestPointOnRoad(c, p);
                ASSERT_TRUE(h);
                const Road& r = c.roads[static_cast<size_t>(h.road)];
                EXPECT_GT(h.distance, r.halfWidth() + r.shoulder) << s.text;
            }
        }
    }
    // Without a minimum, a world with no such signs would pass with nothing tested.
    EXPECT_GT(signs, 10);
}

// Compares two answers to one question: what citiesAhead finds from a city's marker, and the
// length of the route the graph plans between the same two cities.
TEST(RouteFurniture, TheDistanceAheadIsTheDrivenRoutesLength) {
    const World& w = shippedWorld();
    int checked = 0;
    for (const City& from : w.cities) {
        const int ci = w.chunkIndex(from.chunk);
        const Chunk& c = w.chunks[static_cast<size_t>(ci)];
        const int ri = c.roadIndex(from.road);
        ASSERT_GE(ri, 0) << from.name;
        const Road& r = c.roads[static_cast<size_t>(ri)];
        float d = 0.f;
        const float s = r.centre.project(from.marker.position.x, from.marker.position.z, &d);
        // The marker's facing picks the direction along the centre line: a positive dot product
        // with the tangent means increasing s.
        const bool forward = Vector3::Dot(r.centre.tangentAt(s), from.marker.forward()) > 0.f;
        for (const CityAhead& a : citiesAhead(w, ci, ri, s, forward)) {
            const Route route = shippedGraph().planRoute(from.name, a.name);
            // A route that sets off the other way is a different journey, so its length says
            // nothing about this one. The empty check must come before front().
            if (!route.found || route.steps.empty() || route.steps.front().forward() != forward) continue;
            SCOPED_TRACE(from.name + " to " + a.name);
            // The fixed 60 m keeps short routes from failing on small offsets, while the share
            // grows with length: a 10 km route may differ by 360 m.
            EXPECT_NEAR(a.metres, route.length, 0.03f * route.length + 60.f);
            ++checked;
        }
    }
    EXPECT_GT(checked, 3);
}

TEST(RouteFurniture, DistanceLinesRoundToWholeKilometresAndNeverSayZero) {
    const struct {
        float metres;
        const char* want;
    } cases[] = {{120.f, "Bandung 1 km"}, {1499.f, "Bandung 1 km"}, {1500.f, "Bandung 2 km"}, {45200.f, "Bandung 45 km"}};
    // 1499 and 1500 straddle the rounding step, and 120 m would round to 0 but is held at 1.
    for (const auto& k : cases) EXPECT_EQ(distanceLine({"Bandung", k.metres}), k.want);
}

TEST(RouteFurniture, SpeedBumpsLieLowOnTheAsphaltOfTowns) {
    int chunksWithBumps = 0;
    for (const Chunk& c : shippedWorld().chunks) {
        SCOPED_TRACE(c.name);
        const TerrainSampler t(c);
        const MeshData bumps = buildSpeedBumps(t);
        // A chunk without towns must have no bumps, but one with towns may also have none and is
        // then skipped.
        if (c.towns.empty()) {
            EXPECT_TRUE(bumps.empty());
        }
        if (bumps.empty()) continue;
        ++chunksWithBumps;
        for (const Vector3& p : bumps.positions) {
            const RoadHit h = closestPointOnRoad(c, p);
            ASSERT_TRUE(h);
            const Road& r = c.roads[static_cast<size_t>(h.road)];
            EXPECT_LE(h.distance, r.halfWidth() + 0.01f);
            // A gentle hump: at most a few centimetres over the road surface.
            EXPECT_GE(p.y, h.point.y);
            // Measured from the road's line at the nearest point, not from the asphalt mesh.
            EXPECT_LE(p.y, h.point.y + 0.13f);
            bool inTown = false;
            // The town's centre is a ground point, so its y is compared with the world's z. Lying
            // within one town's radius is enough.
            for (const Town& town : c.towns) inTown = inTown || std::hypot(p.x - town.centre.x, p.z - town.centre.y) < town.radius;
            EXPECT_TRUE(inTown);
        }
    }
    EXPECT_GT(chunksWithBumps, 3);
}

TEST(RouteFurniture, PaddiesStandOnTheirTerracesAboveTheGround) {
    for (const Chunk& c : shippedWorld().chunks) {
        if (c.riceFields.empty()) continue;
        SCOPED_TRACE(c.name);
        const TerrainSampler t(c);
        const MeshData m = buildRiceFields(t);
        ASSERT_FALSE(m.empty());
        int levels = 0;
        std::vector<float> seen;
        for (size_t i = 0; i < m.positions.size(); ++i) {
            // 0.99 lets through faces tilted by up to about 8 degrees.
            if (m.normals[i].y < 0.99f) continue;  // risers and banks reach down to the ground
            const Vector3& p = m.positions[i];
            EXPECT_GE(p.y, t.heightAt(p.x, p.z) - 0.01f) << p.x << ", " << p.z;
            // Heights are compared exactly, so vertices share a level only when their y is the
            // same float.
            if (std::find(seen.begin(), seen.end(), p.y) == seen.end()) seen.push_back(p.y), ++levels;
        }
        // Levels are counted over the chunk's whole mesh, not per field.
        EXPECT_GT(levels, 1);
    }
}
