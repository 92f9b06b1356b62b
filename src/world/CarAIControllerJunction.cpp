// The car brain at junctions: the rule of the box (in only when the way out is clear, and
// after the cars still inside that cross its way), and the turns onto the ways through a
// junction and off them onto the lane that goes on.
#include "world/CarAIController.h"
#include "world/TrafficManager.h"

#include <algorithm>
#include <cmath>

namespace lj {

namespace {

constexpr int kMaxBoxSamples = 32;
constexpr float kSampleStep = 2.f;    // m between the points of a way through the box
constexpr float kWayAhead = 20.f;     // m: a way starting this far ahead on the lane may be taken
constexpr float kWayBehind = 8.f;     // m: or this far behind (its first point ahead is driven to)
constexpr float kOnLane = 1.75f;      // m across: half a lane
constexpr float kLaneJoinReach = 16.f;
constexpr float kStandingSpeed = 2.f;  // m/s: slower than this a car on the way out blocks it
constexpr float kSameApproachCos = 0.85f;

Vector3 flat(const Vector3& v) { return {v.x, 0.f, v.z}; }
Vector3 flatUnit(const Vector3& v) {
    const Vector3 f = flat(v);
    const float m = f.magnitude();
    return m > 1e-4f ? f / m : Vector3::forward();
}
float across(const Vector3& d, const Vector3& dir) { return std::fabs(d.x * dir.z - d.z * dir.x); }

// Came into the box from our approach: its heading then was ours, and it stood on our line.
bool sameApproach(const Vector3& theirPos, const Vector3& theirDir, const Vector3& pos, const Vector3& dir) {
    return Vector3::Dot(theirDir, dir) > kSameApproachCos && across(flat(theirPos - pos), dir) < 2.5f;
}

float closest(const Vector3* a, int na, const Vector3* b, int nb) {
    float best = 1e18f;
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j) best = std::min(best, (a[i] - b[j]).sqrMagnitude());
    return std::sqrt(best);
}

}  // namespace

float CarAIController::length() const { return bc ? bc->size.z : 4.f; }

int CarAIController::boxPath(const JunctionBox& box, Vector3* out, int max, Vector3& exitPoint) const {
    const MovePath* mp = movePath.get();
    const WalkPath* wp = lane();
    if (!mp || !wp) return 0;
    const int total = wp->getPointsTotal(mp->w);
    const int step = mp->forward ? 1 : -1;
    Vector3 from = flat(transform().position());
    int k = mp->targetPoint;
    int n = 0;
    bool entered = false;
    float walked = 0.f;
    // Along the lane from the car, 2 m at a time, until the way has left the box (or gone
    // 60 m without reaching it).
    while (k >= 0 && k < total && walked < 60.f) {
        const Vector3 to = flat(wp->getNextPoint(mp->w, k));
        const float len = (to - from).magnitude();
        const int steps = std::max(1, static_cast<int>(std::ceil(len / kSampleStep)));
        for (int i = 1; i <= steps; ++i) {
            const Vector3 q = Vector3::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps));
            if (box.contains(q)) {
                entered = true;
                if (n < max) out[n++] = q;
            } else if (entered) {
                exitPoint = q;
                return n;
            }
        }
        walked += len;
        from = to;
        k += step;
    }
    if (entered) exitPoint = from;  // the lane ends in the box: its last point is the way out
    return n;
}

bool CarAIController::wayOutClear(const Vector3& lastInside, const Vector3& exitPoint) const {
    const Vector3 dir = flatUnit(exitPoint - lastInside);
    // Room for the whole car past the box, and no standing queue within a following
    // distance of that: a car that stops there would stand in the box behind it.
    const float room = (exitPoint - lastInside).magnitude() + length() + 4.f + distanceToCar * 0.5f;
    auto blocks = [&](const Vector3& p, const Vector3& velocity) {
        const Vector3 d = flat(p) - lastInside;
        const float a = Vector3::Dot(d, dir);
        return a > -1.f && a < room && across(d, dir) < kOnLane && Vector3::Dot(flat(velocity), dir) < kStandingSpeed;
    };
    for (const CarAIController* c : alive()) {
        if (c == this || c->recycled_) continue;
        const Rigidbody* rb = c->rigbody.get();
        if (blocks(c->transform().position(), rb ? rb->velocity() : Vector3::zero())) return false;
    }
    if (const GameObject* pl = player.get()) {
        // The bus is long: its nose, middle and tail.
        const Transform& t = pl->transform();
        const Rigidbody* rb = pl->GetComponent<Rigidbody>();
        const Vector3 v = rb ? rb->velocity() : Vector3::zero();
        const Vector3 f = flatUnit(t.forward());
        for (float along : {-5.f, 0.f, 5.f})
            if (blocks(t.position() + f * along, v)) return false;
    }
    return true;
}

