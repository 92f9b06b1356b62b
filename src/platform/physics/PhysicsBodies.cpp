// Colliders and bodies as Bullet objects: registration, shapes, compound bodies, and
// the flush that gives every collider its owner.
#include "platform/physics/PhysicsInternal.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace lj {

using namespace physics_detail;

// ---------------------------------------------------------------- registration

Rigidbody* PhysicsWorld::findOwner(Collider* c) const {
    // Climbs from the collider's own object to the root and stops at the first registered body. A
    // body that is present but not registered is passed over, so its colliders fall to the next
    // registered body further up, or to none.
    for (const Transform* t = &c->transform(); t; t = t->parent()) {
        for (auto& comp : t->gameObject().components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && rb->impl_ && rb->impl_->registered) return rb;
        }
    }
    return nullptr;
}

// Only books the collider; its shape and Bullet object are made when flush() works through the
// queue, by which time the bodies above it may have been registered too. The slot is its index in
// colliders_, which lets unregisterCollider() find it without a search.
void PhysicsWorld::registerCollider(Collider* c) {
    if (c->impl_->registered) return;
    c->impl_->registered = true;
    c->impl_->needsBuild = true;
    c->impl_->slot = colliders_.size();
    colliders_.push_back(c);
    queue(c);
}

void PhysicsWorld::closeColliderHoles() {
    // Closing a hole shifts every entry behind it, so all the slots are renumbered straight after;
    // a stale slot would fail the check in unregisterCollider().
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), nullptr), colliders_.end());
    for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->impl_->slot = i;
    colliderHoles_ = 0;
}

// Takes a collider out of the game at once but leaves the costly removal from Bullet to
// removeLeaving(). Needs a live ci.object. With the user pointer cleared, nothing that finds the
// object can lead back to a collider that may be destroyed soon.
void PhysicsWorld::leave(Collider* c) {
    ColliderImpl& ci = *c->impl_;
    btCollisionObject* co = ci.object.get();
    co->setUserPointer(nullptr);
    if (btBroadphaseProxy* p = co->getBroadphaseHandle()) {
        // Bullet's default filter wants each side's group to meet the other's mask, so zero in
        // both lets no new pair form while the object waits.
        p->m_collisionFilterGroup = 0;
        p->m_collisionFilterMask = 0;
    }
    // The whole chain moves together: the object points at the shape, the shape at the triangle
    // array and the array into the mesh's own vectors, so all of them must live until Bullet lets
    // go of the object.
    leaving_.push_back({std::move(ci.meshRef), std::move(ci.meshArray), std::move(ci.shape), std::move(ci.object)});
    ci.needsBuild = true;  // its shape went with the Bullet object
}

void PhysicsWorld::removeLeaving(size_t count) {
    // A triangle mesh (a ground tile) costs its share of the budget by its size: a fine
    // grid's tiles took 12 ms out of one step where boxes and posts of that number take 1.
    size_t spent = 0;
    // The budget is tested before each removal, so the last one may overshoot it. With a count of
    // 1000 and 999 spent, a mesh of 30000 indices still goes, at a cost of 1 + 100 = 101. This
    // also means that a mesh dearer than the whole budget cannot block the queue.
    while (leavingGone_ < leaving_.size() && spent < count) {
        Leaving& l = leaving_[leavingGone_];
        spent += 1 + (l.meshRef ? l.meshRef->indices.size() / 300 : 0);
        world_->removeCollisionObject(l.object.get());
        // Frees the entry but leaves its place in the vector; the index moves on instead, so
        // nothing is shifted with each removal.
        leaving_[leavingGone_++] = {};
    }
    if (leavingGone_ == leaving_.size()) {
        leaving_.clear();  // keeps its room for the next unload
        leavingGone_ = 0;
    }
}

