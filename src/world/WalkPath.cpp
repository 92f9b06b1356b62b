/*
 * Turns a road's control points into parallel lanes of points and answers lookups on them.
 * DrawCurved builds the lanes on Awake, and the lookups have no lane points to give before that.
 * Each lane holds one point per control point plus a copy at both ends, so control point k sits at
 * index k + 1.
 */
#include "world/WalkPath.h"

#include <algorithm>
#include <cmath>

namespace lj {

std::string_view WalkPath::DirName(EnumDir d) {
    switch (d) {
        case EnumDir::JalurKiri: return "JalurKiri";
        case EnumDir::JalurKanan: return "JalurKanan";
        case EnumDir::Maju: return "Maju";
        case EnumDir::Mundur: return "Mundur";
    }
    return "";
}

// Under JalurKiri even lanes run forward and odd ones back, and JalurKanan swaps them. A value
// outside the enum has an empty name and runs forward.
bool WalkPath::LaneForward(EnumDir d, int lane) {
    std::string_view name = DirName(d);
    if (name == "Maju") return true;
    if (name == "Mundur") return false;
    if (name == "JalurKiri") return lane % 2 == 0;
    if (name == "JalurKanan") return lane % 2 != 0;
    return true;
}

void WalkPath::Awake() { DrawCurved(false); }

Vector3 WalkPath::getNextPoint(int w, int index) const {
    // A bad lane or index is clamped, with one warning per object: in a lane of 5 points, index 9
    // gives point 4. Without points the object's own position is returned.
    if (w < 0 || static_cast<size_t>(w) >= points.size() || index < 0 ||
        static_cast<size_t>(index) >= points[static_cast<size_t>(w)].size()) {
        if (!warnedIndex_) {
            warnedIndex_ = true;
            Debug::LogWarning("WalkPath '{}': lane {} has no point {}; the nearest one is used", name(), w, index);
        }
        if (points.empty()) return transform().position();
        const auto& lane = points[static_cast<size_t>(std::clamp(w, 0, static_cast<int>(points.size()) - 1))];
        if (lane.empty()) return transform().position();
        return lane[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(lane.size()) - 1))];
    }
    return points[static_cast<size_t>(w)][static_cast<size_t>(index)];
}

int32_t WalkPath::getPointsTotal(int w) const {
    // Every lane has the length of lane 0.
    if (w >= 0 && static_cast<size_t>(w) < pointLength.size()) return pointLength[static_cast<size_t>(w)];
    return pointLength.empty() ? 0 : pointLength[0];
}

void WalkPath::DrawCurved(bool /*withDraw: guide lines are an editor aid; play draws none*/) {
    if (numberOfWays < 1) numberOfWays = 1;
    // Written as a negation so that NaN also falls back to the minimum.
    if (!(lineSpacing >= 0.6f)) lineSpacing = 0.6f;
    _forward.assign(static_cast<size_t>(numberOfWays), false);
    for (int i = 0; i < numberOfWays; ++i) _forward[static_cast<size_t>(i)] = LaneForward(direction, i);

    // The control objects give the positions; without any, the listed points serve.
    if (!pathPointTransform.empty()) {
        if (pathPointTransform.size() != pathPoint.size() && !pathPoint.empty())
            Debug::LogWarning("WalkPath '{}': {} control points but {} control objects; the objects are used",
                              name(), pathPoint.size(), pathPointTransform.size());
        pathPoint.clear();
        for (const Ref<GameObject>& r : pathPointTransform) {
            if (GameObject* g = r.get()) pathPoint.push_back(g->transform().position());
            else Debug::LogWarning("WalkPath '{}': a control object is missing and is left out", name());
        }
    }
    const int M = static_cast<int>(pathPoint.size());
    // A single point gives no direction of travel, so the lanes and lengths already held stay as
    // they were.
    if (M < 2) return;

    points.assign(static_cast<size_t>(numberOfWays), std::vector<Vector3>(static_cast<size_t>(M + 2)));
    if (pointLength.size() < static_cast<size_t>(std::max(numberOfWays, 2))) pointLength.resize(static_cast<size_t>(std::max(numberOfWays, 2)));
    for (auto& len : pointLength) len = M + 2;

    const auto& c = pathPoint;
    const int N = M;
    const float half = lineSpacing * 0.5f;
    for (int k = 0; k < N; ++k) {
        const size_t uk = static_cast<size_t>(k);
        // Both differences point against travel, and their sum averages the bend at k, weighted to
        // the longer segment. An open road's ends have one neighbour; a loop takes the point at
        // its other end as the second.
        Vector3 a = k > 0 ? c[uk - 1] - c[uk] : (loopPath ? c[static_cast<size_t>(N - 1)] - c[0] : Vector3::zero());
        Vector3 b = k < N - 1 ? c[uk] - c[uk + 1] : (loopPath ? c[uk] - c[0] : Vector3::zero());
        Vector3 s = a + b;
        Vector3 n(s.z, s.y, -s.x);  // a quarter turn about the vertical: left of travel toward higher indices
        float len = n.magnitude();
        n = len > 1e-5f ? n / len : Vector3::zero();
        // An even count straddles the centre line: with 2 lanes 7 apart, lane 0 lies 3.5 to the
        // left and lane 1 3.5 to the right.
        Vector3 base = (numberOfWays % 2 == 1) ? c[uk] : c[uk] + n * half;
        points[0][uk + 1] = base;
        for (int w = 1; w < numberOfWays; ++w) {
            // Odd lanes step right and even ones left: w = 1, 2, 3, 4 lie -1, +1, -2, +2 spacings
            // from lane 0.
            float side = (w % 2 == 1) ? -1.f : 1.f;
            points[static_cast<size_t>(w)][uk + 1] = base + n * (lineSpacing * side * static_cast<float>((w + 1) / 2));
        }
    }
    for (auto& lane : points) {
        lane[0] = lane[1];
        lane[static_cast<size_t>(M + 1)] = lane[static_cast<size_t>(M)];
    }
}

}  // namespace lj
