#include "app/Autopilot.h"

#include "app/AutopilotFerry.h"

#include "app/AutopilotStops.h"
#include "app/PilotInput.h"
#include "common/Cities.h"
#include "common/Keuangan.h"
#include "common/Keys.h"
#include "content/world/WorldLoader.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/input/VirtualInput.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Text.h"
#include "trip/MoneyFinish.h"
#include "vehicle/VehicleManager.h"
#include "world/CarAIController.h"
#include "world/JunctionBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>

namespace lj::app {

namespace {

float flatDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

constexpr float kNone = std::numeric_limits<float>::infinity();
// The deceleration a full pedal gives a bus, near enough (5 m/s²), with some to spare.
constexpr float kBrakeDecel = 4.f;

Vector3 flat(Vector3 v) {
    v.y = 0.f;
    return v;
}

// Closest point of segment ab to p on the ground plane: parameter 0..1 and distance.
float projectOnSegment(const Vector3& a, const Vector3& b, const Vector3& p, float& dist) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len2 = dx * dx + dz * dz;
    float t = len2 > 1e-9f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0.f;
    t = Mathf::Clamp01(t);
    dist = std::hypot(a.x + dx * t - p.x, a.z + dz * t - p.z);
    return t;
}

// Evenly spaced points along a polyline (by ground distance), ends kept.
std::vector<Vector3> resample(const std::vector<Vector3>& in, float step) {
    std::vector<Vector3> out;
    if (in.empty()) return out;
    out.push_back(in.front());
    float carried = 0.f;
    for (size_t i = 1; i < in.size(); ++i) {
        const Vector3 a = in[i - 1], b = in[i];
        const float len = flatDistance(a, b);
        if (len < 1e-4f) continue;
        float d = step - carried;
        while (d <= len) {
            out.push_back(Vector3::LerpUnclamped(a, b, d / len));
            d += step;
        }
        carried = len - (d - step);
    }
    if (flatDistance(out.back(), in.back()) > 0.25f * step) out.push_back(in.back());
    else out.back() = in.back();
    return out;
}

// Moving averages with fixed ends.
void smooth(std::vector<Vector3>& p, int radius, int passes) {
    if (p.size() < 3) return;
    std::vector<Vector3> tmp(p.size());
    const int n = static_cast<int>(p.size());
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 0; i < n; ++i) {
            const int r = std::min({radius, i, n - 1 - i});
            Vector3 sum;
            for (int k = -r; k <= r; ++k) sum = sum + p[static_cast<size_t>(i + k)];
            tmp[static_cast<size_t>(i)] = sum / static_cast<float>(2 * r + 1);
        }
        p.swap(tmp);
    }
}

// Where the lane jumps sideways (a junction joins two roads' kerb lanes, up to a lane
// width apart) it is eased into a gentle S-bend a bus can follow; elsewhere it is only
// lightly smoothed, so bends keep their true line. `step` is the points' spacing.
void easeJumps(std::vector<Vector3>& p, float step) {
    const size_t n = p.size();
    if (n < 5) return;
    std::vector<Vector3> light = p, heavy = p;
    smooth(light, 1, 1);
    smooth(heavy, 5, 3);
    // A kink: the heading turns by more than a tight town corner would over two steps.
    std::vector<float> weight(n, 0.f);
    const int reach = static_cast<int>(std::ceil(24.f / step));
    for (size_t i = 1; i + 1 < n; ++i) {
        Vector3 a = p[i] - p[i - 1], b = p[i + 1] - p[i];
        a.y = b.y = 0.f;
        if (Vector3::Angle(a, b) < 25.f) continue;
        for (int k = -reach; k <= reach; ++k) {
            const long j = static_cast<long>(i) + k;
            if (j < 0 || j >= static_cast<long>(n)) continue;
            const float w = 1.f - static_cast<float>(std::abs(k)) / static_cast<float>(reach + 1);
            weight[static_cast<size_t>(j)] = std::max(weight[static_cast<size_t>(j)], w);
        }
    }
    for (size_t i = 0; i < n; ++i) p[i] = Vector3::LerpUnclamped(light[i], heavy[i], Mathf::Clamp01(weight[i] * 1.5f));
}

}  // namespace

