/*
 * Turns a BusShape into a closed side profile in (z, y) and makes meshes from it. The constructor
 * does the shaping once: it lists corners, rounds them, drops near-duplicate points and derives a
 * normal, an edge radius and an inset point for each one left. Those four arrays share one index
 * and don't change afterwards, so the const methods can be called in any order. shell fills the
 * inset outline for the two sides and sweeps the outer one across the width, while panes and slab
 * walk along z and ask sideTop and sideBottom how much room the body leaves. Vertices and indices
 * are gathered in a Builder.
 */
#include "content/scenes/BusBody.h"

#include "content/scenes/LiveryTexture.h"

#include <algorithm>
#include <cmath>

namespace lj::content {

namespace {

constexpr float kPi = 3.14159265f;

// An S-shaped ramp from 0 to 1, flat at both ends. The floor under the divisor turns equal edges
// into a sharp step instead of a division by zero.
float smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / std::max(1e-4f, e1 - e0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

// Twice the signed area of the triangle: positive when a, b, c turn counter-clockwise.
float cross2(const Vector2& a, const Vector2& b, const Vector2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Ear clipping of a simple counter-clockwise polygon; the few hundred points of a
// profile make the plain quadratic walk cheap enough.
std::vector<uint32_t> triangulate(const std::vector<Vector2>& p) {
    std::vector<uint32_t> out, idx(p.size());
    for (size_t i = 0; i < p.size(); ++i) idx[i] = static_cast<uint32_t>(i);
    // Each pass cuts one ear and then starts over on the shortened ring, so a polygon of n points
    // that is fully cut gives n - 2 triangles.
    while (idx.size() > 3) {
        bool cut = false;
        const size_t n = idx.size();
        for (size_t i = 0; i < n && !cut; ++i) {
            const uint32_t a = idx[(i + n - 1) % n], b = idx[i], c = idx[(i + 1) % n];
            // Hollow or straight corners can't be ears. The small threshold also passes over
            // slivers with next to no area.
            if (cross2(p[a], p[b], p[c]) <= 1e-7f) continue;
            bool inside = false;
            for (uint32_t k : idx) {
                if (k == a || k == b || k == c) continue;
                // The tests are strict, so a point lying exactly on the ear's border does not
                // block it.
                if (cross2(p[a], p[b], p[k]) > 0.f && cross2(p[b], p[c], p[k]) > 0.f && cross2(p[c], p[a], p[k]) > 0.f) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.insert(out.end(), {a, b, c});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
        }
        if (!cut) break;  // degenerate rest: dropped rather than drawn wrong
    }
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    return out;
}

// v, n and uv grow together in add, so an index returned there is good for all three. finish moves
// them into the mesh, so a Builder serves for one mesh only.
struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<uint32_t> sub[3];
    uint32_t add(const Vector3& p, const Vector3& nn, const Vector2& t) {
        v.push_back(p);
        n.push_back(nn);
        uv.push_back(t);
        return static_cast<uint32_t>(v.size() - 1);
    }
    std::shared_ptr<Mesh> finish(const char* name, int subs) {
        auto m = std::make_shared<Mesh>(name);
        m->vertices = std::move(v);
        m->normals = std::move(n);
        m->uv = std::move(uv);
        // The index lists are laid end to end in one array, each sub-mesh noting its start and
        // count. An empty list still gets its entry, so the later sub-meshes keep their numbers;
        // subs may be 3 at most.
        for (int i = 0; i < subs; ++i) {
            Mesh::SubMesh sm;
            sm.start = static_cast<uint32_t>(m->triangles.size());
            sm.count = static_cast<uint32_t>(sub[i].size());
            m->triangles.insert(m->triangles.end(), sub[i].begin(), sub[i].end());
            m->subMeshes.push_back(sm);
        }
        m->UploadMeshData();
        return m;
    }
};

}  // namespace

BusBody::BusBody(const BusShape& s, int detail) : s_(s), detail_(std::max(1, detail)) {
    // The corners of the side profile with their rounding, from the nose's foot round the
    // top to the tail, then the bottom forward with its arches.
    struct Corner {
        float z, y, r;
        bool arch = false;
    };
    std::vector<Corner> c;
    const float h = s.top - s.bottom;
    // Keeps the windscreen's foot off the skirt and the roof. std::clamp needs its bounds in
    // order, so the body has to be at least 0.4 tall.
    const float wsLo = std::clamp(s.windscreenLo, s.bottom + 0.1f, s.top - 0.3f);
    const float rake = std::clamp(s.rake, 0.f, (s.front - s.rear) * 0.2f);
    c.push_back({s.front, s.bottom, std::min(s.noseRadius, h * 0.3f)});
    c.push_back({s.front, wsLo, 0.06f});
    // The windscreen bows forward in its middle.
    const Vector2 b0(s.front, wsLo), b1(s.front - rake, s.top);
    const Vector2 d = (b1 - b0).normalized();
    // (d.y, -d.x) is the screen's forward normal. With the default shape the foot (6.2, 1.6) and
    // top (5.9, 3.35) give a middle of (6.05, 2.475), pushed out to about (6.10, 2.48).
    const Vector2 mid = (b0 + b1) * 0.5f + Vector2(d.y, -d.x) * s.bulge;
    // A bow of 5 mm or less leaves the screen straight. The large radius is cut down to half of
    // each adjoining edge when the corner is rounded, which makes one long curve of it.
    if (s.bulge > 0.005f) c.push_back({mid.x, mid.y, (b1 - b0).magnitude() * 0.45f});
    c.push_back({b1.x, b1.y, s.roofFrontRadius});
    c.push_back({s.rear + s.rearRake, s.top, s.roofRearRadius});
    c.push_back({s.rear, s.bottom, std::min(s.tailRadius, h * 0.3f)});
    // Arches: axles closer than a wheel apart share one long cut.
    std::vector<float> ax = s.axles;
    // Sorting serves both the grouping, which compares neighbours, and the outline, which runs
    // along the bottom from tail to nose.
    std::sort(ax.begin(), ax.end());
    const float R = s.archRadius;
    // The angle at which the arch's circle meets the skirt. By default (0.35 - 0.5) / 0.6 = -0.25,
    // about -14.5°, so the cut runs from 194.5° over the top to -14.5°.
    const float phi0 = std::asin(std::clamp((s.bottom - s.wheelCentre) / R, -1.f, 1.f));
    const int segs = 6 * detail_;
    for (size_t i = 0; i < ax.size();) {
        // Gaps are measured from one axle to the next, so a row of three can chain into one group.
        // With a radius of 0.6 they join below 1.3.
        size_t j = i;
        while (j + 1 < ax.size() && ax[j + 1] - ax[j] < 2.f * R + 0.1f) ++j;
        const float z0 = ax[i], z1 = ax[j];
        // No arch is cut if the circle rises less than 2 cm above the skirt or would come within
        // 20 cm of nose or tail; the skirt just runs straight there.
        if (s.wheelCentre + R > s.bottom + 0.02f && z0 - R > s.rear + 0.2f && z1 + R < s.front - 0.2f) {
            for (int k = 0; k <= segs; ++k) {
                const float a = (kPi - phi0) + (kPi * 0.5f - (kPi - phi0)) * static_cast<float>(k) / static_cast<float>(segs);
                c.push_back({z0 + R * std::cos(a), s.wheelCentre + R * std::sin(a), 0.f, true});
            }
            // The second quarter starts at the top over the group's last axle. For a lone axle
            // that repeats the first quarter's end point, which the clean-up below removes; for a
            // group, the two tops are joined by a straight edge.
            for (int k = 0; k <= segs; ++k) {
                const float a = kPi * 0.5f + (phi0 - kPi * 0.5f) * static_cast<float>(k) / static_cast<float>(segs);
                c.push_back({z1 + R * std::cos(a), s.wheelCentre + R * std::sin(a), 0.f, true});
            }
        }
        i = j + 1;
    }
    // Round each corner with a quadratic curve between points on its two edges.
    const size_t nc = c.size();
    for (size_t i = 0; i < nc; ++i) {
        const Corner& p = c[(i + nc - 1) % nc];
        const Corner& q = c[i];
        const Corner& r = c[(i + 1) % nc];
        const Vector2 P(p.z, p.y), Q(q.z, q.y), N(r.z, r.y);
        // Arch points come here with radius 0: they already lie on a curve and must keep their
        // flag, which rounded points don't carry.
        if (q.r <= 0.001f) {
            outline_.push_back({q.z, q.y, q.arch});
            continue;
        }
        // The curve takes no more than half of an edge, so the roundings at its two ends can't run
        // into each other. q.r is thus a distance along the edge, not the radius of a circle.
        const Vector2 a = Q + (P - Q).normalized() * std::min(q.r, (P - Q).magnitude() * 0.5f);
        const Vector2 b = Q + (N - Q).normalized() * std::min(q.r, (N - Q).magnitude() * 0.5f);
        const int k = 3 * detail_;
        for (int t = 0; t <= k; ++t) {
            const float u = static_cast<float>(t) / static_cast<float>(k);
            const Vector2 m = a * ((1.f - u) * (1.f - u)) + Q * (2.f * u * (1.f - u)) + b * (u * u);
            outline_.push_back({m.x, m.y, false});
        }
    }
    // Points closer than a millimetre add nothing but slivers.
    std::vector<Pt> clean;
    for (const Pt& p : outline_)
        if (clean.empty() || std::hypot(p.z - clean.back().z, p.y - clean.back().y) > 1e-3f) clean.push_back(p);
    // The outline is closed, so its last and first points are neighbours too and get the same
    // test; a zero-length edge would have no direction to take a normal from.
    while (clean.size() > 3 && std::hypot(clean.front().z - clean.back().z, clean.front().y - clean.back().y) <= 1e-3f)
        clean.pop_back();
    outline_ = std::move(clean);

    const size_t n = outline_.size();
    normals_.resize(n);
    radius_.resize(n);
    inset_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Pt& p = outline_[(i + n - 1) % n];
        const Pt& q = outline_[i];
        const Pt& r = outline_[(i + 1) % n];
        const Vector2 e1 = Vector2(q.z - p.z, q.y - p.y).normalized(), e2 = Vector2(r.z - q.z, r.y - q.y).normalized();
        // On a counter-clockwise outline (dy, -dx) points outward: the bottom edge, running
        // forward as (1, 0), gives (0, -1). Summing the two edges' normals shades smoothly across
        // the point.
        Vector2 nn = Vector2(e1.y, -e1.x) + Vector2(e2.y, -e2.x);
        normals_[i] = nn.magnitude() > 1e-4f ? nn.normalized() : Vector2(e1.y, -e1.x);
        // The edge radius grows from the bevel to the roof's rounding with height. By default it
        // is 0.05 up to y = 2.975 and reaches 0.15 at 3.305.
        const float roof = smooth(s.top - s.roofRadius * 2.5f, s.top - s.roofRadius * 0.3f, q.y);
        radius_[i] = std::min(s.bevel + (s.roofRadius - s.bevel) * roof, s.width * 0.3f);
        // The side faces come in by the rounding, never across the outline's middle.
        const float in = q.arch ? s.bevel : radius_[i];
        inset_[i] = Vector2(q.z, q.y) - normals_[i] * in;
    }
}

Vector2 BusBody::sideUv(int side, float z, float y) const {
    return liveryUvSide(side, (s_.front - z) / std::max(0.1f, s_.front - s_.rear),
                        (y - s_.bottom) / std::max(0.1f, s_.top - s_.bottom));
}

// Takes the highest crossing of the inset outline at z. Upright edges are skipped to avoid
// dividing by zero. Where nothing crosses, the answer is the skirt's height, which leaves callers
// no room.
float BusBody::sideTop(float z) const {
    float best = s_.bottom;
    const size_t n = inset_.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector2 a = inset_[i], b = inset_[(i + 1) % n];
        if ((z < std::min(a.x, b.x)) || (z > std::max(a.x, b.x)) || std::fabs(b.x - a.x) < 1e-6f) continue;
        best = std::max(best, a.y + (b.y - a.y) * (z - a.x) / (b.x - a.x));
    }
    return best;
}

// The mirror of sideTop: the lowest crossing, or the roof's height where there is none, so that
// beyond the body the bottom lies above the top.
float BusBody::sideBottom(float z) const {
    float best = s_.top;
    const size_t n = inset_.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector2 a = inset_[i], b = inset_[(i + 1) % n];
        if ((z < std::min(a.x, b.x)) || (z > std::max(a.x, b.x)) || std::fabs(b.x - a.x) < 1e-6f) continue;
        best = std::min(best, a.y + (b.y - a.y) * (z - a.x) / (b.x - a.x));
    }
    return best;
}

