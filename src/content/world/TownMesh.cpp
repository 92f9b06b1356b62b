/*
 * Dresses a chunk's towns with a mosque, shophouse rows, food stalls and wired power poles, and
 * returns their meshes, sign texts, solids and footprints. buildTownDetail gathers the spots to
 * keep clear, then for each town lists the street frontage and tries places on it: Place says
 * whether a spot is free and how the ground lies there, and the building functions add to the
 * shared meshes. The mosque goes first and the poles last, and what is placed is recorded in
 * Place::taken before the next try. Each road must have at least one point.
 */
#include "content/world/TownMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>

namespace lj::content::world {

namespace {

Color shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// Small deterministic generator (its own stream, apart from the houses').
struct Rng {
    uint64_t state;
    explicit Rng(uint32_t seed) : state(0xA0761D6478BD642Full ^ (static_cast<uint64_t>(seed) * 0xE7037ED1A0B428DBull)) {}
    // The SplitMix64 step: a fixed increment and two multiply-and-shift rounds. Results depend on
    // the number and order of draws, so one draw added or removed changes what comes after it in
    // the same town.
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
    float range(float a, float b) { return a + (b - a) * unit(); }
    template <class T, size_t N>
    const T& pick(const T (&a)[N]) { return a[next() % N]; }
};

Vector3 flat(const Vector3& v) {
    // A vector that is vertical or zero has no heading; it gets +z instead of a division by nearly
    // nothing.
    Vector3 f(v.x, 0.f, v.z);
    return f.magnitude() > 1e-6f ? f.normalized() : Vector3(0.f, 0.f, 1.f);
}

// Degrees measured from +z towards +x: (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
float headingYaw(const Vector3& fwd) { return std::atan2(fwd.x, fwd.z) * Mathf::Rad2Deg; }

// A box of size w (across `right`), h, d (along `fwd`) on base centre `b`; UVs in metres / 3
// on the sides (the façade's bays), walls only unless `top`.
void box(MeshData& m, const Vector3& b, const Vector3& fwd, float w, float h, float d, const Color& c, bool top = true) {
    // fwd must be level and of unit length, since the sizes scale it directly. No underside is
    // made.
    const Vector3 right = rightOf(fwd);
    const Vector3 hx = right * (w * 0.5f), hz = fwd * (d * 0.5f), up(0.f, h, 0.f);
    const Vector3 q[4] = {b - hx - hz, b + hx - hz, b + hx + hz, b - hx + hz};
    for (int i = 0; i < 4; ++i) {
        const Vector3 a = q[i], e = q[(i + 1) % 4];
        const Vector3 out = flat((a + e) * 0.5f - b);
        const float len = (e - a).magnitude();
        m.addQuad(a, a + up, e + up, e, out, c, {0.f, 0.f}, {len / 3.f, h / 3.f});
    }
    if (top) m.addQuad(q[0] + up, q[1] + up, q[2] + up, q[3] + up, Vector3::up(), shade(c, 0.9f), {0.f, 0.f}, {w / 4.f, d / 4.f});
}

void cylinder(MeshData& m, const Vector3& a, float r, float h, int sides, const Color& c) {
    for (int i = 0; i < sides; ++i) {
        const float t0 = static_cast<float>(i) / static_cast<float>(sides) * 2.f * Mathf::PI;
        const float t1 = static_cast<float>(i + 1) / static_cast<float>(sides) * 2.f * Mathf::PI;
        const Vector3 d0(std::cos(t0), 0.f, std::sin(t0)), d1(std::cos(t1), 0.f, std::sin(t1));
        m.addQuad(a + d0 * r, a + d0 * r + Vector3(0.f, h, 0.f), a + d1 * r + Vector3(0.f, h, 0.f), a + d1 * r, flat(d0 + d1), c,
                  {0.f, 0.f}, {r * 2.f, h / 3.f});
    }
}

// An onion-shouldered dome on a ring at `base`: smooth normals, a finial on top. The far
// version has fewer sides and rings, and stays inside the detailed one.
void dome(MeshData& m, const Vector3& base, float r, float h, const Color& c, int sides = 16, int rings = 6) {
    auto at = [&](int i, int k, Vector3* n) {
        const float t = static_cast<float>(i) / sides * 2.f * Mathf::PI;
        // From 0 at the foot ring to a right angle at the tip. At 45 degrees the radius is 0.707 *
        // 1.12 = 0.79 of r; the swelling vanishes at both ends, so the foot keeps radius r.
        const float a = static_cast<float>(k) / rings * 0.5f * Mathf::PI;
        // A little wider than a hemisphere above its foot, as Java's domes are.
        const float rad = r * std::cos(a) * (1.f + 0.12f * std::sin(a * 2.f));
        // The normal is that of an ellipsoid with radius r and height h, hence the factor r / h on
        // its upright part; the swelling is left out of it.
        const Vector3 dir(std::cos(t), 0.f, std::sin(t));
        *n = (dir * std::cos(a) + Vector3(0.f, std::sin(a) * r / h, 0.f)).normalized();
        return base + dir * rad + Vector3(0.f, h * std::sin(a), 0.f);
    };
    for (int k = 0; k < rings; ++k)
        for (int i = 0; i < sides; ++i) {
            Vector3 n0, n1, n2, n3;
            // At the top ring p2 and p3 meet in the tip, so one triangle of the quad has almost no
            // area. Neighbouring quads have their own vertices but equal normals at shared
            // positions, which keeps the shading smooth.
            const Vector3 p0 = at(i, k, &n0), p1 = at(i + 1, k, &n1), p2 = at(i + 1, k + 1, &n2), p3 = at(i, k + 1, &n3);
            const uint32_t a = m.addVertex(p0, n0, {0, 0}, c), b = m.addVertex(p1, n1, {1, 0}, c), cc = m.addVertex(p2, n2, {1, 1}, c),
                           d = m.addVertex(p3, n3, {0, 1}, c);
            // Outward: (b - a) × (c - a) must point away from the axis.
            const Vector3 nrm = Vector3::Cross(p1 - p0, p2 - p0);
            if (Vector3::Dot(nrm, n0 + n1) >= 0.f) {
                m.addTriangle(a, b, cc);
                m.addTriangle(a, cc, d);
            } else {
                m.addTriangle(a, cc, b);
                m.addTriangle(a, d, cc);
            }
        }
    cylinder(m, base + Vector3(0.f, h, 0.f), r * 0.04f, r * 0.5f, sides > 8 ? 6 : 3, Color::Bytes(212, 180, 70));
}

struct Occupied {
    float x, z, r;
};

struct Place {
    const TerrainSampler& t;
    const Chunk& c;
    // Grows as things are placed and is kept from town to town, so neighbouring towns do not build
    // into each other.
    std::vector<Occupied> taken;
    std::vector<Vector3> junctions;  // where roads meet: kept clear
    std::vector<Vector3> stands;     // stops, cargo points, crossings: kept clear too