bool Autopilot::SetPath(const std::vector<Vector3>& lane) {
    path_.clear();
    s_.clear();
    plan_.clear();
    progress_ = 0.f;
    seg_ = 0;
    arrived_ = false;
    havePos_ = false;
    integral_ = 0.f;
    passing_ = returning_ = false;
    passed_ = nullptr;
    shift_ = heldFor_ = 0.f;
    if (lane.size() < 2) return false;
    path_ = resample(lane, resampleStep);
    easeJumps(path_, resampleStep);
    if (path_.size() < 2) return false;
    s_.resize(path_.size());
    s_[0] = 0.f;
    for (size_t i = 1; i < path_.size(); ++i) s_[i] = s_[i - 1] + flatDistance(path_[i - 1], path_[i]);

    // The speed a bend allows, from the heading change over a few points either side.
    const size_t n = path_.size();
    plan_.assign(n, cruiseSpeed);
    const size_t k = 3;
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i >= k ? i - k : 0, b = std::min(n - 1, i + k);
        if (a == i || b == i) continue;
        Vector3 d0 = path_[i] - path_[a], d1 = path_[b] - path_[i];
        d0.y = d1.y = 0.f;
        const float turn = Vector3::Angle(d0, d1) * Mathf::Deg2Rad;
        // The two chords' directions are the tangents at their middles, half the span apart.
        const float apart = 0.5f * (s_[b] - s_[a]);
        const float curvature = apart > 1e-3f ? turn / apart : 0.f;
        if (curvature > 1e-5f) plan_[i] = std::min(cruiseSpeed, std::sqrt(lateralAccel / curvature));
    }
    // Braking ahead of every slow point and to a stop at the end.
    plan_[n - 1] = 0.f;
    for (size_t i = n - 1; i-- > 0;) {
        const float ds = s_[i + 1] - s_[i];
        plan_[i] = std::min(plan_[i], std::sqrt(plan_[i + 1] * plan_[i + 1] + 2.f * planningDecel * ds));
    }
    return true;
}

bool Autopilot::SetRoute(const content::world::RoadGraph& graph, const std::string& from, const std::string& to) {
    const content::world::Route r = graph.planRoute(from, to);
    if (!r.found) return false;
    // Where a bridge is shut the way goes over its ferry.
    return SetPath(withFerryDetours(graph.world(), r.lane));
}

float Autopilot::plannedSpeed(float s) const {
    if (plan_.empty()) return 0.f;
    if (s <= 0.f) return plan_.front();
    if (s >= s_.back()) return 0.f;
    const auto it = std::upper_bound(s_.begin(), s_.end(), s);
    const size_t i = static_cast<size_t>(it - s_.begin());
    const float t = (s - s_[i - 1]) / std::max(1e-4f, s_[i] - s_[i - 1]);
    return Mathf::LerpUnclamped(plan_[i - 1], plan_[i], t);
}

Vector3 Autopilot::pointAt(float s) const {
    if (path_.empty()) return {};
    if (s <= 0.f) return path_.front();
    if (s >= s_.back()) {
        // Past the end: straight on along the last direction, so the aim never collapses.
        const Vector3 dir = (path_.back() - path_[path_.size() - 2]).normalized();
        return path_.back() + dir * (s - s_.back());
    }
    const auto it = std::upper_bound(s_.begin(), s_.end(), s);
    const size_t i = static_cast<size_t>(it - s_.begin());
    const float t = (s - s_[i - 1]) / std::max(1e-4f, s_[i] - s_[i - 1]);
    return Vector3::LerpUnclamped(path_[i - 1], path_[i], t);
}

void Autopilot::locate(const Vector3& pos, bool anywhere) {
    const size_t segs = path_.size() - 1;
    size_t lo, hi;
    if (anywhere) {
        // The whole route: a relocation may go ahead (a chunk change) or back (a
        // teleport); a route never drives the same road twice, so the nearest is right.
        lo = 0;
        hi = segs;
    } else {
        lo = seg_ >= 3 ? seg_ - 3 : 0;
        hi = std::min(segs, seg_ + 60);
    }
    float best = std::numeric_limits<float>::infinity();
    size_t bestSeg = seg_;
    float bestT = 0.f;
    for (size_t i = lo; i < hi; ++i) {
        float d;
        const float t = projectOnSegment(path_[i], path_[i + 1], pos, d);
        if (d < best) {
            best = d;
            bestSeg = i;
            bestT = t;
        }
    }
    if (!std::isfinite(best)) return;
    seg_ = bestSeg;
    crossTrack_ = best;
    const float s = s_[seg_] + (s_[seg_ + 1] - s_[seg_]) * bestT;
    progress_ = anywhere ? s : std::max(progress_, s);
}

