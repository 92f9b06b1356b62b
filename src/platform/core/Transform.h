#pragma once
// Position, rotation and scale of a game object, and its place in the hierarchy.
#include "platform/math/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace lj {

class GameObject;
enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Local values (relative to the parent).
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalPosition(const Vector3& p);
    void setLocalRotation(const Quaternion& q);
    void setLocalScale(const Vector3& s);
    void setLocalEulerAngles(const Vector3& e) { setLocalRotation(Quaternion::Euler(e)); }

    // World values.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const;
    void setPosition(const Vector3& p);
    void setRotation(const Quaternion& q);
    void setEulerAngles(const Vector3& e) { setRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    const glm::mat4& localToWorldMatrix() const;
    // Goes up each time the world matrix is recomputed after a move (of this transform or
    // an ancestor): a reader that kept something derived from the matrix compares it.
    uint64_t worldVersion() const {
        updateWorld();
        return worldVersion_;
    }
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

    void Translate(const Vector3& v, Space space = Space::Self);
    void Rotate(const Vector3& eulers, Space space = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    // Hierarchy. Children keep their order; a child's index is its place among siblings.
    Transform* parent() const { return parent_; }
    Transform& root();
    // Re-parents; with keepWorld the world pose is kept, else the local values are.
    // A parent that is this transform or one of its descendants is refused with an error.
    void SetParent(Transform* parent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    // The child at `index`, or nullptr (with a warning) when out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A direct child by name, or by a path of names "a/b/c".
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;
    // This transform and every descendant, depth-first, parents before children.
    std::vector<Transform*> descendants() const;
    template <class F>
    void forEachDescendant(F&& f) const {
        for (Transform* c : children_) {
            f(*c);
            c->forEachDescendant(f);
        }
    }

    // Set whenever this transform or an ancestor moves; systems clear it after reading.
    bool hasChanged = false;

    // A transform whose own local position a system derives something from (a widget's
    // anchored position): every change of it, here or on any other watched transform,
    // advances watchedMoves(). Rotations and scales are read live and not counted.
    void watchLocalMoves() { watched_ = true; }
    static uint64_t watchedMoves() { return s_watchedMoves; }

private:
    friend class GameObject;
    friend class Engine;
    void markDirty();
    void updateWorld() const;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();

    mutable bool dirty_ = true;
    mutable glm::mat4 world_{1.f};
    mutable uint64_t worldVersion_ = 0;
    mutable Quaternion worldRotation_;
    bool watched_ = false;
    static inline uint64_t s_watchedMoves = 1;
};

}  // namespace lj