void PhysicsWorld::unregisterCollider(Collider* c) {
    if (!c->impl_->registered) return;
    // Overlaps are ended first, while the collider still knows its body and its object.
    endOverlapsOf(c, nullptr);
    // Must come before detach(): once leave() has moved the object out, detach() finds none and
    // does not remove it from the world on the spot. Objects that belong to a body, such as a
    // car's trigger, are not deferred, because the body's ignore list has to let go of them now.
    if (!c->impl_->body && c->impl_->object) leave(c);
    detach(c);
    c->impl_->registered = false;
    const size_t slot = c->impl_->slot;
    if (LJ_CHECK(slot < colliders_.size() && colliders_[slot] == c, "collider '{}' is not at its place {} of {}",
                 c->name(), slot, colliders_.size())) {
        // A hole keeps the slots of all the others valid. The list is closed up only when more
        // than half of it is holes: with 100 entries, the 50th hole stays and the 51st triggers
        // it. Code that walks colliders_ has to expect null entries in between.
        colliders_[slot] = nullptr;
        if (++colliderHoles_ * 2 > colliders_.size()) closeColliderHoles();
    } else {
        colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
        closeColliderHoles();
    }
    // flush() reads through each queued pointer, so a collider that goes away must not stay in the
    // queue.
    pending_.erase(std::remove(pending_.begin(), pending_.end(), c), pending_.end());
}

void PhysicsWorld::registerBody(Rigidbody* b) {
    if (b->impl_->registered) return;
    b->impl_->registered = true;
    b->impl_->dirty = true;
    bodies_.push_back(b);
    structureDirty_ = true;
    // Colliders below it change owner at the next flush. Walked in place, parents before
    // children as before: a pooled car coming back to the road re-registers its body, and
    // a collected list allocated each time.
    // The body's lists get room for every collider below it now, registered or not yet:
    // a pooled car is registered when it is made, and its first trip out must not be what
    // grows them (they keep their room while it rests).
    size_t wheels = 0, others = 0;
    auto requeue = [&](const Transform& t) {
        for (const auto& comp : t.gameObject().components())
            if (!comp->destroyed())
                if (auto* c = dynamic_cast<Collider*>(comp.get())) {
                    ++(c->kind_ == Collider::Kind::Wheel ? wheels : others);
                    // Colliders of a nearer body further down are queued as well; flush() finds
                    // their owner unchanged and skips them.
                    if (c->impl_->registered) queue(c);
                }
    };
    requeue(b->transform());
    b->transform().forEachDescendant(requeue);
    BodyImpl& bi = *b->impl_;
    // Both lists get room for the full number, since a collider may be solid now and a trigger at
    // a later rebuild.
    bi.solids.reserve(others);
    bi.triggers.reserve(others);
    bi.wheels.reserve(wheels);
}

void PhysicsWorld::unregisterBody(Rigidbody* b) {
    BodyImpl& bi = *b->impl_;
    if (!bi.registered) return;
    // Needs the body's lists of colliders still filled, so it comes before they are detached.
    endOverlapsOf(nullptr, b);
    // Its colliders become free; the next flush gives them a new owner or makes them static.
    // Pooled cars leave the road all the time: the list keeps its room between them.
    std::vector<Collider*>& owned = freed_;
    // Works on a copy because detach() erases from the very lists being copied.
    owned.assign(bi.solids.begin(), bi.solids.end());
    owned.insert(owned.end(), bi.triggers.begin(), bi.triggers.end());
    for (WheelCollider* w : bi.wheels) owned.push_back(w);
    for (Collider* c : owned) {
        detach(c);
        // Without this flag, a collider that becomes static would be lost: after detach() its body
        // is null, findOwner() also gives null, and flush() would take it as unchanged and never
        // make its static object.
        c->impl_->needsBuild = true;
        queue(c);
    }
    if (bi.inWorld) {
        // Keep its motion so a re-enabled body carries on.
        b->pendingVelocity_ = toLj(bi.rb->getLinearVelocity());
        b->pendingAngular_ = toLj(bi.rb->getAngularVelocity());
        world_->removeRigidBody(bi.rb.get());
        bi.inWorld = false;
    }
    // The body refers to the compound, so it is freed before it.
    bi.rb.reset();
    bi.compound.reset();
    bi.registered = false;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
    contactBodies_.erase(std::remove(contactBodies_.begin(), contactBodies_.end(), b), contactBodies_.end());
    structureDirty_ = true;
}