Vector3 Autopilot::rightAt(float s) const {
    if (path_.size() < 2) return Vector3(1.f, 0.f, 0.f);
    size_t i = 1;
    if (s >= s_.back()) i = path_.size() - 1;
    else if (s > 0.f) i = static_cast<size_t>(std::upper_bound(s_.begin(), s_.end(), s) - s_.begin());
    Vector3 d = flat(path_[i] - path_[i - 1]);
    const float m = d.magnitude();
    if (m < 1e-4f) return Vector3(1.f, 0.f, 0.f);
    d = d / m;
    return Vector3(d.z, 0.f, -d.x);
}

bool Autopilot::along(const Vector3& p, float& s, float& lateral, Vector3& tangent) const {
    if (path_.size() < 2) return false;
    const size_t segs = path_.size() - 1;
    // From a bus length and more behind (cars beside and just behind it) to beyond the
    // sensing range (oncoming cars before a pass).
    const float step = std::max(0.5f, resampleStep);
    const size_t back = static_cast<size_t>((busFront_ - busRear_ + 20.f) / step);
    const size_t lo = seg_ >= back ? seg_ - back : 0;
    const size_t reach = static_cast<size_t>((senseRange + 60.f) / step);
    const size_t hi = std::min(segs, seg_ + reach);
    float best = kNone, bestT = 0.f;
    size_t bestSeg = lo;
    for (size_t i = lo; i < hi; ++i) {
        const Vector3& a = path_[i];
        const Vector3& b = path_[i + 1];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float len2 = dx * dx + dz * dz;
        const float t = len2 > 1e-9f ? Mathf::Clamp01(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2) : 0.f;
        const float ex = a.x + dx * t - p.x, ez = a.z + dz * t - p.z;
        const float d2 = ex * ex + ez * ez;
        if (d2 < best) {
            best = d2;
            bestSeg = i;
            bestT = t;
        }
    }
    // Nearest to the far end of the window: beyond what is watched. Nearest to its near
    // end: behind it (before the path's start too: a car waiting behind the bus where the
    // trip begins is not one ahead). Far from the path: another road.
    if (!std::isfinite(best) || (bestSeg + 1 == hi && bestT >= 1.f && hi < segs) || (bestSeg == lo && bestT <= 0.f) ||
        best > 30.f * 30.f)
        return false;
    Vector3 d = flat(path_[bestSeg + 1] - path_[bestSeg]);
    const float m = d.magnitude();
    tangent = m > 1e-4f ? d / m : Vector3(0.f, 0.f, 1.f);
    const Vector3 q = Vector3::LerpUnclamped(path_[bestSeg], path_[bestSeg + 1], bestT);
    lateral = Vector3::Dot(flat(p - q), Vector3(tangent.z, 0.f, -tangent.x));
    s = s_[bestSeg] + (s_[bestSeg + 1] - s_[bestSeg]) * bestT;
    return true;
}

namespace {
// How far a car reaches across and along a path whose direction is `tangent`.
void reachOf(const GroundBox& b, const Vector3& tangent, float& across, float& alongPath) {
    const float c = std::fabs(Vector3::Dot(b.forward, tangent));
    const float sn = std::sqrt(std::max(0.f, 1.f - c * c));
    across = b.halfWidth * c + b.halfLength * sn;
    alongPath = b.halfLength * c + b.halfWidth * sn;
}
}  // namespace

