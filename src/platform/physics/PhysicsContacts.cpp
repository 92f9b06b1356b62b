// Trigger overlaps and contact reports: read from Bullet's manifolds after a step and
// delivered to the components once it is over.
#include "platform/physics/PhysicsInternal.h"

#include "platform/core/GameObject.h"

#include <algorithm>
#include <vector>

namespace lj {

using namespace physics_detail;

// ---------------------------------------------------------------- overlaps

void PhysicsWorld::sendTo(Ev type, Collider* self, Rigidbody* body, Collider* other) {
    if (!self || !other) return;
    GameObject* objs[2] = {&self->gameObject(), body ? &body->gameObject() : nullptr};
    // A collider on the same object as its body must not get the callback twice.
    if (objs[1] == objs[0]) objs[1] = nullptr;
    for (GameObject* g : objs) {
        if (!g || g->destroyed() || !g->activeInHierarchy()) continue;
        auto& comps = g->components();
        // A callback may add components and make the vector reallocate, so the loop goes by index
        // and reads the size anew each time.
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (c->destroyed() || !c->isActiveAndEnabled()) continue;
            switch (type) {
                case Ev::Enter: c->OnTriggerEnter(*other); break;
                case Ev::Stay: c->OnTriggerStay(*other); break;
                case Ev::Exit: c->OnTriggerExit(*other); break;
            }
        }
    }
}

