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

Vector3 flat(const Vector3& v) {
    const Vector3 f(v.x, 0.f, v.z);
    return f.magnitude() > 1e-6f ? f.normalized() : Vector3(0.f, 0.f, 1.f);
}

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

// A number in [0, 1) from a seed and a key, for choices that must not depend on order.
float hashUnit(uint32_t seed, uint32_t key) {
    uint64_t z = (static_cast<uint64_t>(seed) << 32 | key) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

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

// A box standing on the ground, walls only (the roof is separate); the façade's bays begin
// `vFrom` (in bays of 3 m) below its foot.
void walls(MeshData& m, const Vector3& centre, const Vector3& fwd, float w, float d, float y0, float y1,
           const Color& c, float vFrom = 0.f) {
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
                  {0.f, vFrom}, {len / 3.f, vFrom + (y1 - y0) / 3.f});
    }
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

// A cone of `sides` faces from a ring of radius `r` round `base` up to `tip`, with its underside.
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
        for (int i = 0; i <= nx; ++i) h[static_cast<size_t>(j) * vx + static_cast<size_t>(i)] = t.groundAt(X(i), Z(j));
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
            const float hl = i > 0 ? H(i - 1, j) : t.groundAt(xl, Z(j)), hr = i < nx ? H(i + 1, j) : t.groundAt(xr, Z(j));
            const float hd = j > 0 ? H(i, j - 1) : t.groundAt(X(i), zl), hu = j < nz ? H(i, j + 1) : t.groundAt(X(i), zr);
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