bool Autopilot::passingLaneClear(const TrafficWatch::Car& standing, float standingS) const {
    float across = 0.f, reach = 0.f;
    Vector3 tan;
    {
        float s = 0.f, lat = 0.f;
        if (!along(standing.box.centre, s, lat, tan)) return false;
        reachOf(standing.box, tan, across, reach);
    }
    const float endS = standingS + reach + (busFront_ - busRear_) + 25.f;
    const float startS = progress_ + busRear_ - 15.f;
    for (const TrafficWatch::Car& c : watch_.cars()) {
        if (!c.present || c.object == standing.object) continue;
        float s = 0.f, lat = 0.f;
        Vector3 t;
        if (!along(c.box.centre, s, lat, t)) continue;
        float a = 0.f, r = 0.f;
        reachOf(c.box, t, a, r);
        if (std::fabs(lat - laneWidth) >= 0.5f * laneWidth + a) continue;
        if (s + r > startS && s - r < endS + 30.f) return false;               // in the way, or close behind
        if (s - r >= endS && Vector3::Dot(c.velocity, t) < -0.5f) return false;  // coming the other way
    }
    // Not past a queue at a junction: the cars stand for its lights or its box, and the
    // bus waits its turn behind them.
    for (const JunctionBox* box : JunctionBox::all())
        for (size_t i = seg_; i < path_.size() && s_[i] < standingS + queueReach; ++i)
            if (box->contains(path_[i], 2.f)) return false;
    // Not into a red light just beyond the car: it may be waiting for it.
    for (const TrafficWatch::Marker& m : watch_.markers()) {
        if (!m.on) continue;
        for (size_t i = seg_; i < path_.size() && s_[i] < endS + 20.f; ++i)
            if (groundContains(m.box, path_[i], 0.3f) || groundContains(m.box, path_[i] + rightAt(s_[i]) * laneWidth, 0.3f))
                return false;
    }
    return true;
}

