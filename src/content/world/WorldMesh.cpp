#include "content/world/WorldMesh.h"

#include "content/world/Junctions.h"

#include "platform/core/Parallel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace lj::content::world {

namespace {

Color shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// Small deterministic generator, so a chunk looks the same on every load.
struct Rng {
    uint64_t state;
    explicit Rng(uint32_t seed) : state(0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) * 0xBF58476D1CE4E5B9ull)) {}
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }  // [0, 1)
    float range(float a, float b) { return a + (b - a) * unit(); }
};

constexpr float kAsphaltLift = 0.05f;
constexpr float kShoulderLift = 0.04f;
constexpr float kMarkingLift = 0.07f;

// A road's centre resampled so no piece is longer than `step`, with the
// direction at each point (the average of the pieces meeting there).
struct Sampled {
    std::vector<Vector3> p, dir;
    std::vector<float> s;
};

Sampled sampleRoad(const Road& r, float step) {
    Sampled out;
    const auto& pts = r.centre.points;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const float len = r.centre.s[i + 1] - r.centre.s[i];
        const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
        for (int k = 0; k < n; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(n);
            out.p.push_back(Vector3::LerpUnclamped(pts[i], pts[i + 1], f));
            out.s.push_back(r.centre.s[i] + len * f);
        }
    }
    out.p.push_back(pts.back());
    out.s.push_back(r.centre.length());
    const size_t n = out.p.size();
    out.dir.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Vector3 d;
        if (i > 0) d = d + (out.p[i] - out.p[i - 1]).normalized();
        if (i + 1 < n) d = d + (out.p[i + 1] - out.p[i]).normalized();
        d.y = 0.f;
        d = d.normalized();
        out.dir[i] = d.sqrMagnitude() > 0.f ? d : Vector3::forward();
    }
    return out;
}

// A strip between two lateral offsets (left < right, metres right of the
// centre), along the whole sampled road or part of it.
void strip(MeshData& m, const Sampled& sm, size_t i0, size_t i1, float left, float right, float lift, const Color& c,
           float uvScale) {
    for (size_t i = i0; i + 1 <= i1 && i + 1 < sm.p.size(); ++i) {
        const Vector3 r0 = rightOf(sm.dir[i]), r1 = rightOf(sm.dir[i + 1]);
        const Vector3 up(0.f, lift, 0.f);
        const Vector3 a = sm.p[i] + r0 * left + up, b = sm.p[i + 1] + r1 * left + up;
        const Vector3 cc = sm.p[i + 1] + r1 * right + up, d = sm.p[i] + r0 * right + up;
        m.addQuad(a, b, cc, d, Vector3::up(), c, {0.f, sm.s[i] / uvScale}, {1.f, sm.s[i + 1] / uvScale});
    }
}

// A short flat quad of paint between arc lengths s0 and s1 at a lateral offset.
void dash(MeshData& m, const Road& r, float s0, float s1, float offset, float width) {
    const Vector3 p0 = r.centre.at(s0), p1 = r.centre.at(s1);
    const Vector3 t0 = r.centre.tangentAt(s0), t1 = r.centre.tangentAt(s1);
    const Vector3 r0 = rightOf(t0), r1 = rightOf(t1);
    const Vector3 up(0.f, kMarkingLift, 0.f);
    const float h = width * 0.5f;
    m.addQuad(p0 + r0 * (offset - h) + up, p1 + r1 * (offset - h) + up, p1 + r1 * (offset + h) + up,
              p0 + r0 * (offset + h) + up, Vector3::up(), Color::white());
}

// Whether a road end meets other roads (a junction): markings stop short of it.
bool endIsJunction(const Chunk& c, size_t road, bool atEnd) {
    const Vector3 p = atEnd ? c.roads[road].centre.points.back() : c.roads[road].centre.points.front();
    for (size_t i = 0; i < c.roads.size(); ++i) {
        if (i == road) continue;
        const auto& q = c.roads[i].centre.points;
        for (const Vector3* e : {&q.front(), &q.back()})
            if (std::hypot(e->x - p.x, e->z - p.z) < 1.f) return true;
    }
    return false;
}

float widestRoadAt(const Chunk& c, const Vector3& p) {
    float w = 0.f;
    for (const Road& r : c.roads)
        for (const Vector3* e : {&r.centre.points.front(), &r.centre.points.back()})
            if (std::hypot(e->x - p.x, e->z - p.z) < 1.f) w = std::max(w, r.halfWidth() + r.shoulder);
    return w;
}

bool inAnyTown(const Chunk& c, float x, float z, float scale) {
    for (const Town& t : c.towns)
        if (std::hypot(x - t.centre.x, z - t.centre.y) < t.radius * scale) return true;
    return false;
}

