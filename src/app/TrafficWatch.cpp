#include "app/TrafficWatch.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace lj::app {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// A move this long between two steps is a car sent out again by its pool, not driving.
constexpr float kRecycledJump = 30.f;
// Looks only matter for the near ones; farther cars are listed but not measured.
constexpr float kMeasureReach = 25.f;

Vector3 flat(Vector3 v) {
    v.y = 0.f;
    return v;
}

Vector3 flatForward(const Transform& t) {
    Vector3 f = flat(t.forward());
    const float m = f.magnitude();
    return m > 1e-4f ? f / m : Vector3(0.f, 0.f, 1.f);
}

// The footprint of an object's box colliders (its own and its children's), in its own
// space: centre and half extents across (x) and along (z). False when it has none.
bool boxFootprint(GameObject& g, Vector3& centre, float& halfWidth, float& halfLength) {
    Transform& root = g.transform();
    float minX = kInf, maxX = -kInf, minZ = kInf, maxZ = -kInf;
    auto take = [&](const Transform& t) {
        const BoxCollider* b = t.gameObject().GetComponent<BoxCollider>();
        if (!b) return;
        for (int i = 0; i < 4; ++i) {
            const Vector3 local = b->center + Vector3((i & 1 ? 0.5f : -0.5f) * b->size.x, 0.f,
                                                      (i & 2 ? 0.5f : -0.5f) * b->size.z);
            const Vector3 p = root.InverseTransformPoint(t.TransformPoint(local));
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
    };
    take(root);
    for (int i = 0; i < root.childCount(); ++i)
        if (const Transform* c = root.GetChild(i)) take(*c);
    if (!(maxX > minX) || !(maxZ > minZ)) return false;
    centre = Vector3(0.5f * (minX + maxX), 0.f, 0.5f * (minZ + maxZ));
    halfWidth = 0.5f * (maxX - minX);
    halfLength = 0.5f * (maxZ - minZ);
    return std::isfinite(halfWidth) && std::isfinite(halfLength);
}

// A marker's collider, enabled or not.
const BoxCollider* markerCollider(const GameObject& g) {
    if (const BoxCollider* b = g.GetComponent<BoxCollider>()) return b;
    const Transform& t = g.transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (const Transform* c = t.GetChild(i))
            if (const BoxCollider* b = c->gameObject().GetComponent<BoxCollider>()) return b;
    return nullptr;
}

// The box's corners and axes, for the separating-axis test.
void cornersOf(const GroundBox& b, Vector3 (&out)[4]) {
    const Vector3 f = b.forward * b.halfLength;
    const Vector3 r = Vector3(b.forward.z, 0.f, -b.forward.x) * b.halfWidth;
    const Vector3 c = flat(b.centre);
    out[0] = c + f + r;
    out[1] = c + f - r;
    out[2] = c - f - r;
    out[3] = c - f + r;
}

float pointGap(const GroundBox& b, const Vector3& p) {
    const Vector3 d = flat(p) - flat(b.centre);
    const Vector3 r(b.forward.z, 0.f, -b.forward.x);
    const float along = std::fabs(Vector3::Dot(d, b.forward)) - b.halfLength;
    const float across = std::fabs(Vector3::Dot(d, r)) - b.halfWidth;
    return std::hypot(std::max(along, 0.f), std::max(across, 0.f));
}

bool separated(const Vector3 (&a)[4], const Vector3 (&b)[4], const Vector3& axis) {
    float aMin = kInf, aMax = -kInf, bMin = kInf, bMax = -kInf;
    for (int i = 0; i < 4; ++i) {
        const float pa = Vector3::Dot(a[i], axis), pb = Vector3::Dot(b[i], axis);
        aMin = std::min(aMin, pa);
        aMax = std::max(aMax, pa);
        bMin = std::min(bMin, pb);
        bMax = std::max(bMax, pb);
    }
    return aMax < bMin || bMax < aMin;
}

}  // namespace

float groundGap(const GroundBox& a, const GroundBox& b) {
    Vector3 ca[4], cb[4];
    cornersOf(a, ca);
    cornersOf(b, cb);
    const Vector3 axes[4] = {a.forward, Vector3(a.forward.z, 0.f, -a.forward.x), b.forward,
                             Vector3(b.forward.z, 0.f, -b.forward.x)};
    bool apart = false;
    for (const Vector3& ax : axes) apart = apart || separated(ca, cb, ax);
    if (!apart) return 0.f;
    // Apart, two convex shapes are closest at a corner of one.
    float gap = kInf;
    for (int i = 0; i < 4; ++i) gap = std::min({gap, pointGap(b, ca[i]), pointGap(a, cb[i])});
    return gap;
}

bool groundContains(const GroundBox& box, const Vector3& p, float margin) {
    const Vector3 d = flat(p) - flat(box.centre);
    const Vector3 r(box.forward.z, 0.f, -box.forward.x);
    return std::fabs(Vector3::Dot(d, box.forward)) <= box.halfLength + margin &&
           std::fabs(Vector3::Dot(d, r)) <= box.halfWidth + margin;
}

void TrafficWatch::clear() {
    cars_.clear();
    markers_.clear();
    sinceLook_ = kInf;
    carsMet_ = nearMisses_ = collisions_ = 0;
    closest_ = kInf;
    haveBus_ = false;
}

void TrafficWatch::endEncounter(Car& c) {
    if (c.inEncounter && !c.touched) ++nearMisses_;
    c.inEncounter = false;
    c.touched = false;
}