float Autopilot::trafficLimit(float dt, float speed, const VehiclePhysics& vp) {
    hold_ = Hold::None;
    followGap_ = kNone;
    brakeNeed_ = 0.f;
    const float frontS = progress_ + busFront_;
    const float corridor = std::max(0.5f * laneWidth, busHalfWidth_ + 0.3f);
    const Vector3 busPos = flat(vp.transform().position());

    // The car ahead: the nearest whose footprint reaches into the corridor the bus drives.
    const TrafficWatch::Car* leader = nullptr;
    float leaderS = 0.f, leaderSpeed = 0.f;
    for (const TrafficWatch::Car& c : watch_.cars()) {
        if (!c.present || (passing_ && c.object == passed_)) continue;
        if (flatDistance(c.box.centre, busPos) > senseRange + 20.f) continue;
        float s = 0.f, lat = 0.f;
        Vector3 tan;
        if (!along(c.box.centre, s, lat, tan)) continue;
        float across = 0.f, reach = 0.f;
        reachOf(c.box, tan, across, reach);
        if (std::fabs(lat - shift_) >= corridor + across) continue;
        if (s + reach < progress_ + busRear_) continue;  // behind the bus
        const float gap = s - reach - frontS;
        if (gap > senseRange || gap >= followGap_) continue;
        followGap_ = gap;
        leader = &c;
        leaderS = s;
        leaderSpeed = Vector3::Dot(c.velocity, tan);
    }
    leader_ = leader ? leader->object : Ref<GameObject>();
    float carLimit = kNone;
    if (leader) {
        // A time gap while moving, a standstill gap when it stands; never faster than
        // braking at followDecel would allow to stop at the standstill gap behind it.
        const float room = std::max(0.f, followGap_ - standstillGap);
        const float vl = std::max(0.f, leaderSpeed);
        carLimit = std::min(room / timeGap, std::sqrt(vl * vl + 2.f * followDecel * room));
        if (followGap_ <= standstillGap) carLimit = 0.f;
        if (speed > vl) brakeNeed_ = (speed * speed - vl * vl) / (2.f * std::max(room, 0.25f));
    }

    // Red lights: a marker across the path ahead. The bus stops short of where its path
    // first enters it.
    float redLimit = kNone;
    const size_t reach = static_cast<size_t>(senseRange / std::max(0.5f, resampleStep));
    for (TrafficWatch::Marker& m : watch_.markers()) {
        if (!m.on) {
            m.committed = m.judged = false;
            continue;
        }
        if (m.committed || flatDistance(m.box.centre, busPos) > senseRange + 30.f) continue;
        auto inside = [&](float s) {
            const Vector3 p = pointAt(s);
            return groundContains(m.box, p, 0.3f) || (shift_ != 0.f && groundContains(m.box, p + rightAt(s) * shift_, 0.3f));
        };
        float stopS = kNone;
        bool under = false;
        for (size_t i = seg_, end = std::min(path_.size(), seg_ + reach); i < end; ++i) {
            if (!inside(s_[i])) continue;
            if (s_[i] <= frontS) {
                under = true;  // already over it
                break;
            }
            // Where the path enters it, to a few centimetres.
            float lo = i > 0 ? s_[i - 1] : s_[i], hi = s_[i];
            for (int k = 0; k < 5; ++k) {
                const float mid = 0.5f * (lo + hi);
                (inside(mid) ? hi : lo) = mid;
            }
            stopS = hi;
            break;
        }
        if (under) {
            m.committed = true;
            continue;
        }
        if (!std::isfinite(stopS)) continue;
        const float gap = stopS - frontS - redLightMargin;
        if (!m.judged) {
            // Too close to stop when first seen: it turned red under the bus's nose.
            m.judged = true;
            m.committed = speed > 2.f && speed * speed > 2.f * amberDecel * std::max(gap, 0.1f);
            if (m.committed) continue;
        }
        redLimit = std::min(redLimit, gap <= 0.f ? 0.f : std::sqrt(2.f * redLightDecel * gap));
        brakeNeed_ = std::max(brakeNeed_, speed * speed / (2.f * std::max(gap, 0.25f)));
    }

    // Held behind a standing car for long: pass it when the other lane is clear.
    const bool standingAhead = leader && followGap_ < standstillGap + 4.f && std::fabs(leaderSpeed) < 0.5f;
    if (!passing_) {
        heldFor_ = standingAhead && speed < 0.5f && redLimit == kNone ? heldFor_ + dt : 0.f;
        if (heldFor_ >= passAfter && passingLaneClear(*leader, leaderS)) {
            passing_ = true;
            returning_ = false;
            passed_ = leader->object;
            heldFor_ = 0.f;
        }
    }
    float passLimit = kNone;
    pullingOut_ = false;
    if (passing_) {
        passLimit = passSpeed;
        // Where the passed car is, and the bus itself, across and along the path.
        const TrafficWatch::Car* passedCar = nullptr;
        float carS = 0.f, carLat = 0.f, carAcross = 0.f, carReach = 0.f;
        Vector3 tan;
        for (const TrafficWatch::Car& c : watch_.cars())
            if (c.object == passed_ && c.present && along(c.box.centre, carS, carLat, tan)) {
                passedCar = &c;
                reachOf(c.box, tan, carAcross, carReach);
            }
        float busS = 0.f, busLat = 0.f;
        Vector3 busTan;
        const bool placed = along(vp.transform().position(), busS, busLat, busTan);
        if (!passedCar) {
            returning_ = true;
        } else if (!returning_) {
            // Back into its own lane once the car is behind and the lane there is free.
            const bool behind = carS + carReach < progress_ + busRear_ - 4.f;
            bool ownLaneFree = true;
            for (const TrafficWatch::Car& c : watch_.cars()) {
                float s = 0.f, lat = 0.f;
                Vector3 t;
                if (!c.present || c.object == passed_ || !along(c.box.centre, s, lat, t)) continue;
                float a = 0.f, r = 0.f;
                reachOf(c.box, t, a, r);
                if (std::fabs(lat) < corridor + a && s + r > progress_ + busRear_ - 5.f && s - r < frontS + 15.f)
                    ownLaneFree = false;
            }
            if (behind && ownLaneFree) returning_ = true;
            if (!behind) {
                // Pulling out from close behind it: creep until the bus is over in the other
                // lane, and stop short rather than touch it if its near front corner is not
                // clear of the car's side by a near miss's gap.
                pullingOut_ = !placed || busLat < shift_ - 0.5f;
                if (pullingOut_) passLimit = std::min(passLimit, creepSpeed);
                const Vector3 corner = vp.transform().TransformPoint(Vector3(-busHalfWidth_, 0.f, busFront_));
                float cs = 0.f, cornerLat = 0.f;
                Vector3 ct;
                if (along(corner, cs, cornerLat, ct)) {
                    const float gapToIt = carS - carReach - cs;
                    if (cornerLat - (carLat + carAcross) < watch_.nearMissGap + 0.2f && gapToIt > -1.f && gapToIt < 1.5f)
                        passLimit = 0.f;
                }
            }
            // Something coming in the other lane before the bus is out of its own: back.
            if (placed && busLat < 0.5f * laneWidth && leader && followGap_ < 60.f &&
                Vector3::Dot(leader->velocity, busTan) < -0.5f)
                returning_ = true;
        }
        // Out at once from a standstill (the pilot creeps meanwhile); back gently.
        shift_ = returning_ ? Mathf::MoveTowards(shift_, 0.f, passShiftRate * dt) : laneWidth;
        if (returning_ && shift_ <= 0.f) {
            passing_ = false;
            passed_ = nullptr;
        }
    } else {
        shift_ = Mathf::MoveTowards(shift_, 0.f, passShiftRate * dt);
    }

    float limit = std::min({carLimit, redLimit, passLimit});
    if (limit < cruiseSpeed) hold_ = redLimit <= carLimit && redLimit <= passLimit ? Hold::RedLight
                                   : carLimit <= passLimit                      ? Hold::Car
                                                                                : Hold::None;
    return limit;
}