bool inAnyField(const Chunk& c, float x, float z) {
    for (const RiceField& f : c.riceFields) {
        const Vector3 fwd = headingOf(f.yaw), right = rightOf(fwd);
        const float dx = x - f.centre.x, dz = z - f.centre.y;
        const float u = dx * right.x + dz * right.z, v = dx * fwd.x + dz * fwd.z;
        if (std::fabs(u) <= f.size.x * 0.5f && std::fabs(v) <= f.size.y * 0.5f) return true;
    }
    return false;
}

// Distance to the nearest road, cheap near roads and exact anywhere.
float roadDistance(const TerrainSampler& t, float x, float z) {
    const RoadHit h = t.nearestRoad(x, z);
    if (h) return h.distance;
    return t.closestPointOnRoad(x, z).distance;
}

// Clear of every road's asphalt and shoulders by `gap` metres.
bool clearOfRoads(const TerrainSampler& t, float x, float z, float gap) {
    const RoadHit h = t.nearestRoad(x, z);
    if (!h) return true;
    const Road& r = t.chunk().roads[static_cast<size_t>(h.road)];
    return h.distance > r.halfWidth() + r.shoulder + gap;
}

// A box standing on the ground, walls only (the roof is separate).
void walls(MeshData& m, const Vector3& centre, const Vector3& fwd, float w, float d, float y0, float y1,
           const Color& c) {
    const Vector3 right = rightOf(fwd);
    const Vector3 hx = right * (w * 0.5f), hz = fwd * (d * 0.5f);
    const Vector3 base(centre.x, 0.f, centre.z);
    const Vector3 corners[4] = {base - hx - hz, base + hx - hz, base + hx + hz, base - hx + hz};
    for (int i = 0; i < 4; ++i) {
        const Vector3 a = corners[i], b = corners[(i + 1) % 4];
        const Vector3 mid = (a + b) * 0.5f;
        const Vector3 out = Vector3(mid.x - base.x, 0.f, mid.z - base.z).normalized();
        const float len = (b - a).magnitude();
        m.addQuad(Vector3(a.x, y0, a.z), Vector3(a.x, y1, a.z), Vector3(b.x, y1, b.z), Vector3(b.x, y0, b.z), out, c,
                  {0.f, 0.f}, {len / 3.f, (y1 - y0) / 3.f});
    }
}

// A gable roof over a w by d box: ridge along fwd.
void gableRoof(MeshData& m, const Vector3& centre, const Vector3& fwd, float w, float d, float y, float rise,
               const Color& c) {
    const Vector3 right = rightOf(fwd);
    const float ov = 0.4f;  // eaves overhang
    const Vector3 hx = right * (w * 0.5f + ov), hz = fwd * (d * 0.5f + ov);
    const Vector3 base(centre.x, y, centre.z);
    const Vector3 ridgeA = base - hz + Vector3(0.f, rise, 0.f), ridgeB = base + hz + Vector3(0.f, rise, 0.f);
    const Vector3 l0 = base - hx - hz, l1 = base - hx + hz, r0 = base + hx - hz, r1 = base + hx + hz;
    // Texture coordinates in metres: u up the slope (the tiles' rows), v along the ridge.
    const Vector2 uvTop((ridgeA - l0).magnitude(), d + 2.f * ov);
    m.addQuad(l0, l1, ridgeB, ridgeA, (Vector3::up() - right).normalized(), c, {0.f, 0.f}, uvTop);
    m.addQuad(r0, r1, ridgeB, ridgeA, (Vector3::up() + right).normalized(), c, {0.f, 0.f}, uvTop);
    // Gable ends.
    auto tri = [&](const Vector3& a, const Vector3& b, const Vector3& cc, const Vector3& out, const Color& col) {
        Vector3 n = Vector3::Cross(b - a, cc - a).normalized();
        const bool flip = Vector3::Dot(n, out) < 0.f;
        if (flip) n = -n;
        const uint32_t ia = m.addVertex(a, n, {0, 0}, col), ib = m.addVertex(b, n, {1, 0}, col),
                       ic = m.addVertex(cc, n, {0.5f, 1}, col);
        if (flip) m.addTriangle(ia, ic, ib);
        else m.addTriangle(ia, ib, ic);
    };
    tri(base - right * (w * 0.5f) - fwd * (d * 0.5f), base + right * (w * 0.5f) - fwd * (d * 0.5f),
        base - fwd * (d * 0.5f) + Vector3(0.f, rise, 0.f), -fwd, shade(c, 0.85f));
    tri(base - right * (w * 0.5f) + fwd * (d * 0.5f), base + right * (w * 0.5f) + fwd * (d * 0.5f),
        base + fwd * (d * 0.5f) + Vector3(0.f, rise, 0.f), fwd, shade(c, 0.85f));
}