namespace {

// What is wrong with a mesh's triangles, or nullptr when they can be used.
const char* meshFault(const CollisionMesh& m) {
    // Each result is a noun that buildShape() puts into its "has a bad ..." warning.
    if (m.indices.size() < 3 || m.vertices.empty()) return "mesh";
    // The counts are narrowed to int in meshArrayOf(), so larger ones would not survive the cast.
    if (m.indices.size() % 3 != 0 || m.vertices.size() > 0x7fffffffu || m.indices.size() > 0x7fffffffu) return "mesh";
    // Bullet does not check indices itself; one past the end would make it read outside the vertex
    // array.
    for (uint32_t i : m.indices)
        if (i >= m.vertices.size()) return "mesh index";
    for (const Vector3& v : m.vertices)
        if (!finite(v)) return "mesh vertex";
    return nullptr;
}

// Bullet's view of the triangles, borrowing them.
std::unique_ptr<btTriangleIndexVertexArray> meshArrayOf(const CollisionMesh& m) {
    // The vertices are handed over as rows of btScalar, which holds only while Vector3 is exactly
    // three of them; a double-precision Bullet would stop the build here.
    static_assert(sizeof(Vector3) == 3 * sizeof(btScalar), "vertex layout");
    // The casts only satisfy Bullet's non-const parameters. Taking the address of the first vertex
    // needs a mesh that is not empty, so callers run meshFault() first.
    return std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m.indices.size() / 3), reinterpret_cast<int*>(const_cast<uint32_t*>(m.indices.data())),
        static_cast<int>(3 * sizeof(uint32_t)), static_cast<int>(m.vertices.size()),
        const_cast<btScalar*>(&m.vertices[0].x), static_cast<int>(sizeof(Vector3)));
}

}  // namespace

// ---------------------------------------------------------------- prepared meshes

CollisionMesh::CollisionMesh() = default;
// The source's tree points into the source's vectors and would dangle in a copy, so it is left
// behind.
CollisionMesh::CollisionMesh(const CollisionMesh& o) : vertices(o.vertices), indices(o.indices) {}
CollisionMesh& CollisionMesh::operator=(const CollisionMesh& o) {
    if (this != &o) {
        // Dropped before the vectors change, because the tree borrows their storage.
        tree_.reset();
        vertices = o.vertices;
        indices = o.indices;
    }
    return *this;
}
CollisionMesh::~CollisionMesh() = default;

// A bad mesh still gets a tree object, holding just the fault. So prepared() turns true either
// way, and buildShape() can report the fault without scanning the triangles again.
bool CollisionMesh::Prepare() {
    auto t = std::make_unique<CollisionTree>();
    t->vertexData = vertices.data();
    t->vertexCount = vertices.size();
    t->indexData = indices.data();
    t->indexCount = indices.size();
    t->fault = meshFault(*this);
    if (!t->fault) {
        t->array = meshArrayOf(*this);
        // The same tree a collider would build for itself, with the bounds it would find.
        t->prototype = std::make_unique<btBvhTriangleMeshShape>(t->array.get(), true);
        // Stored in the array so that each shape later made over it takes these bounds instead of
        // going through all the vertices.
        t->array->setPremadeAabb(t->prototype->getLocalAabbMin(), t->prototype->getLocalAabbMax());
    }
    tree_ = std::move(t);
    return tree_->fault == nullptr;
}

