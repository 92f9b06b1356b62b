// The farmers' huts among the paddies: a few in every rice field of the shipped world,
// standing over the bunds clear of the roads, solid, and placed by the field's seed.
#include "WorldFixture.h"

#include "content/world/RoadGraph.h"
#include "content/world/River.h"
#include "content/world/WorldMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace lj;
using namespace lj::content::world;
using lj::test::shippedWorld;

namespace {

// Which of the chunk's rice fields (their turned rectangles) holds the point, or -1.
int fieldAt(const Chunk& c, const Vector3& p) {
    for (size_t i = 0; i < c.riceFields.size(); ++i) {
        const RiceField& f = c.riceFields[i];
        const Vector3 fwd = headingOf(f.yaw), right = rightOf(fwd);
        const float dx = p.x - f.centre.x, dz = p.z - f.centre.y;
        if (std::fabs(dx * right.x + dz * right.z) <= f.size.x * 0.5f && std::fabs(dx * fwd.x + dz * fwd.z) <= f.size.y * 0.5f)
            return static_cast<int>(i);
    }
    return -1;
}

// Whether a flat triangle of the paddies' mesh at height y lies under p (its sides included).
bool inWaterAt(const MeshData& paddies, const Vector3& p, float y) {
    auto side = [](const Vector3& a, const Vector3& b, const Vector3& q) { return (b.x - a.x) * (q.z - a.z) - (b.z - a.z) * (q.x - a.x); };
    for (size_t t = 0; t + 2 < paddies.indices.size(); t += 3) {
        const Vector3 &a = paddies.positions[paddies.indices[t]], &b = paddies.positions[paddies.indices[t + 1]],
                      &c = paddies.positions[paddies.indices[t + 2]];
        if (std::fabs(a.y - y) > 0.01f || std::fabs(b.y - y) > 0.01f || std::fabs(c.y - y) > 0.01f) continue;
        const float s0 = side(a, b, p), s1 = side(b, c, p), s2 = side(c, a, p);
        constexpr float e = 0.05f;
        if ((s0 >= -e && s1 >= -e && s2 >= -e) || (s0 <= e && s1 <= e && s2 <= e)) return true;
    }
    return false;
}

std::vector<Vector3> hutsOf(const Chunk& c) {
    std::vector<Vector3> out;
    for (const Solid& s : buildFarmHuts(TerrainSampler(c)).solids) out.push_back(s.centre);
    return out;
}

// Every hut of the chunk clear of every road by more than its own reach beyond the verge.
void expectClearOfRoads(const Chunk& c, const MeshData& huts) {
    for (const Solid& s : huts.solids) {
        const RoadHit h = closestPointOnRoad(c, s.centre);
        ASSERT_TRUE(h);
        const Road& r = c.roads[static_cast<size_t>(h.road)];
        EXPECT_GT(h.distance, r.halfWidth() + r.shoulder + 0.5f * std::hypot(s.size.x, s.size.z)) << c.name << " on " << r.id;
    }
    for (const Vector3& p : huts.positions) {
        const RoadHit h = closestPointOnRoad(c, p);
        const Road& r = c.roads[static_cast<size_t>(h.road)];
        EXPECT_GT(h.distance, r.halfWidth() + r.shoulder) << c.name << " hut over " << r.id;
    }
}

}  // namespace

TEST(FarmHuts, AFewStandOnThePaddiesOfEveryRiceFieldAndNowhereElse) {
    int fields = 0;
    for (const Chunk& c : shippedWorld().chunks) {
        SCOPED_TRACE(c.name);
        const TerrainSampler t(c);
        const MeshData huts = buildFarmHuts(t);
        if (c.riceFields.empty()) {
            EXPECT_TRUE(huts.empty());
            EXPECT_TRUE(huts.solids.empty());
            continue;
        }
        const MeshData paddies = buildRiceFields(t);
        std::vector<int> perField(c.riceFields.size(), 0);
        for (const Solid& s : huts.solids) {
            EXPECT_EQ(s.shape, Solid::Shape::Box);
            EXPECT_TRUE(s.soft) << "a bamboo hut thuds";
            EXPECT_GT(s.size.y, 2.5f) << "taller than a bus's bumper, so it stops it";
            const int f = fieldAt(c, s.centre);
            ASSERT_GE(f, 0) << "a hut outside the rice fields at " << s.centre.x << ", " << s.centre.z;
            ++perField[static_cast<size_t>(f)];
            // Its stilts stand in the paddies: under it lies their water, at their foot.
            const float foot = s.centre.y - s.size.y * 0.5f + 0.3f;
            EXPECT_TRUE(inWaterAt(paddies, s.centre, foot)) << "a hut away from the paddies at " << s.centre.x << ", " << s.centre.z;
            for (const River& r : t.rivers()) EXPECT_EQ(r.wetness(s.centre.x, s.centre.z), 0.f) << "a hut in the river";
            for (const Solid& o : huts.solids)
                if (&o != &s && fieldAt(c, o.centre) == f) {
                    EXPECT_GT(Vector3::Distance(o.centre, s.centre), 40.f);
                }
        }
        for (size_t f = 0; f < perField.size(); ++f) {
            EXPECT_GE(perField[f], 1) << "field " << f;
            EXPECT_LE(perField[f], 4) << "field " << f;
            ++fields;
        }
        expectClearOfRoads(c, huts);
    }
    EXPECT_GE(fields, 5);
}

// The same field always has the same huts; its seed moves them, and only its own.
TEST(FarmHuts, AFieldsSeedPlacesItsOwnHuts) {
    const auto& chunks = shippedWorld().chunks;
    const auto it = std::find_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.riceFields.size() >= 2; });
    ASSERT_NE(it, chunks.end());
    const Chunk& c = *it;
    const std::vector<Vector3> before = hutsOf(c);
    EXPECT_EQ(hutsOf(c), before);
    Chunk reseeded = c;
    reseeded.riceFields[0].seed += 977u;
    const std::vector<Vector3> after = hutsOf(reseeded);
    std::vector<Vector3> firstBefore, firstAfter, otherBefore, otherAfter;
    for (const Vector3& p : before) (fieldAt(c, p) == 0 ? firstBefore : otherBefore).push_back(p);
    for (const Vector3& p : after) (fieldAt(c, p) == 0 ? firstAfter : otherAfter).push_back(p);
    EXPECT_NE(firstAfter, firstBefore);
    EXPECT_EQ(otherAfter, otherBefore);
}

// A field laid across a road: its huts keep off the road and its verges.
TEST(FarmHuts, NoneOnARoadThroughTheField) {
    const auto& chunks = shippedWorld().chunks;
    const auto it = std::find_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return !c.riceFields.empty(); });
    ASSERT_NE(it, chunks.end());
    Chunk c = *it;
    c.towns.clear();  // the paddies reach the road wherever it runs
    const Road& r = c.roads.front();
    const Vector3 mid = r.centre.at(r.centre.length() * 0.5f);
    c.riceFields = {RiceField{{mid.x, mid.z}, {360.f, 360.f}, 0.f, 5u}};
    const MeshData huts = buildFarmHuts(TerrainSampler(c));
    EXPECT_FALSE(huts.solids.empty());
    expectClearOfRoads(c, huts);
}