namespace {

// A triangle wound to face `out`.
void faceTri(MeshData& m, const Vector3& a, const Vector3& b, const Vector3& cc, const Vector3& out, const Color& col,
             const Vector2& ua = {0, 0}, const Vector2& ub = {1, 0}, const Vector2& uc = {0.5f, 1}) {
    Vector3 n = Vector3::Cross(b - a, cc - a).normalized();
    const bool flip = Vector3::Dot(n, out) < 0.f;
    if (flip) n = -n;
    const uint32_t ia = m.addVertex(a, n, ua, col), ib = m.addVertex(b, n, ub, col), ic = m.addVertex(cc, n, uc, col);
    if (flip) m.addTriangle(ia, ic, ib);
    else m.addTriangle(ia, ib, ic);
}

// A box with its four sides and top, standing on `base` (its foot's centre).
void solidBlock(MeshData& m, const Vector3& base, const Vector3& fwd, float w, float h, float d, const Color& c, bool lid = true) {
    walls(m, base, fwd, w, d, base.y, base.y + h, c);
    if (!lid) return;
    const Vector3 right = rightOf(fwd), hx = right * (w * 0.5f), hz = fwd * (d * 0.5f), top = base + Vector3(0.f, h, 0.f);
    m.addQuad(top - hx - hz, top + hx - hz, top + hx + hz, top - hx + hz, Vector3::up(), shade(c, 1.05f), {0, 0}, {w / 3.f, d / 3.f});
}

// A tiled roof over a w (across `right`) by d (along `fwd`) plan at eave height y, the
// ridge along `right`; `hip` slopes the ends too (limasan), else the ends are gables in
// the wall's colour. Overhanging eaves, seen from below by their soffit.
void tiledRoof(MeshData& roofs, MeshData& wallsMesh, const Vector3& centre, const Vector3& fwd, float w, float d, float y,
               float pitch, float ov, bool hip, const Color& tile, const Color& wall, bool soffit = true) {
    const Vector3 right = rightOf(fwd);
    const float hw = w * 0.5f + ov, hd = d * 0.5f + ov;
    const float rise = hd * pitch;
    const float ridgeHalf = hip ? std::max(0.3f, hw - hd) : hw;
    const Vector3 base(centre.x, y - ov * pitch, centre.z), up(0.f, rise, 0.f);
    const Vector3 a0 = base - right * hw - fwd * hd, a1 = base + right * hw - fwd * hd;  // back eave
    const Vector3 b0 = base - right * hw + fwd * hd, b1 = base + right * hw + fwd * hd;  // front eave
    const Vector3 r0 = base - right * ridgeHalf + up, r1 = base + right * ridgeHalf + up;
    const float slope = std::hypot(hd, rise);
    // The long faces: front and back, in metres of tile (u across the rows, v up the slope).
    auto face = [&](const Vector3& e0, const Vector3& e1, const Vector3& out) {
        const Vector3 n = (Vector3::up() * hd + out * rise).normalized();
        const uint32_t i0 = roofs.addVertex(e0, n, {0.f, 0.f}, tile), i1 = roofs.addVertex(e1, n, {0.f, 2.f * hw}, tile),
                       i2 = roofs.addVertex(r1, n, {slope, hw + ridgeHalf}, shade(tile, 1.08f)),
                       i3 = roofs.addVertex(r0, n, {slope, hw - ridgeHalf}, shade(tile, 1.08f));
        if (Vector3::Dot(Vector3::Cross(e1 - e0, r1 - e0), n) >= 0.f) {
            roofs.addTriangle(i0, i1, i2);
            roofs.addTriangle(i0, i2, i3);
        } else {
            roofs.addTriangle(i0, i2, i1);
            roofs.addTriangle(i0, i3, i2);
        }
    };
    face(b0, b1, fwd);
    face(a0, a1, -fwd);
    if (hip) {
        const float endSlope = std::hypot(hw - ridgeHalf, rise);
        faceTri(roofs, a0, b0, r0, -right, shade(tile, 0.92f), {0.f, 0.f}, {0.f, 2.f * hd}, {endSlope, hd});
        faceTri(roofs, a1, b1, r1, right, shade(tile, 0.92f), {0.f, 0.f}, {0.f, 2.f * hd}, {endSlope, hd});
    } else {
        // Gable ends: the wall goes up under the ridge.
        const Vector3 g = base + Vector3(0.f, ov * pitch, 0.f);
        for (const float s : {-1.f, 1.f}) {
            const Vector3 e = g + right * (s * w * 0.5f);
            faceTri(wallsMesh, e - fwd * (d * 0.5f), e + fwd * (d * 0.5f), e + Vector3(0.f, d * 0.5f * pitch, 0.f), right * s,
                    shade(wall, 0.95f), {0.f, 0.f}, {d / 3.f, 0.f}, {d / 6.f, d * 0.5f * pitch / 3.f});
        }
    }
    // Soffit under the eaves.
    if (soffit) roofs.addQuad(a0, a1, b1, b0, Vector3::down(), shade(tile, 0.45f), {0, 0}, {0.2f, 0.2f});
}

// A kampung house on its plot of w (along the road) by d (towards it): a plastered body on
// a raised plinth, a door, a terracotta hip or gable roof with deep eaves, often a veranda
// under a lean-to on posts, sometimes a low front wall with a gate. Its solids stay inside
// the plot.
struct HouseMeshes {
    MeshData* walls;
    MeshData* roofs;
    MeshData* trim;
    MeshData* farWalls;  // the cheap version: walls and gables
    MeshData* farRoofs;
};

void kampungHouse(HouseMeshes hm, Rng& rng, const Vector3& centre, const Vector3& face, float w, float d, float lo, float hi,
                  int storeys, const Color& wall, const Color& tile) {
    const Vector3 right = rightOf(face);
    const bool veranda = rng.unit() < 0.7f;
    const float vd = veranda ? rng.range(1.8f, 2.6f) : 0.f;
    const float bd = d - vd;
    const Vector3 body = centre - face * (vd * 0.5f);
    const float floorY = hi + rng.range(0.25f, 0.5f);
    const float top = floorY + 3.f * static_cast<float>(storeys);
    const Color plinth = Color::Bytes(110, 106, 100);
    // Plinth a little proud of the walls, then the plastered body.
    walls(*hm.trim, {body.x, 0.f, body.z}, face, w + 0.12f, bd + 0.12f, lo - 0.3f, floorY, plinth);
    walls(*hm.walls, {body.x, 0.f, body.z}, face, w, bd, floorY - 0.02f, top, wall);
    std::vector<Solid>& solids = hm.walls->solids;
    solids.push_back(Solid::box({body.x, (lo - 0.3f + top) * 0.5f, body.z}, yawOf(face), {w, top - lo + 0.3f, bd}));
    // The door, a little off the middle, in dark varnished wood.
    const Vector3 front = body + face * (bd * 0.5f + 0.02f);
    const Vector3 door = front + right * (w * rng.range(-0.2f, 0.2f));
    const Vector3 dw = right * 0.5f;
    hm.trim->addQuad(Vector3(door.x, floorY, door.z) - dw, Vector3(door.x, floorY + 2.1f, door.z) - dw,
                     Vector3(door.x, floorY + 2.1f, door.z) + dw, Vector3(door.x, floorY, door.z) + dw, face,
                     Color::Bytes(92, 58, 34), {0, 0}, {0.3f, 0.7f});
    const bool hip = rng.unit() < 0.55f;
    const float pitch = rng.range(0.55f, 0.75f);
    const float ov = rng.range(0.6f, 0.9f);
    // Most ridges run along the road; some houses turn their gable to it.
    const bool gableFront = !hip && rng.unit() < 0.35f;
    if (gableFront) tiledRoof(*hm.roofs, *hm.walls, body, right, bd, w, top, pitch, ov, false, tile, wall);
    else tiledRoof(*hm.roofs, *hm.walls, body, face, w, bd, top, pitch, ov, hip, tile, wall);
    // Far off: the body from the ground up under the same roof without its eaves, a little
    // inside the detailed one, its windows at the same heights.
    const float in = kCheapInset;
    walls(*hm.farWalls, {body.x, 0.f, body.z}, face, w - 2.f * in, bd - 2.f * in, lo - 0.3f, top - in, wall,
          (lo - 0.3f - (floorY - 0.02f)) / 3.f);
    if (gableFront) tiledRoof(*hm.farRoofs, *hm.farWalls, body, right, bd - 2.f * in, w - 2.f * in, top - in, pitch, 0.f, false, tile, wall, false);
    else tiledRoof(*hm.farRoofs, *hm.farWalls, body, face, w - 2.f * in, bd - 2.f * in, top - in, pitch, 0.f, hip, tile, wall, false);
    if (veranda) {
        // Floor slab, posts, and a lean-to from under the eaves down to the posts.
        const Vector3 vc = centre + face * (d * 0.5f - vd * 0.5f);
        solidBlock(*hm.trim, {vc.x, lo - 0.3f, vc.z}, face, w, floorY - lo + 0.3f, vd, Color::Bytes(168, 160, 150));
        const float postTop = floorY + 2.3f;
        const int posts = w > 8.f ? 3 : 2;
        const Color postCol = rng.unit() < 0.5f ? Color::Bytes(240, 238, 230) : Color::Bytes(120, 84, 52);
        for (int i = 0; i < posts; ++i) {
            const float u = -0.5f + static_cast<float>(i) / static_cast<float>(posts - 1);
            const Vector3 p = vc + face * (vd * 0.5f - 0.2f) + right * (u * (w - 0.4f));
            solidBlock(*hm.trim, {p.x, floorY, p.z}, face, 0.16f, postTop - floorY, 0.16f, postCol, false);
        }
        // The lean-to leaves the front wall at the first storey's top, under the eaves.
        const Vector3 hx = right * (w * 0.5f + 0.3f);
        const Vector3 backAt(front.x, floorY + 2.75f, front.z);
        const Vector3 edge = vc + face * (vd * 0.5f + 0.3f);
        const Vector3 edgeAt(edge.x, postTop, edge.z);
        hm.roofs->addQuad(backAt - hx, backAt + hx, edgeAt + hx, edgeAt - hx, (Vector3::up() + face * 0.4f).normalized(), shade(tile, 0.95f),
                          {0, 0}, {(edgeAt - backAt).magnitude(), 2.f * hx.magnitude()});
        hm.roofs->addQuad(backAt - hx, backAt + hx, edgeAt + hx, edgeAt - hx, Vector3::down(), shade(tile, 0.45f), {0, 0}, {0.2f, 0.2f});
        solids.push_back(Solid::box({vc.x, (lo - 0.3f + postTop) * 0.5f, vc.z}, yawOf(face), {w, postTop - lo + 0.3f, vd}));
    }
    // A low front wall with a gate gap between two pillars, in front of some houses.
    if (rng.unit() < 0.35f) {
        const float fy = lo - 0.2f;
        const Vector3 fc = centre + face * (d * 0.5f + 1.0f);
        const float half = w * 0.5f + 0.6f, gate = 1.6f;
        const Color fence = rng.unit() < 0.5f ? shade(wall, 0.9f) : Color::Bytes(226, 224, 216);
        for (const float s : {-1.f, 1.f}) {
            const float len = half - gate;
            const Vector3 mid = fc + right * (s * (gate + len * 0.5f));
            // The wall's two faces and its coping; its ends hide against the pillars and the plot.
            const Vector3 hl = right * (len * 0.5f), th = face * 0.1f, wallTop(0.f, fy + 1.1f, 0.f), wallFoot(0.f, fy, 0.f);
            const Vector3 mf(mid.x, 0.f, mid.z);
            hm.trim->addQuad(mf - hl + th + wallFoot, mf - hl + th + wallTop, mf + hl + th + wallTop, mf + hl + th + wallFoot, face, fence,
                             {0, 0}, {len / 3.f, 0.4f});
            hm.trim->addQuad(mf - hl - th + wallFoot, mf - hl - th + wallTop, mf + hl - th + wallTop, mf + hl - th + wallFoot, -face, fence,
                             {0, 0}, {len / 3.f, 0.4f});
            hm.trim->addQuad(mf - hl - th + wallTop, mf - hl + th + wallTop, mf + hl + th + wallTop, mf + hl - th + wallTop, Vector3::up(),
                             shade(fence, 1.05f), {0, 0}, {0.1f, 0.1f});
            const Vector3 pillar = fc + right * (s * gate);
            solidBlock(*hm.trim, {pillar.x, fy, pillar.z}, face, 0.35f, 1.5f, 0.35f, shade(fence, 0.85f), false);
            solids.push_back(Solid::box({mid.x, fy + 0.75f, mid.z}, yawOf(face), {len + 0.35f, 1.5f, 0.35f}));
        }
    }
}

}  // namespace

