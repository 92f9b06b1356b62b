/*
 * Splices a ferry's own way into a planned lane, and takes the vehicle through a crossing with a
 * state machine that advances on physics steps. Cruising, it scans for a door ahead; then it slows
 * to the door, has it opened, creeps aboard, waits out the ride and creeps off before scanning
 * again. The game's buttons steer the sequence: a state holds the vehicle still until it stands,
 * then calls the button's action. The states share one clock, restarted at each change, and a list
 * of finished doors that keeps a door from being taken twice.
 */
#include "app/AutopilotFerry.h"

#include "app/PilotInput.h"
#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Physics.h"
#include "trip/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace lj::app {

namespace {
constexpr float kScanEvery = 0.25f;  // s between looks ahead
constexpr float kStill = 0.3f;       // m/s that counts as standing
constexpr float kOnLane = 1.5f;      // m from the lane where a ferry's way joins and leaves it
bool shown(const Ref<GameObject>& g) { return g && g->activeSelf(); }

float flatDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Distance on the ground plane from p to the segment ab.
float toSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const float dx = b.x - a.x, dz = b.z - a.z, l2 = dx * dx + dz * dz;
    // A segment of almost no length would divide by zero, so t stays 0 and the distance is taken
    // to a.
    const float t = l2 > 1e-9f ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / l2, 0.f, 1.f) : 0.f;
    return std::hypot(a.x + dx * t - p.x, a.z + dz * t - p.z);
}

// The first segment at or after `from` that passes within kOnLane of p; npos for none.
size_t segmentNear(const std::vector<Vector3>& lane, const Vector3& p, size_t from) {
    for (size_t i = from; i + 1 < lane.size(); ++i)
        if (toSegment(p, lane[i], lane[i + 1]) < kOnLane) return i;
    return std::string::npos;
}

// Gives an empty way when there is none, when one point is malformed or when fewer than two points
// remain, so a caller needs only the empty check.
std::vector<Vector3> detourOf(const content::world::Placement& p) {
    std::vector<Vector3> out;
    auto it = p.extra.find("detour");
    if (it == p.extra.end() || !it->is_array()) return out;
    for (const auto& q : *it) {
        if (!q.is_array() || q.size() != 3 || !q[0].is_number() || !q[1].is_number() || !q[2].is_number()) {
            Debug::LogWarning("Ferry {}: a point of its way is not three numbers; the way is left out", p.id);
            return {};
        }
        out.emplace_back(q[0].get<float>(), q[1].get<float>(), q[2].get<float>());
    }
    return out.size() >= 2 ? out : std::vector<Vector3>{};
}
}  // namespace

std::vector<Vector3> withFerryDetours(const content::world::World& world, std::vector<Vector3> lane) {
    for (const auto& c : world.chunks)
        for (const auto& p : c.ferries) {
            if (p.kind != "kapal") continue;
            const std::vector<Vector3> way = detourOf(p);
            if (way.empty()) continue;
            const size_t in = segmentNear(lane, way.front(), 0);
            if (in == std::string::npos) continue;
            // Searching from `in` rejects a route that meets the way's end before its start, such
            // as one going the other direction. A joining segment that starts over 400 m from the
            // way's first point is rejected too.
            const size_t out = segmentNear(lane, way.back(), in);
            // Both ends on the lane, in the lane's order: this route passes the ferry its way.
            if (out == std::string::npos || flatDistance(lane[in], way.front()) > 400.f) continue;
            // With in = 3 and out = 7, lane points 0 to 3 stay, the way follows, and the lane
            // resumes at point 8; points 4 to 7 are dropped.
            std::vector<Vector3> spliced(lane.begin(), lane.begin() + static_cast<std::ptrdiff_t>(in + 1));
            spliced.insert(spliced.end(), way.begin(), way.end());
            spliced.insert(spliced.end(), lane.begin() + static_cast<std::ptrdiff_t>(out + 1), lane.end());
            // The next ferry is matched against the lane as already spliced, so the indices must
            // be searched afresh for each one.
            lane = std::move(spliced);
        }
    return lane;
}

GameManager* FerryService::trip() { return pilot::trip(trip_); }

void FerryService::hold(float vertical, float handbrake) { pilot::holdPedals(vertical, handbrake); }

// At walking pace: brake above it, a little throttle below it.
void FerryService::creep(float v) {
    // At 1 m/s over creepSpeed the brake is 0.5 + 0.2 = 0.7. From 0.5 below to 0.3 above, the
    // vehicle coasts, which keeps it from switching between pedals.
    if (v > creepSpeed + 0.3f) hold(-Mathf::Clamp01((v - creepSpeed) * 0.5f + 0.2f), 0.f);
    else if (v < creepSpeed - 0.5f) hold(0.35f, 0.f);
    else hold(0.f, 0.f);
}