// Builds the shape at its world scale and its volume, which rebuildBody() uses as a weight. On bad
// input it warns, leaves the shape empty and returns false. The old shape is freed first, so the
// collider must already be detached from the world and from its body's compound.
bool PhysicsWorld::buildShape(Collider* c) {
    ColliderImpl& ci = *c->impl_;
    ci.shape.reset();
    ci.meshArray.reset();
    ci.meshRef.reset();
    Vector3 sc = c->transform().lossyScale();
    // Mirrored objects have negative scale, which sizes cannot use; a scale that is not finite
    // falls back to one.
    Vector3 as{std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)};
    if (!finite(as)) as = Vector3::one();
    float maxS = std::max({as.x, as.y, as.z});
    auto bad = [&](const char* what) {
        Debug::LogWarning("Physics: collider on '{}' has a bad {}; it is ignored", c->name(), what);
        return false;
    };
    switch (c->kind_) {
        case Collider::Kind::Box: {
            Vector3 s = static_cast<BoxCollider*>(c)->size;
            // Bullet takes half extents: size (2, 1, 4) at scale one gives (1, 0.5, 2), and the
            // volume 8 * 1 * 0.5 * 2 = 8 is again that of the full box.
            Vector3 he = Vector3::Scale(s, as) * 0.5f;
            if (!finite(he) || he.x <= 0.f || he.y <= 0.f || he.z <= 0.f) return bad("size");
            ci.shape = std::make_unique<btBoxShape>(toBt(he));
            ci.volume = 8.f * he.x * he.y * he.z;
            break;
        }
        case Collider::Kind::Sphere: {
            // A sphere cannot be stretched, so the largest axis decides: radius 0.5 under scale
            // (1, 2, 1) becomes 1.
            float r = static_cast<SphereCollider*>(c)->radius * maxS;
            if (!std::isfinite(r) || r <= 0.f) return bad("radius");
            ci.shape = std::make_unique<btSphereShape>(r);
            ci.volume = 4.18879f * r * r * r;
            break;
        }
        case Collider::Kind::Capsule: {
            auto* cap = static_cast<CapsuleCollider*>(c);
            int d = std::clamp(cap->direction, 0, 2);
            float axisScale = d == 0 ? as.x : (d == 1 ? as.y : as.z);
            float crossScale = d == 0 ? std::max(as.y, as.z) : (d == 1 ? std::max(as.x, as.z) : std::max(as.x, as.y));
            float r = cap->radius * crossScale;
            float h = cap->height * axisScale;
            if (!std::isfinite(r) || !std::isfinite(h) || r <= 0.f) return bad("radius");
            // Bullet wants the length of the cylinder without its caps. Height 2 and radius 0.5
            // give 1; height 0.8 with the same radius would give -0.2 and is held at 0, which
            // leaves a sphere.
            float cyl = std::max(0.f, h - 2.f * r);
            if (d == 0) ci.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (d == 1) ci.shape = std::make_unique<btCapsuleShape>(r, cyl);
            else ci.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            ci.volume = 3.14159f * r * r * (cyl + 1.3333f * r);
            break;
        }
        case Collider::Kind::Mesh: {
            auto* mc = static_cast<MeshCollider*>(c);
            if (!mc->mesh) return bad("mesh");
            const CollisionMesh& m = *mc->mesh;
            const CollisionTree* tree = m.tree_.get();
            if (tree && !tree->matches(m)) {
                Debug::LogWarning("Physics: the mesh of '{}' changed after its tree was built; it is built again",
                                  c->name());
                tree = nullptr;
            }
            std::unique_ptr<btBvhTriangleMeshShape> tri;
            if (tree) {
                // Built off the frame: wrap the finished tree, whose bounds are known.
                if (tree->fault) return bad(tree->fault);
                // The last argument tells Bullet not to build a tree of its own. The one set next
                // is only borrowed from the prototype, which lives as long as the mesh does.
                tri = std::make_unique<btBvhTriangleMeshShape>(tree->array.get(), true, false);
                tri->setOptimizedBvh(tree->prototype->getOptimizedBvh());
            } else {
                if (const char* fault = meshFault(m)) return bad(fault);
                ci.meshArray = meshArrayOf(m);
                tri = std::make_unique<btBvhTriangleMeshShape>(ci.meshArray.get(), true);
            }
            // Keeps the triangles, and a prepared tree with them, alive for as long as the shape
            // uses them, even if the component is given another mesh.
            ci.meshRef = mc->mesh;
            // Uses the signed scale, unlike the other shapes: a mirrored mesh differs from the
            // original, while a mirrored box or sphere does not.
            tri->setLocalScaling(toBt(sc));
            ci.shape = std::move(tri);
            ci.volume = 0.f;
            break;
        }
        case Collider::Kind::Wheel:
            break;
    }
    if (ci.shape) ci.shape->setUserPointer(c);
    ci.needsBuild = false;
    return true;
}

