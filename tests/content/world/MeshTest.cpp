// The CPU geometry of every shipped chunk: sound meshes of a modest size, the
// ground meeting the road without poking through it, and nothing built on the
// road or in the sea.
#include "WorldFixture.h"

#include "content/world/WorldMesh.h"

using namespace lj;
using namespace lj::content::world;
using lj::test::shippedWorld;

namespace {

const std::vector<ChunkGeometry>& shippedGeometry() {
    static const std::vector<ChunkGeometry> g = [] {
        std::vector<ChunkGeometry> out;
        for (const Chunk& c : shippedWorld().chunks) out.push_back(buildChunkGeometry(c));
        return out;
    }();
    return g;
}

// Height of the terrain mesh itself (its triangles, not the function) at x, z.
float meshHeight(const MeshData& m, const Chunk& c, float x, float z) {
    const Rect& g = c.region;
    const float step = c.terrain.gridSpacing;
    const int nx = static_cast<int>(std::ceil(g.width() / step - 1e-3f));
    const size_t vx = static_cast<size_t>(nx) + 1;
    const int i = std::clamp(static_cast<int>((x - g.minX) / step), 0, nx - 1);
    const int j = std::max(0, static_cast<int>((z - g.minZ) / step));
    const size_t a = static_cast<size_t>(j) * vx + static_cast<size_t>(i);
    const Vector3 p00 = m.positions[a], p10 = m.positions[a + 1], p01 = m.positions[a + vx], p11 = m.positions[a + vx + 1];
    const float u = (x - p00.x) / (p10.x - p00.x), v = (z - p00.z) / (p01.z - p00.z);
    // The cell is split along its (0,0)-(1,1) diagonal.
    if (v >= u) return p00.y + (p11.y - p01.y) * u + (p01.y - p00.y) * v;
    return p00.y + (p10.y - p00.y) * u + (p11.y - p10.y) * v;
}

}  // namespace

TEST(WorldMesh, EveryChunkBuildsSoundMeshesOfAModestSize) {
    const World& w = shippedWorld();
    const auto& geo = shippedGeometry();
    for (size_t k = 0; k < w.chunks.size(); ++k) {
        const Chunk& c = w.chunks[k];
        const ChunkGeometry& g = geo[k];
        SCOPED_TRACE(c.name);
        EXPECT_LT(g.triangleCount(), 150000u);
        EXPECT_GT(g.triangleCount(), 20000u);
        for (const MeshData& m : g.meshes) {
            SCOPED_TRACE(m.material);
            const size_t n = m.positions.size();
            ASSERT_EQ(m.normals.size(), n);
            ASSERT_EQ(m.uvs.size(), n);
            ASSERT_EQ(m.colors.size(), n);
            ASSERT_EQ(m.indices.size() % 3, 0u);
            for (uint32_t i : m.indices) ASSERT_LT(i, n);
            int disagree = 0;
            for (size_t t = 0; t < m.indices.size(); t += 3) {
                const Vector3 &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]], &cc = m.positions[m.indices[t + 2]];
                ASSERT_TRUE(a.isFinite() && b.isFinite() && cc.isFinite());
                const Vector3 face = Vector3::Cross(b - a, cc - a);
                if (face.sqrMagnitude() < 1e-10f) continue;
                if (Vector3::Dot(face, m.normals[m.indices[t]]) <= 0.f) ++disagree;
            }
            EXPECT_EQ(disagree, 0) << "triangles wound against their normals";
            for (const Vector3& nrm : m.normals) ASSERT_NEAR(nrm.magnitude(), 1.f, 1e-3f);
        }
        for (const char* want : {"terrain", "road_asphalt", "road_shoulder", "road_marking", "tree"})
            EXPECT_NE(g.find(want), nullptr) << want;
        EXPECT_EQ(g.find("building") != nullptr, !c.towns.empty());
        EXPECT_EQ(g.find("roof") != nullptr, !c.towns.empty());
        EXPECT_EQ(g.find("sea") != nullptr, c.terrain.hasWater);
        EXPECT_EQ(g.find("ricefield") != nullptr, !c.riceFields.empty());
        EXPECT_EQ(g.signs.size(), c.signs.size());
    }
}

TEST(WorldMesh, GroundMeshMeetsTheRoadWithoutPokingThrough) {
    const World& w = shippedWorld();
    const auto& geo = shippedGeometry();
    for (size_t k = 0; k < w.chunks.size(); ++k) {
        const Chunk& c = w.chunks[k];
        const MeshData* terrain = geo[k].find("terrain");
        ASSERT_NE(terrain, nullptr);
        for (const Road& r : c.roads) {
            const float span = r.halfWidth() + r.shoulder;
            for (float s = 0.f; s <= r.centre.length(); s += 3.f) {
                const Vector3 p = r.centre.at(s);
                const Vector3 right = rightOf(r.centre.tangentAt(s));
                for (float off = -span; off <= span; off += span / 4.f) {
                    const Vector3 q = p + right * off;
                    if (!c.region.contains(q.x, q.z, -0.1f)) continue;
                    const float h = meshHeight(*terrain, c, q.x, q.z);
                    EXPECT_LT(h, p.y + 0.04f) << c.name << " " << r.id << " s=" << s << ": ground above the road";
                    EXPECT_GT(h, p.y - 0.3f) << c.name << " " << r.id << " s=" << s << ": road floating";
                }
            }
        }
    }
}