std::vector<MeshData> buildBuildings(const TerrainSampler& t, std::vector<Vector3>* footprints, const std::vector<Vector3>* reserved) {
    MeshData wallsMesh, roofs, trim, farWalls, farRoofs;
    wallsMesh.material = farWalls.material = "building";
    roofs.material = farRoofs.material = "roof";
    trim.material = "concrete";
    const Chunk& c = t.chunk();
    // Plastered walls in the pastels Java paints its houses.
    static const Color wallsPalette[] = {Color::Bytes(236, 230, 214), Color::Bytes(244, 226, 170), Color::Bytes(196, 228, 206),
                                         Color::Bytes(245, 240, 235), Color::Bytes(240, 200, 190), Color::Bytes(190, 214, 238),
                                         Color::Bytes(214, 200, 232), Color::Bytes(250, 214, 160), Color::Bytes(206, 232, 180)};
    // Terracotta, new and weathered, and a few dark glazed tiles.
    static const Color roofPalette[] = {Color::Bytes(176, 78, 46), Color::Bytes(152, 62, 38), Color::Bytes(190, 104, 62),
                                        Color::Bytes(132, 70, 50), Color::Bytes(168, 90, 64), Color::Bytes(84, 60, 56)};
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
        // Kampungs are packed: more houses than the town's count of buildings, on smaller plots.
        const int wanted = town.buildings + town.buildings * 3 / 5;
        const int tries = wanted * 8;
        for (int k = 0; k < tries && static_cast<int>(placed.size() - own) < wanted; ++k) {
            const float ang = rng.range(0.f, 2.f * Mathf::PI);
            float rad = town.radius * std::sqrt(rng.unit());
            float x = town.centre.x + std::cos(ang) * rad, z = town.centre.y + std::sin(ang) * rad;
            // Offices and shops toward the centre of a big town, houses elsewhere.
            const bool tower = town.storeys > 3 && rng.unit() < 0.45f * (1.f - rad / town.radius);
            const float w = tower ? rng.range(12.f, 22.f) : rng.range(6.f, 11.f);
            const float d = tower ? rng.range(12.f, 20.f) : rng.range(7.f, 11.f);
            const float foot = 0.5f * std::hypot(w, d);
            if (!frontage.empty() && !tower && rng.unit() < 0.7f) {
                const auto [ri, s] = frontage[rng.next() % frontage.size()];
                const Road& r = c.roads[ri];
                const float side = rng.unit() < 0.5f ? -1.f : 1.f;
                const float back = r.halfWidth() + r.shoulder + foot + 4.5f + rng.range(0.f, 2.f + 16.f * rng.unit());
                const Vector3 q = r.centre.at(s) + rightOf(r.centre.tangentAt(s)) * (side * back);
                x = q.x;
                z = q.z;
                rad = std::hypot(x - town.centre.x, z - town.centre.y);
            }
            if (!c.region.contains(x, z, -foot - 5.f)) continue;
            if (!clearOfRoads(t, x, z, foot + 4.f)) continue;
            bool crowded = false;
            for (const Vector3& p : placed) {
                // Squared distances: a packed kampung tries thousands of plots.
                const float dx = p.x - x, dz = p.z - z, gap = p.y + foot + 1.f;
                if (dx * dx + dz * dz < gap * gap) {
                    crowded = true;
                    break;
                }
            }
            if (crowded) continue;
            // Houses face the nearest road; their plot's long side along it.
            const RoadHit hit = t.closestPointOnRoad(x, z);
            Vector3 face = hit ? Vector3(hit.point.x - x, 0.f, hit.point.z - z) : headingOf(rng.range(0.f, 360.f));
            face = face.magnitude() > 0.01f ? face.normalized() : Vector3::forward();
            if (tower && rng.unit() < 0.5f) face = rightOf(face);
            const Vector3 right = rightOf(face);
            float lo = std::numeric_limits<float>::infinity(), hi = -lo;
            for (const float sx : {-0.5f, 0.5f})
                for (const float sz : {-0.5f, 0.5f}) {
                    const Vector3 q = Vector3(x, 0.f, z) + right * (w * sx) + face * (d * sz);
                    const float y = t.heightAt(q.x, q.z);
                    lo = std::min(lo, y);
                    hi = std::max(hi, y);
                }
            if (lo < c.terrain.seaLevel + 1.f || hi - lo > 3.f) continue;  // not in the sea, not on a cliff
            const int storeys = tower ? 4 + static_cast<int>(rng.unit() * static_cast<float>(town.storeys - 3))
                                      : (rng.unit() < 0.75f ? 1 : 2);
            const Color wc = wallsPalette[rng.next() % std::size(wallsPalette)];
            const Color rc = roofPalette[rng.next() % std::size(roofPalette)];
            for (MeshData* m : {&wallsMesh, &roofs, &trim, &farWalls, &farRoofs}) m->beginPiece({x, 0.f, z});
            if (tower) {
                const float top = hi + 3.2f * static_cast<float>(std::min(storeys, town.storeys));
                walls(wallsMesh, {x, 0.f, z}, face, w, d, lo - 0.3f, top, wc);
                wallsMesh.solids.push_back(Solid::box({x, (lo - 0.3f + top) * 0.5f, z}, yawOf(face), {w, top - lo + 0.3f, d}));
                const Color flatRoof = Color::Bytes(150, 150, 150);
                const Vector3 r2 = right * (w * 0.5f), f2 = face * (d * 0.5f), c0(x, top, z);
                roofs.addQuad(c0 - r2 - f2, c0 - r2 + f2, c0 + r2 + f2, c0 + r2 - f2, Vector3::up(), flatRoof);
                // A tower is a box already: its far version is the same, a little inside.
                const float i = kCheapInset;
                walls(farWalls, {x, 0.f, z}, face, w - 2.f * i, d - 2.f * i, lo - 0.3f, top - i, wc);
                const Vector3 r3 = right * (w * 0.5f - i), f3 = face * (d * 0.5f - i), c1(x, top - i, z);
                farRoofs.addQuad(c1 - r3 - f3, c1 - r3 + f3, c1 + r3 + f3, c1 + r3 - f3, Vector3::up(), flatRoof);
            } else {
                kampungHouse({&wallsMesh, &roofs, &trim, &farWalls, &farRoofs}, rng, {x, 0.f, z}, face, w, d, lo, hi,
                             std::min(storeys, town.storeys), wc, rc);
            }
            placed.push_back({x, foot, z});
        }
        if (footprints) footprints->insert(footprints->end(), placed.begin() + static_cast<std::ptrdiff_t>(own), placed.end());
    }
    // The door, plinth, veranda and gate (the trim) have no far version.
    std::vector<MeshData> out;
    for (MeshData* m : {&wallsMesh, &roofs, &trim, &farWalls, &farRoofs}) {
        if (m->empty()) continue;
        if (m == &farWalls || m == &farRoofs) m->drawnFrom = kHouseDetailDistance;
        else m->drawnTo = kHouseDetailDistance + kVersionOverlap;
        m->tileGrid = c.region;
        out.push_back(std::move(*m));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Trees and palms: coconut palms on curved trunks, banana plants, teak, the broad crowns
// of mango and rain trees, bamboo clumps; each in its own size and shade.

namespace {

// A lumpy crown: an ellipsoid of five sides with two rings between its poles, each vertex
// pushed in or out a little, with smooth normals so it reads as foliage, not facets.
void crown(MeshData& m, Rng& rng, const Vector3& centre, float r, float h, const Color& c) {
    constexpr int sides = 5;
    const float lat[2] = {-0.35f, 0.4f};
    const uint32_t bottom = m.addVertex(centre - Vector3(0.f, h * 0.5f, 0.f), Vector3::down(), {0.5f, 0.f}, shade(c, 0.6f));
    const uint32_t top = m.addVertex(centre + Vector3(0.f, h * 0.5f, 0.f), Vector3::up(), {0.5f, 1.f}, shade(c, 1.15f));
    uint32_t ring[2][sides];
    const float turn = rng.range(0.f, 1.f);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < sides; ++i) {
            const float a = (static_cast<float>(i) + turn + 0.5f * static_cast<float>(k)) / sides * 2.f * Mathf::PI;
            const float ry = std::sqrt(1.f - lat[k] * lat[k] * 3.2f);
            const float lump = rng.range(0.8f, 1.15f);
            const Vector3 d(std::cos(a) * ry, lat[k] * 1.6f, std::sin(a) * ry);
            const Vector3 p = centre + Vector3(d.x * r * lump, d.y * h * 0.5f, d.z * r * lump);
            ring[k][i] = m.addVertex(p, Vector3(d.x, d.y * 1.5f, d.z).normalized(), {0.f, 0.f}, shade(c, k ? 1.05f : 0.8f));
        }
    auto tri = [&](uint32_t a, uint32_t b, uint32_t cc) {
        // Wound to face the way its first corner's normal points (outward).
        const Vector3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[cc];
        if (Vector3::Dot(Vector3::Cross(pb - pa, pc - pa), m.normals[a]) >= 0.f) m.addTriangle(a, b, cc);
        else m.addTriangle(a, cc, b);
    };
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        tri(bottom, ring[0][i], ring[0][j]);
        tri(ring[0][i], ring[1][i], ring[0][j]);
        tri(ring[0][j], ring[1][i], ring[1][j]);
        tri(top, ring[1][j], ring[1][i]);
    }
}

