#include "world/Penyeberangan.h"

#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "world/CarAIController.h"

#include <algorithm>
#include <cmath>

namespace lj {

namespace {
Vector3 flat(const Vector3& v) { return {v.x, 0.f, v.z}; }
float flatLength(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
Vector3 flatUnit(const Vector3& v) {
    const float l = flatLength(v);
    return l > 1e-5f ? Vector3(v.x / l, 0.f, v.z / l) : Vector3(0.f, 0.f, 1.f);
}
constexpr float kAtKerb = 0.6f;     // m from the kerb: still waiting there
constexpr float kBraking = 3.f;     // m/s² a driver may be asked for
constexpr float kReaction = 1.f;    // s before the brakes bite
constexpr float kGap = 6.f;         // m a stopped vehicle leaves
}  // namespace

float Penyeberangan::Along(const Vector3& p) const { return Vector3::Dot(flat(p - kerbA), flatUnit(kerbB - kerbA)); }

float Penyeberangan::Off(const Vector3& p) const {
    const Vector3 axis = flatUnit(kerbB - kerbA);
    const Vector3 d = flat(p - kerbA);
    return std::fabs(d.x * axis.z - d.z * axis.x);
}

bool Penyeberangan::onRoad(const Vector3& p) const {
    const float a = Along(p), len = flatLength(kerbB - kerbA);
    return a > kAtKerb - 0.2f && a < len - kAtKerb + 0.2f && Off(p) < halfDepth + 1.f;
}

bool Penyeberangan::Blocks(const Vector3& p, const Vector3& forward, float speed, float front) const {
    const Vector3 f = flatUnit(forward), axis = flatUnit(kerbB - kerbA);
    const float len = flatLength(kerbB - kerbA);
    // On the zebra, or about to be: its front, middle or back within reach of the line.
    for (const Vector3& q : {p - f * front, p, p + f * front}) {
        const float a = Vector3::Dot(flat(q - kerbA), axis);
        if (a > -1.f && a < len + 1.f && Off(q) < halfDepth + 1.f) return true;
    }
    if (speed < 0.5f) return false;
    // Coming: where its way meets the crossing's line, and whether it could stop short.
    const Vector3 o = flat(p + f * front - kerbA);
    const float den = f.x * axis.z - f.z * axis.x;
    if (std::fabs(den) < 0.1f) return false;  // running along the crossing, not over it
    const float t = (axis.x * o.z - axis.z * o.x) / den;           // m ahead of the front
    const float u = Vector3::Dot(o + f * t, axis);                  // m along the crossing
    if (t < -halfDepth || u < -1.5f || u > len + 1.5f) return false;  // past it or beside it
    return t - halfDepth < kGap + speed * kReaction + speed * speed / (2.f * kBraking);
}

void Penyeberangan::Start() {
    state_.assign(walkers.size(), Walker{});
    for (size_t i = 0; i < walkers.size(); ++i)
        if (const WaypointMover* m = walkers[i].get()) state_[i].speed = m->movementSpeed;
    if (flatLength(kerbB - kerbA) < 1.f)
        Debug::LogWarning("Crossing '{}': its kerbs are {:.1f} m apart; nobody will wait to cross it", name(),
                          flatLength(kerbB - kerbA));
    if (lampu && (jalur < 1 || jalur > 4 || jalurLawan < 0 || jalurLawan > 4 || jalurLawan == jalur))
        Debug::LogWarning("Crossing '{}': approaches {} and {} are not two of its lights' four; nobody will cross", name(), jalur, jalurLawan);
}

int Penyeberangan::waitingAt(const WaypointMover& m) const {
    const float a = Along(m.transform().position()), len = flatLength(kerbB - kerbA);
    if (m.previousWaypoint == kKerbA && m.currentWaypoint == kKerbB && a < kAtKerb) return kKerbA;
    if (m.previousWaypoint == kKerbB && m.currentWaypoint == kKerbA && a > len - kAtKerb) return kKerbB;
    return 0;
}

bool Penyeberangan::mayStart(float crossSeconds) const {
    if (Perempatan* l = lampu.get()) {
        if (!l->ShowsRed(jalur) || l->RedTimeLeft(jalur) < crossSeconds - kOverlap) return false;
        return jalurLawan == 0 || (l->ShowsRed(jalurLawan) && l->RedTimeLeft(jalurLawan) >= crossSeconds - kExitLag);
    }
    return joinLeft_ > 0.f || carsTurn_ <= 0.f;
}

void Penyeberangan::dodge(WaypointMover& m, Walker& w, bool touching) {
    const GameObject* pl = player_.get();
    if (!pl) return;
    const Transform& bt = pl->transform();
    const Vector3 right = flatUnit(bt.right()), bus = bt.position();
    Transform& t = m.transform();
    float side = Vector3::Dot(flat(t.position() - bus), right);
    // Toward the kerb on the walker's side of the bus, so the way back never runs under it.
    const float sideA = Vector3::Dot(flat(kerbA - bus), right), sideB = Vector3::Dot(flat(kerbB - bus), right);
    if (std::fabs(side) < 0.05f) side = std::fabs(sideA) > std::fabs(sideB) ? sideA : sideB;
    const int safeKerb = (sideA > 0.f) == (side > 0.f) ? kKerbA : kKerbB;
    if (m.currentWaypoint != safeKerb) m.ReverseDirection();
    if (touching) {
        // Out of the bus's way at once, to the side it stood on.
        const Vector3 along = flatUnit(bt.forward());
        const float z = Vector3::Dot(flat(t.position() - bus), along);
        Vector3 to = bus + along * z + right * (side > 0.f ? playerHalfWidth_ + 0.6f : -(playerHalfWidth_ + 0.6f));
        to.y = t.position().y;
        t.setPosition(to);
        Debug::Log("Crossing '{}': a walker jumps clear of the bus", name());
    } else if (!w.dodging) {
        Debug::Log("Crossing '{}': a walker hurries back from the bus", name());
    }
    w.dodging = true;
    m.movementSpeed = m.initialMovementSpeed = w.speed * kHurry;
    m.Suspend(false);
}

void Penyeberangan::Update() {
    const float dt = Time::deltaTime();
    carsTurn_ -= dt;
    joinLeft_ -= dt;
    if (state_.size() != walkers.size()) state_.resize(walkers.size());
    if (!player_) {
        if (GameObject* p = GameObject::FindWithTag("Player")) {
            player_ = *p;
            // The bus's size from its solid boxes, in its own frame.
            float hl = 0.f, hw = 0.f;
            for (BoxCollider* b : p->GetComponentsInChildren<BoxCollider>()) {
                if (b->isTrigger) continue;
                const Vector3 s = Vector3::Scale(b->size, b->transform().lossyScale()) * 0.5f;
                const Vector3 c = b->transform().TransformPoint(b->center) - p->transform().position();
                hl = std::max(hl, std::fabs(Vector3::Dot(c, p->transform().forward())) + s.z);
                hw = std::max(hw, std::fabs(Vector3::Dot(c, p->transform().right())) + s.x);
            }
            if (hl > 0.5f && hw > 0.3f) playerHalfLength_ = hl, playerHalfWidth_ = hw;
        }
    }
    const GameObject* pl = player_.get();
    Vector3 busPos, busFwd(0.f, 0.f, 1.f), busRight(1.f, 0.f, 0.f);
    float busSpeed = 0.f;  // along its nose; negative when reversing
    if (pl) {
        busPos = pl->transform().position();
        busFwd = flatUnit(pl->transform().forward());
        busRight = flatUnit(pl->transform().right());
        if (const Rigidbody* rb = pl->GetComponent<Rigidbody>()) busSpeed = Vector3::Dot(rb->velocity(), busFwd);
    }
    const float len = flatLength(kerbB - kerbA);

    // Whether any vehicle keeps people at the kerb now; asked only when someone waits.
    int blocked = -1;
    auto vehicleBlocks = [&] {
        if (blocked >= 0) return blocked == 1;
        blocked = 0;
        if (pl && Blocks(busPos, busFwd * (busSpeed < 0.f ? -1.f : 1.f), std::fabs(busSpeed), playerHalfLength_)) blocked = 1;
        for (const CarAIController* c : CarAIController::alive()) {
            if (blocked) break;
            const Transform& t = c->transform();
            const Rigidbody* rb = c->rigbody.get();
            const float v = rb ? flatLength(rb->velocity()) : 0.f;
            const float half = c->bc ? c->bc->size.z * 0.5f : 2.f;
            if (Blocks(t.position(), t.forward(), v, half)) blocked = 1;
        }
        return blocked == 1;
    };

    bool anyOn = false;
    for (size_t i = 0; i < walkers.size(); ++i) {
        WaypointMover* m = walkers[i].get();
        if (!m || !m->gameObject().activeInHierarchy()) continue;
        Walker& w = state_[i];
        const Vector3 p = m->transform().position();
        if (waitingAt(*m)) {
            if (w.dodging) {
                w.dodging = false;
                m->movementSpeed = m->initialMovementSpeed = w.speed;
            }
            const bool go = len >= 1.f && mayStart(len / std::max(0.3f, w.speed) + 1.f) && !vehicleBlocks();
            m->Suspend(!go);
            if (go) {
                if (joinLeft_ <= 0.f && !occupied_) joinLeft_ = kJoin;
                anyOn = true;
            }
            continue;
        }
        if (!onRoad(p)) {
            // Back on the pavement: the hurry is over.
            if (w.dodging) {
                w.dodging = false;
                m->movementSpeed = m->initialMovementSpeed = w.speed;
            }
            continue;
        }
        anyOn = true;
        if (!pl) continue;
        // In the bus's frame, mirrored when it reverses: across, and ahead of its middle.
        const Vector3 d = flat(p - busPos);
        const float x = Vector3::Dot(d, busRight), z = Vector3::Dot(d, busFwd) * (busSpeed < 0.f ? -1.f : 1.f);
        const float v = std::fabs(busSpeed);
        const bool touching = std::fabs(x) < playerHalfWidth_ + 0.3f && std::fabs(z) < playerHalfLength_ + 0.3f;
        const bool coming = v > 0.5f && std::fabs(x) < playerHalfWidth_ + 0.8f && z > -playerHalfLength_ - 0.5f &&
                            z < playerHalfLength_ + 1.5f + v * 1.5f;
        if (touching || coming) dodge(*m, w, touching);
    }
    // The walk lamps, at a junction: whether the slowest walker may set out now.
    if (HijauOrang || MerahOrang) {
        float slowest = 10.f;
        for (const Walker& w : state_) slowest = std::min(slowest, std::max(0.3f, w.speed));
        const bool walk = lampu && len >= 1.f && mayStart(len / slowest + 1.f);
        if (GameObject* g = HijauOrang.get(); g && g->activeSelf() != walk) g->SetActive(walk);
        if (GameObject* r = MerahOrang.get(); r && r->activeSelf() == walk) r->SetActive(!walk);
    }
    // Once a group has crossed mid-block, the cars go before the next one sets out.
    if (occupied_ && !anyOn && !lampu) carsTurn_ = kCarsTurn;
    occupied_ = anyOn;
    for (const Ref<GameObject>& g : giveWay)
        if (GameObject* o = g.get(); o && o->activeSelf() != occupied_) o->SetActive(occupied_);
}

}  // namespace lj