TEST(WorldMesh, RoadSurfaceAndPaintFollowTheRoad) {
    const World& w = shippedWorld();
    const auto& geo = shippedGeometry();
    for (size_t k = 0; k < w.chunks.size(); ++k) {
        const Chunk& c = w.chunks[k];
        for (const char* mat : {"road_asphalt", "road_marking"}) {
            const MeshData* m = geo[k].find(mat);
            ASSERT_NE(m, nullptr);
            for (size_t i = 0; i < m->positions.size(); i += 7) {
                const Vector3& p = m->positions[i];
                const RoadHit h = closestPointOnRoad(c, p);
                const Road& r = c.roads[static_cast<size_t>(h.road)];
                EXPECT_LT(h.distance, r.halfWidth() + 0.1f) << c.name << " " << mat;
                EXPECT_NEAR(p.y, h.point.y, 0.1f) << c.name << " " << mat;
                EXPECT_GT(p.y, h.point.y) << c.name << " " << mat << " below the road line";
            }
        }
    }
}

TEST(WorldMesh, NothingStandsOnTheRoadOrInTheSea) {
    const World& w = shippedWorld();
    const auto& geo = shippedGeometry();
    for (size_t k = 0; k < w.chunks.size(); ++k) {
        const Chunk& c = w.chunks[k];
        for (const char* mat : {"building", "tree", "palm", "ricefield"}) {
            const MeshData* m = geo[k].find(mat);
            if (!m) continue;
            for (size_t i = 0; i < m->positions.size(); i += 3) {
                const Vector3& p = m->positions[i];
                const RoadHit h = closestPointOnRoad(c, p);
                const Road& r = c.roads[static_cast<size_t>(h.road)];
                // Palm fronds may reach over the verge, never over the asphalt.
                EXPECT_GT(h.distance, r.halfWidth() + r.shoulder * (std::string(mat) == "palm" ? 0.f : 1.f))
                    << c.name << " " << mat << " on " << r.id;
                EXPECT_GT(p.y, c.terrain.seaLevel) << c.name << " " << mat << " in the sea";
            }
        }
    }
}

TEST(WorldMesh, TheSameChunkAlwaysLooksTheSame) {
    const Chunk& c = *shippedWorld().chunk("Terrain13");
    const ChunkGeometry a = buildChunkGeometry(c), b = buildChunkGeometry(c);
    ASSERT_EQ(a.meshes.size(), b.meshes.size());
    for (size_t i = 0; i < a.meshes.size(); ++i) {
        EXPECT_EQ(a.meshes[i].material, b.meshes[i].material);
        EXPECT_EQ(a.meshes[i].indices, b.meshes[i].indices);
        ASSERT_EQ(a.meshes[i].positions.size(), b.meshes[i].positions.size());
        for (size_t k = 0; k < a.meshes[i].positions.size(); ++k) ASSERT_EQ(a.meshes[i].positions[k], b.meshes[i].positions[k]);
    }
}

TEST(WorldMesh, CityBoardsStandBesideTheRoadFacingTheTraffic) {
    const World& w = shippedWorld();
    const auto& geo = shippedGeometry();
    for (const City& city : w.cities) {
        const int k = w.chunkIndex(city.chunk);
        const auto& boards = geo[static_cast<size_t>(k)].signs;
        const auto it = std::find_if(boards.begin(), boards.end(), [&](const SignBoard& b) { return b.text == city.name; });
        ASSERT_NE(it, boards.end()) << city.name;
        EXPECT_LT(Vector3::Distance(it->pose.position, city.marker.position), 80.f) << city.name;
        const Chunk& c = w.chunks[static_cast<size_t>(k)];
        const RoadHit h = closestPointOnRoad(c, it->pose.position);
        const Road& r = c.roads[static_cast<size_t>(h.road)];
        EXPECT_GT(h.distance, r.halfWidth() + r.shoulder) << city.name;
        // Its face turns toward the buses arriving at the marker (which drive
        // against the way the marker faces), on their left-hand verge.
        const Vector3 arriving = -city.marker.forward();
        EXPECT_LT(Vector3::Dot(it->pose.forward(), arriving), -0.99f) << city.name;
        EXPECT_LT(Vector3::Dot(it->pose.position - h.point, rightOf(arriving)), 0.f) << city.name;
    }
}