// A long leaf seen from both sides: a spine from `root` out along `dir`, arching by `lift`
// and drooping to its tip, widest in its middle.
void leaf(MeshData& m, const Vector3& root, const Vector3& dir, float len, float width, float lift, const Color& c) {
    const Vector3 side = rightOf(dir);
    const Vector3 spine[3] = {root, root + dir * (len * 0.5f) + Vector3(0.f, len * lift, 0.f),
                              root + dir * len + Vector3(0.f, len * (lift - 0.45f), 0.f)};
    const float wide[3] = {0.1f, 1.f, 0.15f};
    for (int k = 0; k < 2; ++k) {
        const Vector3 a = spine[k] - side * (width * wide[k]), b = spine[k + 1] - side * (width * wide[k + 1]);
        const Vector3 cc = spine[k + 1] + side * (width * wide[k + 1]), d = spine[k] + side * (width * wide[k]);
        const Vector3 n = Vector3::Cross(b - a, cc - a).normalized();
        const Vector3 up = n.y >= 0.f ? n : -n;
        m.addQuad(a, b, cc, d, up, c, {0, 0}, {1, 1});
        m.addQuad(a, b, cc, d, -up, shade(c, 0.8f), {0, 0}, {1, 1});
    }
}

enum class Plant { Coconut, Banana, Teak, Broadleaf, Bamboo };

Plant pickPlant(bool palmScatter, float roll) {
    if (palmScatter) return roll < 0.8f ? Plant::Coconut : Plant::Banana;
    if (roll < 0.3f) return Plant::Teak;
    if (roll < 0.6f) return Plant::Broadleaf;
    if (roll < 0.8f) return Plant::Bamboo;
    return Plant::Banana;
}

void coconut(MeshData& palms, MeshData& far, Rng& rng, const Vector3& base, float s) {
    const float height = rng.range(8.f, 13.f) * s;
    // The trunk bows away from its lean: straight at the foot, curving towards the crown.
    const Vector3 lean = headingOf(rng.range(0.f, 360.f)) * (rng.range(0.6f, 2.4f) * s);
    const Color bark = Color::Lerp(Color::Bytes(132, 112, 84), Color::Bytes(156, 138, 108), rng.unit());
    constexpr int seg = 3;
    Vector3 prev = base;
    for (int i = 1; i <= seg; ++i) {
        const float f = static_cast<float>(i) / seg;
        const Vector3 p = base + Vector3(0.f, height * f, 0.f) + lean * (f * f);
        prism(palms, prev, p, (0.27f - 0.08f * (f - 0.25f)) * s, (0.27f - 0.08f * f) * s, 4, bark);
        prev = p;
    }
    palms.solids.push_back(Solid::capsule(base, 0.28f * s, height * 0.6f, true));
    const Vector3 top = prev;
    const int fronds = 7 + static_cast<int>(rng.unit() * 3.f);
    const float turn = rng.range(0.f, 360.f);
    const Color green = Color::Lerp(Color::Bytes(58, 112, 36), Color::Bytes(100, 146, 48), rng.unit());
    for (int f = 0; f < fronds; ++f) {
        // Young fronds stand up in the middle, old ones hang, one of them yellowed.
        const float lift = rng.range(-0.05f, 0.3f);
        const Color c = f == 0 && rng.unit() < 0.5f ? Color::Bytes(170, 150, 70) : shade(green, rng.range(0.85f, 1.1f));
        leaf(palms, top, headingOf(turn + 360.f * static_cast<float>(f) / static_cast<float>(fronds) + rng.range(-12.f, 12.f)),
             rng.range(3.6f, 4.8f) * s, 0.8f * s, lift, c);
    }
    // A cluster of coconuts under the crown.
    prism(palms, top - Vector3(0.f, 0.6f * s, 0.f), top - Vector3(0.f, 0.1f * s, 0.f), 0.45f * s, 0.3f * s, 4, Color::Bytes(96, 110, 40));
    // Far off: a straight trunk under a flat crown as wide as the drooping fronds.
    prism(far, base, top, 0.26f * s, 0.2f * s, 3, bark);
    cone(far, top - Vector3(0.f, 1.45f * s, 0.f), top + Vector3(0.f, 0.4f * s, 0.f), 4.f * s, 3, green);
}

void banana(MeshData& palms, MeshData& far, Rng& rng, const Vector3& base, float s) {
    const float height = rng.range(2.2f, 3.4f) * s;
    const Vector3 top = base + Vector3(0.f, height, 0.f);
    prism(palms, base, top, 0.16f * s, 0.11f * s, 4, Color::Bytes(120, 130, 62));
    const int leaves = 4 + static_cast<int>(rng.unit() * 3.f);
    const float turn = rng.range(0.f, 360.f);
    const Color green = Color::Lerp(Color::Bytes(96, 160, 48), Color::Bytes(130, 184, 60), rng.unit());
    for (int i = 0; i < leaves; ++i) {
        const bool dry = i == 0;  // the oldest leaf hangs brown along the stem
        const Color c = dry ? Color::Bytes(138, 112, 62) : shade(green, rng.range(0.9f, 1.1f));
        leaf(palms, top, headingOf(turn + 360.f * static_cast<float>(i) / static_cast<float>(leaves)), rng.range(1.8f, 2.5f) * s,
             0.32f * s, dry ? -0.5f : rng.range(0.15f, 0.45f), c);
    }
    prism(far, base, top, 0.16f * s, 0.11f * s, 3, Color::Bytes(120, 130, 62));
    cone(far, top - Vector3(0.f, 0.9f * s, 0.f), top + Vector3(0.f, 0.3f * s, 0.f), 1.9f * s, 3, green);
}

void broadTree(MeshData& trees, MeshData& far, Rng& rng, const Vector3& base, float s, bool teak) {
    const float trunkH = (teak ? rng.range(5.f, 8.f) : rng.range(2.5f, 4.f)) * s;
    const Color bark = teak ? Color::Bytes(120, 104, 84) : Color::Bytes(90, 70, 52);
    const Vector3 fork = base + Vector3(0.f, trunkH, 0.f);
    prism(trees, base, fork, 0.32f * s, 0.22f * s, 4, bark);
    // The trunk up into the crown, taller than a bus, so the roof cannot pass under it.
    trees.solids.push_back(Solid::capsule(base, 0.32f * s, std::max(trunkH, 4.5f), true));
    // Teak a tall olive crown, sometimes browning in the dry season; mango and rain trees
    // a wide, dark one.
    const Color leafC = teak ? Color::Lerp(Color::Bytes(104, 140, 48), Color::Bytes(156, 140, 62), rng.unit() < 0.25f ? rng.unit() : 0.f)
                             : Color::Lerp(Color::Bytes(48, 110, 40), Color::Bytes(84, 140, 50), rng.unit());
    const float r = (teak ? rng.range(3.f, 4.2f) : rng.range(3.6f, 5.2f)) * s;
    const float h = (teak ? rng.range(4.5f, 6.5f) : rng.range(3.4f, 4.6f)) * s;
    crown(trees, rng, fork + Vector3(0.f, h * 0.35f, 0.f), r, h, leafC);
    const int extra = 1;
    for (int i = 0; i < extra; ++i) {
        const Vector3 off = headingOf(rng.range(0.f, 360.f)) * (r * 0.55f) + Vector3(0.f, h * rng.range(0.f, 0.4f), 0.f);
        crown(trees, rng, fork + off, r * 0.65f, h * 0.7f, shade(leafC, rng.range(0.9f, 1.12f)));
    }
    prism(far, base, fork, 0.32f * s, 0.22f * s, 3, bark);
    cone(far, fork - Vector3(0.f, h * 0.15f, 0.f), fork + Vector3(0.f, h * 0.85f, 0.f), r, 3, leafC);
}