// Expects fwd level and of unit length, so that the dot products are metres. `best` shrinks with
// each match, which leaves the nearest door in target_, or null when none fits.
void FerryService::scan(const Vector3& pos, const Vector3& fwd) {
    const Vector3 right = Vector3::Cross(Vector3::up(), fwd);
    float best = lookAhead;
    target_ = nullptr;
    for (GameObject* t : GameObject::FindGameObjectsWithTag("PintuKapal")) {
        if (std::find(served_.begin(), served_.end(), Ref<GameObject>(t)) != served_.end()) continue;
        const Vector3 rel = t->transform().position() - pos;
        const float ahead = Vector3::Dot(rel, fwd), side = Vector3::Dot(rel, right);
        // In the vehicle's way, facing its way, not yet sunk out of use.
        if (ahead < 3.f || ahead > best || std::fabs(side) > 4.f || std::fabs(rel.y) > 5.f) continue;
        // 0.7 is the cosine of about 45 degrees.
        if (Vector3::Dot(t->transform().forward(), fwd) < 0.7f) continue;
        best = ahead;
        target_ = t;
    }
}

void FerryService::FixedUpdate() {
    GameManager* gm = trip();
    auto* body = GetComponent<Rigidbody>();
    if (!gm || !body) return;
    const float dt = Time::fixedDeltaTime();
    clock_ += dt;
    const Vector3 pos = transform().position();
    Vector3 fwd = transform().forward();
    fwd.y = 0.f;
    if (fwd.magnitude() < 0.1f) return;
    fwd = fwd.normalized();
    // A kinematic body counts as standing, so the waits for a standstill can end.
    const float v = body->isKinematic() ? 0.f : Vector3::Dot(body->velocity(), fwd);
    auto go = [&](State s) {
        state_ = s;
        clock_ = 0.f;
    };
    // The door goes on the served list before cruising resumes; otherwise the next scan could pick
    // it again and repeat the failure. Clearing the pedals also lets go of the handbrake.
    auto giveUp = [&](const char* why) {
        Debug::LogWarning("autopilot: {} at the ferry; driving on", why);
        served_.push_back(target_);
        target_ = nullptr;
        hold(0.f, 0.f);
        go(State::Cruise);
    };
    switch (state_) {
    case State::Cruise:
        if ((scanClock_ += dt) < kScanEvery) return;
        scanClock_ = 0.f;
        scan(pos, fwd);
        if (target_) go(State::Approach);
        return;
    case State::Approach: {
        GameObject* t = target_.get();
        if (!t) return go(State::Cruise);
        if (shown(gm->ButtonPintuKapal)) {
            hold(0.f, 1.f);
            if (v < kStill) {
                Debug::Log("autopilot: opens the door of {}", t->transform().parent() && t->transform().parent()->parent()
                                                                  ? t->transform().parent()->parent()->gameObject().name()
                                                                  : "a ferry");
                gm->TombolPintuKapal();
                go(State::DoorOpening);
            }
            return;
        }
        if (clock_ > waitLimit) return giveUp("no open-door button");
        // Down to walking pace as the door comes near; the button stops it.
        const float d = Vector3::Dot(t->transform().position() - pos, fwd);
        // Speed from which brakeDecel brings the vehicle to rest 12 m before the door, but no less
        // than creepSpeed. With a brakeDecel of 2 and d = 37, it is sqrt(2 * 2 * 25) = 10 m/s.
        const float want = std::max(creepSpeed, std::sqrt(2.f * brakeDecel * std::max(d - 12.f, 0.f)));
        if (v > want + 0.3f) hold(-Mathf::Clamp01((v - want) * 0.4f + 0.2f), 0.f);
        else if (d < 14.f) creep(v);
        return;
    }
    case State::DoorOpening:
        hold(0.f, 1.f);
        // The wait is purely by time; the door's position is not checked.
        if (clock_ > rampWait) go(State::Boarding);
        return;
    case State::Boarding:
        if (shown(gm->ButtonKapal)) {
            hold(0.f, 1.f);
            if (v < kStill) {
                gm->TombolKapalMaju();
                // Having a parent is the sign of being carried, and it is read right after the
                // button's action, so that call must attach the vehicle at once.
                attached_ = transform().parent() != nullptr;
                if (!attached_) return giveUp("no ferry to ride");
                Debug::Log("autopilot: rides {}", transform().parent()->gameObject().name());
                go(State::Riding);
            }
            return;
        }
        if (clock_ > waitLimit) return giveUp("no go button");
        creep(v);
        return;
    case State::Riding:
        hold(0.f, 1.f);
        // Losing the parent again means the ferry has let the vehicle go. The crossing may last
        // three times the usual wait limit before it is given up.
        if (!transform().parent() && clock_ > 1.f) {
            Debug::Log("autopilot: the ferry has landed; driving off");
            landedAt_ = pos;
            ++crossed_;
            go(State::Landing);
        } else if (clock_ > waitLimit * 3.f) {
            giveUp("the ferry never landed");
        }
        return;
    case State::Landing:
        // The door is marked as served only once the vehicle is offDistance from where it landed,
        // or time runs out; no scan runs until then.
        if (flatDistance(pos, landedAt_) > offDistance || clock_ > waitLimit) {
            served_.push_back(target_);
            target_ = nullptr;
            hold(0.f, 0.f);
            return go(State::Cruise);
        }
        creep(v);
        return;
    }
}

}  // namespace lj::app