// Takes a collider, a body or both, and null means no match on that side. Queued events are
// flagged, not erased, because deliver() may be walking events_ by index when a callback leads
// here.
void PhysicsWorld::endOverlapsOf(Collider* c, Rigidbody* b) {
    for (Event& e : events_)
        if ((c && (e.self == c || e.other == c)) || (b && e.body == b)) e.cancelled = true;
    // e.body names only the receiving side's body. Events in which this body is the other party
    // are found through the other collider's owner.
    if (b)
        for (Event& e : events_)
            if (e.other && e.other->impl_->body == b) e.cancelled = true;
    // Leave callbacks for the sides that are still there, at once: the collider is
    // still alive now, and may not be after this frame.
    // The ended list is borrowed from the world and handed back with its room: traffic
    // lights and zebra walkers switch their colliders off every few seconds. A Leave
    // callback that ends more overlaps gets a list of its own.
    std::vector<Overlap> ended;
    ended.swap(endedScratch_);
    ended.clear();
    // Matching records leave overlaps_ before any callback runs, so a callback that ends up here
    // again cannot find the same pair and send its exit twice.
    for (size_t i = 0; i < overlaps_.size();) {
        Overlap& o = overlaps_[i];
        bool hit = (c && (o.ca == c || o.cb == c)) || (b && (o.ba == b || o.bb == b));
        if (hit) {
            ended.push_back(o);
            overlaps_.erase(overlaps_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    for (const Overlap& o : ended) {
        sendTo(Ev::Exit, o.ca, o.ba, o.cb);
        sendTo(Ev::Exit, o.cb, o.bb, o.ca);
    }
    ended.clear();
    // A nested call may have handed back a list of its own in the meantime; the one with more room
    // is kept.
    if (ended.capacity() > endedScratch_.capacity()) endedScratch_.swap(ended);
}

void PhysicsWorld::scanManifolds() {
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        // Bullet keeps a manifold for pairs that are merely near each other, so one without points
        // is no contact.
        if (np == 0) continue;
        ObjTag* t0 = tagOf(m->getBody0());
        ObjTag* t1 = tagOf(m->getBody1());
        if (!t0 || !t1) continue;
        bool trig = t0->kind == ObjKind::Trigger || t1->kind == ObjKind::Trigger;
        if (trig) {
            bool touching = false;
            // Contact points can exist while there is still a gap. A distance of 0.02 does not
            // count as touching, -0.05 does, and one such point is enough.
            for (int k = 0; k < np && !touching; ++k) touching = m->getContactPoint(k).getDistance() < 0.001f;
            if (!touching) continue;
            // A participant is the body where there is one, else the collider, so several
            // colliders of one body share a single record. Equal pointers mean a body meeting its
            // own trigger.
            const void* p0 = t0->body ? static_cast<const void*>(t0->body) : static_cast<const void*>(t0->collider);
            const void* p1 = t1->body ? static_cast<const void*>(t1->body) : static_cast<const void*>(t1->collider);
            if (p0 == p1) continue;
            Collider* c0 = t0->kind == ObjKind::Body ? colliderOf(m->getBody0(), 0) : t0->collider;
            Collider* c1 = t1->kind == ObjKind::Body ? colliderOf(m->getBody1(), 0) : t1->collider;
            if (!c0 || !c1) continue;
            Rigidbody* b0 = t0->body;
            Rigidbody* b1 = t1->body;
            // Bullet may list the pair either way round. Sorting by pointer gives one key per
            // pair, and colliders and bodies must swap along with it to stay on their own side.
            if (p1 < p0) {
                std::swap(p0, p1);
                std::swap(c0, c1);
                std::swap(b0, b1);
            }
            bool found = false;
            for (Overlap& o : overlaps_)
                if (o.pa == p0 && o.pb == p1) {
                    if (o.seen != steps) o.seen = steps;
                    found = true;
                    break;
                }
            // The record starts fresh, so the loop at the end of this same call turns it into an
            // Enter.
            if (!found) overlaps_.push_back({p0, p1, c0, c1, b0, b1, steps, true});
            continue;
        }
        // Solid contacts, for bodies that listen.
        for (int side = 0; side < 2; ++side) {
            ObjTag* me = side == 0 ? t0 : t1;
            ObjTag* other = side == 0 ? t1 : t0;
            if (me->kind != ObjKind::Body || !me->body->onContact) continue;
            BodyImpl& bi = *me->body->impl_;
            for (int k = 0; k < np; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                // Points that have lasted longer are passed over, so a body at rest does not
                // report the same contact again and again; points the solver did not push on are
                // skipped too.
                if (pt.getLifeTime() > 1 || pt.getAppliedImpulse() <= 0.f) continue;
                // Only the strongest point is kept, over all manifolds of the body: impulses of 3,
                // 8 and 5 leave the 8.
                if (bi.hasContact && pt.getAppliedImpulse() <= bi.contact.impulse) continue;
                btVector3 p = side == 0 ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB();
                // Bullet's normal points from B towards A. Flipping it for the second side makes
                // it point towards the listening body in both cases.
                btVector3 nrm = side == 0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
                btVector3 com = bi.rb->getCenterOfMassPosition();
                // Uses preLin and preAng because the body's current velocity already contains the
                // solver's response to the hit. The cross product adds the speed that spin gives
                // the contact point.
                btVector3 v = bi.preLin + bi.preAng.cross(p - com);
                // Another body's motion at the point is taken off: 20 m/s behind one doing 15 in
                // the same direction leaves 5. Against anything else the body's own velocity
                // stands.
                if (other->kind == ObjKind::Body) {
                    BodyImpl& oi = *other->body->impl_;
                    v -= oi.preLin + oi.preAng.cross(p - oi.rb->getCenterOfMassPosition());
                }
                if (!bi.hasContact) contactBodies_.push_back(me->body);
                bi.hasContact = true;
                bi.contact.point = toLj(p);
                bi.contact.normal = toLj(nrm);
                bi.contact.relativeVelocity = toLj(v);
                bi.contact.impulse = pt.getAppliedImpulse();
                bi.contact.other = other->kind == ObjKind::Body ? colliderOf(side == 0 ? m->getBody1() : m->getBody0(), 0)
                                                                : other->collider;
            }
        }
    }
    // Turn records into events; records not touched this step end.
    events_.clear();
    for (size_t i = 0; i < overlaps_.size();) {
        Overlap& o = overlaps_[i];
        // A pair whose stamp was not renewed in this scan has parted. Each record yields two
        // events, so both sides hear of the other.
        if (o.seen != steps) {
            events_.push_back({Ev::Exit, o.ca, o.ba, o.cb, false});
            events_.push_back({Ev::Exit, o.cb, o.bb, o.ca, false});
            overlaps_.erase(overlaps_.begin() + static_cast<long>(i));
            continue;
        }
        Ev t = o.fresh ? Ev::Enter : Ev::Stay;
        o.fresh = false;
        events_.push_back({t, o.ca, o.ba, o.cb, false});
        events_.push_back({t, o.cb, o.bb, o.ca, false});
        ++i;
    }
}

void PhysicsWorld::deliver() {
    delivering_ = true;
    for (size_t i = 0; i < events_.size(); ++i) {
        Event e = events_[i];
        // The flag is read just before sending, so an overlap ended by an earlier callback in this
        // loop is not reported any more.
        if (e.cancelled || e.other->destroyed()) continue;
        sendTo(e.type, e.self, e.body, e.other);
    }
    events_.clear();
    for (size_t i = 0; i < contactBodies_.size(); ++i) {
        Rigidbody* b = contactBodies_[i];
        if (!b->impl_->hasContact) continue;
        // Cleared even if the report is then not delivered; otherwise the old impulse would hide
        // weaker hits in later scans. The report is copied so that the callback works on a value
        // of its own.
        b->impl_->hasContact = false;
        ContactReport r = b->impl_->contact;
        if (b->onContact && b->isActiveAndEnabled() && r.other && !r.other->destroyed()) b->onContact(r);
    }
    contactBodies_.clear();
    delivering_ = false;
}

}  // namespace lj
