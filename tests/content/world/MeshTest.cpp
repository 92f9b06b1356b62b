// The CPU geometry of every shipped chunk: sound meshes of a modest size, the
// ground meeting the road without poking through it, and nothing built on the
// road or in the sea.
#include "WorldFixture.h"

#include "content/world/River.h"

#include "content/world/TownMesh.h"
#include "content/world/WorldMesh.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <string>
#include <vector>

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
    // The grid's lines, read off the mesh: its first row, and the first vertex of each row.
    const float z0 = c.region.minZ;
    size_t vx = 0;
    while (vx < m.positions.size() && std::fabs(m.positions[vx].z - z0) < 1e-3f) ++vx;
    std::vector<float> xs, zs;
    for (size_t k = 0; k < vx; ++k) xs.push_back(m.positions[k].x);
    for (size_t k = 0; k < m.positions.size(); k += vx) zs.push_back(m.positions[k].z);
    auto cell = [](const std::vector<float>& lines, float v) {
        const auto it = std::upper_bound(lines.begin(), lines.end(), v);
        return static_cast<size_t>(std::clamp<long>(static_cast<long>(it - lines.begin()) - 1, 0, static_cast<long>(lines.size()) - 2));
    };
    const size_t i = cell(xs, x), j = cell(zs, z);
    const size_t a = j * vx + i;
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
        // The far trees stand in for the detailed ones, tile by tile, so the chunk's size
        // is what it shows at once: without them.
        size_t shown = g.triangleCount();
        for (const MeshData& m : g.meshes)
            if (m.drawnFrom > 0.f) shown -= m.triangleCount();
        EXPECT_LT(shown, 150000u);
        EXPECT_GT(shown, 20000u);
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
        EXPECT_EQ(g.find("hut") != nullptr, !c.riceFields.empty());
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
        const std::vector<River> rivers = riversOf(c);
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
                    // Over a river the road is a bridge, with the water under it; the ground's
                    // grid reaches one cell on under its ends, where the banks fall away.
                    bool bridge = false;
                    const float cell = c.terrain.gridSpacing * 1.5f;
                    for (const River& v : rivers)
                        for (const float d : {-cell, 0.f, cell}) {
                            const Vector3 e = q + r.centre.tangentAt(s) * d;
                            bridge = bridge || v.wetness(e.x, e.z) > 0.f;
                        }
                    if (bridge) continue;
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
        for (const char* mat : {"building", "tree", "palm", "ricefield", "hut"}) {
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

namespace {

// A mesh's extent on the ground: min x, min z, max x, max z.
std::array<float, 4> groundBox(const MeshData& m) {
    std::array<float, 4> b{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                           std::numeric_limits<float>::lowest()};
    for (const Vector3& p : m.positions) b = {std::min(b[0], p.x), std::min(b[1], p.z), std::max(b[2], p.x), std::max(b[3], p.z)};
    return b;
}

// A group of meshes that comes twice, as the chunk's builders make it: its detailed
// version (drawn up to `reach`), its cheap one (beyond), and what has no cheap version.
struct TwoVersions {
    const char* what;
    std::vector<MeshData> meshes;
    std::vector<std::string> nearOnly;  // materials with no far version
    float reach;
    float share;  // the cheap version's triangles at most this share of the detailed one's
    float slack;  // metres a cheap tile may reach past its detailed tile on the ground
};

std::vector<TwoVersions> twoVersionsOf(const Chunk& c) {
    const TerrainSampler t(c);
    const TownDetail town = buildTownDetail(t);
    // The cheap crowns are cones as wide as the lumpy ones on average: some reach a little
    // past, by less than the versions' overlap makes up for (the distance to a box grown by
    // s on each side falls by at most s times the square root of two).
    const float overlapReach = kVersionOverlap / std::sqrt(2.f);
    return {{"trees", buildVegetation(t), {}, kTreeDetailDistance, 0.6f, overlapReach},
            {"houses", buildBuildings(t, nullptr, &town.footprints), {"concrete"}, kHouseDetailDistance, 0.5f, 0.01f},
            {"town", town.meshes, {"wire"}, kHouseDetailDistance, 0.7f, 0.01f}};
}

}  // namespace

// Trees, palms, the houses and the towns' other buildings come twice: detailed up to their
// detail distance, and beyond it a cheap version of the same things in the same places,
// with a fraction of the triangles and no colliders of its own (the detailed one carries
// them). Both are cut on one grid and each thing goes whole to one tile, so a cheap tile
// stays within the detailed tile it stands for: where one version stops being drawn the
// other starts, with no gap in between.
TEST(WorldMesh, DistantThingsAreCheapVersionsOfTheSameThings) {
    const World& w = shippedWorld();
    std::map<std::string, int> pairs;
    for (const Chunk& c : w.chunks) {
        for (const TwoVersions& g : twoVersionsOf(c)) {
            SCOPED_TRACE(c.name + " " + g.what);
            size_t detailedTris = 0, cheapTris = 0;
            std::map<std::string, std::pair<const MeshData*, const MeshData*>> byMaterial;
            for (const MeshData& m : g.meshes) {
                if (!m.hasDrawBand()) continue;
                ASSERT_TRUE(m.tileGrid.has_value()) << m.material;
                if (m.drawnFrom > 0.f) {
                    EXPECT_EQ(m.drawnFrom, g.reach) << m.material;
                    EXPECT_TRUE(m.solids.empty()) << m.material;
                    byMaterial[m.material].second = &m;
                    cheapTris += m.triangleCount();
                } else {
                    EXPECT_EQ(m.drawnTo, g.reach + kVersionOverlap) << m.material;
                    byMaterial[m.material].first = &m;
                    detailedTris += m.triangleCount();
                }
            }
            EXPECT_LE(static_cast<float>(cheapTris), g.share * static_cast<float>(detailedTris));
            for (const auto& [material, two] : byMaterial) {
                SCOPED_TRACE(material);
                const auto [detailed, cheap] = two;
                ASSERT_NE(detailed, nullptr) << "a cheap version of nothing";
                const bool nearOnly = std::find(g.nearOnly.begin(), g.nearOnly.end(), material) != g.nearOnly.end();
                ASSERT_EQ(cheap == nullptr, nearOnly);
                if (!cheap) continue;
                ++pairs[g.what];
                std::vector<std::array<float, 4>> near;
                for (const MeshData& tile : splitIntoTiles(*detailed, 256.f)) near.push_back(groundBox(tile));
                for (const MeshData& tile : splitIntoTiles(*cheap, 256.f)) {
                    // How far the cheap tile reaches past the detailed one that holds it best.
                    const auto b = groundBox(tile);
                    float past = std::numeric_limits<float>::infinity();
                    for (const auto& n : near) past = std::min(past, std::max({n[0] - b[0], n[1] - b[1], b[2] - n[2], b[3] - n[3]}));
                    EXPECT_LE(past, g.slack) << "a cheap tile from " << b[0] << ", " << b[1] << " to " << b[2] << ", " << b[3];
                }
            }
            // Trees carry their trunks' colliders, houses their walls'.
            if (std::string(g.what) != "town" && detailedTris > 0) {
                size_t solids = 0;
                for (const MeshData& m : g.meshes) solids += m.solids.size();
                EXPECT_GT(solids, 0u);
            }
        }
    }
    EXPECT_GT(pairs["trees"], 10);
    EXPECT_GT(pairs["houses"], 10);
    EXPECT_GT(pairs["town"], 10);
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

namespace {

// One number per triangle from everything a corner carries, for comparing the
// triangles of two meshes whatever their order and vertex numbering.
uint64_t triangleKey(const MeshData& m, size_t t) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (int k = 0; k < 3; ++k) {
        const uint32_t v = m.indices[3 * t + static_cast<size_t>(k)];
        mix(&m.positions[v], sizeof(Vector3));
        mix(&m.normals[v], sizeof(Vector3));
        mix(&m.uvs[v], sizeof(Vector2));
        mix(&m.colors[v], sizeof(Color));
    }
    return h;
}

std::vector<uint64_t> keys(const std::vector<MeshData>& meshes) {
    std::vector<uint64_t> out;
    for (const MeshData& m : meshes)
        for (size_t t = 0; t < m.triangleCount(); ++t) out.push_back(triangleKey(m, t));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Cut into tiles for culling, a chunk's meshes keep every triangle exactly once with
// the same corners (so the picture is the same), and each tile covers one square.
TEST(WorldMesh, TilesKeepEveryTriangleOnceWithinTheirSquare) {
    const World& w = shippedWorld();
    const auto& geo = shippedGeometry();
    constexpr float tile = 256.f;
    for (size_t k = 0; k < w.chunks.size(); k += 4) {
        SCOPED_TRACE(w.chunks[k].name);
        for (const MeshData& m : geo[k].meshes) {
            SCOPED_TRACE(m.material);
            const std::vector<MeshData> tiles = splitIntoTiles(m, tile);
            ASSERT_FALSE(tiles.empty());
            EXPECT_EQ(keys(tiles), keys({m}));
            for (const MeshData& t : tiles) {
                ASSERT_FALSE(t.empty());
                EXPECT_EQ(t.material, m.material);
                ASSERT_EQ(t.normals.size(), t.positions.size());
                ASSERT_EQ(t.colors.size(), t.positions.size());
                // Where each triangle stands: its own centre, or the point of the thing it belongs to.
                float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
                size_t piece = 0;
                for (size_t i = 0; i < t.triangleCount(); ++i) {
                    Vector3 c;
                    for (int corner = 0; corner < 3; ++corner) {
                        const uint32_t v = t.indices[3 * i + static_cast<size_t>(corner)];
                        ASSERT_LT(v, t.positions.size());
                        c = c + t.positions[v] / 3.f;
                    }
                    while (piece < t.pieces.size() && t.pieces[piece].firstIndex <= 3 * i) ++piece;
                    if (piece > 0) c = Vector3(t.pieces[piece - 1].at.x, 0.f, t.pieces[piece - 1].at.y);
                    lo[0] = std::min(lo[0], c.x), hi[0] = std::max(hi[0], c.x);
                    lo[1] = std::min(lo[1], c.z), hi[1] = std::max(hi[1], c.z);
                }
                EXPECT_LE(hi[0] - lo[0], tile + 0.01f);
                EXPECT_LE(hi[1] - lo[1], tile + 0.01f);
            }
        }
        // The ground of a chunk kilometres wide is many tiles, or the draw distance culls nothing.
        EXPECT_GE(splitIntoTiles(*geo[k].find("terrain"), tile).size(), 16u);
    }
}

// What cannot be cut comes back whole, and a triangle naming a vertex the mesh lacks is left out.
TEST(WorldMesh, TilesOfSmallEmptyOrBrokenMeshes) {
    MeshData quad;
    quad.material = "sign";
    quad.addQuad({0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, Vector3::up(), Color::white());
    EXPECT_TRUE(splitIntoTiles(MeshData{}, 256.f).empty());
    for (float size : {256.f, 0.f, -5.f, std::numeric_limits<float>::quiet_NaN()}) {
        const auto tiles = splitIntoTiles(quad, size);
        ASSERT_EQ(tiles.size(), 1u) << size;
        EXPECT_EQ(keys(tiles), keys({quad})) << size;
    }
    MeshData broken = quad;
    broken.addQuad({1000, 0, 0}, {1004, 0, 0}, {1004, 0, 4}, {1000, 0, 4}, Vector3::up(), Color::white());
    broken.addTriangle(0, 1, 99);
    const auto tiles = splitIntoTiles(broken, 256.f);
    size_t kept = 0;
    for (const MeshData& t : tiles) kept += t.triangleCount();
    EXPECT_EQ(tiles.size(), 2u);
    EXPECT_EQ(kept, 4u);
}

// Cut on a given grid, a thing goes whole to the tile under the point it stands on, even
// where it reaches over a tile's side; its cheap version, smaller, goes to the same tile.
TEST(WorldMesh, TilesOnAGridKeepEachThingWhole) {
    MeshData detailed, cheap;
    detailed.material = cheap.material = "building";
    for (MeshData* m : {&detailed, &cheap}) m->tileGrid = Rect{0.f, 0.f, 512.f, 256.f};
    // One house at x = 250 reaching over the side at 256, another at x = 300.
    for (const float x : {250.f, 300.f}) {
        detailed.beginPiece({x, 0.f, 10.f});
        detailed.addQuad({x - 8.f, 0, 5}, {x - 8.f, 5, 5}, {x + 8.f, 5, 5}, {x + 8.f, 0, 5}, Vector3::back(), Color::white());
        cheap.beginPiece({x, 0.f, 10.f});
        cheap.addQuad({x - 7.f, 0, 6}, {x - 7.f, 4, 6}, {x + 7.f, 4, 6}, {x + 7.f, 0, 6}, Vector3::back(), Color::white());
    }
    for (const MeshData* m : {&detailed, &cheap}) {
        const std::vector<MeshData> tiles = splitIntoTiles(*m, 256.f);
        ASSERT_EQ(tiles.size(), 2u);
        // The first tile is the square from 0 to 256 and holds the first house whole.
        const auto first = groundBox(tiles[0]), second = groundBox(tiles[1]);
        EXPECT_LT(first[2], 300.f);
        EXPECT_GT(first[2], 256.f);
        EXPECT_GT(second[0], 256.f);
        EXPECT_EQ(tiles[0].pieces.size(), 1u);
        EXPECT_EQ(tiles[0].pieces[0].at.x, 250.f);
        EXPECT_EQ(keys(tiles), keys({*m}));
    }
    // A stray corner far off, or one that is not a number, lands in a tile at the grid's
    // edge; no triangle is lost.
    MeshData stray = detailed;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    stray.addQuad({1e30f, 0, 0}, {1e30f, 1, 0}, {1e30f, 1, 1}, {1e30f, 0, 1}, Vector3::right(), Color::white());
    stray.addQuad({nan, 0, 0}, {nan, 1, 0}, {nan, 1, 1}, {nan, 0, 1}, Vector3::right(), Color::white());
    size_t kept = 0;
    for (const MeshData& t : splitIntoTiles(stray, 256.f)) kept += t.triangleCount();
    EXPECT_EQ(kept, stray.triangleCount());
}
