/*
 * Runs a state machine once per physics step that takes over the pedals for halts along the road.
 * Cruise looks ahead with scan, Approach brakes towards the target, Stopped decides what the halt
 * is for, Boarding or WaitTrain holds until that is over, and Leaving notes the target as served
 * and goes back to Cruise. Every change of state restarts clock_, so the time limits count from
 * the entry to a state. Cruise writes no pedals, which leaves the driving to the Autopilot.
 */
#include "app/AutopilotStops.h"

#include "app/PilotInput.h"
#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Physics.h"
#include "platform/physics/VehiclePhysics.h"
#include "trip/GameManager.h"
#include "trip/PenumpangManager.h"
#include "trip/PenumpangMover.h"
#include "world/WaypointMover.h"

#include <algorithm>
#include <cmath>

namespace lj::app {

namespace {
constexpr float kScanEvery = 0.25f;  // s between looks ahead
constexpr float kStill = 0.3f;       // m/s that counts as standing
constexpr float kRedLightGap = 6.f;  // m short of a red light where the front of the bus stops
bool shown(const Ref<GameObject>& g) { return g && g->activeSelf(); }

// The train of a crossing's red light (its sibling), while it has still to go by.
WaypointMover* trainComing(const GameObject& red) {
    // The train is found by name beside the light, under the same parent. With no parent, no such
    // child or no mover the result is null, and the light is then not treated as a reason to stop.
    Transform* sensor = red.transform().parent();
    Transform* train = sensor ? sensor->Find("Kereta") : nullptr;
    auto* m = train ? train->gameObject().GetComponent<WaypointMover>() : nullptr;
    return m && m->currentWaypoint >= 0 ? m : nullptr;
}

// Someone riding only this far is still on the way out through the door.
bool gettingOff(GameManager& gm) {
    // Looks exactly two levels below pickupPoint: the groups, then the passengers in them. Without
    // a manager or a pickupPoint nobody counts as getting off, so Boarding is not held up.
    PenumpangManager* pm = gm.penumpangManager.get();
    GameObject* ride = pm ? pm->pickupPoint.get() : nullptr;
    if (!ride) return false;
    for (const Transform* group : ride->transform().children())
        for (const Transform* t : group->children())
            if (auto* p = t->gameObject().GetComponent<PenumpangMover>(); p && p->alighting) return true;
    return false;
}
}  // namespace

GameManager* StopService::trip() { return pilot::trip(trip_); }

void StopService::hold(float vertical, float handbrake) { pilot::holdPedals(vertical, handbrake); }

void StopService::scan(const Vector3& pos, const Vector3& fwd) {
    // fwd arrives level and of length 1, so the dot products below are plain metres ahead and to
    // the side.
    const Vector3 right = Vector3::Cross(Vector3::up(), fwd);
    // Shrinks to each accepted candidate's distance and is shared by both loops, so the nearest
    // target wins whatever its kind.
    float best = lookAhead;
    target_ = nullptr;
    for (const char* tag : {"Penumpang", "Pickup"})
        for (GameObject* t : GameObject::FindGameObjectsWithTag(tag)) {
            // A halt can end with the trigger still 3 to 4 m ahead; without this list the next
            // scan would choose the same stop again.
            if (std::find(served_.begin(), served_.end(), Ref<GameObject>(t)) != served_.end()) continue;
            const Vector3 rel = t->transform().position() - pos;
            const float ahead = Vector3::Dot(rel, fwd), side = Vector3::Dot(rel, right);
            // In the vehicle's own lane, facing its way, not yet sunk out of use.
            if (ahead < 3.f || ahead > best || std::fabs(side) > 3.f || std::fabs(rel.y) > 4.f) continue;
            // 0.7 is the cosine of about 45 degrees. A stop facing the oncoming lane gives about
            // -1 and is dropped.
            if (Vector3::Dot(t->transform().forward(), fwd) < 0.7f) continue;
            best = ahead;
            target_ = t;
            // The second letter tells the two tags apart: 'i' in "Pickup", 'e' in "Penumpang".
            cargoTarget_ = tag[1] == 'i';
            trainTarget_ = false;
        }
    // A shut crossing's red light in the vehicle's lane, its train not yet by.
    for (GameObject* t : GameObject::FindGameObjectsWithTag("LampuMerah")) {
        if (std::find(served_.begin(), served_.end(), Ref<GameObject>(t)) != served_.end() || !trainComing(*t)) continue;
        const Vector3 rel = t->transform().position() - pos;
        // Measured to the halting point and not to the light: a light 40 m ahead counts as 34 m,
        // and that figure is compared with the stops found above.
        const float ahead = Vector3::Dot(rel, fwd) - kRedLightGap, side = Vector3::Dot(rel, right);
        if (ahead < 1.f || ahead > best || std::fabs(side) > 3.f || std::fabs(rel.y) > 4.f) continue;
        best = ahead;
        target_ = t;
        // cargoTarget_ may keep a value from the first loop. Stopped tests trainTarget_ first, so
        // it is not read for a light.
        trainTarget_ = true;
    }
}

void StopService::FixedUpdate() {
    GameManager* gm = trip();
    auto* vp = GetComponent<VehiclePhysics>();
    auto* body = GetComponent<Rigidbody>();
    if (!gm || !vp || !body) return;
    const float dt = Time::fixedDeltaTime();
    clock_ += dt;
    const Vector3 pos = transform().position();
    Vector3 fwd = transform().forward();
    fwd.y = 0.f;
    // A vehicle pointing almost straight up or down has no usable heading, and normalizing so
    // short a vector would give a meaningless one.
    if (fwd.magnitude() < 0.1f) return;
    fwd = fwd.normalized();
    const float v = Vector3::Dot(body->velocity(), fwd);
    auto go = [&](State s) {
        state_ = s;
        clock_ = 0.f;
    };
    switch (state_) {
    case State::Cruise:
        // The searches by tag run about four times a second instead of in every physics step.
        if ((scanClock_ += dt) < kScanEvery) return;
        scanClock_ = 0.f;
        scan(pos, fwd);
        if (target_) go(State::Approach);
        return;
    case State::Approach: {
        GameObject* t = target_.get();
        // A target that disappears on the way ends the approach without an entry in served_.
        if (!t) return go(State::Cruise);
        const float d = Vector3::Dot(t->transform().position() - pos, fwd) - (trainTarget_ ? kRedLightGap : 0.f);
        // The speed from which brakeDecel still stops within d: 35 m left gives sqrt(2 * 1.4 *
        // 35), about 9.9 m/s. At 11 m/s the excess is 1.1, so the brake below is 0.4 * 1.1 + 0.2 =
        // 0.64. Past the mark d is negative, and max keeps the root defined.
        const float want = std::sqrt(2.f * brakeDecel * std::max(d, 0.f));
        // Standing anywhere within the last 4 m is near enough; otherwise the handbrake goes on at
        // half a metre, and Stopped follows once the vehicle is still.
        if (d < 0.5f || (v < kStill && d < 4.f)) {
            hold(0.f, 1.f);
            if (v < kStill) go(State::Stopped);
            return;
        }
        // Brake down to the approach's speed; below it the Autopilot keeps driving.
        if (v > want + 0.3f) hold(-Mathf::Clamp01((v - want) * 0.4f + 0.2f), 0.f);
        else if (v > want - 1.f) hold(0.f, 0.f);
        return;
    }
    case State::Stopped:
        hold(0.f, 1.f);
        if (trainTarget_) {
            go(State::WaitTrain);
        } else if (!cargoTarget_ && shown(gm->ButtonBukaPintu)) {
            // Copied before the call, so Boarding waits for these passengers whatever
            // AngkutPenumpang does to the manager's list.
            boarding_ = gm->daftarPenumpang;
            gm->AngkutPenumpang();
            passengers_ += static_cast<int>(boarding_.size());
            Debug::Log("autopilot: {} passengers board at {}", boarding_.size(),
                       target_ && target_->transform().parent() ? target_->transform().parent()->gameObject().name() : "a stop");
            go(State::Boarding);
        } else if (cargoTarget_ && shown(gm->ButtonPickup)) {
            gm->PickupBarang();
            ++cargo_;
            Debug::Log("autopilot: cargo taken at {}",
                       target_ && target_->transform().parent() ? target_->transform().parent()->gameObject().name() : "a cargo point");
            go(State::Leaving);
        } else if (clock_ > 3.f) {
            go(State::Leaving);  // the button never came: drive on
        }
        return;
    case State::Boarding: {
        hold(0.f, 1.f);
        // A passenger whose currentWaypoint is not negative is still walking. Entries that are
        // gone or have no mover do not hold the bus, and an empty list counts as seated at once.
        bool seated = true;
        for (const auto& r : boarding_)
            if (GameObject* p = r.get())
                if (auto* m = p->GetComponent<WaypointMover>(); m && m->currentWaypoint >= 0) seated = false;
        if ((seated && !gettingOff(*gm)) || clock_ > boardingLimit) {
            gm->rotateKiri = false;  // the door closes
            go(State::Leaving);
        }
        return;
    }
    case State::WaitTrain: {
        hold(0.f, 1.f);
        GameObject* red = target_.get();
        // Any one of these ends the wait: the light gone or switched off, the train past, or
        // boardingLimit seconds in this state.
        if (!red || !red->activeInHierarchy() || !trainComing(*red) || clock_ > boardingLimit) go(State::Leaving);
        return;
    }
    case State::Leaving:
        if (clock_ < 1.5f) return hold(0.f, 1.f);
        // Must come before target_ is cleared, or an empty entry would be stored and the stop
        // could be chosen again.
        served_.push_back(target_);
        target_ = nullptr;
        boarding_.clear();
        // The handbrake has to be let go here, since Cruise does not touch the pedals.
        hold(0.f, 0.f);
        go(State::Cruise);
        return;
    }
}

}  // namespace lj::app