bool CarAIController::crossedInBox(const JunctionBox& box, const Vector3* mine, int n) const {
    const Vector3 pos = flat(transform().position());
    const Vector3 dir = flatUnit(transform().forward());
    Vector3 theirs[kMaxBoxSamples + 1];  // its tail, its middle, its way
    for (const CarAIController* c : alive()) {
        if (c == this || c->recycled_ || !c->inBox_ || c->box_.get() != &box) continue;
        // One that went in ahead of us from our approach is followed, not waited for.
        if (sameApproach(c->boxEntryPos_, c->boxEntryDir_, pos, dir)) continue;
        // Its way from its tail on: until its tail is past our way it still crosses it.
        Vector3 exitPoint;
        const Vector3 at = flat(c->transform().position());
        theirs[0] = at - flatUnit(c->transform().forward()) * (c->length() * 0.5f);
        theirs[1] = at;
        const int m = c->boxPath(box, theirs + 2, kMaxBoxSamples - 1, exitPoint);
        if (closest(mine, n, theirs, m + 2) < kCrossClear) return true;
    }
    if (const GameObject* pl = player.get()) {
        const Transform& t = pl->transform();
        const Vector3 f = flatUnit(t.forward());
        if (box.contains(t.position(), 3.f) && !sameApproach(t.position(), f, pos, dir)) {
            // The bus's way: straight on from its tail to 16 m ahead.
            Vector3 bus[12];
            for (int i = 0; i < 12; ++i) bus[i] = flat(t.position()) + f * (-6.f + 2.f * static_cast<float>(i));
            if (closest(mine, n, bus, 12) < kCrossClear + 1.f) return true;
        }
    }
    return false;
}

void CarAIController::junctionRule() {
    const Vector3 p = transform().position();
    const Vector3 f = flatUnit(transform().forward());
    const Vector3 nose = p + f * (length() * 0.5f);
    const bool sensedStop = tempStop;  // the rays' verdict: a red light, a car or the bus
    boxHold_ = false;
    if (JunctionBox* in = JunctionBox::at(nose) ? JunctionBox::at(nose) : JunctionBox::at(p)) {
        // Inside: it goes on and leaves first.
        if (!inBox_ || box_.get() != in) {
            inBox_ = true;
            box_ = in;
            boxEntryPos_ = flat(p);
            boxEntryDir_ = f;
            boxStood_ = 0.f;
        }
        boxHeld_ = 0.f;
        // Standing in the box it holds up every way across it: stood there long, whatever
        // holds it, it gives the road up.
        const Rigidbody* rb = rigbody.get();
        const bool standing = !rb || flat(rb->velocity()).magnitude() < kStandingSpeed * 0.5f;
        boxStood_ = standing ? boxStood_ + Time::deltaTime() : 0.f;
        if (boxStood_ > kBoxStandSeconds) Recycle();
        return;
    }
    inBox_ = false;
    JunctionBox* ahead = JunctionBox::at(nose, kBoxLook);
    if (!ahead) {
        boxHeld_ = 0.f;
        return;
    }
    Vector3 mine[kMaxBoxSamples];
    Vector3 exitPoint;
    const int n = boxPath(*ahead, mine, kMaxBoxSamples, exitPoint);
    if (n == 0) {  // its way does not go through (it is leaving)
        boxHeld_ = 0.f;
        return;
    }
    boxHold_ = !wayOutClear(mine[n - 1], exitPoint) || crossedInBox(*ahead, mine, n);
    if (!boxHold_) {
        boxHeld_ = 0.f;
        return;
    }
    tempStop = true;
    if (!sensedStop) boxHeld_ += Time::deltaTime();
    if (boxHeld_ > kBoxGiveUpSeconds) Recycle();
}

