/*
 * Applies changes to one object's state and passes their effects to the engine, which holds the
 * object list, the tag registry and the queue of components waiting to wake. Activity and scene
 * changes run down the transform tree by recursion. A new component is attached and registered
 * first. It is then woken at once, or held back while a scene is being built or a
 * ConstructionBatch is open.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Engine.h"

namespace lj {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, Transform* parent) {
    return Engine::instance().createObject(std::move(name), parent);
}

// The object already carries the new tag when the engine is told, so the old one is saved first
// and passed along.
void GameObject::setTag(std::string t) {
    if (t == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(t);
    Engine::instance().tagChanged(this, old);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    Engine::instance().structureChanged();
    activeSelf_ = active;
    Transform* p = transform_.parent();
    // A root counts as having an active parent. Under an inactive parent, SetActive(true) sets
    // only activeSelf_: the result stays false and nothing wakes until the parent's own switch
    // recurses down here.
    refreshActive(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // An unchanged result ends the walk, since nothing below depends on anything else that
    // changed.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Engine& e = Engine::instance();
    e.structureChanged();
    // Index loop: a callback may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed()) continue;
        if (!now) RoutineScheduler::instance().stopAll(c);
        // Wakes components that were attached, or left a batch, while the object was inactive.
        // During construction the first wake is left to the batch or the scene.
        if (now && !c->awoken_ && e.constructionDepth == 0 && !(scene_ && scene_->isBuilding()))
            e.wake(c);
        else
            e.refreshLive(c);
    }
    // Children may be re-parented by callbacks: walk by index, reading the list afresh each
    // step (no copy, so switching an object on or off does not allocate). A child moved
    // away is its new parent's; one seen twice is left as it is the second time.
    for (size_t i = 0; i < transform_.children().size(); ++i)
        transform_.children()[i]->gameObject().refreshActive(activeInHierarchy_);
}

void GameObject::setSceneRecursive(Scene* s) {
    scene_ = s;
    for (Transform* c : transform_.children()) c->gameObject().setSceneRecursive(s);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    Engine::instance().structureChanged();
    // Owner and mask are filled in before registerComponent receives the component.
    raw->gameObject_ = this;
    raw->callbackMask_ = raw->callbacks();
    // A component added to a dying object inherits the mark: it is registered, but never queued or
    // woken here.
    if (destroyMarked_) raw->destroyMarked_ = true;
    components_.push_back(std::move(c));
    Engine& e = Engine::instance();
    e.registerComponent(raw);
    if (raw->destroyMarked_) return;
    // A building scene takes precedence over an open batch, so a prefab made inside one waits for
    // the scene. With neither, a component on an inactive object is not queued; refreshActive
    // wakes it later.
    if (scene_ && scene_->isBuilding())
        scene_->pending_.push_back(raw);
    else if (e.constructionDepth > 0)
        e.pendingWake.push_back(raw);
    else if (activeInHierarchy_)
        e.wake(raw);
}

int GameObject::SendMessage(std::string_view op) const {
    int n = 0;
    // The size is read afresh each turn, so an operation may add components, and those are called
    // too.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->destroyed() && c->callOperation(op)) ++n;
    }
    return n;
}

GameObject* GameObject::Find(std::string_view name) {
    for (auto& o : Engine::instance().objects())
        if (o->activeInHierarchy_ && !o->destroyed() && o->name_ == name &&
            !(o->scene_ && o->scene_->isBuilding()))
            return o.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) { return Engine::instance().findWithTag(tag); }

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    return Engine::instance().findAllWithTag(tag);
}

void GameObject::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) {
    Engine::instance().findAllWithTag(tag, out);
}

GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    if (!prefab.build) {
        Debug::LogError("Instantiate: template '{}' has no builder", prefab.name);
        return nullptr;
    }
    GameObject* go;
    {
        // The inner scope closes the batch before the return, after parent and position are set.
        // If this is the outermost batch, waking happens there.
        ConstructionBatch batch;
        go = &prefab.build(parent);
        if (parent && go->transform().parent() != parent) go->transform().SetParent(parent, false);
        go->transform().SetPositionAndRotation(position, rotation);
    }
    return go;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    if (!prefab.build) {
        Debug::LogError("Instantiate: template '{}' has no builder", prefab.name);
        return nullptr;
    }
    GameObject* go;
    {
        ConstructionBatch batch;
        go = &prefab.build(parent);
        if (parent && go->transform().parent() != parent) go->transform().SetParent(parent, false);
    }
    return go;
}

void Destroy(GameObject* go) {
    if (go) Engine::instance().markDestroy(go);
}
void Destroy(Component* c) {
    if (c) Engine::instance().markDestroy(c);
}
void Destroy(GameObject* go, float delay) {
    if (!go) return;
    // Written as a negation so that zero, negative and NaN delays all mark at once.
    if (!(delay > 0.f))
        Engine::instance().markDestroy(go);
    else
        Engine::instance().scheduleDestroy(go, delay);
}

ConstructionBatch::ConstructionBatch() { ++Engine::instance().constructionDepth; }

ConstructionBatch::~ConstructionBatch() {
    Engine& e = Engine::instance();
    // Only the outermost batch wakes anything: with two nested, the inner end takes the depth from
    // 2 to 1 and returns.
    if (--e.constructionDepth > 0) return;
    // Wake in creation order; Awake may create more (woken at once, depth is 0 now).
    std::vector<Component*> pending;
    // Emptying the shared queue first lets an Awake open its own batch without changing the list
    // being walked.
    pending.swap(e.pendingWake);
    for (Component* c : pending) {
        // An earlier Awake may have destroyed this one, or woken it by activating its object.
        if (c->destroyed() || c->awoken_) continue;
        if (c->gameObject().activeInHierarchy()) e.wake(c);
    }
}

}  // namespace lj
