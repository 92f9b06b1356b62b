/*
 * Puts pooled cars on the points of a path's lanes, around the player. A coroutine first fills the
 * near area, then keeps adding cars in a ring further out, and both go through pass(), which picks
 * points by distance and asks PointClear and LaneClear before spawnCar places a car. The lanes
 * must have been drawn before anything is spawned, and their running lengths are measured before
 * LaneClear uses them. Disabling stops the coroutine, while destruction also recycles this
 * manager's cars.
 */
#include "world/TrafficManager.h"

#include "platform/physics/Physics.h"
#include "world/CarAIController.h"
#include "world/MovePath.h"
#include "world/pool/RecyclerManager.h"

#include <algorithm>
#include <cmath>

namespace lj {

std::vector<std::string> TrafficManager::defaultLabels() {
    std::vector<std::string> v;
    for (int i = 1; i <= 20; ++i) v.push_back("Car" + std::to_string(i));
    return v;
}

namespace {
std::vector<TrafficManager*>& registry() {
    static std::vector<TrafficManager*> r;
    return r;
}
// Registers the hook once, during static initialisation, so an engine reset leaves no pointers of
// the old managers in the list.
const bool kResetHooked = [] {
    Engine::addResetHook([] { registry().clear(); });
    return true;
}();
}  // namespace

const std::vector<TrafficManager*>& TrafficManager::all() {
    (void)kResetHooked;
    return registry();
}

void TrafficManager::Awake() {
    // This override replaces the base's Awake, so the base has to be called by hand.
    WalkPath::Awake();
    registry().push_back(this);
}

void TrafficManager::Start() { routine_ = startRoutine(spawnRoutine()); }

void TrafficManager::OnEnable() {
    // Switched on again after its first frame (a density group came back): resume.
    if (started() && !routine_.running()) routine_ = startRoutine(spawnRoutine());
}

// Only new spawns stop here; cars already out are left alone until OnDestroy.
void TrafficManager::OnDisable() { routine_.stop(); }

void TrafficManager::OnDestroy() {
    std::erase(registry(), this);
    // Its cars live in the trip scene and must not drive on along lanes that are gone.
    CarAIController::RecycleAllOf(this);
}

bool TrafficManager::findPlayer() {
    // Looked up again on each pass while the reference is empty, so a player who appears late is
    // found; the warning comes once per manager.
    if (!player) player = GameObject::FindWithTag("Player");
    if (!player) {
        if (!warnedNoPlayer_) {
            warnedNoPlayer_ = true;
            Debug::LogWarning("TrafficManager '{}': no object tagged Player; no traffic until there is one", name());
        }
        return false;
    }
    return true;
}

Routine TrafficManager::spawnRoutine() {
    player = GameObject::FindWithTag("Player");
    SpawnAwal();
    while (true) {
        SpawnTraffic();
        co_await WaitSeconds{Time::deltaTime() + spawnPeriod};
    }
}

void TrafficManager::SpawnAwal() {
    if (points.empty()) DrawCurved(true);
    if (points.empty() || turnWay) return;
    // The minimum of -1 lets even a point at distance 0 through, since pass() drops distances
    // equal to its minimum.
    pass(-1.f, kFillRadius, pointLength[0] - 2);
}

void TrafficManager::SpawnTraffic() {
    if (points.empty() || turnWay) return;
    // With pointLength[0] at 10 the count is 8 and pass() visits points 1 to 7; a loop gets one
    // more, point 8.
    pass(kFillRadius, kRingOuter, pointLength[0] - 2 + (loopPath ? 1 : 0));
}

void TrafficManager::pass(float minDistance, float maxDistance, int count) {
    if (count < 2 || !findPlayer()) return;
    measureLanes();
    const Vector3 pp = player->transform().position();
    const int lanes = std::min(numberOfWays, static_cast<int>(points.size()));
    for (int i = 0; i < lanes; ++i) {
        const bool fwd = LaneForward(direction, i);
        const auto& lane = points[static_cast<size_t>(i)];
        // Starts at 1 and stops before the last point because the lane's direction is taken from
        // the neighbours on both sides.
        for (int j = 1; j <= count - 1 && static_cast<size_t>(j + 1) < lane.size(); ++j) {
            const Vector3& p = lane[static_cast<size_t>(j)];
            float d = Vector3::Distance(pp, p);
            if (d <= minDistance || d >= maxDistance) continue;
            const Vector3 along = lane[static_cast<size_t>(j + 1)] - lane[static_cast<size_t>(j - 1)];
            if (!PointClear(p, along) || !LaneClear(i, j)) continue;
            spawnCar(i, j, fwd);
        }
    }
}

// Tests a flat box aligned with the lane around the point, then the player's surroundings. The
// box's length is capped at kCarClearance; any longer spacing is left to LaneClear, which measures
// along the lane and so also holds on bends.
bool TrafficManager::PointClear(const Vector3& p, const Vector3& along) const {
    Vector3 t(along.x, 0.f, along.z);
    t = t.normalized();
    // With a zero direction both dot products below would be 0, and a car anywhere at this height
    // would block the point.
    if (t == Vector3::zero()) t = Vector3::forward();
    const Vector3 side(t.z, 0.f, -t.x);
    const float reach = std::min(spawnClearance, kCarClearance);
    for (const CarAIController* car : CarAIController::alive()) {
        const Vector3 d = car->transform().position() - p;
        if (std::fabs(d.y) > 5.f) continue;  // a road above or below
        if (std::fabs(Vector3::Dot(d, t)) < reach && std::fabs(Vector3::Dot(d, side)) < spawnClearanceSide) return false;
    }
    if (const GameObject* pl = player.get()) {
        const Vector3 d = p - pl->transform().position();
        if (d.sqrMagnitude() < playerClearance * playerClearance) return false;
        // Nor in the path of the moving bus closer than it can stop: a car put there (a new
        // chunk's fill beside a bus at speed) is a car it runs into.
        if (const Rigidbody* rb = pl->GetComponent<Rigidbody>()) {
            const Vector3 v(rb->velocity().x, 0.f, rb->velocity().z);
            const float speed = v.magnitude();
            // Below 1 m/s the direction of travel means little, and the test also keeps the
            // division away from zero and from a broken velocity.
            if (speed > 1.f && std::isfinite(speed)) {
                const Vector3 f = v / speed;
                const float ahead = Vector3::Dot(d, f);
                const float across = std::fabs(d.x * f.z - d.z * f.x);
                // Clearance plus reaction distance plus braking distance v²/2a. At 20 m/s, with a
                // reaction of 1 s and braking of 5 m/s² for example, that is 20 + 40 = 60 m beyond
                // playerClearance.
                const float stop = playerClearance + speed * playerReaction + speed * speed / (2.f * playerBrake);
                if (ahead > 0.f && ahead < stop && across < spawnClearanceSide + 0.5f) return false;
            }
        }
    }
    return true;
}

// Compares distances along the lane with those of the cars driving on the same lane of this path.
// Where the lane or index has no measured length it answers true, leaving the decision to
// PointClear.
bool TrafficManager::LaneClear(int lane, int index) const {
    if (spawnClearance <= kCarClearance) return true;  // the short test covers it
    if (lane < 0 || static_cast<size_t>(lane) >= laneS_.size() || static_cast<size_t>(lane) >= points.size()) return true;
    const auto& s = laneS_[static_cast<size_t>(lane)];
    if (index < 0 || static_cast<size_t>(index) >= s.size()) return true;
    const auto& pts = points[static_cast<size_t>(lane)];
    const float here = s[static_cast<size_t>(index)];
    const int last = static_cast<int>(s.size()) - 1;
    for (const CarAIController* car : CarAIController::alive()) {
        const MovePath* mp = car->movePath.get();
        if (!mp || mp->walkPath.get() != this || mp->w != lane) continue;
        // Where the car is along its lane: short of its target point when it drives
        // toward higher indices, past it otherwise.
        const int k = std::clamp(static_cast<int>(mp->targetPoint), 0, last);
        const Vector3 d = car->transform().position() - pts[static_cast<size_t>(k)];
        const float off = std::sqrt(d.x * d.x + d.z * d.z);
        // If the target point lies at 100 m and the car is 10 m from it, the car is at 90 when
        // driving forward and at 110 when driving backward.
        const float at = mp->forward ? s[static_cast<size_t>(k)] - off : s[static_cast<size_t>(k)] + off;
        float gap = std::fabs(at - here);
        // On a loop the shorter way round counts: on a 500 m lane, positions 490 and 10 are 20 m
        // apart, not 480.
        if (loopPath && laneLength_ > 0.f) gap = std::min(gap, laneLength_ - gap);
        if (gap < spawnClearance) return false;
    }
    return true;
}

void TrafficManager::measureLanes() {
    // The lengths are kept between passes and measured again when the number of lanes or of points
    // on the first lane changes.
    if (laneS_.size() == points.size() && (points.empty() || laneS_[0].size() == points[0].size())) return;
    laneS_.assign(points.size(), {});
    laneLength_ = 0.f;
    for (size_t w = 0; w < points.size(); ++w) {
        const auto& pts = points[w];
        auto& s = laneS_[w];
        s.resize(pts.size(), 0.f);
        for (size_t j = 1; j < pts.size(); ++j) {
            const Vector3 d = pts[j] - pts[j - 1];
            // Height is ignored, as in the car's offset in LaneClear, so the two can be added.
            s[j] = s[j - 1] + std::sqrt(d.x * d.x + d.z * d.z);
        }
        if (w == 0 && !pts.empty()) {
            const Vector3 d = pts.front() - pts.back();
            // The closing stretch from the last point back to the first is included, for the
            // wrap-around on loops.
            laneLength_ = s.back() + std::sqrt(d.x * d.x + d.z * d.z);
        }
    }
}

// Places a car at a given point without the distance and clearance tests of pass(), so the caller
// answers for the space. The index needs a neighbour on each side, which rules out the first and
// last points.
GameObject* TrafficManager::SpawnCarAt(int lane, int index) {
    if (points.empty()) DrawCurved(false);
    if (lane < 0 || static_cast<size_t>(lane) >= points.size() || index < 1 ||
        static_cast<size_t>(index + 1) >= points[static_cast<size_t>(lane)].size()) {
        Debug::LogWarning("TrafficManager '{}': no lane point {} on lane {}", name(), index, lane);
        return nullptr;
    }
    return spawnCar(lane, index, LaneForward(direction, lane));
}

GameObject* TrafficManager::spawnCar(int lane, int index, bool forward) {
    if (PoolLabels.empty()) return nullptr;
    // Unless pools are expected, a scene without a recycler gets no cars and no message.
    if (!poolsExpected && !Kalvor::RecyclerManager::Find()) return nullptr;
    const std::string& label = PoolLabels[static_cast<size_t>(Random::Range(0, static_cast<int>(PoolLabels.size())))];
    const Vector3 at = points[static_cast<size_t>(lane)][static_cast<size_t>(index)];
    GameObject* car = Kalvor::RecyclerManager::Spawn(label, at, Quaternion::identity());
    if (!car) return nullptr;
    auto& path = car->AddComponent<MovePath>();
    auto& brain = car->AddComponent<CarAIController>();
    CarInitialize(brain);
    path.walkPath = this;
    path.InitStartPosition(lane, index, loopPath, forward);
    const Vector3 face = points[static_cast<size_t>(lane)][static_cast<size_t>(forward ? index + 1 : index - 1)];
    Vector3 dir = face - at;
    // The lengths are squared, so 1e-6 means a millimetre; if both neighbours coincide with the
    // point, the spawn rotation stays.
    if (dir.sqrMagnitude() <= 1e-6f) {  // the lane's end copies its neighbour: look away from the other side
        const Vector3 behind = points[static_cast<size_t>(lane)][static_cast<size_t>(forward ? index - 1 : index + 1)];
        dir = at - behind;
    }
    if (dir.sqrMagnitude() > 1e-6f) car->transform().setRotation(Quaternion::LookRotation(dir));
    // A pooled body keeps the motion it had when it was put away.
    if (auto* rb = car->GetComponent<Rigidbody>()) {
        rb->setVelocity(Vector3::zero());
        rb->setAngularVelocity(Vector3::zero());
    }
    return car;
}

void TrafficManager::CarInitialize(CarAIController& car) {
    // A moveSpeed of 29 draws from 27 to 31 and is cut at 30; one below 2 can come out as 0.
    car.moveSpeed = Mathf::Clamp(moveSpeed + Random::Range(-2.f, 2.f), 0.f, 30.f);
}

}  // namespace lj
