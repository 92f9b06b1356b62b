/*
 * Measures roads by arc length on the ground plane and looks up roads, chunks and cities by name.
 * rebuild() must follow a change to a polyline's points, because at(), tangentAt() and project()
 * rely on `s` having one entry per point. The lane methods shift the centre line sideways. The
 * lookups are linear scans that return the first match.
 */
#include "content/world/WorldData.h"

namespace lj::content::world {

void Polyline::rebuild() {
    s.assign(points.size(), 0.f);
    for (size_t i = 1; i < points.size(); ++i) {
        const float dx = points[i].x - points[i - 1].x;
        const float dz = points[i].z - points[i - 1].z;
        // Height is left out, so a slope counts by its plan length: points at (0,0), (3,4) and
        // (3,10) in x and z give s = 0, 5, 11.
        s[i] = s[i - 1] + std::sqrt(dx * dx + dz * dz);
    }
}

namespace {
// Index of the segment holding arc length t, and the fraction along it.
size_t segmentAt(const Polyline& p, float t, float* frac) {
    const size_t n = p.points.size();
    if (n < 2) {
        *frac = 0.f;
        return 0;
    }
    t = Mathf::Clamp(t, 0.f, p.s.back());
    size_t lo = 0, hi = n - 1;
    // Keeps s[lo] <= t and lo < hi, so lo ends at n - 2 at most and lo + 1 is a valid point. With
    // s = 0, 5, 11 and t = 8, mid = 1 moves lo to 1 and the fraction is 3 / 6 = 0.5.
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (p.s[mid] <= t) lo = mid;
        else hi = mid;
    }
    const float len = p.s[lo + 1] - p.s[lo];
    *frac = len > 1e-6f ? (t - p.s[lo]) / len : 0.f;
    return lo;
}
}  // namespace

Vector3 Polyline::at(float t) const {
    if (points.empty()) return {};
    if (points.size() == 1) return points[0];
    float f = 0.f;
    const size_t i = segmentAt(*this, t, &f);
    return Vector3::LerpUnclamped(points[i], points[i + 1], f);
}

Vector3 Polyline::tangentAt(float t) const {
    if (points.size() < 2) return Vector3::forward();
    float f = 0.f;
    const size_t i = segmentAt(*this, t, &f);
    Vector3 d = points[i + 1] - points[i];
    d.y = 0.f;
    const Vector3 n = d.normalized();
    // Two points with the same x and z give no direction, hence the fallback.
    return n.sqrMagnitude() > 0.f ? n : Vector3::forward();
}

float Polyline::project(float x, float z, float* distance) const {
    float best = std::numeric_limits<float>::infinity();
    float bestS = 0.f;
    if (points.size() == 1) {
        best = std::hypot(points[0].x - x, points[0].z - z);
    }
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const float ax = points[i].x, az = points[i].z;
        const float dx = points[i + 1].x - ax, dz = points[i + 1].z - az;
        const float len2 = dx * dx + dz * dz;
        float f = len2 > 1e-12f ? ((x - ax) * dx + (z - az) * dz) / len2 : 0.f;
        f = Mathf::Clamp01(f);
        const float px = ax + dx * f - x, pz = az + dz * f - z;
        const float d2 = px * px + pz * pz;
        if (d2 < best) {
            best = d2;
            bestS = s[i] + (s[i + 1] - s[i]) * f;
        }
    }
    // The single-point case stored a plain distance, the segments a squared one. With no points
    // the distance stays infinite.
    if (distance) *distance = points.size() == 1 ? best : std::sqrt(best);
    return bestS;
}

Vector3 Road::lanePoint(float t, bool forward, int lane) const {
    Vector3 dir = centre.tangentAt(t);
    if (!forward) dir = -dir;
    // Subtracting the right-hand side keeps the lane on the left: with width 7 and one lane,
    // heading +Z at x = 0 gives x = -1.75, and the reverse direction +1.75.
    return centre.at(t) - rightOf(dir) * laneOffset(lane);
}

std::vector<Vector3> Road::lanePolyline(bool forward, int lane) const {
    std::vector<Vector3> out;
    const size_t n = centre.points.size();
    out.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        const size_t i = forward ? k : n - 1 - k;
        // The lane point's offset follows the average direction of the two
        // segments meeting here, so corners keep the lane's width.
        Vector3 d;
        if (i > 0) d = d + (centre.points[i] - centre.points[i - 1]);
        if (i + 1 < n) d = d + (centre.points[i + 1] - centre.points[i]);
        d.y = 0.f;
        d = d.normalized();
        if (!forward) d = -d;
        out.push_back(centre.points[i] - rightOf(d) * laneOffset(lane));
    }
    return out;
}

const Road* Chunk::road(const std::string& id) const {
    const int i = roadIndex(id);
    return i < 0 ? nullptr : &roads[static_cast<size_t>(i)];
}

int Chunk::roadIndex(const std::string& id) const {
    for (size_t i = 0; i < roads.size(); ++i)
        if (roads[i].id == id) return static_cast<int>(i);
    return -1;
}

float Chunk::totalRoadLength() const {
    float t = 0.f;
    for (const Road& r : roads)
        if (!r.isStreet()) t += r.centre.length();
    return t;
}

// The pointer reaches into `chunks`, so adding a chunk can leave it dangling.
const Chunk* World::chunk(const std::string& name) const {
    const int i = chunkIndex(name);
    return i < 0 ? nullptr : &chunks[static_cast<size_t>(i)];
}

int World::chunkIndex(const std::string& name) const {
    for (size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].name == name) return static_cast<int>(i);
    return -1;
}

const City* World::city(const std::string& name) const {
    for (const City& c : cities)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace lj::content::world