VehiclePhysics* Autopilot::vehicle() {
    if (!vehicle_) {
        vehicle_ = GetComponent<VehiclePhysics>();
        if (!vehicle_)
            if (GameObject* p = GameObject::FindWithTag("Player")) vehicle_ = p->GetComponent<VehiclePhysics>();
    }
    return vehicle_.get();
}

void Autopilot::write(float steer, float vertical, float handbrake) {
    TouchControlRig::SetAxis("Horizontal", steer);
    // On-screen controls write their resting value every frame (the wheel's feed does);
    // held on the device axes too, the pilot's values win, as a keyboard's would.
    InputSystem& in = InputSystem::instance();
    in.setScriptedAxis("Horizontal", steer);
    pilot::holdPedals(vertical, handbrake);
    // A player in tilt mode steers by holding the device at an angle: so does the pilot.
    if (PersistentStore::GetString(Keys::Setir) == "Tilt") {
        const float a = ((Mathf::Clamp(steer, -1.f, 1.f) + 1.f) * 90.f - 90.f) * Mathf::Deg2Rad;
        in.setAcceleration(Vector3(std::sin(a), -std::cos(a), 0.f));
    }
}

void Autopilot::OnDisable() {
    write(0.f, 0.f, 0.f);
    const float clear = std::numeric_limits<float>::quiet_NaN();
    for (const char* axis : {"Horizontal", "Vertical", "Jump"}) InputSystem::instance().setScriptedAxis(axis, clear);
}