void bamboo(MeshData& trees, MeshData& far, Rng& rng, const Vector3& base, float s) {
    const int culms = 3 + static_cast<int>(rng.unit() * 3.f);
    const float height = rng.range(8.f, 12.f) * s;
    const Color cane = Color::Lerp(Color::Bytes(120, 140, 60), Color::Bytes(160, 160, 80), rng.unit());
    for (int i = 0; i < culms; ++i) {
        const Vector3 out = headingOf(rng.range(0.f, 360.f));
        const Vector3 foot = base + out * rng.range(0.2f, 0.9f);
        const Vector3 tip = foot + out * (height * rng.range(0.2f, 0.4f)) + Vector3(0.f, height * rng.range(0.8f, 1.f), 0.f);
        prism(trees, foot, tip, 0.07f, 0.04f, 3, cane);
    }
    // The clump's feathery mass, widest near the top where the canes bow out.
    const Color leafC = Color::Lerp(Color::Bytes(80, 130, 44), Color::Bytes(112, 150, 56), rng.unit());
    crown(trees, rng, base + Vector3(0.f, height * 0.6f, 0.f), height * 0.32f, height * 0.8f, leafC);
    trees.solids.push_back(Solid::capsule(base, 1.0f * s, 5.f, true));
    // As wide as the canes bow out, so the clump keeps its size when it changes version.
    cone(far, base + Vector3(0.f, height * 0.2f, 0.f), base + Vector3(0.f, height, 0.f), height * 0.4f, 3, leafC);
}

}  // namespace

