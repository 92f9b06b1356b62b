#pragma once
// Game objects: a name, a tag, a layer, an active flag, a transform and components.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lj {

class Scene;

class GameObject final : public Object {
public:
    // Creates an object in the scene being built, or else the active scene; with a
    // parent, in the parent's scene.
    static GameObject& Create(std::string name = "GameObject", Transform* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t);
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    template <class T, class... A>
    T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first from this object; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Room for `n` components, so adding up to that many later does not grow the list
    // (a pooled object that is given components each time it comes out).
    void reserveComponents(size_t n) { components_.reserve(n); }

    // Calls the named operation on every component of this object that offers it.
    // Returns how many did; an object without it is left alone.
    int SendMessage(std::string_view op) const;

    // Active objects only, as the scene registry sees them.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    // The same into `out` (cleared first), reusing its storage: for callers that look
    // every few frames and must not allocate each time.
    static void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out);

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend class Component;
    explicit GameObject(std::string name);
    void attach(std::unique_ptr<Component> c);
    void refreshActive(bool parentActive);
    void setSceneRecursive(Scene* s);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Scene* scene_ = nullptr;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    size_t worldIndex_ = 0;  // place in the engine's object list
    bool cleaned_ = false;
};

// A template of objects: a builder that makes the object tree. Instantiate calls it,
// places the root, and only then wakes the new components, so a builder can set
// fields before Awake sees them.
struct Prefab {
    std::string name;
    std::function<GameObject&(Transform* parent)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);

// Removes at the end of the frame; callbacks stop at once.
void Destroy(GameObject* go);
void Destroy(Component* c);
void Destroy(GameObject* go, float delaySeconds);

// While one lives, new components wait for Awake until it ends (scene and prefab builds).
class ConstructionBatch {
public:
    ConstructionBatch();
    ~ConstructionBatch();
    ConstructionBatch(const ConstructionBatch&) = delete;
    ConstructionBatch& operator=(const ConstructionBatch&) = delete;
};

// ---- templates that need GameObject complete ----

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
        if (auto* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
        if (!includeInactive && !g.activeInHierarchy_) return;
        for (auto* t : g.GetComponents<T>()) out.push_back(t);
        for (Transform* c : g.transform_.children()) walk(c->gameObject());
    };
    walk(*this);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const { return gameObject_->GetComponentInChildren<T>(includeInactive); }
template <class T>
T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

inline Transform& Component::transform() const { return gameObject_->transform(); }
inline const std::string& Component::name() const { return gameObject_->name(); }
inline const std::string& Component::tag() const { return gameObject_->tag(); }
inline bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

}  // namespace lj