// Uses the outer outline, not the inset one, and so gives the full reach at mid-width. A height
// the profile doesn't cross returns the rear.
float BusBody::frontAt(float y) const {
    float best = s_.rear;
    const size_t n = outline_.size();
    for (size_t i = 0; i < n; ++i) {
        const Pt& a = outline_[i];
        const Pt& b = outline_[(i + 1) % n];
        if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y) || std::fabs(b.y - a.y) < 1e-6f) continue;
        best = std::max(best, a.z + (b.z - a.z) * (y - a.y) / (b.y - a.y));
    }
    return best;
}

std::shared_ptr<Mesh> BusBody::shell(const char* name) const {
    Builder m;
    const size_t n = outline_.size();
    const float hw = s_.width * 0.5f, hgt = std::max(0.1f, s_.top - s_.bottom);
    // Cut once for both sides: the indices follow inset_'s order, and each side adds its points in
    // that order from its own base.
    const std::vector<uint32_t> tris = triangulate(inset_);
    // The two side faces.
    for (int side = -1; side <= 1; side += 2) {
        const uint32_t base = static_cast<uint32_t>(m.v.size());
        for (size_t i = 0; i < n; ++i)
            m.add({static_cast<float>(side) * hw, inset_[i].y, inset_[i].x}, {static_cast<float>(side), 0.f, 0.f},
                  sideUv(side, inset_[i].x, inset_[i].y));
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            // The right side is a mirror image, so two indices trade places to keep the face
            // turned outward.
            if (side < 0) m.sub[0].insert(m.sub[0].end(), {base + tris[t], base + tris[t + 1], base + tris[t + 2]});
            else m.sub[0].insert(m.sub[0].end(), {base + tris[t], base + tris[t + 2], base + tris[t + 1]});
        }
    }
    // The rings across the width: a quarter round at each side, then the flat between.
    const int K = detail_;
    struct Ring {
        float cosA, sinA;  // angle from the side face (0) to the band (90°)
        int side;
    };
    // With detail 2 the angles are 0, 45, 90 on the left, then 90, 45, 0 on the right: six rings
    // and five strips, the third being the flat between.
    std::vector<Ring> rings;
    for (int k = 0; k <= K; ++k) {
        const float a = kPi * 0.5f * static_cast<float>(k) / static_cast<float>(K);
        rings.push_back({std::cos(a), std::sin(a), -1});
    }
    for (int k = K; k >= 0; --k) {
        const float a = kPi * 0.5f * static_cast<float>(k) / static_cast<float>(K);
        rings.push_back({std::cos(a), std::sin(a), 1});
    }
    auto point = [&](size_t i, const Ring& r, Vector3& pos, Vector3& nrm) {
        const Pt& q = outline_[i];
        // Must choose the radius exactly as the constructor did for inset_. Then at angle 0 the
        // point falls on the side face's own outline and no gap opens; at 90° it lies on the outer
        // outline, rr in from the side.
        const float rr = q.arch ? s_.bevel : radius_[i];
        const float in = rr * (1.f - r.sinA);
        const float x = static_cast<float>(r.side) * (hw - rr * (1.f - r.cosA));
        pos = {x, q.y - normals_[i].y * in, q.z - normals_[i].x * in};
        nrm = Vector3(static_cast<float>(r.side) * r.cosA, r.sinA * normals_[i].y, r.sinA * normals_[i].x).normalized();
    };
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const Vector2 e(outline_[j].z - outline_[i].z, outline_[j].y - outline_[i].y);
        const Vector2 en = e.magnitude() > 1e-6f ? Vector2(e.y, -e.x).normalized() : normals_[i];  // (z, y)
        const bool arch = outline_[i].arch && outline_[j].arch;
        const float my = (outline_[i].y + outline_[j].y) * 0.5f;
        // Sorted by the edge's slope: the raked windscreen, with a normal of about (0.99, 0.17),
        // still counts as front, while the roof at (0, 1) counts as side and takes its livery from
        // there.
        enum { Side, Front, Rear } face = en.x > 0.6f ? Front : en.x < -0.6f ? Rear : Side;
        const bool under = arch || en.y < -0.6f;
        const bool glassBand = (face == Front && my > s_.windscreenLo + 0.02f && my < s_.windscreenHi) ||
                               (face == Rear && s_.rearGlassLo < s_.rearGlassHi && my > s_.rearGlassLo && my < s_.rearGlassHi);
        for (size_t r = 0; r + 1 < rings.size(); ++r) {
            const bool middle = rings[r].side != rings[r + 1].side;
            // Dark underside wins over glass, and only the flat middle strip becomes glass, so the
            // painted rounded edges frame the windscreen and rear window.
            const int subIdx = under ? 2 : (glassBand && middle) ? 1 : 0;
            Vector3 P[4], N[4];
            point(i, rings[r], P[0], N[0]);
            point(j, rings[r], P[1], N[1]);
            point(j, rings[r + 1], P[2], N[2]);
            point(i, rings[r + 1], P[3], N[3]);
            uint32_t id[4];
            // Each quad gets four vertices of its own, because neighbours may take their livery
            // from different pictures and can't share coordinates.
            for (int k = 0; k < 4; ++k) {
                const float up = (P[k].y - s_.bottom) / hgt;
                Vector2 uv;
                if (face == Front) uv = liveryUvFront((hw - P[k].x) / s_.width, up);
                else if (face == Rear) uv = liveryUvRear((P[k].x + hw) / s_.width, up);
                else uv = sideUv(P[k].x < 0.f ? -1 : 1, P[k].z, P[k].y);
                id[k] = m.add(P[k], N[k], uv);
            }
            m.sub[subIdx].insert(m.sub[subIdx].end(), {id[0], id[2], id[1], id[0], id[3], id[2]});
        }
    }
    return m.finish(name, 3);
}

