#include "world/CarAIController.h"

#include "world/CarWheels.h"
#include "world/TrafficManager.h"
#include "world/pool/RecyclerManager.h"

#include <cmath>

namespace lj {

namespace {
std::vector<CarAIController*>& registry() {
    static std::vector<CarAIController*> r = [] {
        std::vector<CarAIController*> v;
        v.reserve(256);
        return v;
    }();
    return r;
}

const bool kResetHooked = [] {
    Engine::addResetHook([] { registry().clear(); });
    return true;
}();

constexpr float kRayLength = 20.f;
constexpr float kFarFromPlayer = 350.f;

Vector3 flat(const Vector3& v) { return {v.x, 0.f, v.z}; }
}  // namespace

const std::vector<CarAIController*>& CarAIController::alive() {
    (void)kResetHooked;
    return registry();
}

int CarAIController::CountOn(const WalkPath* path) {
    int n = 0;
    for (CarAIController* c : registry())
        if (c->lane() == path) ++n;
    return n;
}

void CarAIController::RecycleAllOf(const WalkPath* path) {
    auto& r = registry();
    // Recycling takes a brain out of the list, so walk it from the back.
    for (size_t i = r.size(); i-- > 0;) {
        if (i >= r.size()) continue;
        CarAIController* c = r[i];
        if (c->destroyed() || c->gameObject().destroyed()) continue;
        MovePath* mp = c->movePath.get();
        WalkPath* owner = mp ? mp->walkPath.get() : nullptr;
        if (owner == path || !owner) c->Recycle();
    }
}

float CarAIController::AngleSigned(const Vector3& a, const Vector3& b, const Vector3& axis) {
    return std::atan2(Vector3::Dot(axis, Vector3::Cross(a, b)), Vector3::Dot(a, b)) * Mathf::Rad2Deg;
}

const WalkPath* CarAIController::lane() const {
    MovePath* mp = movePath.get();
    return mp ? mp->walkPath.get() : nullptr;
}

void CarAIController::Awake() {
    rigbody = GetComponent<Rigidbody>();
    movePath = GetComponent<MovePath>();
    carMove = GetComponent<CarMove>();
}

void CarAIController::OnEnable() {
    if (aliveIndex_ >= 0) return;
    auto& r = registry();
    aliveIndex_ = static_cast<int>(r.size());
    r.push_back(this);
}

void CarAIController::OnDisable() {
    auto& r = registry();
    if (aliveIndex_ < 0 || static_cast<size_t>(aliveIndex_) >= r.size() || r[static_cast<size_t>(aliveIndex_)] != this) {
        aliveIndex_ = -1;
        return;
    }
    CarAIController* last = r.back();
    r[static_cast<size_t>(aliveIndex_)] = last;
    last->aliveIndex_ = aliveIndex_;
    r.pop_back();
    aliveIndex_ = -1;
}

void CarAIController::Start() {
    player = GameObject::FindWithTag("Player");
    startSpeed = moveSpeed;
    if (const auto* tm = dynamic_cast<const TrafficManager*>(lane())) speedBias_ = startSpeed - tm->moveSpeed;
    if (auto* cw = GetComponent<CarWheels>(); cw && !cw->WheelColliders.empty()) {
        carWheels_ = cw;
    } else {
        for (WheelCollider* w : gameObject().GetComponentsInChildren<WheelCollider>()) wheels_.emplace_back(w);
    }
    if (wheels().size() >= 3) isACar = true;
    else isABike = true;
    bc = GetComponentInChildren<BoxCollider>();
}

void CarAIController::Recycle() {
    if (recycled_) return;
    recycled_ = true;
    GameObject& go = gameObject();
    if (go.destroyed()) return;
    if (Kalvor::ObjectPoolingExtentions::IsOnPool(go)) {
        Kalvor::ObjectPoolingExtentions::Recycle(go);
    } else {
        Debug::LogWarning("Traffic car '{}' did not come from a pool; it is switched off", go.name());
    }
    // A pool whose rest stack is full leaves the object out; it must not drive on.
    if (go.activeSelf()) go.SetActive(false);
}

void CarAIController::Update() {
    if (recycled_) return;
    if (!lane()) {  // its spawner is gone with its chunk
        Recycle();
        return;
    }
    Transform& t = transform();
    const Vector3 p = t.position();
    const Vector3 f = t.forward();
    const float L = bc ? bc->size.z : 0.f;
    fwdVector = Vector3(p.x + f.x * L * 0.5f + 0.1f, p.y + 1.f, p.z + f.z * L * 0.5f + 0.1f);
    LRVector = fwdVector;

    Sensing();
    junctionRule();
    if (recycled_) return;
    // Standing facing the bus or across its way, with the bus in its rays or touching it,
    // the car may be what the bus waits for: neither would ever move. Held so for long,
    // the car gives the road up. (Behind a bus going its way it waits as long as the bus.)
    if (!player) player = GameObject::FindWithTag("Player");
    bool held = false;
    if (GameObject* pl = player.get()) {
        const Vector3 theirs = flat(pl->transform().forward()).normalized();
        const Vector3 d = flat(pl->transform().position() - p);
        const bool standing = !rigbody || rigbody->velocity().magnitude() < 0.5f;
        const Vector3 mine = flat(f).normalized();
        const float along = Vector3::Dot(d, mine), across = std::fabs(Vector3::Dot(d, Vector3::Cross(Vector3::up(), mine)));
        // Pressed against the bus's side with its nose (the bus beside it, not behind or in
        // another lane): the bus may be waiting for this car as it waits for the bus.
        const bool pressedBeside = along > -1.f && along < L * 0.5f + 2.f && across > 1.f && across < kPressedAcross;
        held = standing && (sawPlayer_ || d.magnitude() < kGiveWayReach) &&
               (Vector3::Dot(theirs, mine) < 0.5f || pressedBeside);
    }
    heldByPlayer_ = held ? heldByPlayer_ + Time::deltaTime() : 0.f;
    if (heldByPlayer_ > kGiveWaySeconds) {
        Recycle();
        return;
    }

    if (carMove && isACar) carMove->Move(curMoveSpeed, 0.f, 0.f, 0.f);

    if (!player) player = GameObject::FindWithTag("Player");
    if (GameObject* pl = player.get(); pl && Vector3::Distance(p, pl->transform().position()) > kFarFromPlayer) {
        Recycle();
        return;
    }
    if (p.y < movePath->finishPos.y - kFallDepth) {
        Debug::LogWarning("Traffic car '{}' fell below its lane at ({:.0f}, {:.0f}, {:.0f}); recycled", name(), p.x, p.y, p.z);
        Recycle();
        return;
    }

    angleBetweenPoint = Vector3::Angle(f, flat(movePath->finishPos - p));
    if (angleBetweenPoint > 60.f) {
        waktu += Time::deltaTime();
        if (waktu > 2.f) Recycle();
    } else {
        waktu = 0.f;
    }
}

void CarAIController::Sensing() {
    Transform& t = transform();
    const Vector3 dir = t.forward();
    const Vector3 right = t.right();
    sawPlayer_ = false;
    CastOptions opt;
    opt.ignore = rigbody.get();
    const Vector3 origins[3] = {fwdVector, LRVector - right, LRVector + right};
    RaycastHit hit;
    bool got = false;
    for (const Vector3& o : origins)
        if (Physics::Raycast(o, dir, hit, kRayLength, opt)) {
            got = true;
            break;
        }
    Transform* ht = got ? hit.transform() : nullptr;
    if (!ht) {
        if (!moveBrake) moveSpeed = startSpeed;
        tempStop = false;
        return;
    }
    const float d = Vector3::Distance(fwdVector, hit.point);
    const GameObject& other = ht->gameObject();
    if (other.CompareTag("Car")) {
        CarInView(other, d);
    } else if (other.CompareTag("Player")) {
        if (d < 18.f) tempStop = sawPlayer_ = true;
        else moveSpeed = startSpeed * 0.3f;
    } else if (other.CompareTag("LampuMerah") && facesStopLine(*ht)) {
        if (d < 10.f) tempStop = true;
        else moveSpeed = startSpeed * 0.3f;
    } else {
        if (!moveBrake) moveSpeed = startSpeed;
        tempStop = false;
    }
}

void CarAIController::CarInView(const GameObject& other, float d) {
    const MovePath* theirs = other.GetComponent<MovePath>();
    if (!theirs) return;
    const CarAIController* ahead = other.GetComponent<CarAIController>();
    if (inBox_ && ahead && !ahead->inBox_) {
        // In a junction's box the rays sweep over the approaches as the car turns: a car
        // standing there coming our way waits for us to leave the box, not we for it.
        const Vector3 mine = flat(transform().forward()).normalized();
        const Vector3 its = flat(other.transform().forward()).normalized();
        if (Vector3::Dot(mine, its) < kOncomingCos) return;
    }
    if (theirs->w != movePath->w) {
        // Lane numbers are a spawner's own: a car of another spawner (a junction's turn
        // joining the street) shares our lane, whatever its number, when it goes our way.
        if (theirs->walkPath.get() == movePath->walkPath.get()) return;
        const Vector3 mine = flat(transform().forward()).normalized();
        const Vector3 its = flat(other.transform().forward()).normalized();
        if (Vector3::Dot(mine, its) < kSameWayCos) return;
    }
    const bool aheadStopped = ahead && ahead->tempStop;
    if (d >= distanceToCar) {
        moveSpeed = aheadStopped ? startSpeed * 0.5f : startSpeed;
        tempStop = false;
        return;
    }
    const Rigidbody* theirBody = other.GetComponent<Rigidbody>();
    const float theirSpeed = theirBody ? theirBody->velocity().magnitude() : 0.f;
    const float ourSpeed = rigbody ? rigbody->velocity().magnitude() : 0.f;
    if (theirSpeed < ourSpeed) tempStop = true;
    else if (!aheadStopped) tempStop = false;
}

void CarAIController::FixedUpdate() {
    if (recycled_) return;
    if (!lane()) {
        Recycle();
        return;
    }
    GetPath();
    if (recycled_) return;
    Drive();
    if (recycled_) return;
    if (moveBrake) moveSpeed = startSpeed * 0.3f;
}

void CarAIController::GetPath() {
    MovePath& mp = *movePath;
    const WalkPath& wp = *lane();
    Transform& t = transform();
    const Vector3 pos = rigbody ? rigbody->transform().position() : t.position();
    const float dx = mp.finishPos.x - pos.x;
    const float dz = mp.finishPos.z - pos.z;
    const float dist = std::sqrt(dx * dx + dz * dz);
    const float dt = Time::deltaTime();

    if (!isACar) {
        Vector3 look(mp.finishPos.x, pos.y, mp.finishPos.z);
        if (dist < 5.f && mp.targetPoint >= 1 && mp.targetPoint < mp.targetPointsTotal) {
            Vector3 q = wp.getNextPoint(mp.w, mp.targetPoint + (mp.forward ? 1 : -1));
            look = Vector3(q.x, pos.y, q.z);
        }
        Vector3 dir = look - pos;
        if (dir.sqrMagnitude() > 0.f) {
            Quaternion cur = t.rotation();
            Quaternion blend = Quaternion::Lerp(cur, Quaternion::LookRotation(dir), Mathf::Clamp01(4.f * dt));
            Quaternion r = cur;
            r.y = blend.y;
            r.w = blend.w;
            t.setRotation(r.normalized());
        }
    }

    if (dist < 10.f && mp.nextFinishPos != Vector3::zero()) {
        angleBetweenPoint = Vector3::Angle(t.forward(), flat(mp.nextFinishPos - pos));
        moveBrake = angleBetweenPoint > maxAngleToMoveBreak;
    }

    if (dist > mp._walkPointThreshold && !passedTarget(pos)) {
        if (dt > 0.f && !isACar && rigbody) {
            Vector3 v = rigbody->velocity();
            Vector3 h = Vector3(dx, 0.f, dz).normalized();
            rigbody->setVelocity(Vector3(h.x * curMoveSpeed, v.y, h.z * curMoveSpeed));
        }
        return;
    }

    // At the end of its lane a car takes a way through the junction there, or goes on along
    // the lane that continues; with neither it is done.
    auto laneEnds = [&] {
        if (!takeWay(pos, true) && !joinLaneAhead(pos)) Recycle();
    };
    if (mp.forward) {
        if (mp.targetPoint >= mp.targetPointsTotal) {
            if (mp.loop) {
                mp.finishPos = wp.getStartPoint(mp.w);
                mp.targetPoint = 0;
            } else {
                laneEnds();
            }
            return;
        }
        mp.targetPoint += 1;
        mp.finishPos = wp.getNextPoint(mp.w, mp.targetPoint);
        if (mp.targetPoint != mp.targetPointsTotal) mp.nextFinishPos = wp.getNextPoint(mp.w, mp.targetPoint + 1);
    } else {
        if (mp.targetPoint - 1 >= 0) {
            mp.targetPoint -= 1;
            mp.finishPos = wp.getNextPoint(mp.w, mp.targetPoint);
            if (mp.targetPoint - 1 >= 0) mp.nextFinishPos = wp.getNextPoint(mp.w, mp.targetPoint - 1);
        }
        if (mp.targetPoint <= 0) {
            if (mp.loop) {
                mp.finishPos = wp.getNextPoint(mp.w, mp.targetPointsTotal);
                mp.targetPoint = mp.targetPointsTotal;
            } else {
                laneEnds();
            }
            return;
        }
    }
    // Nearing a junction on a lane that goes on across it, it may turn.
    takeWay(pos, false);
}

bool CarAIController::facesStopLine(const Transform& marker) const {
    // A stop line holds the traffic coming to it (the marker faces along that way); a car
    // leaving the junction past another approach's line, its rays sweeping across it in a
    // turn, is not held by it.
    const Vector3 mine = flat(transform().forward()).normalized();
    const Vector3 theirs = flat(marker.forward()).normalized();
    return Vector3::Dot(mine, theirs) > kSameWayCos;
}

bool CarAIController::passedTarget(const Vector3& pos) const {
    // A car that misses its point by more than the threshold would turn back to it, across
    // the oncoming lane, until its timeout. Past the point along its lane, and near it, it
    // counts as reached.
    const MovePath& mp = *movePath;
    const WalkPath& wp = *lane();
    const int prev = mp.targetPoint + (mp.forward ? -1 : 1);
    if (prev < 0 || prev >= wp.getPointsTotal(mp.w)) return false;
    const Vector3 along = flat(mp.finishPos - wp.getNextPoint(mp.w, prev));
    const float len = along.magnitude();
    if (len < 1e-3f) return false;
    const Vector3 d = flat(pos - mp.finishPos);
    return Vector3::Dot(d, along) / len > 0.f && d.magnitude() < kPassedReach;
}

std::span<const Ref<WheelCollider>> CarAIController::wheels() const {
    if (const CarWheels* cw = carWheels_.get()) return cw->WheelColliders;
    return wheels_;
}

bool CarAIController::CarOverturned() {
    int grounded = 0;
    for (const Ref<WheelCollider>& w : wheels())
        if (WheelCollider* wc = w.get(); wc && wc->isGrounded()) ++grounded;
    if (grounded < 3) {
        upTurnTimer += Time::deltaTime();
        return upTurnTimer > 1.f;
    }
    upTurnTimer = 0.f;
    return false;
}

void CarAIController::Drive() {
    const float dt = Time::deltaTime();
    if (tempStop) {
        curMoveSpeed += (0.f - curMoveSpeed) * Mathf::Clamp01(2.f * dt);
        if (curMoveSpeed < 0.2f) curMoveSpeed = 0.f;
    } else {
        curMoveSpeed += (moveSpeed - curMoveSpeed) * Mathf::Clamp01(dt);
    }
    if (isACar && CarOverturned()) {
        Recycle();
        return;
    }
    Transform& t = transform();
    if (isACar) {
        const Vector3 pos = t.position();
        const float steer = Mathf::Clamp(AngleSigned(t.forward(), movePath->finishPos - pos, t.up()), -30.f, 30.f);
        for (const Ref<WheelCollider>& w : wheels())
            if (WheelCollider* wc = w.get(); wc && wc->localPosition().z > 0.f) wc->steerAngle = steer;
    }
    if (Rigidbody* rb = rigbody.get()) {
        // The cap holds the car's speed over the ground; it still falls onto its wheels (a
        // car held from the moment it is placed hovered where it was put, its wheels off the
        // ground, until it counted as overturned).
        const Vector3 v = rb->velocity();
        const Vector3 h(v.x, 0.f, v.z);
        const float speed = h.magnitude();
        if (speed > curMoveSpeed) {
            const Vector3 capped = speed > 1e-6f ? h * (curMoveSpeed / speed) : Vector3::zero();
            rb->setVelocity(Vector3(capped.x, std::min(v.y, 0.f), capped.z));
        }
    }
}

}  // namespace lj