void TrafficWatch::close() {
    for (Car& c : cars_) endEncounter(c);
}

void TrafficWatch::look() {
    // Cars: the listed ones that are gone leave the list (a pooled car sent out again is
    // a new car); the new ones join it with their footprint.
    GameObject::FindGameObjectsWithTag("Car", found_);
    for (Car& c : cars_) c.present = false;
    for (GameObject* g : found_) {
        auto it = std::find_if(cars_.begin(), cars_.end(), [g](const Car& c) { return c.object.get() == g; });
        if (it != cars_.end()) {
            it->present = true;
            continue;
        }
        Car c;
        c.object = g;
        c.present = true;
        if (!boxFootprint(*g, c.localCentre, c.box.halfWidth, c.box.halfLength)) {
            c.localCentre = Vector3();
            c.box.halfWidth = 0.9f;  // a saloon car
            c.box.halfLength = 2.2f;
        }
        cars_.push_back(c);
    }
    for (size_t i = cars_.size(); i-- > 0;) {
        if (cars_[i].present) continue;
        endEncounter(cars_[i]);
        cars_[i] = cars_.back();
        cars_.pop_back();
    }

    GameObject::FindGameObjectsWithTag("LampuMerah", found_);
    for (GameObject* g : found_) {
        auto it = std::find_if(markers_.begin(), markers_.end(), [g](const Marker& m) { return m.object.get() == g; });
        if (it == markers_.end()) {
            Marker m;
            m.object = g;
            m.collider = const_cast<BoxCollider*>(markerCollider(*g));
            markers_.push_back(m);
        }
    }
    // Markers that no longer exist leave; inactive ones stay listed (a light turns red
    // again), and are read as off at each step.
    std::erase_if(markers_, [](const Marker& m) { return !m.object; });
}

void TrafficWatch::step(float dt, const GroundBox& bus) {
    const float busSpeed = haveBus_ && dt > 0.f ? Vector3::Distance(flat(bus.centre), lastBus_) / dt : 0.f;
    lastBus_ = flat(bus.centre);
    haveBus_ = true;
    sinceLook_ += dt;
    if (sinceLook_ >= lookInterval) {
        sinceLook_ = 0.f;
        look();
    }
    for (Car& c : cars_) {
        GameObject* g = c.object.get();
        const bool here = g && g->activeInHierarchy();
        if (!here) {
            if (c.present) endEncounter(c);
            c.present = false;
            c.havePlace = false;
            continue;
        }
        const Transform& t = g->transform();
        const Vector3 place = flat(t.TransformPoint(c.localCentre));
        if (c.havePlace && Vector3::Distance(place, c.lastPlace) > kRecycledJump) {
            // Sent out again elsewhere between two looks: a new car.
            endEncounter(c);
            c.met = false;
            c.havePlace = false;
        }
        c.velocity = c.havePlace && dt > 0.f ? (place - c.lastPlace) / dt : Vector3();
        c.lastPlace = place;
        c.havePlace = true;
        c.present = true;
        c.box.centre = place;
        c.box.forward = flatForward(t);

        const float apart = Vector3::Distance(place, flat(bus.centre));
        if (!c.met && apart <= meetDistance) {
            c.met = true;
            ++carsMet_;
        }
        if (apart > kMeasureReach + bus.halfLength + c.box.halfLength) {
            endEncounter(c);
            continue;
        }
        const float gap = groundGap(bus, c.box);
        closest_ = std::min(closest_, gap);
        if (gap < nearMissGap) c.inEncounter = true;
        if (c.inEncounter && gap <= contactGap && !c.touched) {
            // A collision counts when it happens; a near miss once the encounter is over.
            c.touched = true;
            ++collisions_;
            // Where it was and how it moved, in the bus's frame: who ran into whom.
            const Vector3 d = place - flat(bus.centre);
            const Vector3 right(bus.forward.z, 0.f, -bus.forward.x);
            Debug::Log("Traffic: the bus touched '{}' at ({:.1f}, {:.1f}): {:.1f} m ahead, {:.1f} m right, heading {:.0f} deg "
                       "off the bus's, moving {:.1f} m/s ahead and {:.1f} m/s right; the bus {:.1f} m/s",
                       g->name(), place.x, place.z, Vector3::Dot(d, bus.forward), Vector3::Dot(d, right),
                       Vector3::SignedAngle(bus.forward, c.box.forward, Vector3(0.f, 1.f, 0.f)),
                       Vector3::Dot(c.velocity, bus.forward), Vector3::Dot(c.velocity, right), busSpeed);
        }
        if (c.inEncounter && gap > encounterEndGap) endEncounter(c);
    }
    for (Marker& m : markers_) {
        GameObject* g = m.object.get();
        const BoxCollider* b = g && g->activeInHierarchy() ? m.collider.get() : nullptr;
        m.on = b && b->isActiveAndEnabled();
        if (!m.on) {
            m.committed = m.judged = false;
            continue;
        }
        const Transform& t = b->transform();
        const Vector3 scale = t.lossyScale();
        m.box.centre = flat(t.TransformPoint(b->center));
        m.box.forward = flatForward(t);
        m.box.halfWidth = 0.5f * std::fabs(b->size.x * scale.x);
        m.box.halfLength = 0.5f * std::fabs(b->size.z * scale.z);
    }
}

}  // namespace lj::app