// Undoes attach() and may be called on a collider that has neither object nor body. The shape is
// kept, so a mere change of owner can use it again. The body pointer is cleared last because the
// steps before it need it.
void PhysicsWorld::detach(Collider* c) {
    ColliderImpl& ci = *c->impl_;
    if (ci.object) {
        // Bullet's ignore lists keep bare pointers: take this object out of its body's.
        if (ci.body && ci.body->impl_->rb) ci.body->impl_->rb->setIgnoreCollisionCheck(ci.object.get(), false);
        world_->removeCollisionObject(ci.object.get());
        ci.object.reset();
    }
    if (Rigidbody* b = ci.body) {
        BodyImpl& bi = *b->impl_;
        auto it = std::find(bi.solids.begin(), bi.solids.end(), c);
        if (it != bi.solids.end()) {
            // The compound holds a bare pointer to the child shape, which buildShape() may free
            // next, so it is taken out here without waiting for the rebuild.
            if (bi.compound && ci.shape) bi.compound->removeChildShape(ci.shape.get());
            bi.solids.erase(it);
            bi.dirty = true;
        }
        bi.triggers.erase(std::remove(bi.triggers.begin(), bi.triggers.end(), c), bi.triggers.end());
        if (c->kind_ == Collider::Kind::Wheel)
            bi.wheels.erase(std::remove(bi.wheels.begin(), bi.wheels.end(), static_cast<WheelCollider*>(c)),
                            bi.wheels.end());
        structureDirty_ = true;
    }
    ci.body = nullptr;
}

// Expects a detached collider and settles what it becomes: a wheel on its body's list, a solid
// that rebuildBody() adds to the compound, or an object of its own for static colliders and
// triggers. Whatever fits none of these is marked ignored.
void PhysicsWorld::attach(Collider* c, Rigidbody* owner) {
    ColliderImpl& ci = *c->impl_;
    ci.body = owner;
    ci.ignored = false;
    if (c->kind_ == Collider::Kind::Wheel) {
        ci.needsBuild = false;
        if (!owner) {
            ci.ignored = true;
            Debug::LogWarning("Physics: wheel collider on '{}' has no rigid body above it", c->name());
            return;
        }
        owner->impl_->wheels.push_back(static_cast<WheelCollider*>(c));
        owner->impl_->dirty = true;
        return;
    }
    if (ci.needsBuild || !ci.shape) {
        if (!buildShape(c)) {
            ci.ignored = true;
            // Otherwise each later flush that meets this collider under the same owner would try
            // the bad shape and log the warning again.
            ci.needsBuild = false;
            return;
        }
    }
    if (c->kind_ == Collider::Kind::Mesh && owner) {
        ci.ignored = true;
        Debug::LogWarning("Physics: mesh collider on '{}' is under a rigid body; only static meshes are supported",
                          c->name());
        return;
    }
    if (!c->isTrigger && owner) {
        owner->impl_->solids.push_back(c);
        owner->impl_->dirty = true;
        return;
    }
    // Own collision object: a static collider or a trigger volume.
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(ci.shape.get());
    btTransform pose = poseOf(c->transform());
    // The centre is in the object's own units, so it is scaled before the pose turns it: (0, 1, 0)
    // under scale 2 ends up 2 m along the object's up axis.
    pose.setOrigin(pose * toBt(Vector3::Scale(c->center, c->transform().lossyScale())));
    obj->setWorldTransform(pose);
    ci.lastPos = c->transform().position();
    ci.lastRot = c->transform().rotation();
    const PhysicMaterial* m = c->sharedMaterial.get();
    obj->setFriction(m ? m->friction : kDefaultFriction);
    obj->setRestitution(m ? m->bounciness : 0.f);
    int group, mask;
    if (c->isTrigger) {
        obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                               (owner ? 0 : btCollisionObject::CF_STATIC_OBJECT));
        group = owner ? G_TRIGGER_BODY : G_TRIGGER_STATIC;
        mask = owner ? kMaskTriggerBody : kMaskTriggerStatic;
        ci.tag = ObjTag{ObjKind::Trigger, c, owner};
        if (owner) owner->impl_->triggers.push_back(c);
        // Adding a trigger does not mark the body dirty, so a body that already exists is told
        // here to ignore it. If the body is yet to be built, rebuildBody() makes the same link. It
        // is set on both sides because each object keeps its own list.
        if (owner && owner->impl_->rb) {
            obj->setIgnoreCollisionCheck(owner->impl_->rb.get(), true);
            owner->impl_->rb->setIgnoreCollisionCheck(obj.get(), true);
        }
    } else {
        obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        group = G_STATIC;
        mask = kMaskStatic;
        ci.tag = ObjTag{ObjKind::Static, c, nullptr};
    }
    // Static objects sleep: Bullet leaves their bounds alone until we move them.
    obj->setActivationState(owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    obj->setUserPointer(&ci.tag);
    world_->addCollisionObject(obj.get(), group, mask);
    ci.object = std::move(obj);
    // Comes after the move above, since it reads the object from ci.
    updateStaticBounds(c);
}