// A vertical prism of `sides` around an axis from a to b, radius r0 at a and r1 at b.
void prism(MeshData& m, const Vector3& a, const Vector3& b, float r0, float r1, int sides, const Color& c) {
    for (int i = 0; i < sides; ++i) {
        const float t0 = static_cast<float>(i) / static_cast<float>(sides) * 2.f * Mathf::PI;
        const float t1 = static_cast<float>(i + 1) / static_cast<float>(sides) * 2.f * Mathf::PI;
        const Vector3 d0(std::cos(t0), 0.f, std::sin(t0)), d1(std::cos(t1), 0.f, std::sin(t1));
        const Vector3 out = (d0 + d1).normalized();
        m.addQuad(a + d0 * r0, b + d0 * r1, b + d1 * r1, a + d1 * r0, out, c);
    }
}

// A cone-shaped crown: a ring at `base` of radius r closing to `tip`, and a flat underside.
void cone(MeshData& m, const Vector3& base, const Vector3& tip, float r, int sides, const Color& c) {
    for (int i = 0; i < sides; ++i) {
        const float t0 = static_cast<float>(i) / static_cast<float>(sides) * 2.f * Mathf::PI;
        const float t1 = static_cast<float>(i + 1) / static_cast<float>(sides) * 2.f * Mathf::PI;
        const Vector3 p0 = base + Vector3(std::cos(t0), 0.f, std::sin(t0)) * r;
        const Vector3 p1 = base + Vector3(std::cos(t1), 0.f, std::sin(t1)) * r;
        Vector3 n = Vector3::Cross(p1 - p0, tip - p0).normalized();
        const Vector3 out = ((p0 + p1) * 0.5f - base).normalized() + Vector3(0.f, 0.5f, 0.f);
        bool flip = Vector3::Dot(n, out) < 0.f;
        if (flip) n = -n;
        const uint32_t a = m.addVertex(p0, n, {0, 0}, c), b = m.addVertex(p1, n, {1, 0}, c),
                       t = m.addVertex(tip, n, {0.5f, 1}, shade(c, 1.15f));
        if (flip) m.addTriangle(a, t, b);
        else m.addTriangle(a, b, t);
        // underside
        const Color under = shade(c, 0.7f);
        const uint32_t ua = m.addVertex(p0, Vector3::down(), {0, 0}, under), ub = m.addVertex(p1, Vector3::down(), {1, 0}, under),
                       uc = m.addVertex(base, Vector3::down(), {0.5f, 0.5f}, under);
        const Vector3 un = Vector3::Cross(p1 - p0, base - p0);
        if (un.y < 0.f) m.addTriangle(ua, ub, uc);
        else m.addTriangle(ua, uc, ub);
    }
}