std::shared_ptr<Mesh> BusBody::panes(const char* name, const std::vector<WindowPane>& list) const {
    Builder m;
    // Stands 6 mm off the side, so the panes don't flicker against the shell's face.
    const float hw = s_.width * 0.5f + 0.006f;
    for (const WindowPane& p : list) {
        const float zA = std::min(p.zFront, p.zRear), zB = std::max(p.zFront, p.zRear);
        const int steps = std::max(1, static_cast<int>((zB - zA) / 0.1f));
        const float sd = p.side < 0 ? -1.f : 1.f;
        int prevLo = -1, prevHi = -1;
        for (int k = 0; k <= steps; ++k) {
            const float z = zA + (zB - zA) * static_cast<float>(k) / static_cast<float>(steps);
            const float hi = std::min(p.hi, sideTop(z) - 0.07f);
            // A column under 5 cm tall is left out and the strip is broken, so that the next good
            // column starts afresh instead of being joined across the gap.
            if (hi < p.lo + 0.05f) {
                prevLo = prevHi = -1;
                continue;
            }
            const int lo = static_cast<int>(m.add({sd * hw, p.lo, z}, {sd, 0.f, 0.f}, sideUv(p.side, z, p.lo)));
            const int top = static_cast<int>(m.add({sd * hw, hi, z}, {sd, 0.f, 0.f}, sideUv(p.side, z, hi)));
            if (prevLo >= 0) {
                const auto a = static_cast<uint32_t>(prevLo), b = static_cast<uint32_t>(lo), c = static_cast<uint32_t>(top),
                           d = static_cast<uint32_t>(prevHi);
                if (p.side < 0) m.sub[0].insert(m.sub[0].end(), {a, b, c, a, c, d});
                else m.sub[0].insert(m.sub[0].end(), {a, c, b, a, d, c});
            }
            prevLo = lo;
            prevHi = top;
        }
    }
    return m.finish(name, 1);
}