void Autopilot::FixedUpdate() {
    VehiclePhysics* vp = vehicle();
    if (!vp || path_.size() < 2) return;
    const float dt = Time::fixedDeltaTime();
    Transform& t = vp->transform();
    const Vector3 pos = t.position();
    const bool jumped = havePos_ && flatDistance(pos, lastPos_) > jumpDistance;
    if (jumped) ++relocations_;
    else if (havePos_) driven_ += flatDistance(pos, lastPos_);
    locate(pos, !havePos_ || jumped);
    if (jumped) integral_ = 0.f;
    lastPos_ = pos;
    havePos_ = true;

    const float v = vp->speed();
    const float speed = std::fabs(v);
    bool grounded = false;
    for (int i = 0; i < vp->wheelCount() && !grounded; ++i) grounded = vp->wheelGrounded(i);

    // The bus's footprint, for the traffic's watch.
    const VehicleTuning& tu = vp->tuning;
    busFront_ = tu.bodyCenter.z + 0.5f * tu.bodySize.z;
    busRear_ = tu.bodyCenter.z - 0.5f * tu.bodySize.z;
    busHalfWidth_ = 0.5f * tu.bodySize.x;
    GroundBox bus;
    bus.centre = flat(t.TransformPoint(Vector3(tu.bodyCenter.x, 0.f, tu.bodyCenter.z)));
    bus.forward = flat(t.forward());
    bus.forward = bus.forward.magnitude() > 1e-4f ? bus.forward.normalized() : Vector3(0.f, 0.f, 1.f);
    bus.halfWidth = busHalfWidth_;
    bus.halfLength = 0.5f * tu.bodySize.z;
    watch_.step(dt, bus);

    // Steering: pure pursuit from the rear axle toward a point ahead on the path (moved
    // sideways into the other lane while passing).
    const float wheelbase = std::max(1.f, tu.frontAxleZ - tu.rearAxleZ);
    // Pulling out from behind a standing car, the wheel turns hard: the aim is close.
    const float lookahead = pullingOut_ ? 0.5f * lookaheadMin : Mathf::Clamp(lookaheadBase + lookaheadTime * speed, lookaheadMin, 30.f);
    const Vector3 rear = t.TransformPoint(Vector3(0.f, 0.f, tu.rearAxleZ));
    const Vector3 aim = pointAt(progress_ + lookahead) + (shift_ != 0.f ? rightAt(progress_ + lookahead) * shift_ : Vector3());
    Vector3 local = t.InverseTransformDirection(aim - rear);
    local.y = 0.f;
    const float ld = std::max(1.f, local.magnitude());
    const float alpha = std::atan2(local.x, local.z);
    const float curvature = 2.f * std::sin(alpha) / ld;
    const float wheelAngle = std::atan(wheelbase * curvature) * Mathf::Rad2Deg;
    const float fade = tu.steerFadeSpeed > 0.f ? Mathf::Clamp01(speed / tu.steerFadeSpeed) : 0.f;
    const float lock = std::max(1.f, tu.maxSteerAngle + (tu.highSpeedSteerAngle - tu.maxSteerAngle) * fade);
    const float steer = Mathf::Clamp(wheelAngle / lock, -1.f, 1.f);

    // Speed: follow the plan a little ahead of where the bus is.
    const float left = remaining();
    if (arrived_ || (left <= stopTolerance && speed < 0.5f)) {
        arrived_ = true;
        write(0.f, 0.f, 1.f);
        return;
    }
    float wanted = plannedSpeed(progress_ + speed * 0.5f);
    if (left > stopTolerance) wanted = std::max(wanted, std::min(creepSpeed, cruiseSpeed));
    else wanted = 0.f;
    const float limit = trafficLimit(dt, speed, *vp);
    if (limit < wanted) {
        wanted = std::max(0.f, limit);
        if (wanted < 0.05f && speed < 0.5f) {
            // Standing behind a car or at a red light: on the handbrake, as a driver waits.
            integral_ = 0.f;
            write(steer, 0.f, 1.f);
            return;
        }
    }
    const float e = wanted - v;
    float vertical = 0.f;
    if (e > -0.3f) {
        integral_ = Mathf::Clamp(integral_ + e * dt, -3.f, 6.f);
        vertical = Mathf::Clamp(0.3f * e + 0.12f * integral_ + 0.15f, 0.f, 1.f);
    } else {
        integral_ = std::min(integral_, 0.f);
        // A negative pedal brakes only while rolling forwards; standing it would reverse.
        vertical = v > 0.3f ? -Mathf::Clamp(0.25f * -e, 0.05f, 1.f) : 0.f;
    }
    // Closing on a car or a stop line: brake for what stopping there takes, not only
    // for the speed error, so the stop is not overrun while the pedal catches up.
    if (brakeNeed_ > 1.f && v > 0.3f) vertical = std::min(vertical, -Mathf::Clamp(brakeNeed_ / kBrakeDecel, 0.05f, 1.f));
    // No pedal while the wheels are off the ground (the chunk under it still loading).
    write(steer, grounded ? vertical : 0.f, 0.f);
}

// ---------------------------------------------------------------- the command-line run

AutopilotTrip::AutopilotTrip(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}

bool AutopilotTrip::prepare(std::string& error, bool tripFirst) {
    // As the menu does on its first frame, a fresh store (or one just moved aside) first
    // gets its starting balance, so the trip's own first balance read does not wipe the
    // route written here or the defaults the trip writes. When the menu comes first it
    // does that itself, and a first launch through the menu stays a first launch.
    if (tripFirst || !from_.empty() || !to_.empty()) Keuangan::LoadCurrency();
    for (const std::string* c : {&from_, &to_}) {
        if (c->empty()) continue;
        if (!Cities::find(*c)) {
            error = "'" + *c + "' is not a city on the map";
            return false;
        }
    }
    if (!from_.empty()) PersistentStore::SetString(Keys::KotaAsal, from_);
    if (!to_.empty()) PersistentStore::SetString(Keys::KotaTujuan, to_);
    // The trip fills in missing keys the same way.
    from_ = PersistentStore::GetString(Keys::KotaAsal, Cities::defaultOrigin());
    to_ = PersistentStore::GetString(Keys::KotaTujuan, Cities::defaultDestination());
    if (from_.empty()) from_ = Cities::defaultOrigin();
    if (to_.empty()) to_ = Cities::defaultDestination();
    return true;
}