std::vector<MeshData> buildVegetation(const TerrainSampler& t) {
    MeshData trees, palms, farTrees, farPalms;
    trees.material = farTrees.material = "tree";
    palms.material = farPalms.material = "palm";
    const Chunk& c = t.chunk();
    for (const Scatter& sc : c.scatter) {
        Rng rng(sc.seed);
        const bool palmScatter = sc.kind == "palm";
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
            const Vector3 base(x, y - 0.3f, z);
            // Each plant's own stream, so one kind's shape does not move the next plant.
            Rng own(static_cast<uint32_t>(rng.next()));
            for (MeshData* m : {&trees, &palms, &farTrees, &farPalms}) m->beginPiece(base);
            switch (pickPlant(palmScatter, own.unit())) {
                case Plant::Coconut: coconut(palms, farPalms, own, base, s); break;
                case Plant::Banana: banana(palms, farPalms, own, base, s); break;
                case Plant::Teak: broadTree(trees, farTrees, own, base, s, true); break;
                case Plant::Broadleaf: broadTree(trees, farTrees, own, base, s, false); break;
                case Plant::Bamboo: bamboo(trees, farTrees, own, base, s); break;
            }
            ++made;
        }
    }
    std::vector<MeshData> out;
    for (MeshData* m : {&trees, &palms}) {
        if (m->empty()) continue;
        m->drawnTo = kTreeDetailDistance + kVersionOverlap;
        m->tileGrid = c.region;
        out.push_back(std::move(*m));
    }
    for (MeshData* m : {&farTrees, &farPalms}) {
        if (m->empty()) continue;
        m->drawnFrom = kTreeDetailDistance;
        m->tileGrid = c.region;
        out.push_back(std::move(*m));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Rice fields: a grid of 8 m cells, each levelled to a step above the highest ground
// under it, so slopes become terraces that follow the contours and flat land stays one
// level. Paddies of a few cells each share a stage (flooded and newly planted, green,
// ripening) and are ringed by bunds; terrace edges drop to the next level by an earth
// riser, and the field's outer edge down to the ground.

namespace {

constexpr float kPaddyCell = 8.f;
constexpr float kTerraceStep = 0.9f;
constexpr float kBundHeight = 0.14f, kBundWidth = 0.35f;

// A field's grid of cells: each cell's level (NaN where no paddy can be: on a road, in a
// town, on the beach, on a cliff) and the paddy it belongs to.
struct PaddyGrid {
    uint32_t seed = 0;
    Vector3 fwd, right, origin;
    int nu = 1, nv = 1;
    std::vector<float> levels;

    PaddyGrid(const TerrainSampler& t, const RiceField& f) {
        const Chunk& c = t.chunk();
        seed = f.seed * 2654435761u + 11u;
        fwd = headingOf(f.yaw);
        right = rightOf(fwd);
        nu = std::clamp(static_cast<int>(f.size.x / kPaddyCell), 1, 200);
        nv = std::clamp(static_cast<int>(f.size.y / kPaddyCell), 1, 200);
        origin = Vector3(f.centre.x, 0.f, f.centre.y) - right * (f.size.x * 0.5f) - fwd * (f.size.y * 0.5f);
        // Ground heights at the cell corners, then each cell's level.
        std::vector<float> ground(static_cast<size_t>((nu + 1) * (nv + 1)));
        auto G = [&](int u, int v) -> float& { return ground[static_cast<size_t>(v * (nu + 1) + u)]; };
        for (int v = 0; v <= nv; ++v)
            for (int u = 0; u <= nu; ++u) {
                const Vector3 q = corner(u, v);
                G(u, v) = t.heightAt(q.x, q.z);
            }
        levels.assign(static_cast<size_t>(nu * nv), std::numeric_limits<float>::quiet_NaN());
        for (int v = 0; v < nv; ++v)
            for (int u = 0; u < nu; ++u) {
                const Vector3 mid = corner(u, v) + (right + fwd) * (kPaddyCell * 0.5f);
                if (!c.region.contains(mid.x, mid.z, -2.f) || !clearOfRoads(t, mid.x, mid.z, kPaddyCell + 3.f)) continue;
                if (inAnyTown(c, mid.x, mid.z, 1.f)) continue;
                const float hiG = std::max({G(u, v), G(u + 1, v), G(u, v + 1), G(u + 1, v + 1), t.heightAt(mid.x, mid.z)});
                const float loG = std::min({G(u, v), G(u + 1, v), G(u, v + 1), G(u + 1, v + 1)});
                if (loG < c.terrain.seaLevel + 1.f || hiG - loG > 2.5f) continue;  // not on the beach, not on a cliff
                levels[static_cast<size_t>(v * nu + u)] = kTerraceStep * std::ceil((hiG + 0.12f) / kTerraceStep);
            }
    }
    Vector3 corner(int u, int v) const {
        return origin + right * (kPaddyCell * static_cast<float>(u)) + fwd * (kPaddyCell * static_cast<float>(v));
    }
    float level(int u, int v) const {
        return u < 0 || v < 0 || u >= nu || v >= nv ? std::numeric_limits<float>::quiet_NaN() : levels[static_cast<size_t>(v * nu + u)];
    }
    // Paddies: blocks of cells along the field, sizes varying row by row.
    uint32_t paddyOf(int u, int v) const {
        const int rowBlock = v / 3;
        const int width = 3 + static_cast<int>(hashUnit(seed, static_cast<uint32_t>(rowBlock)) * 4.f);
        return static_cast<uint32_t>(rowBlock) * 1000u + static_cast<uint32_t>(u / width);
    }
};

}  // namespace

MeshData buildRiceFields(const TerrainSampler& t) {
    MeshData m;
    m.material = "ricefield";
    const Chunk& c = t.chunk();
    // Flooded (the sky in the water between the seedlings), young green, full green, ripening.
    static const Color stages[] = {Color::Bytes(118, 150, 150), Color::Bytes(104, 168, 70), Color::Bytes(84, 150, 48),
                                   Color::Bytes(124, 176, 58), Color::Bytes(176, 186, 80), Color::Bytes(132, 164, 140)};
    const Color bund = Color::Bytes(104, 138, 58), riser = Color::Bytes(112, 140, 64);
    for (const RiceField& f : c.riceFields) {
        const PaddyGrid g(t, f);
        const uint32_t seed = g.seed;
        const Vector3 fwd = g.fwd, right = g.right;
        const int nu = g.nu, nv = g.nv;
        auto corner = [&](int u, int v) { return g.corner(u, v); };
        auto L = [&](int u, int v) { return g.level(u, v); };
        auto paddyOf = [&](int u, int v) { return g.paddyOf(u, v); };
        auto stageOf = [&](int u, int v) {
            const float lv = L(u, v);
            const uint32_t key = paddyOf(u, v) * 31u + static_cast<uint32_t>(static_cast<int>(std::lround(lv / kTerraceStep)) + 4096);
            return stages[static_cast<size_t>(hashUnit(seed + 5u, key) * static_cast<float>(std::size(stages))) % std::size(stages)];
        };
        const Vector3 dirs[4] = {-right, right, -fwd, fwd};
        const int du[4] = {-1, 1, 0, 0}, dv[4] = {0, 0, -1, 1};
        for (int v = 0; v < nv; ++v) {
            // The paddy's water surface: runs of equal cells along u merged into one quad.
            for (int u = 0; u < nu;) {
                const float lv = L(u, v);
                if (std::isnan(lv)) {
                    ++u;
                    continue;
                }
                int e = u + 1;
                while (e < nu && L(e, v) == lv && paddyOf(e, v) == paddyOf(u, v)) ++e;
                const Vector3 y(0.f, lv, 0.f);
                const Vector3 a = corner(u, v) + y, b = corner(u, v + 1) + y, cc = corner(e, v + 1) + y, d = corner(e, v) + y;
                const float u0 = kPaddyCell * static_cast<float>(u) / 6.f, u1 = kPaddyCell * static_cast<float>(e) / 6.f;
                const float v0 = kPaddyCell * static_cast<float>(v) / 6.f, v1 = kPaddyCell * static_cast<float>(v + 1) / 6.f;
                m.addQuad(a, b, cc, d, Vector3::up(), stageOf(u, v), {u0, v0}, {u1, v1});
                u = e;
            }
            // The paddies' edges: a bund where a paddy ends, and below a higher cell's edge
            // the riser down to the lower cell or, at the field's edge, to the ground. Along
            // a row the edges with the same neighbours are merged into one piece.
            for (int k = 0; k < 4; ++k)
                for (int u = 0; u < nu;) {
                    const float lv = L(u, v);
                    const int nu2 = u + du[k], nv2 = v + dv[k];
                    const float other = L(nu2, nv2);
                    const bool shared = !std::isnan(other) && other == lv;
                    const bool edge = !std::isnan(lv) && (!shared || paddyOf(nu2, nv2) != paddyOf(u, v));
                    // A bund between two paddies of one level is drawn once, from its upper or right side.
                    if (!edge || (shared && (k == 0 || k == 2))) {
                        ++u;
                        continue;
                    }
                    int e = u + 1;
                    if (k >= 2 && !std::isnan(other))
                        while (e < nu && L(e, v) == lv && L(e + du[k], nv2) == other &&
                               (!shared || paddyOf(e, nv2) != paddyOf(e, v)))
                            ++e;
                    Vector3 p0, p1;
                    if (k == 0) { p0 = corner(u, v); p1 = corner(u, v + 1); }
                    else if (k == 1) { p0 = corner(u + 1, v); p1 = corner(u + 1, v + 1); }
                    else if (k == 2) { p0 = corner(u, v); p1 = corner(e, v); }
                    else { p0 = corner(u, v + 1); p1 = corner(e, v + 1); }
                    u = e;
                    const Vector3 out = dirs[k];
                    const Vector3 top(0.f, lv + kBundHeight, 0.f);
                    if (shared) {
                        const Vector3 h = out * (kBundWidth * 0.5f);
                        m.addQuad(p0 - h + top, p1 - h + top, p1 + h + top, p0 + h + top, Vector3::up(), bund, {0, 0}, {0.05f, 0.05f});
                        continue;
                    }
                    const Vector3 q0 = p0 - out * kBundWidth, q1 = p1 - out * kBundWidth;
                    m.addQuad(q0 + top, q1 + top, p1 + top, p0 + top, Vector3::up(), bund, {0, 0}, {0.05f, 0.05f});
                    if (!std::isnan(other) && other > lv) continue;  // the higher cell draws this riser
                    const float b0 = std::isnan(other) ? std::min(t.heightAt(p0.x, p0.z), lv) - 0.3f : other;
                    const float b1 = std::isnan(other) ? std::min(t.heightAt(p1.x, p1.z), lv) - 0.3f : other;
                    // A grassy bank, battered outward as terraces are built, so it catches the sky.
                    const Vector3 f0 = out * (0.6f * (lv - b0)), f1 = out * (0.6f * (lv - b1));
                    m.addQuad(Vector3(p0.x, b0, p0.z) + f0, p0 + top, p1 + top, Vector3(p1.x, b1, p1.z) + f1, (out + Vector3::up()).normalized(),
                              riser, {0.5f, 0.5f}, {0.52f, 0.52f});
                }
        }
    }
    return m;
}

// ---------------------------------------------------------------------------
// Farmers' huts: where two paddies of one level meet, a gubuk stands over the bund
// between them, its platform on bamboo stilts in the water, under a roof of thatch or tin.

namespace {

constexpr float kHutWidth = 2.6f, kHutDepth = 2.1f;  // along the bund, across it
constexpr float kHutSpacing = 45.f;                   // between the huts of a field

void farmHut(MeshData& m, Rng& rng, const Vector3& at, const Vector3& along, float water) {
    const Vector3 across = rightOf(along);
    const float hw = kHutWidth * 0.5f, hd = kHutDepth * 0.5f;
    const float deck = water + kBundHeight + rng.range(0.5f, 0.7f), eave = deck + rng.range(1.6f, 1.8f);
    const Color bamboo = Color::Bytes(200, 176, 118), post = Color::Bytes(150, 122, 76), weave = Color::Bytes(206, 180, 128);
    const bool tin = rng.unit() < 0.35f;
    const Color roof = tin ? (rng.unit() < 0.5f ? Color::Bytes(150, 152, 150) : Color::Bytes(146, 100, 70))
                           : Color::Lerp(Color::Bytes(150, 124, 72), Color::Bytes(178, 150, 92), rng.unit());
    const Vector3 base(at.x, 0.f, at.z);
    // Four stilts from the mud up to the eaves.
    for (const float su : {-1.f, 1.f})
        for (const float sv : {-1.f, 1.f}) {
            const Vector3 p = base + along * (su * (hw - 0.1f)) + across * (sv * (hd - 0.1f));
            prism(m, Vector3(p.x, water - 0.3f, p.z), Vector3(p.x, eave, p.z), 0.06f, 0.05f, 4, post);
        }
    // The slatted platform, and a woven back wall on one side.
    const float slab = 0.1f;
    const Vector3 deckFoot(base.x, deck - slab, base.z);
    walls(m, deckFoot, across, kHutWidth - 0.1f, kHutDepth - 0.1f, deck - slab, deck, shade(bamboo, 0.85f));
    const Vector3 hx = along * (hw - 0.05f), hz = across * (hd - 0.05f), top(0.f, deck, 0.f), under(0.f, deck - slab, 0.f);
    m.addQuad(base - hx - hz + top, base + hx - hz + top, base + hx + hz + top, base - hx + hz + top, Vector3::up(), bamboo, {0, 0},
              {0.3f, 0.3f});
    m.addQuad(base - hx - hz + under, base + hx - hz + under, base + hx + hz + under, base - hx + hz + under, Vector3::down(),
              shade(bamboo, 0.6f), {0, 0}, {0.3f, 0.3f});
    const float side = rng.unit() < 0.5f ? -1.f : 1.f;
    const Vector3 back = base + across * (side * (hd - 0.1f));
    const Vector3 w0(0.f, deck, 0.f), w1(0.f, deck + 0.9f, 0.f);
    m.addQuad(back - hx + w0, back - hx + w1, back + hx + w1, back + hx + w0, across * side, weave, {0, 0}, {0.3f, 0.3f});
    m.addQuad(back - hx + w0, back - hx + w1, back + hx + w1, back + hx + w0, -across * side, shade(weave, 0.8f), {0, 0}, {0.3f, 0.3f});
    // A gable roof, its ridge along the bund, seen from below as well.
    const float ov = 0.35f, rise = tin ? 0.55f : 0.9f;
    const Vector3 ex = along * (hw + ov), ez = across * (hd + ov);
    const Vector3 eaveY(0.f, eave, 0.f), ridgeY(0.f, eave + rise, 0.f);
    for (const float sv : {-1.f, 1.f}) {
        const Vector3 e0 = base - ex + ez * sv + eaveY, e1 = base + ex + ez * sv + eaveY;
        const Vector3 r0 = base - ex + ridgeY, r1 = base + ex + ridgeY;
        const Vector3 out = (Vector3::up() * (hd + ov) + across * (sv * rise)).normalized();
        m.addQuad(e0, r0, r1, e1, out, sv > 0.f ? roof : shade(roof, 0.92f), {0, 0}, {0.3f, 0.3f});
        m.addQuad(e0, r0, r1, e1, -out, shade(roof, 0.5f), {0, 0}, {0.3f, 0.3f});
    }
    // One soft box over the stilts and the platform, up to the eaves: the bus stops at it.
    m.solids.push_back(Solid::box({base.x, (water - 0.3f + eave) * 0.5f, base.z}, yawOf(along), {kHutDepth, eave - water + 0.3f, kHutWidth}, true));
}

}  // namespace

MeshData buildFarmHuts(const TerrainSampler& t) {
    MeshData m;
    m.material = "hut";
    const Chunk& c = t.chunk();
    for (const RiceField& f : c.riceFields) {
        const PaddyGrid g(t, f);
        // Where a bund parts two paddies of one level: the middle of the cells' shared side.
        struct Spot {
            Vector3 at, along;
            float water;
        };
        std::vector<Spot> spots;
        for (int v = 0; v < g.nv; ++v)
            for (int u = 0; u < g.nu; ++u) {
                const float lv = g.level(u, v);
                if (std::isnan(lv)) continue;
                if (u > 0 && g.level(u - 1, v) == lv && g.paddyOf(u - 1, v) != g.paddyOf(u, v))
                    spots.push_back({g.corner(u, v) + g.fwd * (kPaddyCell * 0.5f), g.fwd, lv});
                if (v > 0 && g.level(u, v - 1) == lv && g.paddyOf(u, v - 1) != g.paddyOf(u, v))
                    spots.push_back({g.corner(u, v) + g.right * (kPaddyCell * 0.5f), g.right, lv});
            }
        // A few huts to a field, more in a large one, in places its seed picks.
        const int wanted = std::clamp(static_cast<int>(f.size.x * f.size.y / 50000.f), 1, 4);
        Rng rng(f.seed * 2246822519u + 3u);
        for (size_t i = spots.size(); i > 1; --i) std::swap(spots[i - 1], spots[rng.next() % i]);
        std::vector<Vector3> placed;
        const float reach = 0.5f * std::hypot(kHutWidth + 0.7f, kHutDepth + 0.7f);
        for (const Spot& s : spots) {
            if (static_cast<int>(placed.size()) >= wanted) break;
            if (!c.region.contains(s.at.x, s.at.z, -reach - 2.f) || !clearOfRoads(t, s.at.x, s.at.z, reach + 4.f)) continue;
            bool wet = false;
            for (const River& r : t.rivers()) wet = wet || r.wetness(s.at.x, s.at.z) > 0.f;
            bool crowded = false;
            for (const Vector3& p : placed) crowded = crowded || std::hypot(p.x - s.at.x, p.z - s.at.z) < kHutSpacing;
            if (wet || crowded) continue;
            Rng own(static_cast<uint32_t>(rng.next()));
            m.beginPiece(s.at);
            farmHut(m, own, s.at, s.along, s.water);
            placed.push_back(s.at);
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
    // A river's water, up to where the sea's own begins (one sheet over the other would
    // show darker).
    for (const River& r : t.rivers()) {
        const float w = r.halfWidth + r.bank * 0.5f;
        auto upTo = [&](float a) {
            // l where the river's edge at a meets the sea's southern edge, or its own end.
            const Vector3 base = r.at(a, 0.f, y);
            const float l = std::fabs(r.left.z) > 1e-3f ? (z0 - base.z) / r.left.z : r.ahead;
            return std::clamp(l, r.back, r.ahead);
        };
        const float la = upTo(-w), lb = upTo(w);
        const Vector3 p0 = r.at(-w, r.back, y), p1 = r.at(-w, la, y), p2 = r.at(w, lb, y), p3 = r.at(w, r.back, y);
        m.addQuad(p0, p1, p2, p3, Vector3::up(), water, {p0.x / 20.f, p0.z / 20.f}, {p2.x / 20.f, p2.z / 20.f});
    }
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
// Boards: a place's name or the cities ahead, white on green on two posts; kilometre posts.

namespace {

// The longest line's length in characters, and the number of lines.
std::pair<size_t, size_t> textShape(const std::string& text) {
    size_t longest = 0, lines = 1, run = 0;
    for (const char ch : text) {
        if (ch == '\n') {
            ++lines;
            run = 0;
            continue;
        }
        longest = std::max(longest, ++run);
    }
    return {longest, lines};
}

void kilometrePost(MeshData& m, const Sign& s, const Vector3& base, std::vector<SignBoard>* boards) {
    const Vector3 fwd = s.pose.forward();
    const float w = boardWidth(s), h = 1.0f, d = 0.2f;
    const Color white = Color::Bytes(236, 236, 230), cap = Color::Bytes(232, 186, 30);
    const Vector3 foot = base - Vector3(0.f, 0.3f, 0.f);
    solidBlock(m, foot, fwd, w, h + 0.3f - 0.25f, d, white);
    solidBlock(m, foot + Vector3(0.f, h + 0.3f - 0.25f, 0.f), fwd, w, 0.25f, d, cap);
    m.solids.push_back(Solid::box(base + Vector3(0.f, h * 0.5f, 0.f), s.pose.yaw, {w, h + 0.3f, d}));
    if (boards) {
        SignBoard b;
        b.text = s.text;
        b.pose = Pose{base, s.pose.yaw};
        b.faceCentre = base + Vector3(0.f, (h - 0.25f) * 0.5f + 0.05f, 0.f) + fwd * (d * 0.5f + 0.01f);
        b.faceSize = {w * 0.9f, (h - 0.25f) * 0.75f};
        b.textColor = Color::Bytes(20, 20, 24);
        boards->push_back(b);
    }
}

}  // namespace

float boardWidth(const Sign& s) {
    if (s.kind == "km") return 0.45f;
    const float longest = static_cast<float>(textShape(s.text).first);
    return s.kind == "arah" ? 0.5f * longest + 1.4f : std::max(3.f, 0.55f * longest + 1.f);
}

MeshData buildSigns(const TerrainSampler& t, std::vector<SignBoard>* boards) {
    MeshData m;
    m.material = "sign";
    const Chunk& c = t.chunk();
    const Color board = Color::Bytes(20, 110, 60), post = Color::Bytes(170, 170, 176), back = Color::Bytes(120, 120, 126);
    for (const Sign& s : c.signs) {
        const Vector3 fwd = s.pose.forward(), right = rightOf(fwd);
        const float ground = t.heightAt(s.pose.position.x, s.pose.position.z);
        const Vector3 base(s.pose.position.x, ground, s.pose.position.z);
        if (s.kind == "km") {
            kilometrePost(m, s, base, boards);
            continue;
        }
        const size_t lines = textShape(s.text).second;
        const bool arah = s.kind == "arah";
        const float width = boardWidth(s);
        const float height = arah ? 0.8f * static_cast<float>(lines) + 0.5f : 1.2f * static_cast<float>(lines);
        const float lift = arah ? 2.2f : 2.0f;
        for (const float side : {-1.f, 1.f}) {
            const Vector3 p = base + right * (side * (width * 0.5f - 0.3f));
            prism(m, p - Vector3(0.f, 0.3f, 0.f), p + Vector3(0.f, lift + height, 0.f), 0.07f, 0.07f, 4, post);
        }
        const float th = 0.08f;
        const Vector3 lo = base + Vector3(0.f, lift, 0.f), hi = lo + Vector3(0.f, height, 0.f);
        const Vector3 fr = fwd * th, hw = right * (width * 0.5f);
        // Front (text), back, and the thin sides; a direction sign's green inside a white rim.
        if (arah) {
            // Road-sign green, brighter than a town's name board, inside a white rim.
            const Vector3 in = right * 0.16f, up(0.f, 0.16f, 0.f);
            m.addQuad(lo - hw + fr, hi - hw + fr, hi + hw + fr, lo + hw + fr, fwd, Color::Bytes(236, 240, 236), {1, 0}, {0, 1});
            m.addQuad(lo - hw + in + up + fr * 1.5f, hi - hw + in - up + fr * 1.5f, hi + hw - in - up + fr * 1.5f,
                      lo + hw - in + up + fr * 1.5f, fwd, Color::Bytes(16, 140, 78), {1, 0}, {0, 1});
        } else {
            m.addQuad(lo - hw + fr, hi - hw + fr, hi + hw + fr, lo + hw + fr, fwd, board, {1, 0}, {0, 1});
        }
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
            b.faceCentre = (lo + hi) * 0.5f + fr * (arah ? 1.6f : 1.1f);
            b.faceSize = {arah ? width - 0.5f : width, arah ? height - 0.3f : height};
            boards->push_back(b);
        }
    }
    return m;
}

// ---------------------------------------------------------------------------
// Speed bumps: a low rounded hump across the asphalt, painted in yellow and black bands,
// a few in every town where the road is clear of junctions, stops and crossings.

MeshData buildSpeedBumps(const TerrainSampler& t) {
    MeshData m;
    m.material = "road_bump";
    const Chunk& c = t.chunk();
    constexpr float kLength = 3.2f, kHeight = 0.06f;
    constexpr int kProfile = 6, kBands = 8;
    std::vector<Vector3> keepClear;
    for (const auto* list : {&c.stops, &c.cargoPoints, &c.crossings, &c.ferries})
        for (const Placement& p : *list) keepClear.push_back(p.pose.position);
    for (const Road& r : c.roads)
        for (const Vector3* e : {&r.centre.points.front(), &r.centre.points.back()}) keepClear.push_back(*e);
    for (const Intersection& x : intersectionsOf(c, false)) keepClear.push_back(x.centre);
    for (const Town& town : c.towns) {
        Rng rng(town.seed * 40503u + 7u);
        for (const Road& r : c.roads) {
            const float len = r.centre.length();
            // Where the road is inside the town: a bump at each end of the stretch, and one
            // more on a long one, each nudged until it is clear.
            float in0 = -1.f, in1 = -1.f;
            for (float s = 0.f; s <= len; s += 10.f) {
                const Vector3 p = r.centre.at(s);
                if (std::hypot(p.x - town.centre.x, p.z - town.centre.y) < town.radius * 0.85f) {
                    if (in0 < 0.f) in0 = s;
                    in1 = s;
                }
            }
            if (in0 < 0.f || in1 - in0 < 80.f) continue;
            std::vector<float> wanted = {in0 + 25.f, in1 - 25.f};
            if (in1 - in0 > 400.f) wanted.push_back((in0 + in1) * 0.5f + rng.range(-30.f, 30.f));
            for (float s0 : wanted) {
                float at = -1.f;
                for (float nudge = 0.f; nudge < 60.f && at < 0.f; nudge += 6.f)
                    for (const float s : {s0 + nudge, s0 - nudge}) {
                        if (s < 20.f || s > len - 20.f) continue;
                        const Vector3 p = r.centre.at(s);
                        bool clear = c.region.contains(p.x, p.z, -20.f);
                        for (const Vector3& q : keepClear) clear = clear && std::hypot(q.x - p.x, q.z - p.z) > 45.f;
                        if (clear) {
                            at = s;
                            break;
                        }
                    }
                if (at < 0.f) continue;
                const Vector3 tan = flat(r.centre.tangentAt(at)), side = rightOf(tan);
                const Vector3 mid = r.centre.at(at) + Vector3(0.f, kAsphaltLift + 0.005f, 0.f);
                const float hw = r.halfWidth();
                // Cross-section along the road: a smooth hump, flat at both feet.
                Vector3 rows[kProfile + 1];
                float lifts[kProfile + 1];
                for (int i = 0; i <= kProfile; ++i) {
                    const float f = static_cast<float>(i) / kProfile;
                    rows[i] = mid + tan * (kLength * (f - 0.5f));
                    const float sn = std::sin(f * Mathf::PI);
                    lifts[i] = kHeight * sn * sn;
                }
                for (int b = 0; b < kBands; ++b) {
                    const float u0 = -hw + 2.f * hw * static_cast<float>(b) / kBands, u1 = -hw + 2.f * hw * static_cast<float>(b + 1) / kBands;
                    const Color col = b % 2 ? Color::Bytes(30, 30, 30) : Color::Bytes(232, 196, 40);
                    for (int i = 0; i < kProfile; ++i) {
                        const Vector3 y0(0.f, lifts[i], 0.f), y1(0.f, lifts[i + 1], 0.f);
                        m.addQuad(rows[i] + side * u0 + y0, rows[i + 1] + side * u0 + y1, rows[i + 1] + side * u1 + y1,
                                  rows[i] + side * u1 + y0, Vector3::up(), col, {0.f, 0.f}, {0.5f, 0.5f});
                    }
                }
            }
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
    add(buildFarmHuts(t));
    add(buildSea(t));
    add(buildSigns(t, &g.signs));
    add(buildSpeedBumps(t));
    return g;
}

}  // namespace lj::content::world