std::shared_ptr<Mesh> BusBody::slab(const char* name, const Slab& sl, const Vector3& origin) const {
    Builder m;
    const float sd = sl.side < 0 ? -1.f : 1.f;
    // Both faces are measured from the body's side: at width 2.5 the default slab on the right
    // runs from x = 1.28 in to 1.25.
    const float xo = sd * (s_.width * 0.5f + sl.out), xi = sd * (s_.width * 0.5f + sl.out - sl.thick);
    const float zA = std::min(sl.z0, sl.z1), zB = std::max(sl.z0, sl.z1);
    // Fine steps, so that an arch's curve and the windscreen's corner are followed.
    const int steps = std::max(2, static_cast<int>((zB - zA) / 0.04f));
    // `toward`: roughly where the face looks; its normal is the quad's own, turned that way.
    auto quad = [&](const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& toward) {
        // The cross product of the diagonals gives the normal; if b and d coincide, an edge stands
        // in for the lost diagonal.
        const Vector3 cr = Vector3::Cross(c - a, (d - b).magnitude() > 1e-6f ? d - b : c - b);
        const bool ccw = Vector3::Dot(Vector3::Cross(b - a, c - a), toward) >= 0.f;
        Vector3 nrm = cr.magnitude() > 1e-6f ? cr.normalized() : toward;
        if (Vector3::Dot(nrm, toward) < 0.f) nrm = nrm * -1.f;
        uint32_t id[4];
        const Vector3 p[4] = {a, b, c, d};
        // The livery is looked up before the shift by origin, so a door on its pivot still matches
        // the picture on the shell around it.
        for (int k = 0; k < 4; ++k) id[k] = m.add(p[k] - origin, nrm, sideUv(sl.side, p[k].z, p[k].y));
        // Front faces wind counter-clockwise seen from outside.
        if (ccw) m.sub[0].insert(m.sub[0].end(), {id[0], id[1], id[2], id[0], id[2], id[3]});
        else m.sub[0].insert(m.sub[0].end(), {id[0], id[2], id[1], id[0], id[3], id[2]});
    };
    const Vector3 outN(sd, 0.f, 0.f);
    bool have = false;
    float pz = 0.f, plo = 0.f, phi = 0.f;
    auto cap = [&](float z, float lo, float hi, float towardZ) {
        if (sl.outerOnly) return;
        quad({xo, lo, z}, {xi, lo, z}, {xi, hi, z}, {xo, hi, z}, {0.f, 0.f, towardZ});
    };
    for (int k = 0; k <= steps; ++k) {
        const float z = zA + (zB - zA) * static_cast<float>(k) / static_cast<float>(steps);
        const float hi = std::min(sl.y1, sideTop(z) - sl.topGap);
        float lo = std::max(sl.y0, sideBottom(z) + 0.015f);
        // Raising the lower edge to a fixed distance below hi makes the band follow a sloping top.
        if (sl.band > 0.f) lo = std::max(lo, hi - sl.band);
        const bool ok = hi > lo + 0.02f;
        if (ok && have) {
            quad({xo, plo, pz}, {xo, lo, z}, {xo, hi, z}, {xo, phi, pz}, outN);
            if (!sl.outerOnly) {
                quad({xi, plo, pz}, {xi, lo, z}, {xi, hi, z}, {xi, phi, pz}, outN * -1.f);
                quad({xo, phi, pz}, {xo, hi, z}, {xi, hi, z}, {xi, phi, pz}, {0.f, 1.f, 0.f});
                quad({xo, plo, pz}, {xo, lo, z}, {xi, lo, z}, {xi, plo, pz}, {0.f, -1.f, 0.f});
            }
        }
        // `have` tells whether the previous column was usable. A run is capped where it begins, at
        // its last good column when it breaks off, and at the final step, so a slab split by the
        // outline ends up as separate closed pieces.
        if (ok && !have) cap(z, lo, hi, -1.f);
        if (!ok && have) cap(pz, plo, phi, 1.f);
        if (ok && k == steps) cap(z, lo, hi, 1.f);
        have = ok;
        pz = z, plo = lo, phi = hi;
    }
    if (m.sub[0].empty()) return nullptr;
    return m.finish(name, 1);
}

}  // namespace lj::content
