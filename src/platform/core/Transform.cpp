/*
 * Holds each object's position, rotation and scale relative to its parent and works out world
 * values only when they are read. Setters store local values and mark the subtree dirty; world
 * readers refresh the ancestors first, then cache a matrix and a rotation. World setters convert
 * into the parent's space, so nothing but local values is ever the source. Reparenting also keeps
 * the scene's root list, the owner's scene and its active state in step with the tree.
 */
#include "platform/core/Transform.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace lj {

// Must follow every change to a local value or parent link. It relies on one rule: below a dirty
// transform all are dirty, so the walk can stop marking there.
void Transform::markDirty() {
    hasChanged = true;
    if (dirty_) {
        // Descendants of a dirty transform are dirty already, but may not have the flag.
        forEachDescendant([](Transform& t) { t.hasChanged = true; });
        return;
    }
    dirty_ = true;
    for (Transform* c : children_) c->markDirty();
}

void Transform::updateWorld() const {
    if (!dirty_) return;
    // Applied right to left: scale, rotation, translation. With scale 2, no rotation and position
    // (5,0,0), the point (1,0,0) lands at (7,0,0).
    glm::mat4 local = glm::translate(glm::mat4(1.f), glm::vec3(localPosition_)) *
                      glm::mat4_cast(glm::quat(localRotation_)) * glm::scale(glm::mat4(1.f), glm::vec3(localScale_));
    if (parent_) {
        // Reading the parent cleans it first, so a clean transform never sits below a dirty one.
        world_ = parent_->localToWorldMatrix() * local;
        // Kept apart from the matrix, whose axes also carry scale.
        worldRotation_ = (parent_->rotation() * localRotation_).normalized();
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    // Counts recomputations, not changes: several sets before one read raise it once.
    ++worldVersion_;
}

void Transform::setLocalPosition(const Vector3& p) {
    // Setting an equal position is not counted as a move here, while setPosition counts every
    // call.
    if (watched_ && localPosition_ != glm::vec3(p)) ++s_watchedMoves;
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(const Quaternion& q) {
    localRotation_ = q.normalized();
    markDirty();
}
void Transform::setLocalScale(const Vector3& s) {
    localScale_ = s;
    markDirty();
}

const glm::mat4& Transform::localToWorldMatrix() const {
    updateWorld();
    return world_;
}

Vector3 Transform::position() const {
    updateWorld();
    return Vector3(world_[3][0], world_[3][1], world_[3][2]);
}

Quaternion Transform::rotation() const {
    updateWorld();
    return worldRotation_;
}

// Multiplies the local scales up the chain, leaving rotations out: 2 under a parent of 3 gives 6.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void Transform::setPosition(const Vector3& p) {
    if (watched_) ++s_watchedMoves;
    if (parent_) {
        // Under an unrotated parent at (10,0,0) with scale 2, world (14,0,0) becomes local
        // (2,0,0).
        glm::vec4 l = glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(glm::vec3(p), 1.f);
        localPosition_ = Vector3(l.x, l.y, l.z);
    } else {
        localPosition_ = p;
    }
    markDirty();
}

void Transform::setRotation(const Quaternion& q) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q.normalized();
    markDirty();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    setPosition(p);
    setRotation(q);
}

void Transform::Translate(const Vector3& v, Space space) {
    setPosition(position() + (space == Space::Self ? TransformDirection(v) : v));
}

void Transform::Rotate(const Vector3& eulers, Space space) {
    Quaternion q = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
    if (space == Space::Self)
        setLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
    else
        setRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    // Swings the offset from the point, then turns the object by the same rotation: half a turn
    // about y at the origin takes (1,0,0) to (-1,0,0).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
    if (d.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::LookRotation(d, worldUp));
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    glm::vec4 w = localToWorldMatrix() * glm::vec4(glm::vec3(p), 1.f);
    return Vector3(w.x, w.y, w.z);
}

// Needs an invertible matrix, so no scale on the chain may be zero.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    glm::vec4 l = glm::inverse(localToWorldMatrix()) * glm::vec4(glm::vec3(p), 1.f);
    return Vector3(l.x, l.y, l.z);
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    // The zero fourth component drops the translation; rotation and scale still apply.
    glm::vec4 w = localToWorldMatrix() * glm::vec4(glm::vec3(v), 0.f);
    return Vector3(w.x, w.y, w.z);
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    glm::vec4 l = glm::inverse(localToWorldMatrix()) * glm::vec4(glm::vec3(v), 0.f);
    return Vector3(l.x, l.y, l.z);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Counts a transform as its own child, which lets SetParent refuse itself with the same test.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    Engine::instance().structureChanged();
    if (parent && parent->IsChildOf(*this)) {
        Debug::LogError("SetParent: '{}' cannot become a child of itself or of its descendant '{}'",
                        owner_->name(), parent->gameObject().name());
        return;
    }
    // World values must be read before the links change, as afterwards they would come from the
    // new parent.
    Vector3 wp, ws;
    Quaternion wr;
    if (keepWorld) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    Scene* oldScene = owner_->scene();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else if (oldScene) {
        auto& r = oldScene->roots_;
        r.erase(std::remove(r.begin(), r.end(), owner_), r.end());
    }
    parent_ = parent;
    // An object detached to no parent stays in its scene and becomes a root there.
    Scene* newScene = parent ? parent->gameObject().scene() : oldScene;
    if (parent) {
        parent->children_.push_back(this);
    } else if (newScene) {
        newScene->roots_.push_back(owner_);
    }
    if (newScene != oldScene) owner_->setSceneRecursive(newScene);
    dirty_ = false;  // force a full re-mark below
    markDirty();
    // Without keepWorld the local values stand, so the object moves into the new parent's space.
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        // World scale 6 under a parent of 3 gives local 2. A parent axis near zero can't be
        // divided by, so the world value is used as the local one.
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
        setLocalScale(Vector3(safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)));
    }
    // A root counts as having an active parent.
    owner_->refreshActive(parent ? parent->gameObject().activeInHierarchy() : true);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Debug::LogWarning("GetChild: index {} out of range for '{}' ({} children)", index, owner_->name(),
                          childCount());
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

// Roots are numbered by their place in the scene's root list; without a scene the answer is 0.
int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* sib = nullptr;
    if (parent_) {
        sib = &parent_->children_;
        auto it = std::find(sib->begin(), sib->end(), this);
        return static_cast<int>(it - sib->begin());
    }
    if (Scene* s = owner_->scene()) {
        auto& r = s->roots_;
        return static_cast<int>(std::find(r.begin(), r.end(), owner_) - r.begin());
    }
    return 0;
}

// Does nothing for roots. The index counts siblings after this one is taken out: in A, B, C,
// moving A to 2 gives B, C, A.
void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    Engine::instance().structureChanged();
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

// The full count is one past the end once this child is removed, and the clamp makes it the last
// place.
void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? static_cast<int>(parent_->children_.size()) : 0); }

// Takes the first child of each name and never backtracks: for "a/b", a second "a" is not tried if
// the first has no "b". An empty path gives nullptr, and a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

// The list starts with this transform itself.
std::vector<Transform*> Transform::descendants() const {
    std::vector<Transform*> out{const_cast<Transform*>(this)};
    forEachDescendant([&](Transform& t) { out.push_back(&t); });
    return out;
}

}  // namespace lj
