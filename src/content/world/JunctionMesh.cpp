// The asphalt where roads meet: each corner between neighbouring arms filled out to a
// kerb curve, and the junctions' paint (stop lines, zebra crossings).
#include "content/world/Junctions.h"
#include "content/world/WorldMesh.h"

#include <algorithm>
#include <cmath>

namespace lj::content::world {

namespace {

constexpr float kJunctionLift = 0.06f;  // just over the roads' asphalt, under their paint
constexpr float kKerbLift = 0.1f;
constexpr float kMarkingLift = 0.07f;
constexpr float kKerbWidth = 0.35f;

struct Arm {
    Vector3 out;     // unit, on the ground plane, away from the centre
    float half = 3.5f;
};

struct Meeting {
    Vector3 centre;
    float radius = 4.f;
    std::vector<Arm> arms;
};

Vector3 flat(Vector3 v) {
    v.y = 0.f;
    return v.sqrMagnitude() > 1e-8f ? v.normalized() : Vector3::forward();
}

// Road ends shared by three or more roads, and the data's four-way junctions.
std::vector<Meeting> meetingsOf(const Chunk& c, const std::vector<Intersection>& xs) {
    std::vector<Meeting> out;
    for (const Intersection& x : xs) {
        Meeting m;
        m.centre = x.centre;
        m.radius = x.kerbRadius;
        for (const Approach& a : x.approaches) m.arms.push_back({flat(-a.travel()), a.halfWidth});
        out.push_back(std::move(m));
    }
    for (const Road& r : c.roads) {
        for (bool atEnd : {false, true}) {
            const Vector3 p = atEnd ? r.centre.points.back() : r.centre.points.front();
            bool known = false;
            for (const Meeting& m : out)
                if (std::hypot(m.centre.x - p.x, m.centre.z - p.z) < 2.f) known = true;
            if (known) continue;
            Meeting m;
            m.centre = p;
            for (const Road& q : c.roads) {
                if (q.centre.points.size() < 2) continue;
                if (Vector3 e = q.centre.points.front(); std::hypot(e.x - p.x, e.z - p.z) < 1.f)
                    m.arms.push_back({flat(q.centre.tangentAt(0.5f)), q.halfWidth()});
                if (Vector3 e = q.centre.points.back(); std::hypot(e.x - p.x, e.z - p.z) < 1.f)
                    m.arms.push_back({flat(-q.centre.tangentAt(q.centre.length() - 0.5f)), q.halfWidth()});
            }
            if (m.arms.size() >= 3) out.push_back(std::move(m));
        }
    }
    return out;
}

float surfaceY(const TerrainSampler& t, float x, float z, float fallback) {
    const RoadHit h = t.closestPointOnRoad(x, z);
    return h ? h.point.y : fallback;
}

// Where the lines p + a*u and q + b*v cross on the ground plane.
bool crossing(const Vector3& p, const Vector3& a, const Vector3& q, const Vector3& b, Vector3* at) {
    const float den = a.x * b.z - a.z * b.x;
    if (std::fabs(den) < 1e-4f) return false;
    const float u = ((q.x - p.x) * b.z - (q.z - p.z) * b.x) / den;
    *at = p + a * u;
    return true;
}

void corners(const TerrainSampler& t, const Meeting& m, MeshData& mesh) {
    const Color tar = Color::Bytes(58, 58, 62), kerb = Color::Bytes(196, 194, 186);
    std::vector<Arm> arms = m.arms;
    std::sort(arms.begin(), arms.end(), [](const Arm& a, const Arm& b) { return yawOf(a.out) < yawOf(b.out); });
    const Vector3 c(m.centre.x, 0.f, m.centre.z);
    const float y0 = m.centre.y;
    auto at = [&](const Vector3& p, float lift) {
        return Vector3(p.x, surfaceY(t, p.x, p.z, y0) + lift, p.z);
    };
    for (size_t i = 0; i < arms.size(); ++i) {
        const Arm& a = arms[i];
        const Arm& b = arms[(i + 1) % arms.size()];
        const float turn = Mathf::Repeat360(yawOf(b.out) - yawOf(a.out));
        if (turn < 20.f || turn > 170.f) continue;  // a straight side has no corner
        // A's edge on B's side (its right) and B's edge on A's side (its left).
        const Vector3 ea = c + rightOf(a.out) * a.half, eb = c - rightOf(b.out) * b.half;
        Vector3 p;
        if (!crossing(ea, a.out, eb, b.out, &p)) continue;
        const float r = m.radius;
        const float half = turn * 0.5f * Mathf::Deg2Rad;
        const Vector3 o = p + flat(a.out + b.out) * (r / std::sin(half));
        const Vector3 ta = o - rightOf(a.out) * r, tb = o + rightOf(b.out) * r;
        const float angA = std::atan2(ta.z - o.z, ta.x - o.x), angB = std::atan2(tb.z - o.z, tb.x - o.x);
        float sweep = angB - angA;
        while (sweep > Mathf::PI) sweep -= 2.f * Mathf::PI;
        while (sweep < -Mathf::PI) sweep += 2.f * Mathf::PI;
        constexpr int kSteps = 8;
        const uint32_t hub = mesh.addVertex(at(c, kJunctionLift), Vector3::up(), {0.f, 0.f}, tar);
        uint32_t prev = 0;
        Vector3 prevIn, prevOut;
        for (int k = 0; k <= kSteps; ++k) {
            const float ang = angA + sweep * static_cast<float>(k) / kSteps;
            const Vector3 dir(std::cos(ang), 0.f, std::sin(ang));
            const Vector3 q = o + dir * r;
            const uint32_t v = mesh.addVertex(at(q, kJunctionLift), Vector3::up(), {(q.x - c.x) / 8.f, (q.z - c.z) / 8.f}, tar);
            if (k > 0) mesh.addTriangle(hub, prev, v);  // wound below by a final check
            prev = v;
            // The kerb: a light band just off the asphalt, along the curve.
            const Vector3 kin = o + dir * (r - kKerbWidth);
            if (k > 0) mesh.addQuad(at(prevOut, kKerbLift), at(q, kKerbLift), at(kin, kKerbLift), at(prevIn, kKerbLift),
                                    Vector3::up(), kerb);
            prevIn = kin;
            prevOut = q;
        }
    }
}

// Face every triangle of the fans up, whichever way the arc ran.
void faceUp(MeshData& m, size_t firstIndex) {
    for (size_t i = firstIndex; i + 2 < m.indices.size(); i += 3) {
        const Vector3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        if (Vector3::Cross(b - a, c - a).y < 0.f) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

void paintQuad(MeshData& m, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    const Vector3 up(0.f, kMarkingLift, 0.f);
    m.addQuad(a + up, b + up, c + up, d + up, Vector3::up(), Color::white());
}

// A zebra's bars along the road from s0 to s1, across its whole width.
void zebraBars(MeshData& m, const Road& r, float s0, float s1) {
    const float len = r.centre.length();
    if (std::min(s0, s1) < 0.f || std::max(s0, s1) > len) return;
    const Vector3 p0 = r.centre.at(s0), p1 = r.centre.at(s1);
    const Vector3 r0 = rightOf(r.centre.tangentAt(s0)), r1 = rightOf(r.centre.tangentAt(s1));
    const float hw = r.halfWidth() - 0.4f;
    for (float off = -hw + 0.25f; off + 0.25f <= hw + 1e-3f; off += 1.f)
        paintQuad(m, p0 + r0 * (off - 0.25f), p1 + r1 * (off - 0.25f), p1 + r1 * (off + 0.25f), p0 + r0 * (off + 0.25f));
}

void markings(const Chunk& ch, const Intersection& x, MeshData& m) {
    for (const Approach& a : x.approaches) {
        const Road* r = ch.road(a.road);
        if (!r) continue;
        const Vector3 travel = flat(a.travel());
        // The stop line, 0.6 m deep, across the incoming lane(s).
        const Vector3 d = travel * 0.3f;
        paintQuad(m, a.stopInner - d, a.stopInner + d, a.stopKerb + d, a.stopKerb - d);
        if (a.zebraTo <= a.zebraFrom) continue;
        // The zebra: bars along the travel, across the whole road.
        Vector3 toStop = a.stopInner - x.centre;
        toStop.y = 0.f;
        const float stopDist = toStop.magnitude();
        const float outSign = a.incomingForward ? -1.f : 1.f;  // arc length per metre outward
        const float s0 = a.s + outSign * (a.zebraFrom - stopDist), s1 = a.s + outSign * (a.zebraTo - stopDist);
        zebraBars(m, *r, s0, s1);
    }
}

}  // namespace

void addJunctionSurfaces(const TerrainSampler& t, MeshData& junction, MeshData& marking) {
    const Chunk& c = t.chunk();
    const std::vector<Intersection> xs = intersectionsOf(c, false);
    const size_t first = junction.indices.size();
    for (const Meeting& m : meetingsOf(c, xs)) corners(t, m, junction);
    faceUp(junction, first);
    for (const Intersection& x : xs) markings(c, x, marking);
    // The towns' zebras between junctions.
    for (const Zebra& z : zebrasOf(c, xs))
        if (const Road* r = z.approach < 0 ? c.road(z.road) : nullptr) zebraBars(marking, *r, z.s - z.halfDepth, z.s + z.halfDepth);
}

bool inJunctionPaintGap(const std::vector<Intersection>& xs, const Road& road, const Vector3& p) {
    for (const Intersection& x : xs)
        for (const Approach& a : x.approaches) {
            if (a.road != road.id) continue;
            Vector3 toStop = a.stopInner - x.centre;
            toStop.y = 0.f;
            if (std::hypot(p.x - x.centre.x, p.z - x.centre.z) < toStop.magnitude() + 0.5f) return true;
        }
    return false;
}

}  // namespace lj::content::world