std::optional<int> AutopilotTrip::afterFrame(std::ostream& out, std::ostream& err) {
    const double now = Time::timeAsDouble();
    if (started_ < 0.0) {
        started_ = now;
        lastProgressTime_ = now;
    }
    GameObject* player = GameObject::FindWithTag("Player");
    if (player && !pilot_ && player->GetComponent<VehiclePhysics>()) {
        static const content::world::RoadGraph graph(content::world::sharedWorld());
        Autopilot& a = player->AddComponent<Autopilot>();
        if (!a.SetRoute(graph, from_, to_)) {
            err << "autopilot: no route from " << from_ << " to " << to_ << "\n";
            return 1;
        }
        pilot_ = &a;
        if (serveStops) player->AddComponent<StopService>();  // after the pilot: the last word at stops
        player->AddComponent<FerryService>();                  // and at the ferries after that
        routeLength_ = a.pathLength();
        if (timeLimit <= 0.0) timeLimit = 300.0 + routeLength_ / 6.0;  // an average of 22 km/h, and a start
    }
    const double elapsed = now - started_;
    if (Autopilot* a = pilot_.get()) {
        if (a->progress() > bestProgress_ + 5.f) {
            bestProgress_ = a->progress();
            lastProgressTime_ = now;
        }
        if (auto* vm = player ? player->GetComponent<VehicleManager>() : nullptr) {
            char line[256];
            // A few frames past the finish, so the finish panel is up and has paid.
            if (vm->Finish && ++framesPastFinish_ > 3) {
                std::string fare = "none";
                if (GameObject* panel = GameObject::Find("PanelFinish"))
                    if (auto* mf = panel->GetComponent<MoneyFinish>())
                        if (Text* t = mf->Money.get()) fare = t->text;
                // The fare counts only once it is on the disk: a full disk, a file-size
                // limit or another copy on the same folder turn the finish into a failure.
                PersistentStore::Save();
                const std::string lost = PersistentStore::saveProblem();
                TrafficWatch& w = a->traffic();
                w.close();
                const StopService* stops = player->GetComponent<StopService>();
                std::snprintf(line, sizeof line,
                              "autopilot: %s -> %s finished in %.1f s, %.2f km driven (route %.2f km), %d passengers, "
                              "%d cargo, %d cars, %d near misses, %d collisions, fare %s",
                              from_.c_str(), to_.c_str(), elapsed, a->distanceDriven() / 1000.0,
                              routeLength_ / 1000.0, stops ? stops->passengersBoarded() : 0, stops ? stops->cargoTaken() : 0,
                              w.carsMet(), w.nearMisses(), w.collisions(), fare.c_str());
                out << line;
                if (!lost.empty()) out << ", not saved: " << lost;
                out << "\n" << std::flush;
                return lost.empty() ? 0 : kNotSaved;
            }
            if (vm->Laut) {
                err << "autopilot: " << from_ << " -> " << to_ << ": the bus went into the sea after " << elapsed
                    << " s\n";
                return 1;
            }
        }
        if (now - lastProgressTime_ > 120.0) {
            const Vector3 p = a->transform().position();
            err << "autopilot: " << from_ << " -> " << to_ << ": stuck at (" << p.x << ", " << p.y << ", " << p.z
                << "), " << a->remaining() << " m before the end";
            // Why it stood, so a failing pair tells where to look.
            if (a->hold() == Autopilot::Hold::Car) {
                err << ", behind a car " << a->followGap() << " m ahead";
                if (const GameObject* car = a->leader()) {
                    err << " ('" << car->name() << "'";
                    if (const auto* brain = car->GetComponent<CarAIController>()) {
                        const MovePath* mp = brain->movePath.get();
                        const WalkPath* owner = mp ? mp->walkPath.get() : nullptr;
                        err << " on '" << (owner ? owner->name() : std::string("no lane")) << "' lane " << (mp ? mp->w : -1)
                            << " point " << (mp ? mp->targetPoint : -1) << (brain->tempStop ? ", stopped" : "")
                            << (brain->boxHold() ? ", held at a junction's box" : "") << (brain->inBox() ? ", in a box" : "");
                    }
                    err << ")";
                }
            } else if (a->hold() == Autopilot::Hold::RedLight) err << ", at a red light";
            if (a->passing()) err << ", passing";
            err << "\n";
            return 1;
        }
    } else if (elapsed > 120.0) {
        err << "autopilot: no drivable vehicle tagged \"Player\" appeared\n";
        return 1;
    }
    if (timeLimit > 0.0 && elapsed > timeLimit) {
        err << "autopilot: " << from_ << " -> " << to_ << ": not at the finish after " << elapsed << " s\n";
        return 1;
    }
    return std::nullopt;
}

}  // namespace lj::app