// A frond: a drooping leaf from the crown outward, seen from both sides.
void frond(MeshData& m, const Vector3& root, const Vector3& dir, float len, const Color& c) {
    const Vector3 side = rightOf(dir) * (len * 0.18f);
    const Vector3 mid = root + dir * (len * 0.55f) + Vector3(0.f, len * 0.12f, 0.f);
    const Vector3 tip = root + dir * len - Vector3(0.f, len * 0.35f, 0.f);
    const Vector3 up = Vector3::up();
    for (const float sgn : {1.f, -1.f}) {
        const Vector3 n = up * sgn;
        auto tri = [&](const Vector3& a, const Vector3& b, const Vector3& cc) {
            const Vector3 cr = Vector3::Cross(b - a, cc - a);
            const uint32_t ia = m.addVertex(a, n, {0, 0}, c), ib = m.addVertex(b, n, {1, 0}, c), ic = m.addVertex(cc, n, {0, 1}, c);
            if (Vector3::Dot(cr, n) >= 0.f) m.addTriangle(ia, ib, ic);
            else m.addTriangle(ia, ic, ib);
        };
        tri(root, mid + side, tip);
        tri(root, tip, mid - side);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Terrain

namespace {

// Rows are independent; fewer than 64 are not worth a thread.
void eachRow(int rows, const std::function<void(int)>& fn) {
    parallelFor(static_cast<size_t>(std::max(rows, 0)), [&](size_t j) { fn(static_cast<int>(j)); }, 64);
}

}  // namespace

MeshData buildTerrainMesh(const TerrainSampler& t) {
    MeshData m;
    m.material = "terrain";
    const Chunk& c = t.chunk();
    const Rect& g = c.region;
    const float step = c.terrain.gridSpacing;
    // The grid lies on multiples of the spacing in world coordinates, with the region's own
    // sides added, so that two chunks put their vertices at the same points of a seam.
    auto lines = [step](float lo, float hi) {
        std::vector<float> v{lo};
        for (float k = std::floor(lo / step) + 1.f; k * step < hi - 0.01f; k += 1.f)
            if (k * step > lo + 0.01f) v.push_back(k * step);
        v.push_back(hi);
        return v;
    };
    const std::vector<float> xs = lines(g.minX, g.maxX), zs = lines(g.minZ, g.maxZ);
    const int nx = static_cast<int>(xs.size()) - 1, nz = static_cast<int>(zs.size()) - 1;
    const size_t vx = static_cast<size_t>(nx) + 1, vz = static_cast<size_t>(nz) + 1;
    std::vector<float> h(vx * vz);
    auto X = [&](int i) { return xs[static_cast<size_t>(i)]; };
    auto Z = [&](int j) { return zs[static_cast<size_t>(j)]; };
    // Rows are independent: a fine grid shares them among a few threads.
    eachRow(nz + 1, [&](int j) {
        for (int i = 0; i <= nx; ++i) h[static_cast<size_t>(j) * vx + static_cast<size_t>(i)] = t.heightAt(X(i), Z(j));
    });
    m.positions.resize(vx * vz);
    m.normals.resize(vx * vz);
    m.uvs.resize(vx * vz);
    m.colors.resize(vx * vz);
    const Color grass = Color::Bytes(86, 138, 58), lush = Color::Bytes(62, 116, 44), sand = Color::Bytes(205, 190, 140),
                rock = Color::Bytes(118, 110, 98), seabed = Color::Bytes(120, 130, 110);
    const float sea = c.terrain.seaLevel;
    eachRow(nz + 1, [&](int j) {
        for (int i = 0; i <= nx; ++i) {
            auto H = [&](int a, int b) { return h[static_cast<size_t>(b) * vx + static_cast<size_t>(a)]; };
            const float y = H(i, j);
            // Central differences, reaching past the region's sides into the ground beyond,
            // so the chunks on both sides of a seam shade it alike.
            const float xl = i > 0 ? X(i - 1) : X(0) - step, xr = i < nx ? X(i + 1) : X(nx) + step;
            const float zl = j > 0 ? Z(j - 1) : Z(0) - step, zr = j < nz ? Z(j + 1) : Z(nz) + step;
            const float hl = i > 0 ? H(i - 1, j) : t.heightAt(xl, Z(j)), hr = i < nx ? H(i + 1, j) : t.heightAt(xr, Z(j));
            const float hd = j > 0 ? H(i, j - 1) : t.heightAt(X(i), zl), hu = j < nz ? H(i, j + 1) : t.heightAt(X(i), zr);
            const float dx = (hr - hl) / (xr - xl);
            const float dz = (hu - hd) / (zr - zl);
            const Vector3 n = Vector3(-dx, 1.f, -dz).normalized();
            const float slope = std::sqrt(dx * dx + dz * dz);
            const float wob = fbm(X(i) * 0.02f, Z(j) * 0.02f, c.terrain.seed + 7u, 2);
            Color col = Color::Lerp(grass, lush, 0.5f + 0.5f * wob);
            col = Color::Lerp(col, rock, Mathf::Clamp01((slope - 0.35f) * 2.5f));
            if (c.terrain.hasWater) {
                col = Color::Lerp(col, sand, Mathf::Clamp01((sea + 2.5f - y) / 1.5f));
                if (y < sea - 0.5f) col = seabed;
            }
            const size_t v = static_cast<size_t>(j) * vx + static_cast<size_t>(i);
            m.positions[v] = {X(i), y, Z(j)};
            m.normals[v] = n;
            m.uvs[v] = {X(i) / 8.f, Z(j) / 8.f};
            m.colors[v] = col;
        }
    });
    m.indices.reserve(static_cast<size_t>(nx) * static_cast<size_t>(nz) * 6);
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            const uint32_t a = static_cast<uint32_t>(static_cast<size_t>(j) * vx + static_cast<size_t>(i));
            const uint32_t b = a + static_cast<uint32_t>(vx);  // +z
            // a, +z, +x+z, +x gives an upward cross product.
            m.addTriangle(a, b, b + 1);
            m.addTriangle(a, b + 1, a + 1);
        }
    return m;
}

// ---------------------------------------------------------------------------
// Roads

std::vector<MeshData> buildRoadMeshes(const TerrainSampler& t) {
    MeshData asphalt, shoulder, marking, junction;
    asphalt.material = "road_asphalt";
    junction.material = "road_junction";
    shoulder.material = "road_shoulder";
    marking.material = "road_marking";
    const Chunk& c = t.chunk();
    const Color tar = Color::Bytes(58, 58, 62), gravel = Color::Bytes(150, 140, 120);
    const std::vector<Intersection> crossings = intersectionsOf(c, false);
    for (size_t ri = 0; ri < c.roads.size(); ++ri) {
        const Road& r = c.roads[ri];
        const Sampled sm = sampleRoad(r, 10.f);
        const size_t last = sm.p.size() - 1;
        const float hw = r.halfWidth();
        strip(asphalt, sm, 0, last, -hw, hw, kAsphaltLift, tar, 8.f);
        strip(shoulder, sm, 0, last, -hw - r.shoulder, -hw + 0.01f, kShoulderLift, gravel, 8.f);
        strip(shoulder, sm, 0, last, hw - 0.01f, hw + r.shoulder, kShoulderLift, gravel, 8.f);

        // Paint stops short of junctions, where other roads cross this one's lines.
        const float len = r.centre.length();
        const float s0 = endIsJunction(c, ri, false) ? widestRoadAt(c, r.centre.points.front()) + 2.f : 0.5f;
        const float s1 = len - (endIsJunction(c, ri, true) ? widestRoadAt(c, r.centre.points.back()) + 2.f : 0.5f);
        if (s1 <= s0) continue;
        const float lineW = 0.15f;
        // Solid edge lines: pieces of up to 10 m.
        for (float a = s0; a < s1; a += 10.f) {
            const float b = std::min(s1, a + 10.f);
            if (inJunctionPaintGap(crossings, r, r.centre.at(a)) || inJunctionPaintGap(crossings, r, r.centre.at(b))) {
                // Near a crossing the lines go on in short pieces up to the stop line.
                for (float e = a; e < b; e += 1.f) {
                    const float f = std::min(b, e + 1.f);
                    if (inJunctionPaintGap(crossings, r, r.centre.at(e)) || inJunctionPaintGap(crossings, r, r.centre.at(f))) continue;
                    dash(marking, r, e, f, -hw + 0.25f, lineW);
                    dash(marking, r, e, f, hw - 0.25f, lineW);
                }
                continue;
            }
            dash(marking, r, a, b, -hw + 0.25f, lineW);
            dash(marking, r, a, b, hw - 0.25f, lineW);
        }
        // Dashed centre line and lane lines: 3 m of paint, 6 m of gap.
        for (int k = -(r.lanes - 1); k <= r.lanes - 1; ++k) {
            const float off = static_cast<float>(k) * r.laneWidth();
            for (float a = s0 + 2.f; a + 3.f <= s1; a += 9.f) {
                if (inJunctionPaintGap(crossings, r, r.centre.at(a)) || inJunctionPaintGap(crossings, r, r.centre.at(a + 3.f)))
                    continue;
                dash(marking, r, a, a + 3.f, off, k == 0 ? lineW : lineW * 0.8f);
            }
        }
    }
    addJunctionSurfaces(t, junction, marking);
    std::vector<MeshData> out;
    for (MeshData* m : {&asphalt, &junction, &shoulder, &marking})
        if (!m->empty()) out.push_back(std::move(*m));
    return out;
}

// ---------------------------------------------------------------------------
// Towns

std::vector<MeshData> buildBuildings(const TerrainSampler& t, std::vector<Vector3>* footprints, const std::vector<Vector3>* reserved) {
    MeshData wallsMesh, roofs;
    wallsMesh.material = "building";
    roofs.material = "roof";
    const Chunk& c = t.chunk();
    static const Color wallsPalette[] = {Color::Bytes(236, 230, 214), Color::Bytes(240, 220, 180), Color::Bytes(210, 226, 220),
                                         Color::Bytes(245, 240, 235), Color::Bytes(226, 200, 170), Color::Bytes(200, 214, 236)};
    static const Color roofPalette[] = {Color::Bytes(170, 78, 48), Color::Bytes(150, 64, 40), Color::Bytes(186, 104, 60),
                                        Color::Bytes(110, 110, 116)};
    for (const Town& town : c.towns) {
        Rng rng(town.seed);
        std::vector<Vector3> placed;  // x, z and footprint radius in y
        if (reserved) placed = *reserved;
        const size_t own = placed.size();
        // Road points inside the town: most houses line the roads, as they do in Java.
        std::vector<std::pair<size_t, float>> frontage;
        for (size_t ri = 0; ri < c.roads.size(); ++ri)
            for (float s = 0.f; s <= c.roads[ri].centre.length(); s += 5.f) {
                const Vector3 p = c.roads[ri].centre.at(s);
                if (std::hypot(p.x - town.centre.x, p.z - town.centre.y) < town.radius) frontage.push_back({ri, s});
            }
        const int tries = town.buildings * 8;
        for (int k = 0; k < tries && static_cast<int>(placed.size()) < town.buildings; ++k) {
            const float ang = rng.range(0.f, 2.f * Mathf::PI);
            float rad = town.radius * std::sqrt(rng.unit());
            float x = town.centre.x + std::cos(ang) * rad, z = town.centre.y + std::sin(ang) * rad;
            // Offices and shops toward the centre of a big town, houses elsewhere.
            const bool tower = town.storeys > 3 && rng.unit() < 0.45f * (1.f - rad / town.radius);
            const float w = tower ? rng.range(12.f, 22.f) : rng.range(6.f, 13.f);
            const float d = tower ? rng.range(12.f, 20.f) : rng.range(6.f, 12.f);
            const float foot = 0.5f * std::hypot(w, d);
            if (!frontage.empty() && !tower && rng.unit() < 0.6f) {
                const auto [ri, s] = frontage[rng.next() % frontage.size()];
                const Road& r = c.roads[ri];
                const float side = rng.unit() < 0.5f ? -1.f : 1.f;
                const float back = r.halfWidth() + r.shoulder + foot + 4.5f + rng.range(0.f, 3.f + 30.f * rng.unit());
                const Vector3 q = r.centre.at(s) + rightOf(r.centre.tangentAt(s)) * (side * back);
                x = q.x;
                z = q.z;
                rad = std::hypot(x - town.centre.x, z - town.centre.y);
            }
            if (!c.region.contains(x, z, -foot - 5.f)) continue;
            if (!clearOfRoads(t, x, z, foot + 4.f)) continue;
            bool crowded = false;
            for (const Vector3& p : placed)
                if (std::hypot(p.x - x, p.z - z) < p.y + foot + 2.f) {
                    crowded = true;
                    break;
                }
            if (crowded) continue;
            // Houses face the nearest road.
            const RoadHit hit = t.closestPointOnRoad(x, z);
            Vector3 fwd = hit ? hit.tangent : headingOf(rng.range(0.f, 360.f));
            if (rng.unit() < 0.5f) fwd = rightOf(fwd);
            const Vector3 right = rightOf(fwd);
            float lo = std::numeric_limits<float>::infinity(), hi = -lo;
            for (const float sx : {-0.5f, 0.5f})
                for (const float sz : {-0.5f, 0.5f}) {
                    const Vector3 q = Vector3(x, 0.f, z) + right * (w * sx) + fwd * (d * sz);
                    const float y = t.heightAt(q.x, q.z);
                    lo = std::min(lo, y);
                    hi = std::max(hi, y);
                }
            if (lo < c.terrain.seaLevel + 1.f || hi - lo > 3.f) continue;  // not in the sea, not on a cliff
            const int storeys = tower ? 4 + static_cast<int>(rng.unit() * static_cast<float>(town.storeys - 3))
                                      : (rng.unit() < 0.7f ? 1 : (rng.unit() < 0.8f ? 2 : 3));
            const float top = hi + 3.2f * static_cast<float>(std::min(storeys, town.storeys));
            const Color wc = wallsPalette[rng.next() % std::size(wallsPalette)];
            const Color rc = roofPalette[rng.next() % std::size(roofPalette)];
            walls(wallsMesh, {x, 0.f, z}, fwd, w, d, lo - 0.3f, top, wc);
            wallsMesh.solids.push_back(Solid::box({x, (lo - 0.3f + top) * 0.5f, z}, yawOf(fwd), {w, top - lo + 0.3f, d}));
            if (tower) {
                const Vector3 r2 = right * (w * 0.5f), f2 = fwd * (d * 0.5f), c0(x, top, z);
                roofs.addQuad(c0 - r2 - f2, c0 - r2 + f2, c0 + r2 + f2, c0 + r2 - f2, Vector3::up(), Color::Bytes(150, 150, 150));
            } else {
                gableRoof(roofs, {x, 0.f, z}, fwd, w, d, top, std::min(w, d) * 0.3f, rc);
            }
            placed.push_back({x, foot, z});
        }
        if (footprints) footprints->insert(footprints->end(), placed.begin() + static_cast<std::ptrdiff_t>(own), placed.end());
    }
    std::vector<MeshData> out;
    if (!wallsMesh.empty()) out.push_back(std::move(wallsMesh));
    if (!roofs.empty()) out.push_back(std::move(roofs));
    return out;
}

// ---------------------------------------------------------------------------
// Trees and palms

std::vector<MeshData> buildVegetation(const TerrainSampler& t) {
    MeshData trees, palms, farTrees, farPalms;
    trees.material = farTrees.material = "tree";
    palms.material = farPalms.material = "palm";
    const Chunk& c = t.chunk();
    const Color bark = Color::Bytes(96, 70, 48), palmBark = Color::Bytes(140, 118, 86);
    for (const Scatter& sc : c.scatter) {
        Rng rng(sc.seed);
        const bool palm = sc.kind == "palm";
        const int tries = sc.count * 4;
        int made = 0;
        for (int k = 0; k < tries && made < sc.count; ++k) {
            const float x = rng.range(c.region.minX + 3.f, c.region.maxX - 3.f);
            const float z = rng.range(c.region.minZ + 3.f, c.region.maxZ - 3.f);
            const float d = roadDistance(t, x, z);
            if (d < sc.minRoadDistance || d > sc.maxRoadDistance) continue;
            if (!clearOfRoads(t, x, z, 4.f)) continue;
            if (inAnyTown(c, x, z, 0.7f) || inAnyField(c, x, z)) continue;
            const float y = t.heightAt(x, z);
            if (y < c.terrain.seaLevel + 0.8f) continue;
            const float s = rng.range(0.75f, 1.3f);
            if (palm) {
                const float height = 9.f * s;
                const Vector3 lean = headingOf(rng.range(0.f, 360.f)) * (0.9f * s);
                const Vector3 base(x, y - 0.3f, z), mid = base + Vector3(0.f, height * 0.5f, 0.f) + lean * 0.3f;
                const Vector3 top = base + Vector3(0.f, height, 0.f) + lean;
                prism(palms, base, mid, 0.28f * s, 0.22f * s, 5, palmBark);
                palms.solids.push_back(Solid::capsule(base, 0.28f * s, height * 0.6f, true));
                prism(palms, mid, top, 0.22f * s, 0.18f * s, 5, palmBark);
                const float turn = rng.range(0.f, 360.f);
                const Color leaf = Color::Lerp(Color::Bytes(60, 120, 40), Color::Bytes(96, 150, 50), rng.unit());
                for (int f = 0; f < 6; ++f) frond(palms, top, headingOf(turn + 60.f * static_cast<float>(f)), 4.2f * s, leaf);
                // Far off: a straight trunk under a flat crown as wide as the drooping fronds.
                prism(farPalms, base, top, 0.26f * s, 0.2f * s, 3, palmBark);
                cone(farPalms, top - Vector3(0.f, 1.45f * s, 0.f), top + Vector3(0.f, 0.4f * s, 0.f), 4.f * s, 3, leaf);
            } else {
                const float height = rng.range(5.f, 9.f) * s;
                const Vector3 base(x, y - 0.3f, z), crown = base + Vector3(0.f, height * 0.35f, 0.f);
                prism(trees, base, crown, 0.3f * s, 0.22f * s, 5, bark);
                // The trunk up into the crown, taller than a bus, so the roof cannot pass under it.
                trees.solids.push_back(Solid::capsule(base, 0.3f * s, std::max(height * 0.6f, 4.5f), true));
                const Color leaf = Color::Lerp(Color::Bytes(40, 96, 36), Color::Bytes(78, 128, 44), rng.unit());
                const float r = rng.range(2.2f, 3.4f) * s;
                const Vector3 tip = base + Vector3(0.f, height, 0.f);
                cone(trees, crown, tip, r, 6, leaf);
                prism(farTrees, base, crown, 0.3f * s, 0.22f * s, 3, bark);
                cone(farTrees, crown, tip, r, 3, leaf);
            }
            ++made;
        }
    }
    std::vector<MeshData> out;
    for (MeshData* m : {&trees, &palms}) {
        if (m->empty()) continue;
        m->drawnTo = kTreeDetailDistance;
        out.push_back(std::move(*m));
    }
    for (MeshData* m : {&farTrees, &farPalms}) {
        if (m->empty()) continue;
        m->drawnFrom = kTreeDetailDistance;
        out.push_back(std::move(*m));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Rice fields: plots of about 25 m, each a little grid on the ground.

MeshData buildRiceFields(const TerrainSampler& t) {
    MeshData m;
    m.material = "ricefield";
    const Chunk& c = t.chunk();
    static const Color plots[] = {Color::Bytes(110, 170, 60), Color::Bytes(140, 190, 70), Color::Bytes(176, 190, 84),
                                  Color::Bytes(96, 150, 120), Color::Bytes(124, 180, 56)};
    for (const RiceField& f : c.riceFields) {
        Rng rng(f.seed);
        const Vector3 fwd = headingOf(f.yaw), right = rightOf(fwd);
        const int pu = std::clamp(static_cast<int>(f.size.x / 25.f), 1, 80);
        const int pv = std::clamp(static_cast<int>(f.size.y / 25.f), 1, 80);
        const float du = f.size.x / static_cast<float>(pu), dv = f.size.y / static_cast<float>(pv);
        const Vector3 origin = Vector3(f.centre.x, 0.f, f.centre.y) - right * (f.size.x * 0.5f) - fwd * (f.size.y * 0.5f);
        for (int v = 0; v < pv; ++v)
            for (int u = 0; u < pu; ++u) {
                const Color col = plots[rng.next() % std::size(plots)];
                const Vector3 p0 = origin + right * (du * static_cast<float>(u) + 0.6f) + fwd * (dv * static_cast<float>(v) + 0.6f);
                const Vector3 eu = right * (du - 1.2f), ev = fwd * (dv - 1.2f);
                const Vector3 mid = p0 + eu * 0.5f + ev * 0.5f;
                if (!c.region.contains(mid.x, mid.z, -2.f) || !clearOfRoads(t, mid.x, mid.z, du + 3.f)) continue;
                if (inAnyTown(c, mid.x, mid.z, 1.f)) continue;
                // 4 by 4 cells following the ground closely enough that it never shows through.
                constexpr int n = 4;
                Vector3 g[n + 1][n + 1];
                bool wet = false;
                for (int b = 0; b <= n; ++b)
                    for (int a = 0; a <= n; ++a) {
                        Vector3 q = p0 + eu * (static_cast<float>(a) / n) + ev * (static_cast<float>(b) / n);
                        q.y = t.heightAt(q.x, q.z) + 0.2f;
                        wet = wet || q.y < c.terrain.seaLevel + 1.f;
                        g[b][a] = q;
                    }
                if (wet) continue;
                for (int b = 0; b < n; ++b)
                    for (int a = 0; a < n; ++a)
                        m.addQuad(g[b][a], g[b + 1][a], g[b + 1][a + 1], g[b][a + 1], Vector3::up(), col);
            }
    }
    return m;
}

// ---------------------------------------------------------------------------
// Sea

MeshData buildSea(const TerrainSampler& t) {
    MeshData m;
    m.material = "sea";
    const Chunk& c = t.chunk();
    if (!c.terrain.hasWater) return m;
    const Rect& g = c.region;
    const float z0 = std::max(g.minZ, std::min(c.terrain.waterWestZ, c.terrain.waterEastZ) - 80.f);
    if (z0 >= g.maxZ) return m;
    const int nx = 8, nz = 4;
    const float y = c.terrain.seaLevel;
    const Color water = Color(0.12f, 0.36f, 0.52f, 0.85f);
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            const float xa = g.minX + g.width() * static_cast<float>(i) / nx, xb = g.minX + g.width() * static_cast<float>(i + 1) / nx;
            const float za = z0 + (g.maxZ - z0) * static_cast<float>(j) / nz, zb = z0 + (g.maxZ - z0) * static_cast<float>(j + 1) / nz;
            m.addQuad({xa, y, za}, {xa, y, zb}, {xb, y, zb}, {xb, y, za}, Vector3::up(), water, {xa / 20.f, za / 20.f},
                      {xb / 20.f, zb / 20.f});
        }
    return m;
}

// ---------------------------------------------------------------------------
// Name boards: a green board on two posts, text on the front.

MeshData buildSigns(const TerrainSampler& t, std::vector<SignBoard>* boards) {
    MeshData m;
    m.material = "sign";
    const Chunk& c = t.chunk();
    const Color board = Color::Bytes(20, 110, 60), post = Color::Bytes(170, 170, 176), back = Color::Bytes(120, 120, 126);
    for (const Sign& s : c.signs) {
        const Vector3 fwd = s.pose.forward(), right = rightOf(fwd);
        const float ground = t.heightAt(s.pose.position.x, s.pose.position.z);
        const Vector3 base(s.pose.position.x, ground, s.pose.position.z);
        const float width = std::max(3.f, 0.55f * static_cast<float>(s.text.size()) + 1.f), height = 1.2f, lift = 2.0f;
        for (const float side : {-1.f, 1.f}) {
            const Vector3 p = base + right * (side * (width * 0.5f - 0.3f));
            prism(m, p - Vector3(0.f, 0.3f, 0.f), p + Vector3(0.f, lift + height, 0.f), 0.07f, 0.07f, 4, post);
        }
        const float th = 0.08f;
        const Vector3 lo = base + Vector3(0.f, lift, 0.f), hi = lo + Vector3(0.f, height, 0.f);
        const Vector3 fr = fwd * th, hw = right * (width * 0.5f);
        // Front (text), back, and the thin sides.
        m.addQuad(lo - hw + fr, hi - hw + fr, hi + hw + fr, lo + hw + fr, fwd, board, {1, 0}, {0, 1});
        m.addQuad(lo - hw - fr, hi - hw - fr, hi + hw - fr, lo + hw - fr, -fwd, back);
        m.addQuad(hi - hw - fr, hi - hw + fr, hi + hw + fr, hi + hw - fr, Vector3::up(), back);
        m.addQuad(lo - hw - fr, lo - hw + fr, lo + hw + fr, lo + hw - fr, Vector3::down(), back);
        m.addQuad(lo - hw - fr, hi - hw - fr, hi - hw + fr, lo - hw + fr, -right, back);
        m.addQuad(lo + hw - fr, hi + hw - fr, hi + hw + fr, lo + hw + fr, right, back);
        // One box over the posts and the board: a bus cannot pass between the posts.
        m.solids.push_back(Solid::box(base + Vector3(0.f, (lift + height) * 0.5f, 0.f), s.pose.yaw, {width, lift + height, 0.3f}));
        if (boards) {
            SignBoard b;
            b.text = s.text;
            b.pose = Pose{base, s.pose.yaw};
            b.faceCentre = (lo + hi) * 0.5f + fr * 1.01f;
            b.faceSize = {width, height};
            boards->push_back(b);
        }
    }
    return m;
}

ChunkGeometry buildChunkGeometry(const Chunk& chunk) {
    ChunkGeometry g;
    const TerrainSampler t(chunk);
    auto add = [&](MeshData&& m) {
        if (!m.empty()) g.meshes.push_back(std::move(m));
    };
    add(buildTerrainMesh(t));
    for (MeshData& m : buildRoadMeshes(t)) add(std::move(m));
    for (MeshData& m : buildBuildings(t)) add(std::move(m));
    for (MeshData& m : buildVegetation(t)) add(std::move(m));
    add(buildRiceFields(t));
    add(buildSea(t));
    add(buildSigns(t, &g.signs));
    return g;
}

}  // namespace lj::content::world
