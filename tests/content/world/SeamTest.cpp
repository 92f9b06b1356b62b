// Where two chunks meet, the ground goes on as one: the same height on both sides of the
// seam, the same slope across it, and the two terrain meshes shade their shared edge alike
// (a kink shows as a line of light and shade even when the heights agree).
#include "WorldFixture.h"

#include "content/world/Terrain.h"
#include "content/world/WorldMesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace lj;
using namespace lj::content::world;
using lj::test::shippedWorld;

namespace {

// A stretch of side two chunks share: from `from` to `to` on the seam line; `across` points
// from chunk a into chunk b.
struct Seam {
    const Chunk* a = nullptr;
    const Chunk* b = nullptr;
    Vector3 from, to, across;
    std::string name() const { return a->name + "|" + b->name; }
};

std::vector<Seam> seamsOf(const World& w) {
    std::vector<Seam> out;
    for (const Chunk& a : w.chunks)
        for (const Chunk& b : w.chunks) {
            const Rect &p = a.region, &q = b.region;
            // East side of a against the west side of b.
            if (std::fabs(p.maxX - q.minX) < 0.01f) {
                const float z0 = std::max(p.minZ, q.minZ), z1 = std::min(p.maxZ, q.maxZ);
                if (z1 - z0 > 1.f) out.push_back({&a, &b, {p.maxX, 0.f, z0}, {p.maxX, 0.f, z1}, {1.f, 0.f, 0.f}});
            }
            // North side of a against the south side of b.
            if (std::fabs(p.maxZ - q.minZ) < 0.01f) {
                const float x0 = std::max(p.minX, q.minX), x1 = std::min(p.maxX, q.maxX);
                if (x1 - x0 > 1.f) out.push_back({&a, &b, {x0, 0.f, p.maxZ}, {x1, 0.f, p.maxZ}, {0.f, 0.f, 1.f}});
            }
        }
    return out;
}

// The terrain mesh's vertices on a line, by their position along it (metres, rounded).
std::map<long, std::pair<float, Vector3>> edgeVertices(const MeshData& m, const Seam& s) {
    std::map<long, std::pair<float, Vector3>> out;
    const bool xSeam = s.across.x != 0.f;
    const float line = xSeam ? s.from.x : s.from.z;
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const Vector3& p = m.positions[i];
        if (std::fabs((xSeam ? p.x : p.z) - line) > 0.01f) continue;
        const float along = xSeam ? p.z : p.x;
        const float lo = xSeam ? s.from.z : s.from.x, hi = xSeam ? s.to.z : s.to.x;
        if (along < lo - 0.01f || along > hi + 0.01f) continue;
        out[std::lround(along * 10.f)] = {p.y, m.normals[i]};
    }
    return out;
}

}  // namespace

TEST(Seams, TheGroundGoesOnAcrossEverySeamInHeightAndSlope) {
    const World& w = shippedWorld();
    const std::vector<Seam> seams = seamsOf(w);
    // The two rows of chunks meet along one long seam, and side by side within each row.
    EXPECT_EQ(seams.size(), 26u);
    std::map<std::string, TerrainSampler> samplers;
    auto sampler = [&](const Chunk* c) -> const TerrainSampler& {
        return samplers.try_emplace(c->name, *c).first->second;
    };
    for (const Seam& s : seams) {
        SCOPED_TRACE(s.name());
        const TerrainSampler& ta = sampler(s.a);
        const TerrainSampler& tb = sampler(s.b);
        const float length = Vector3::Distance(s.from, s.to);
        const Vector3 dir = (s.to - s.from) / length;
        float worstStep = 0.f, worstSlope = 0.f, worstAt = 0.f;
        for (float d = 0.f; d <= length; d += 2.f) {
            const Vector3 p = s.from + dir * d;
            const float ya = ta.heightAt(p.x, p.z), yb = tb.heightAt(p.x, p.z);
            // Each side's slope across the seam, over its own last metre.
            constexpr float e = 1.f;
            const Vector3 inA = p - s.across * e, inB = p + s.across * e;
            const float slopeA = (ya - ta.heightAt(inA.x, inA.z)) / e;
            const float slopeB = (tb.heightAt(inB.x, inB.z) - yb) / e;
            worstStep = std::max(worstStep, std::fabs(ya - yb));
            if (std::fabs(slopeA - slopeB) > worstSlope) {
                worstSlope = std::fabs(slopeA - slopeB);
                worstAt = d;
            }
        }
        EXPECT_LT(worstStep, 0.02f);
        EXPECT_LT(worstSlope, 0.02f) << "at " << worstAt << " m along";

        // The meshes: a vertex for a vertex along the seam, at one height, shaded alike.
        const auto ea = edgeVertices(buildTerrainMesh(ta), s), eb = edgeVertices(buildTerrainMesh(tb), s);
        ASSERT_FALSE(ea.empty());
        int shared = 0;
        float worstTurn = 0.f;
        long worstKey = 0;
        for (const auto& [key, va] : ea) {
            auto it = eb.find(key);
            if (it == eb.end()) continue;
            ++shared;
            EXPECT_NEAR(va.first, it->second.first, 0.02f) << "vertex at " << key / 10.f << " m";
            if (Vector3::Angle(va.second, it->second.second) > worstTurn) {
                worstTurn = Vector3::Angle(va.second, it->second.second);
                worstKey = key;
            }
        }
        EXPECT_GE(shared, static_cast<int>(length / 16.f) - 1);
        EXPECT_LT(worstTurn, 1.f) << "degrees between the two meshes' normals on the seam, at " << worstKey / 10.f;
    }
}