    bool free(float x, float z, float r) const {
        // A negative margin shrinks the region, so a disc of radius r stays at least 4 m inside it
        // and does not reach into the neighbouring chunk.
        if (!c.region.contains(x, z, -r - 4.f)) return false;
        // The distance is to the centre line, so the road's half-width and shoulder are added to
        // the radius. No hit means that no road lies within the sampler's reach.
        const RoadHit h = t.nearestRoad(x, z);
        if (h) {
            const Road& road = c.roads[static_cast<size_t>(h.road)];
            if (h.distance < road.halfWidth() + road.shoulder + r + 0.6f) return false;
        }
        for (const Vector3& j : junctions)
            if (std::hypot(j.x - x, j.z - z) < r + 28.f) return false;
        for (const Vector3& p : stands)
            if (std::hypot(p.x - x, p.z - z) < r + 14.f) return false;
        for (const Occupied& o : taken)
            if (std::hypot(o.x - x, o.z - z) < o.r + r + 0.8f) return false;
        return true;
    }
    // The ground under a footprint: its lowest and highest points.
    std::pair<float, float> ground(const Vector3& centre, const Vector3& fwd, float w, float d) const {
        const Vector3 right = rightOf(fwd);
        // Nine samples: corners, edge middles and centre. They come from heightAt, so a river bed
        // under part of the footprint counts as a drop.
        float lo = std::numeric_limits<float>::infinity(), hi = -lo;
        for (const float sx : {-0.5f, 0.f, 0.5f})
            for (const float sz : {-0.5f, 0.f, 0.5f}) {
                const Vector3 q = centre + right * (w * sx) + fwd * (d * sz);
                const float y = t.heightAt(q.x, q.z);
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
        return {lo, hi};
    }
};

// pick uses the array length, so adding or removing an entry changes which names existing seeds
// get.
const char* const kShops[] = {"Toko Sumber Rejeki", "Apotek Sehat", "Bengkel Motor Jaya", "Toko Emas Mulia", "Rumah Makan Padang",
                              "Toko Bangunan Abadi", "Konter Pulsa", "Toko Kelontong Makmur", "Fotokopi Cepat", "Salon Cantik",
                              "Toko Roti Enak", "Toko Obat Berkah", "Toko Listrik Terang", "Warung Makan Bu Sri"};
const char* const kWarungs[] = {"Warung Kopi", "Warteg Bahari", "Sate Madura", "Bakso Pak Kumis", "Es Kelapa Muda", "Nasi Goreng"};
const Color kBoards[] = {Color::Bytes(196, 36, 36), Color::Bytes(24, 78, 160), Color::Bytes(20, 120, 64), Color::Bytes(214, 110, 20),
                         Color::Bytes(120, 30, 120)};
const Color kRukoWalls[] = {Color::Bytes(236, 232, 220), Color::Bytes(240, 226, 190), Color::Bytes(214, 228, 222),
                            Color::Bytes(232, 214, 200)};
const Color kTerracotta[] = {Color::Bytes(176, 82, 50), Color::Bytes(160, 70, 42), Color::Bytes(190, 100, 58)};

// The detailed meshes, drawn up to kHouseDetailDistance, and the far ones beyond it: the
// same buildings as boxes under their roofs, without canopies, shutters or balconies'
// posts. Awnings, poles and signs are cheap already and drawn at every distance; the
// wires only near, where they are more than a hair wide.
struct Meshes {
    MeshData walls, roofs, concrete, domes, wires;
    MeshData farWalls, farRoofs, farConcrete, farDomes;
    MeshData awnings, poles, signs;
    Meshes() {
        walls.material = farWalls.material = "building";
        roofs.material = farRoofs.material = "roof";
        concrete.material = farConcrete.material = "concrete";
        domes.material = farDomes.material = "dome";
        awnings.material = "awning";
        poles.material = "pole";
        wires.material = "wire";
        signs.material = "sign";
    }
    // These two lists decide which meshes get a distance limit and a tile grid in buildTownDetail;
    // awnings, poles and signs are in neither.
    std::array<MeshData*, 5> near() { return {&walls, &roofs, &concrete, &domes, &wires}; }
    std::array<MeshData*, 4> far() { return {&farWalls, &farRoofs, &farConcrete, &farDomes}; }
    // What follows belongs to one building standing at `at`, in both versions. (A wire
    // spans two poles and has no far version: it goes to the tile under its middle.)
    void begin(const Vector3& at) {
        for (MeshData* m : {&walls, &roofs, &concrete, &domes}) m->beginPiece(at);
        for (MeshData* m : far()) m->beginPiece(at);
    }
};

// The far version is made smaller by this on its outer faces, so where both versions are drawn it
// lies inside the detailed one and does not flicker through it.
constexpr float kIn = kCheapInset;

// A board on the front of a building, its text for the chunk's builder to write.
void shopSign(Meshes& m, TownDetail& out, const Vector3& centre, const Vector3& fwd, float w, float h, const Color& col,
              const std::string& text) {
    const Vector3 right = rightOf(fwd), hw = right * (w * 0.5f), hh(0.f, h * 0.5f, 0.f);
    const Vector3 face = centre + fwd * 0.12f;
    // U runs from 1 to 0 along right, because whoever looks at the face has the building's right
    // on the left.
    m.signs.addQuad(face - hw - hh, face - hw + hh, face + hw + hh, face + hw - hh, fwd, col, {1, 0}, {0, 1});
    m.signs.addQuad(centre - hw - hh, centre - hw + hh, centre + hw + hh, centre + hw - hh, -fwd, shade(col, 0.6f));
    SignBoard b;
    b.text = text;
    b.pose.position = centre;
    b.pose.yaw = headingYaw(fwd);
    b.faceCentre = face;
    b.faceSize = {w * 0.92f, h * 0.8f};
    out.boards.push_back(std::move(b));
}

// A row of two-storey shophouses facing the road: each unit with its rolling shutter and
// sign, a concrete canopy over the pavement, a terracotta roof behind a parapet.
void rukoRow(Meshes& m, TownDetail& out, Rng& rng, const Vector3& centre, const Vector3& fwd, int units, float ground) {
    const float unitW = 4.5f, depth = 11.f, storey = 3.4f;
    const float w = unitW * static_cast<float>(units), h = storey * 2.f + 0.8f;
    const Vector3 right = rightOf(fwd);
    // The foot is sunk 0.3 below the given ground and the walls are made 0.3 taller to match, so
    // small dips show no gap while the top stays h above the ground, 7.6 for two storeys.
    const Vector3 base(centre.x, ground - 0.3f, centre.z);
    m.begin(base);
    const Color wall = rng.pick(kRukoWalls);
    box(m.walls, base, fwd, w, h + 0.3f, depth, wall, false);
    box(m.farWalls, base, fwd, w - 2.f * kIn, h + 0.3f - kIn, depth - 2.f * kIn, wall, false);
    // The roof: a low gable behind the parapet, ridge along the row.
    const Color roof = rng.pick(kTerracotta);
    auto gable = [&](MeshData& roofs, MeshData& walls, float in) {
        // The eaves sit 0.6 below the wall's top, which therefore stands up as the parapet; the
        // ridge ends 1.6 above that top.
        const Vector3 top = base + Vector3(0.f, h + 0.3f - 0.6f - in, 0.f);
        const Vector3 hx = right * (w * 0.5f - in), hz = fwd * (depth * 0.5f - in), rise(0.f, 2.2f, 0.f);
        const Vector2 uv(std::hypot(depth * 0.5f, 2.2f), w);
        roofs.addQuad(top - hx - hz, top + hx - hz, top + hx + rise, top - hx + rise, Vector3::up() - fwd, roof, {0, 0}, uv);
        roofs.addQuad(top - hx + hz, top + hx + hz, top + hx + rise, top - hx + rise, Vector3::up() + fwd, roof, {0, 0}, uv);
        for (const float side : {-1.f, 1.f}) {
            const Vector3 e = top + right * (side * (w * 0.5f - in));
            const Vector3 n = right * side;
            const uint32_t a = walls.addVertex(e - hz, n, {0, 0}, shade(roof, 0.8f)), b = walls.addVertex(e + hz, n, {1, 0}, shade(roof, 0.8f)),
                           cc = walls.addVertex(e + rise, n, {0.5f, 1}, shade(roof, 0.8f));
            // n points opposite ways at the two ends, so the winding is chosen by comparing the
            // triangle's own normal with it; a fixed order would face inwards at one end.
            if (Vector3::Dot(Vector3::Cross(e + hz - (e - hz), e + rise - (e - hz)), n) >= 0.f) walls.addTriangle(a, b, cc);
            else walls.addTriangle(a, cc, b);
        }
    };
    gable(m.roofs, m.walls, 0.f);
    gable(m.farRoofs, m.farWalls, kIn);
    // Canopy over the pavement, on its posts.
    const Vector3 front = base + fwd * (depth * 0.5f);
    const float canopyY = storey + 0.3f;
    box(m.concrete, front + fwd * 1.2f + Vector3(0.f, canopyY, 0.f), fwd, w, 0.25f, 2.4f, Color::Bytes(200, 200, 196));
    // One post more than there are units, as a post stands at both ends. It rises to canopyY +
    // 0.3, just through the 0.25 thick slab.
    for (int i = 0; i <= units; ++i) {
        const Vector3 p = front + fwd * 2.2f + right * (-w * 0.5f + unitW * static_cast<float>(i));
        box(m.concrete, p, fwd, 0.25f, canopyY + 0.3f, 0.25f, Color::Bytes(190, 190, 186));
    }
    // Each unit: a shutter (half of them open, dark inside) and its sign above the canopy.
    for (int i = 0; i < units; ++i) {
        const Vector3 mid = front + right * (-w * 0.5f + unitW * (static_cast<float>(i) + 0.5f)) + fwd * 0.02f;
        const bool open = rng.unit() < 0.6f;
        const Color shutter = open ? Color::Bytes(50, 46, 44) : Color::Bytes(150, 156, 160);
        const Vector3 hw = right * (unitW * 0.42f);
        const Vector3 y0(0.f, 0.3f, 0.f), y1(0.f, storey - 0.1f, 0.f);
        m.concrete.addQuad(mid - hw + y0, mid - hw + y1, mid + hw + y1, mid + hw + y0, fwd, shutter);
        // Drawn in a statement of its own: as two arguments of one call, the colour and the name
        // could be drawn in either order.
        const Color board = rng.pick(kBoards);
        shopSign(m, out, mid + Vector3(0.f, canopyY + 1.05f, 0.f) + fwd * 0.05f, fwd, unitW * 0.9f, 1.1f, board, rng.pick(kShops));
    }
    out.solids.push_back({base + Vector3(0.f, (h + 0.3f) * 0.5f, 0.f), {w, h + 0.3f, depth}, headingYaw(fwd)});
    // Of the posts, only the two at the row's ends become solids; the ones between units are drawn
    // but have none.
    for (const float side : {-0.5f, 0.5f}) {
        const Vector3 p = front + fwd * 2.2f + right * (side * w);
        out.solids.push_back({p + Vector3(0.f, canopyY * 0.5f, 0.f), {0.3f, canopyY, 0.3f}, headingYaw(fwd)});
    }
}

// A food stall: a timber box, a striped awning sloping to the road, a name board.
void warung(Meshes& m, TownDetail& out, Rng& rng, const Vector3& centre, const Vector3& fwd, float ground) {
    // The caller tests the ground for 4.5, the widest this can come out, as the width is drawn
    // after the place is chosen.
    const float w = rng.range(3.2f, 4.5f), d = 2.8f, h = 2.5f;
    const Vector3 right = rightOf(fwd);
    const Vector3 base(centre.x, ground - 0.2f, centre.z);
    m.begin(base);
    box(m.walls, base, fwd, w, h + 0.2f, d, Color::Bytes(170, 120, 74));
    box(m.farWalls, base, fwd, w - 2.f * kIn, h + 0.2f - kIn, d - 2.f * kIn, Color::Bytes(170, 120, 74));
    const Color a = rng.pick(kBoards), b = Color::Bytes(240, 236, 226);
    const Vector3 back = base + fwd * (d * 0.5f) + Vector3(0.f, h + 0.2f, 0.f), out2 = back + fwd * 1.8f - Vector3(0.f, 0.6f, 0.f);
    const int stripes = 6;
    for (int i = 0; i < stripes; ++i) {
        const float u0 = -0.5f + static_cast<float>(i) / stripes, u1 = -0.5f + static_cast<float>(i + 1) / stripes;
        const Vector3 r0 = right * ((w + 0.4f) * u0), r1 = right * ((w + 0.4f) * u1);
        m.awnings.addQuad(back + r0, out2 + r0, out2 + r1, back + r1, Vector3::up() + fwd * 0.3f, i % 2 ? a : b);
    }
    shopSign(m, out, base + fwd * (d * 0.5f) + Vector3(0.f, h + 0.75f, 0.f), fwd, w * 0.95f, 0.8f, shade(a, 0.8f), rng.pick(kWarungs));
    out.solids.push_back({base + Vector3(0.f, (h + 0.2f) * 0.5f, 0.f), {w, h + 0.2f, d}, headingYaw(fwd)});
}

// The town's mosque: a square prayer hall on a plinth, a green dome, a minaret with its
// balcony and small dome at the front corner.
void mosque(Meshes& m, TownDetail& out, const Vector3& centre, const Vector3& fwd, float ground) {
    const float s = 15.f, h = 6.5f;
    const Vector3 right = rightOf(fwd);
    const Vector3 base(centre.x, ground - 0.4f, centre.z);
    m.begin(base);
    // Both versions: the far one with fewer sides to its round parts, a little inside.
    for (const bool far : {false, true}) {
        MeshData& concrete = far ? m.farConcrete : m.concrete;
        MeshData& walls = far ? m.farWalls : m.walls;
        const float in = far ? kIn : 0.f;
        const int round = far ? 2 : 1;
        box(concrete, base, fwd, s + 3.f - 2.f * in, 1.2f - in, s + 3.f - 2.f * in, Color::Bytes(214, 210, 200));
        const Vector3 floor = base + Vector3(0.f, 1.2f, 0.f);
        box(walls, floor, fwd, s - 2.f * in, h - in, s - 2.f * in, Color::Bytes(244, 242, 232));
        // A flat roof with a drum under the dome.
        const Vector3 roof = floor + Vector3(0.f, h, 0.f);
        // Lowered by the inset, as the far hall is lower by it too; without this the far drum
        // would float.
        cylinder(walls, roof - Vector3(0.f, in, 0.f), s * 0.3f - in, 1.4f, 16 / round, Color::Bytes(236, 234, 224));
        const Color green = Color::Bytes(30, 120, 80);
        // The dome's foot radius, 4.8, is wider than the drum's 4.5 and hides its open top.
        dome(far ? m.farDomes : m.domes, roof + Vector3(0.f, 1.4f - in, 0.f), s * 0.32f - in, s * 0.36f - in, green, 16 / round, 6 / round);
        // The porch's tiered roof over the entrance.
        box(far ? m.farRoofs : m.roofs, floor + fwd * (s * 0.5f + 1.5f) + Vector3(0.f, h - 1.6f + in, 0.f), fwd, s * 0.6f - 2.f * in,
            0.4f - 2.f * in, 3.f - 2.f * in, Color::Bytes(40, 110, 76));
        // 10 from the hall's centre along both axes, by the front corner. The same place is worked
        // out again after the loop for the solid, and the two must agree.
        const Vector3 mc = floor + fwd * (s * 0.5f + 2.5f) + right * (s * 0.5f + 2.5f);
        const float mh = 22.f;
        box(concrete, mc, fwd, 2.6f - 2.f * in, mh, 2.6f - 2.f * in, Color::Bytes(244, 242, 232));
        // The balcony's ledge is 0.5 wide round the shaft, at 0.72 * 22 = 15.8 up. The far one
        // starts higher by the inset and is thinner by twice that, so it shrinks from both faces.
        box(concrete, mc + Vector3(0.f, mh * 0.72f + in, 0.f), fwd, 3.6f - 2.f * in, 0.35f - 2.f * in, 3.6f - 2.f * in,
            Color::Bytes(220, 216, 206));
        cylinder(walls, mc + Vector3(0.f, mh, 0.f), 1.0f - in, 1.6f, 12 / round, Color::Bytes(236, 234, 224));
        dome(far ? m.farDomes : m.domes, mc + Vector3(0.f, mh + 1.6f, 0.f), 1.2f - in, 1.6f - in, green, 16 / round, 6 / round);
    }
    const Vector3 floor = base + Vector3(0.f, 1.2f, 0.f);
    const Vector3 mc = floor + fwd * (s * 0.5f + 2.5f) + right * (s * 0.5f + 2.5f);
    const float mh = 22.f;
    out.solids.push_back({floor + Vector3(0.f, h * 0.5f - 0.6f, 0.f), {s + 3.f, h + 1.2f, s + 3.f}, headingYaw(fwd)});
    out.solids.push_back({mc + Vector3(0.f, mh * 0.5f, 0.f), {2.6f, mh, 2.6f}, headingYaw(fwd)});
}

// A sagging wire between two points: a thin ribbon, seen edge-on from nowhere.
void wire(MeshData& m, const Vector3& a, const Vector3& b, float sag) {
    constexpr int n = 8;
    const Color c = Color::Bytes(30, 30, 32);
    Vector3 prev = a;
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        // 4t(1 - t) is 0 at both ends and 1 in the middle, so the wire meets the poles and dips by
        // the full sag half way.
        const Vector3 p = Vector3::Lerp(a, b, t) - Vector3(0.f, sag * 4.f * t * (1.f - t), 0.f);
        const Vector3 along = (p - prev).normalized();
        // An upright and a level ribbon, both 0.05 wide, cross along the wire, so one shows where
        // the other is edge-on. A vertical wire would give side no direction; these run from pole
        // to pole.
        const Vector3 side = Vector3::Cross(along, Vector3::up()).normalized() * 0.025f, up(0.f, 0.025f, 0.f);
        m.addQuad(prev - up, prev + up, p + up, p - up, side, c);
        m.addQuad(prev - side, prev + side, p + side, p - side, Vector3::up(), c);
        prev = p;
    }
}

}  // namespace

TownDetail buildTownDetail(const TerrainSampler& t) {
    TownDetail out;
    const Chunk& c = t.chunk();
    Meshes m;
    Place place{t, c, {}, {}, {}};
    for (const auto* list : {&c.stops, &c.cargoPoints, &c.crossings, &c.ferries, &c.ambient})
        for (const Placement& p : *list) place.stands.push_back(p.pose.position);
    for (const Intersection& x : intersectionsOf(c, false)) place.junctions.push_back(x.centre);
    // Road ends inside the chunk meet other roads: their corners are kept clear too.
    for (const Road& r : c.roads)
        for (const Vector3* e : {&r.centre.points.front(), &r.centre.points.back()})
            if (c.region.contains(e->x, e->z, -5.f)) place.junctions.push_back(*e);

    for (const Town& town : c.towns) {
        Rng rng(town.seed * 7919u + 17u);
        // The roads' frontage inside the town, both sides, every 6 m.
        struct Slot {
            size_t road;
            float s, side;
        };
        std::vector<Slot> slots;
        for (size_t ri = 0; ri < c.roads.size(); ++ri) {
            const Road& r = c.roads[ri];
            // The first and last 10 m of a road are left out: one of 25 m has a single station, at
            // 10, since 16 + 10 is past its end. A road of 20 m or less has none.
            for (float s = 10.f; s + 10.f < r.centre.length(); s += 6.f) {
                const Vector3 p = r.centre.at(s);
                // town.centre is a 2D point whose y holds the world's z.
                if (std::hypot(p.x - town.centre.x, p.z - town.centre.y) > town.radius) continue;
                slots.push_back({ri, s, -1.f});
                slots.push_back({ri, s, 1.f});
            }
        }
        if (slots.empty()) continue;
        // setback runs from the shoulder's outer edge to the building's centre, so it must exceed
        // the radius asked of free() by at least 0.6, or the building's own street rules it out.
        auto frontAt = [&](const Slot& sl, float setback, Vector3* fwd) {
            const Road& r = c.roads[sl.road];
            const Vector3 tan = flat(r.centre.tangentAt(sl.s));
            const Vector3 away = rightOf(tan) * sl.side;
            *fwd = -away;  // facing the road
            return r.centre.at(sl.s) + away * (r.halfWidth() + r.shoulder + setback);
        };
        // The mosque first, set back from the street nearest the town's middle.
        std::vector<size_t> order(slots.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const Vector3 pa = c.roads[slots[a].road].centre.at(slots[a].s), pb = c.roads[slots[b].road].centre.at(slots[b].s);
            return std::hypot(pa.x - town.centre.x, pa.z - town.centre.y) < std::hypot(pb.x - town.centre.x, pb.z - town.centre.y);
        });
        for (size_t k = 0; k < order.size(); ++k) {
            Vector3 fwd;
            // A radius of 15 needs 15.6 from the shoulder, which 16.5 clears. The minaret reaches
            // 11.3 forward, leaving 5.2 to the street.
            const Vector3 at = frontAt(slots[order[k]], 16.5f, &fwd);
            if (!place.free(at.x, at.z, 15.f)) continue;
            const auto [lo, hi] = place.ground(at, fwd, 22.f, 22.f);
            // Rejects steep ground and ground less than 1 m above sea level. Building from lo puts
            // the high side into the slope instead of leaving the low side in the air.
            if (hi - lo > 2.5f || lo < c.terrain.seaLevel + 1.f) continue;
            mosque(m, out, at, fwd, lo);
            place.taken.push_back({at.x, at.z, 14.f});
            // The radius is the middle entry here, unlike in taken, where it comes last.
            out.footprints.push_back({at.x, 14.f, at.z});
            break;
        }
        // Along the streets: ruko rows and warungs where the frontage is free.
        const int wanted = std::max(3, town.buildings / 6);
        int made = 0;
        // Twelve tries for each building wanted bound the loop, so a crowded town ends up with
        // fewer. Failed tries use up draws too.
        for (int tries = 0; tries < wanted * 12 && made < wanted; ++tries) {
            const Slot& sl = slots[rng.next() % slots.size()];
            const bool stall = rng.unit() < 0.3f;
            Vector3 fwd;
            if (stall) {
                const Vector3 at = frontAt(sl, 3.6f, &fwd);
                if (!place.free(at.x, at.z, 2.8f)) continue;
                const auto [lo, hi] = place.ground(at, fwd, 4.5f, 3.f);
                if (hi - lo > 1.f || lo < c.terrain.seaLevel + 1.f) continue;
                warung(m, out, rng, at, fwd, lo);
                place.taken.push_back({at.x, at.z, 2.8f});
                out.footprints.push_back({at.x, 2.8f, at.z});
            } else {
                const int units = 3 + static_cast<int>(rng.next() % 3);
                const float w = 4.5f * static_cast<float>(units);
                // Half the diagonal, so the circle holds the walls at whatever angle the row
                // stands: 3 units are 13.5 by 11, which gives 8.7.
                const float r = 0.5f * std::hypot(w, 11.f);
                const Vector3 at = frontAt(sl, r + 1.f, &fwd);
                if (!place.free(at.x, at.z, r)) continue;
                const auto [lo, hi] = place.ground(at, fwd, w, 14.f);
                if (hi - lo > 2.f || lo < c.terrain.seaLevel + 1.f) continue;
                rukoRow(m, out, rng, at, fwd, units, lo);
                place.taken.push_back({at.x, at.z, r});
                out.footprints.push_back({at.x, r, at.z});
            }
            ++made;
        }
        // Power poles on one side of every street in town, 35 m apart, wired in a row.
        for (size_t ri = 0; ri < c.roads.size(); ++ri) {
            const Road& r = c.roads[ri];
            // Fixed for the whole road, so its wires do not cross the street; the parity of the
            // seed swaps the sides from town to town.
            const float side = (town.seed + ri) % 2 ? 1.f : -1.f;
            bool havePrev = false;
            Vector3 prevTop[3];
            for (float s = 5.f; s + 5.f < r.centre.length(); s += 35.f) {
                const Vector3 p = r.centre.at(s);
                if (std::hypot(p.x - town.centre.x, p.z - town.centre.y) > town.radius) {
                    // A gap in the poles breaks the line, here and where a spot is taken, so no
                    // wire is strung across it.
                    havePrev = false;
                    continue;
                }
                const Vector3 tan = flat(r.centre.tangentAt(s));
                const Vector3 outDir = rightOf(tan) * side;
                const Vector3 at = p + outDir * (r.halfWidth() + r.shoulder + 1.0f);
                // Poles come after the buildings and give way to them, leaving out a pole instead
                // of moving it.
                if (!place.free(at.x, at.z, 0.3f)) {
                    havePrev = false;
                    continue;
                }
                const float y = t.heightAt(at.x, at.z);
                const Vector3 foot(at.x, y - 0.3f, at.z);
                const float ph = 9.f;
                box(m.poles, foot, tan, 0.28f, ph + 0.3f, 0.28f, Color::Bytes(196, 196, 190));
                const Vector3 arm = foot + Vector3(0.f, ph - 0.5f, 0.f);
                box(m.poles, arm, tan, 2.2f, 0.14f, 0.14f, Color::Bytes(120, 110, 100));
                out.solids.push_back({foot + Vector3(0.f, (ph + 0.3f) * 0.5f, 0.f), {0.3f, ph + 0.3f, 0.3f}, headingYaw(tan)});
                const Vector3 cross = rightOf(tan);
                // The outer wires rest on the crossarm, the middle one 0.5 above the arm's
                // underside. The order is the same at each pole, so wire k joins like with like.
                Vector3 tops[3] = {arm + cross * 1.0f + Vector3(0.f, 0.14f, 0.f), arm + Vector3(0.f, 0.5f, 0.f),
                                   arm - cross * 1.0f + Vector3(0.f, 0.14f, 0.f)};
                // Poles stand 35 m apart along the road, but a bend or a slope can make the
                // straight distance longer; from 45 on no wire is strung.
                if (havePrev && (prevTop[1] - tops[1]).magnitude() < 45.f)
                    for (int k = 0; k < 3; ++k) wire(m.wires, prevTop[k], tops[k], 0.7f);
                std::copy(std::begin(tops), std::end(tops), std::begin(prevTop));
                havePrev = true;
                place.taken.push_back({at.x, at.z, 0.3f});
                out.footprints.push_back({at.x, 0.3f, at.z});
            }
        }
    }
    for (MeshData* d : m.near()) {
        // Both versions are drawn over kVersionOverlap, so there is no gap as one replaces the
        // other; the inset hides the far one inside.
        d->drawnTo = kHouseDetailDistance + kVersionOverlap;
        d->tileGrid = c.region;
    }
    for (MeshData* d : m.far()) {
        d->drawnFrom = kHouseDetailDistance;
        d->tileGrid = c.region;
    }
    // Empty meshes are dropped. m is spent after the moves and must not be read again.
    for (MeshData* d : {&m.walls, &m.roofs, &m.concrete, &m.domes, &m.wires, &m.farWalls, &m.farRoofs, &m.farConcrete, &m.farDomes,
                        &m.awnings, &m.poles, &m.signs})
        if (!d->empty()) out.meshes.push_back(std::move(*d));
    return out;
}

}  // namespace lj::content::world