bool CarAIController::join(TrafficManager& path, int w, const Vector3& pos) {
    MovePath& mp = *movePath;
    const int total = path.getPointsTotal(0) - 2;
    if (total < 1 || w < 0 || w >= static_cast<int>(path.points.size())) return false;
    const bool fwd = WalkPath::LaneForward(path.direction, w);
    const int last = total;
    const int step = fwd ? 1 : -1;
    // The first point ahead of the car along the lane, near it.
    int k = fwd ? 1 : last;
    for (; k >= 1 && k <= last; k += step) {
        // The lane's way at k from both neighbours: the end points copy theirs.
        const Vector3 q = path.getNextPoint(w, k);
        const Vector3 along = flatUnit(path.getNextPoint(w, k + step) - path.getNextPoint(w, k - step));
        if (Vector3::Dot(flat(q - pos), along) > 1.f && flat(q - pos).magnitude() < kLaneJoinReach + 10.f) break;
    }
    if (k < 1 || k > last) return false;
    mp.walkPath = &path;
    mp.w = w;
    mp.forward = fwd;
    mp.loop = path.loopPath;
    mp.targetPointsTotal = total;
    mp.targetPoint = k;
    mp.finishPos = path.getNextPoint(w, k);
    const int next = k + step;
    mp.nextFinishPos = next >= 1 && next <= last ? path.getNextPoint(w, next) : Vector3::zero();
    startSpeed = Mathf::Clamp(path.moveSpeed + speedBias_, 0.f, 30.f);
    if (!moveBrake) moveSpeed = startSpeed;
    return true;
}

bool CarAIController::takeWay(const Vector3& pos, bool laneEnds) {
    const Vector3 f = flatUnit(transform().forward());
    TrafficManager* ways[4];
    int n = 0;
    for (TrafficManager* tm : TrafficManager::all()) {
        if (!tm->turnWay || tm == lane() || tm->points.empty() || !tm->gameObject().activeInHierarchy()) continue;
        if (tm->longestCar > 0.f && length() > tm->longestCar) continue;
        const auto& pts = tm->points[0];
        if (pts.size() < 4) continue;
        const Vector3 d = flat(pts[1] - pos);
        const float a = Vector3::Dot(d, f);
        if (a < -kWayBehind || a > kWayAhead || across(d, f) > kOnLane) continue;
        if (Vector3::Dot(flatUnit(pts[2] - pts[1]), f) < 0.9f) continue;
        if (haveChoice_ && (flat(pts[1]) - lastChoice_).magnitude() < 15.f) continue;  // chosen here already
        if (n < 4) ways[n++] = tm;
    }
    if (n == 0) return false;
    haveChoice_ = true;
    lastChoice_ = flat(ways[0]->points[0][1]);
    // Each way, or straight on along its lane when it goes on, alike.
    const int pick = Random::Range(0, n + (laneEnds ? 0 : 1));
    if (pick >= n) return false;
    return join(*ways[pick], 0, pos);
}

bool CarAIController::joinLaneAhead(const Vector3& pos) {
    const Vector3 f = flatUnit(transform().forward());
    TrafficManager* best = nullptr;
    int bestLane = 0;
    float bestScore = 1e9f;
    for (TrafficManager* tm : TrafficManager::all()) {
        if (tm->turnWay || tm == lane() || !tm->gameObject().activeInHierarchy()) continue;
        const int lanes = std::min(static_cast<int>(tm->points.size()), static_cast<int>(tm->numberOfWays));
        for (int w = 0; w < lanes; ++w) {
            const auto& pts = tm->points[static_cast<size_t>(w)];
            const bool fwd = WalkPath::LaneForward(tm->direction, w);
            for (size_t j = 1; j + 1 < pts.size(); ++j) {
                const Vector3 d = flat(pts[j] - pos);
                if (d.sqrMagnitude() > kLaneJoinReach * kLaneJoinReach) continue;
                const Vector3 dir = flatUnit(fwd ? pts[j + 1] - pts[j - 1] : pts[j - 1] - pts[j + 1]);
                if (Vector3::Dot(dir, f) < 0.8f) continue;
                const float side = across(d, dir);
                if (side > kOnLane) continue;
                const float score = side + 0.1f * std::fabs(Vector3::Dot(d, dir));
                if (score < bestScore) {
                    bestScore = score;
                    best = tm;
                    bestLane = w;
                }
            }
        }
    }
    return best && join(*best, bestLane, pos);
}

}  // namespace lj