void PhysicsWorld::updateStaticBounds(Collider* c) {
    ColliderImpl& ci = *c->impl_;
    world_->updateSingleAabb(ci.object.get());
    if (c->kind_ != Collider::Kind::Mesh || !ci.object->getBroadphaseHandle()) return;
    // Roads and terrain reach a few metres higher in the broadphase, so that a car riding
    // on its wheels keeps its pair with the road instead of making and breaking it
    // (which costs Bullet an allocation each time).
    btVector3 lo, hi;
    ci.shape->getAabb(ci.object->getWorldTransform(), lo, hi);
    hi.setY(hi.y() + 3.f);
    // Has to follow updateSingleAabb(), which would put the tight box back. A tile whose top is at
    // y = 10 reaches 13 here; only the broadphase box grows, not the surface that is hit.
    broadphase_->setAabb(ci.object->getBroadphaseHandle(), lo, hi, dispatcher_.get());
}

// Makes the Bullet body anew from the component's fields, the solids and the wheels. The velocity
// of a live body is carried over; one that has none starts from the pending values, where
// unregisterBody() left its last motion.
void PhysicsWorld::rebuildBody(Rigidbody* b) {
    BodyImpl& bi = *b->impl_;
    bi.dirty = false;
    btVector3 lin = toBt(b->pendingVelocity_), ang = toBt(b->pendingAngular_);
    if (bi.rb) {
        lin = bi.rb->getLinearVelocity();
        ang = bi.rb->getAngularVelocity();
        if (bi.inWorld) world_->removeRigidBody(bi.rb.get());
        bi.inWorld = false;
        // The triggers' ignore lists hold the old body's bare pointer, so it is taken out before
        // that body is freed. The new body is entered near the end.
        for (Collider* t : bi.triggers)
            if (t->impl_->object) t->impl_->object->setIgnoreCollisionCheck(bi.rb.get(), false);
    }
    bi.rb.reset();
    bi.compound.reset();

    Transform& tr = b->transform();
    btTransform frame(toBt(tr.rotation()), toBt(tr.position()));
    btTransform inv = frame.inverse();
    // Child poses in the body's frame and the centre of the collider volumes.
    btVector3 centroid(0, 0, 0);
    float vol = 0.f;
    for (Collider* c : bi.solids) {
        Transform& ct = c->transform();
        // TransformPoint() applies the scale to the centre, while the frame itself is only
        // rotation and position, so the result is a rigid pose in metres.
        btTransform w(toBt(ct.rotation()), toBt(ct.TransformPoint(c->center)));
        c->impl_->localInBody = inv * w;
        c->impl_->followKnown = false;
        // Each solid weighs in by volume: 8 at x = 0 and 2 at x = 5 give (0 + 10) / 10 = 1.
        // Without solids the volume is zero, the division is skipped and the centre stays at the
        // object's origin.
        centroid += c->impl_->localInBody.getOrigin() * c->impl_->volume;
        vol += c->impl_->volume;
    }
    if (vol > 0.f) centroid /= vol;
    bi.comLocal = b->customCom_ ? toBt(b->com_) : centroid;
    // Lets the computed centre be read from com_; customCom_ stays false, so the next rebuild
    // works it out afresh.
    if (!b->customCom_) b->com_ = toLj(bi.comLocal);

    bi.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(bi.solids.size()));
    // Bullet takes a body's origin as its centre of mass. The children are therefore moved back by
    // that centre and the body's world transform forward by it, which leaves each shape where it
    // was. Anything that turns the body's pose into the object's has to undo this shift.
    btTransform shift(btQuaternion::getIdentity(), -bi.comLocal);
    for (Collider* c : bi.solids) bi.compound->addChildShape(shift * c->impl_->localInBody, c->impl_->shape.get());
    btCollisionShape* shape = bi.compound.get();
    bool noSolids = bi.solids.empty();
    if (noSolids) {
        // A body with only wheels or triggers still needs a shape for its inertia. This small
        // sphere serves, and the no-response flag below keeps it from pushing anything.
        if (!bi.placeholder) bi.placeholder = std::make_unique<btSphereShape>(0.05f);
        shape = bi.placeholder.get();
    }
    // Bullet reads zero mass as immovable, which suits a kinematic body; the lower limit keeps a
    // dynamic one from becoming so by a mass of zero or less.
    float mass = b->kinematic_ ? 0.f : std::max(b->mass_, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.f) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    // A compound has a single friction and bounciness, so the first solid's material stands for
    // the whole body.
    const PhysicMaterial* m = noSolids ? nullptr : bi.solids.front()->sharedMaterial.get();
    info.m_friction = m ? m->friction : kDefaultFriction;
    info.m_restitution = m ? m->bounciness : 0.f;
    bi.rb = std::make_unique<btRigidBody>(info);
    btRigidBody* rb = bi.rb.get();
    rb->setWorldTransform(frame * btTransform(btQuaternion::getIdentity(), bi.comLocal));
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    rb->setActivationState(DISABLE_DEACTIVATION);
    rb->setUserPointer(&bi.tag);
    bi.tag = ObjTag{ObjKind::Body, nullptr, b};
    int flags = rb->getCollisionFlags();
    if (b->kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (noSolids) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rb->setCollisionFlags(flags);
    // Bullet multiplies velocity by (1 - damping) to the power of dt, so this form makes it decay
    // as exp(-drag * dt) at any step length. Drag 1 becomes damping 0.632, and after one second
    // about 37 % of the speed is left.
    rb->setDamping(1.f - std::exp(-std::max(0.f, b->drag_)), 1.f - std::exp(-std::max(0.f, b->angularDrag_)));
    rb->setAngularFactor(b->freezeRotation_ ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
    if (b->kinematic_) {
        world_->addRigidBody(rb, G_KINEMATIC, kMaskKinematic);
    } else {
        world_->addRigidBody(rb, G_DYNAMIC, kMaskDynamic);
        // Done after adding, because addRigidBody() gives the body the world's gravity. The flag
        // also keeps it out of later changes to the world's gravity.
        if (!b->useGravity_) {
            rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(btVector3(0, 0, 0));
        }
        rb->setLinearVelocity(lin);
        rb->setAngularVelocity(b->freezeRotation_ ? btVector3(0, 0, 0) : ang);
    }
    bi.inWorld = true;
    bi.lastGood = rb->getWorldTransform();
    bi.writtenPos = tr.position();
    bi.writtenRot = tr.rotation();
    for (Collider* t : bi.triggers)
        if (t->impl_->object) {
            t->impl_->object->setIgnoreCollisionCheck(rb, true);
            rb->setIgnoreCollisionCheck(t->impl_->object.get(), true);
        }
    for (WheelCollider* w : bi.wheels) {
        Transform& wt = w->transform();
        // Relative to the object's frame, not to Bullet's shifted origin, so a new centre of mass
        // does not move the mount.
        w->st_->localMount = inv * btTransform(toBt(wt.rotation()), toBt(wt.TransformPoint(w->center)));
    }
}

// Settles every queued collider first and only then rebuilds the dirty bodies, so a car with
// twenty changed colliders is rebuilt once, with its lists complete.
void PhysicsWorld::flush() {
    if (!structureDirty_) return;
    structureDirty_ = false;
    for (size_t i = 0; i < pending_.size(); ++i) {
        Collider* c = pending_[i];
        if (!c->impl_->registered) continue;
        Rigidbody* owner = findOwner(c);
        if (owner == c->impl_->body && !c->impl_->needsBuild) continue;
        // Marks the old body dirty when it loses a solid, so both the old and the new owner are
        // rebuilt in the loop below.
        detach(c);
        attach(c, owner);
    }
    pending_.clear();
    for (Rigidbody* b : bodies_)
        if (b->impl_->dirty) rebuildBody(b);
    // Cleared a second time because detach() sets it during the work above; left set, it would
    // make the next flush run for nothing.
    structureDirty_ = false;
}

}  // namespace lj
