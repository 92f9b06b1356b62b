/*
 * Drives an object from waypoint to waypoint. Start picks the path, the first waypoint and the
 * base speed; each Update then checks for obstacles and waits, handles arrival or departure, and
 * moves and rolls the object toward targetPosition. An index of -1 in currentWaypoint means
 * finished, and Update idles on it. Waypoints can vanish or the list can change during a called
 * operation, so indices go through at(), which gives nullptr for a gone one. aimAt must follow a
 * change of currentWaypoint, since movement reads the stored target.
 */
#include "world/WaypointMover.h"

#include "platform/physics/Physics.h"

#include <array>

namespace lj {

namespace {
constexpr float kObstacleRadius = 0.5f;
constexpr float kSameSpot = 1e-10f;  // squared distance under which a waypoint has not moved
}  // namespace

std::span<const Operation> WaypointMover::operations() const {
    // Static, because the returned span points into this array after the call ends.
    static constexpr std::array ops{
        operation<&WaypointMover::Pause>("Pause"),
        operation<&WaypointMover::Unpause>("Unpause"),
        operation<&WaypointMover::ReverseDirection>("ReverseDirection"),
    };
    return ops;
}

Vector3 WaypointMover::IgnorePositionByAxis(const Vector3& v) const {
    // An ignored axis keeps the follower's own coordinate: with y ignored, a follower at height 2
    // aims at height 2 whatever the waypoint's height.
    Vector3 own = transform().position();
    return {ignorePositionAtAxis.x ? own.x : v.x, ignorePositionAtAxis.y ? own.y : v.y,
            ignorePositionAtAxis.z ? own.z : v.z};
}

int WaypointMover::wrap(int i) const {
    const WaypointsHolder* h = path();
    int n = h ? h->count() : 0;
    if (n == 0) return 0;
    // Meant for single steps: one past either end lands on the opposite end, so in a list of 5, -1
    // gives 4 and 5 gives 0.
    if (i < 0) return n - 1;
    if (i >= n) return 0;
    return i;
}

bool WaypointMover::aimAt(int i) {
    const WaypointsHolder* h = path();
    Waypoint* w = h ? h->at(i) : nullptr;
    if (!w) return false;
    targetPosition = IgnorePositionByAxis(w->transform().position());
    return true;
}

void WaypointMover::ReverseDirection() {
    if (!path() || path()->count() == 0) return;
    // The abandoned target counts as the previous waypoint, so the roll blends from it: heading
    // for 3, the follower turns to 2 with 3 behind it. A finished follower, at -1, starts again
    // from an end of the list.
    previousWaypoint = currentWaypoint;
    direction = -direction;
    currentWaypoint = wrap(currentWaypoint + direction);
    aimAt(currentWaypoint);
}

void WaypointMover::SetDirection(int d) {
    if (!path() || path()->count() == 0) return;
    previousWaypoint = currentWaypoint;
    // Moves the target by one waypoint; direction keeps its sign and decides the steps after the
    // next arrival.
    currentWaypoint = wrap(currentWaypoint + (d >= 1 ? 1 : -1));
    aimAt(currentWaypoint);
}

void WaypointMover::ReturnToPreviousWaypoint() {
    const WaypointsHolder* h = path();
    Waypoint* w = h ? h->at(previousWaypoint) : nullptr;
    if (!w) return;  // nothing to return to: stay where the follower is
    currentWaypoint = previousWaypoint;
    transform().setPosition(w->transform().position());
    aimAt(currentWaypoint);
}

void WaypointMover::Start() {
    if (penumpang) {
        GameObject* vehicle = GameObject::FindWithTag("Waypoint");
        WaypointManager* seats = vehicle ? vehicle->GetComponent<WaypointManager>() : nullptr;
        // Without a seat path the holder already set on the object stays in use.
        if (WaypointsHolder* seat = seats ? seats->seatPath(tempatDuduk) : nullptr) waypointsHolder = seat;
    }
    WaypointsHolder* h = path();
    if (!h) {
        Debug::LogWarning("No WaypointsHolder attached to " + name());
        return;
    }
    // Keeps physics from turning the body, since the follower sets its own rotation.
    if (auto* body = GetComponent<Rigidbody>()) body->setFreezeRotation(true);
    initialMovementSpeed = movementSpeed;
    // arrive adds this to the index, so it must be exactly 1 or -1; 0 becomes 1.
    direction = direction < 0 ? -1 : 1;
    currentWaypoint = 0;
    if (StartFromNearestWaypoint) {
        Vector3 own = transform().position();
        float best = std::numeric_limits<float>::infinity();
        for (int i = 0; i < h->count(); ++i) {
            Waypoint* w = h->at(i);
            if (!w) continue;
            float d = Vector3::Distance(own, IgnorePositionByAxis(w->transform().position()));
            // Strictly less, so of two waypoints equally near the earlier one is taken.
            if (d < best) {
                best = d;
                currentWaypoint = i;
            }
        }
    }
    Waypoint* first = h->at(currentWaypoint);
    if (!first) {
        Debug::LogWarning("WaypointsHolder " + h->name() + " has no waypoints; " + name() + " stays idle");
        return;
    }
    if (MoveOnWayImmediately) transform().setPosition(first->transform().position());
    aimAt(currentWaypoint);
}

bool WaypointMover::obstacleCheck() {
    Vector3 from = transform().position();
    CastOptions options;
    // The cast starts inside the follower, whose own body must not count as the obstacle.
    options.ignore = GetComponent<Rigidbody>();
    RaycastHit hit;
    if (!Physics::SphereCast(from, kObstacleRadius, transform().forward(), hit, preventCollisionDistance, options)) {
        movementSpeed = initialMovementSpeed;
        return true;
    }
    if (!smoothCollisionPreventing) return false;
    // Speed falls in proportion to the distance left: base 5, look-ahead 4 and a hit 2 away give
    // 2.5. The limit below works out to a distance of 1 unit, under which the follower stops.
    movementSpeed = initialMovementSpeed * Vector3::Distance(from, hit.point) / preventCollisionDistance;
    return movementSpeed >= initialMovementSpeed / preventCollisionDistance;
}

void WaypointMover::arrive(WaypointsHolder& h) {
    // After a missing waypoint the follower falls back to the one it had reached; its
    // arrival already happened, so waiting there must not pay or sit a second time.
    bool repeat = currentWaypoint == missedAt_;
    if (Waypoint* w = h.at(currentWaypoint); w && !repeat) {
        if (w->delay > 0.f) delayTillTime = Time::time() + w->delay;
        if (!w->callFunction.empty()) gameObject().SendMessage(w->callFunction);
        if (w->newMoverSpeed > 0.f) initialMovementSpeed = w->newMoverSpeed;
    }
    // The operation may have changed the list (a scene cleaning its path): count it now.
    int n = h.count();
    onWaypoint = true;
    previousWaypoint = currentWaypoint;
    currentWaypoint += direction;
    if (currentWaypoint < 0 || currentWaypoint >= n) {
        switch (loopingType) {
        case LoopType::Once:
            // Finishing returns before the exit operation is armed, so the last waypoint's is not
            // called.
            currentWaypoint = -1;
            return;
        case LoopType::Cycled:
            currentWaypoint = direction > 0 ? 0 : n - 1;
            break;
        case LoopType::PingPong:
            // The end waypoint is reached once more on the next frame before turning back.
            direction = -direction;
            currentWaypoint = previousWaypoint;
            break;
        case LoopType::SeveralTimes:
            // loopNumber starts at 1, so with 3 loops the end is passed twice, at 1 and 2, and the
            // third arrival there finishes.
            if (loopNumber >= numberOfLoops) {
                currentWaypoint = -1;
                return;
            }
            ++loopNumber;
            currentWaypoint = 0;
            break;
        }
    }
    if (aimAt(currentWaypoint)) {
        if (currentWaypoint != previousWaypoint) missedAt_ = -1;
    } else {
        // If waypoint 3 is gone, the follower stays with 2, whose target aimAt left in place, and
        // tries 3 again on each arrival there. missedAt_ limits the warning to the first try.
        currentWaypoint = previousWaypoint;
        if (missedAt_ != currentWaypoint) Debug::LogWarning("Waypoint is missed in " + h.name());
        missedAt_ = currentWaypoint;
    }
    callExitFunction = true;
}

void WaypointMover::move(float dt) {
    Transform& t = transform();
    Vector3 pos = t.position();
    // Filtered again because the stored target holds the ignored coordinates from when it was
    // aimed, and the object may have moved on those axes since.
    Vector3 target = IgnorePositionByAxis(targetPosition);
    float step = movementSpeed * dt;
    // Looking at a point on the same spot has no direction, so the rotation is then left alone.
    // The squared limit equals 1e-5 units.
    bool apart = glm::dot(glm::vec3(target - pos), glm::vec3(target - pos)) > kSameSpot;
    switch (followingType) {
    case FollowType::Simple:
        t.setPosition(Vector3::MoveTowards(pos, target, step));
        break;
    case FollowType::Facing:
        if (apart) t.LookAt(target);
        t.Translate(Vector3::forward() * step, Space::Self);
        break;
    case FollowType::SmoothFacing:
        // Turns by a share of the remaining angle: damping 3 at a 0.02 s frame gives 6 percent.
        if (apart) t.setRotation(Quaternion::Slerp(t.rotation(), Quaternion::LookRotation(target - pos), dt * damping));
        t.Translate(Vector3::forward() * step, Space::Self);
        break;
    case FollowType::SmoothDamping:
        t.setPosition({Mathf::SmoothDamp(pos.x, target.x, velocity.x, movementSpeed, dt),
                       Mathf::SmoothDamp(pos.y, target.y, velocity.y, movementSpeed, dt),
                       Mathf::SmoothDamp(pos.z, target.z, velocity.z, movementSpeed, dt)});
        break;
    case FollowType::Teleport:
        t.setPosition(target);
        break;
    case FollowType::InvertedFacing:
        if (apart) {
            t.LookAt(target);
            // Facing away and then stepping backward still carries the object toward the target.
            t.Rotate(Vector3::up(), 180.f, Space::Self);
        }
        t.Translate(Vector3::back() * step, Space::Self);
        break;
    }
}

void WaypointMover::roll(WaypointsHolder& h) {
    Waypoint* p = h.at(previousWaypoint);
    Waypoint* c = h.at(currentWaypoint);
    if (!p || !c) return;
    Vector3 pp = p->transform().position(), cp = c->transform().position();
    float span = Vector3::Distance(pp, cp);
    float z = c->angle;
    if (span > 0.f) {
        // The share of the leg covered so far: with a span of 10 and 4 left, f is 0.6, so angles 0
        // and 20 give 12 degrees. A span of zero takes the current waypoint's angle directly.
        float f = Mathf::Clamp01(1.f - Vector3::Distance(transform().position(), targetPosition) / span);
        z = p->angle + f * (c->angle - p->angle);
    }
    // Pitch is cleared here, including what facing the target gave; only the heading is kept.
    transform().setLocalEulerAngles({0.f, transform().localEulerAngles().y, z});
}

void WaypointMover::Update() {
    WaypointsHolder* h = path();
    if (!h || currentWaypoint < 0 || h->count() == 0) {
        inMove = false;
        return;
    }
    // Checked before the pause and delay, so the speed is kept up to date even while the follower
    // waits.
    if (preventCollisionDistance > 0.f && !obstacleCheck()) {
        inMove = false;
        return;
    }
    if (suspended || delayTillTime >= Time::time()) {
        inMove = false;
        return;
    }
    inMove = true;
    if (dynamicWaypointsUpdate)
        if (Waypoint* w = h->at(currentWaypoint)) {
            Vector3 d = w->transform().position() - targetPosition;
            if (glm::dot(glm::vec3(d), glm::vec3(d)) >= kSameSpot) aimAt(currentWaypoint);
        }
    Vector3 pos = transform().position();
    if (Vector3::Distance(pos, IgnorePositionByAxis(targetPosition)) < waypointActivationDistance) {
        // arrive may retarget, and the move below then heads for the new waypoint in this same
        // frame. A delay set there holds from the next frame.
        arrive(*h);
        if (currentWaypoint < 0) return;
    } else {
        onWaypoint = false;
        // Fires while the follower is still within the activation distance of the waypoint it
        // leaves. The flag is cleared before the call, so one arrival gives at most one exit call.
        if (callExitFunction)
            if (Waypoint* prev = h->at(previousWaypoint); prev && !prev->callExitFunction.empty() &&
                                                           Vector3::Distance(pos, prev->transform().position()) <
                                                               waypointActivationDistance) {
                callExitFunction = false;
                gameObject().SendMessage(prev->callExitFunction);
            }
    }
    move(Time::deltaTime());
    roll(*h);
}

}  // namespace lj
