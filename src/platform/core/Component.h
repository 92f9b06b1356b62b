#pragma once
// Components: the behaviour attached to game objects.
//
// Callbacks, each called only while the component is enabled and its object active:
//   Awake        once, when created (or when its object first becomes active)
//   OnEnable     when it becomes enabled and active
//   Start        once, before its first Update
//   FixedUpdate  every physics step
//   Update       every frame
//   LateUpdate   every frame after all Updates
//   OnTrigger*   when a collider enters, stays in or leaves a trigger volume
//   OnDisable    when disabled, deactivated or destroyed
//   OnDestroy    when removed
//   OnApplicationPause(paused) when the application is paused or resumed
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/math/Math.h"

#include <cstddef>
#include <new>
#include <span>
#include <string>
#include <string_view>

namespace lj {

class GameObject;
class Transform;
class Collider;
class Component;

// An operation a component offers by name (delayed calls, messages, animation events).
struct Operation {
    std::string_view name;
    void (*call)(Component&);
};

namespace detail {
template <class C>
struct MemberOf;
template <class C>
struct MemberOf<void (C::*)()> {
    using type = C;
};
}  // namespace detail

// Builds an operation table entry from a member: operation<&Lamp::Toggle>("Toggle").
template <auto M>
constexpr Operation operation(std::string_view name) {
    using C = typename detail::MemberOf<decltype(M)>::type;
    return Operation{name, [](Component& c) { (static_cast<C&>(c).*M)(); }};
}

class Component : public Object {
public:
    // Which frame callbacks the engine calls; engine-side components that need none
    // return 0 so the frame loop does not visit them.
    enum Callbacks : unsigned { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAll = 7 };

    Component() = default;
    ~Component() override;

    // Component storage is kept on a shelf by size when a component is freed, and the next
    // component of that size takes it back: a pooled traffic car gets a fresh brain at every
    // spawn, and that must not cost a heap allocation each time. The component is built anew
    // from its defaults and gets a new identity, so handles to the old one read empty.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // Over-aligned components go to the heap as usual.
    static void* operator new(std::size_t size, std::align_val_t al) { return ::operator new(size, al); }
    static void operator delete(void* p, std::size_t size, std::align_val_t al) noexcept {
        ::operator delete(p, size, al);
    }
    // Puts `count` blocks for components of type T on the shelf ahead of use, and lets the
    // shelf keep that many more of that size from then on (within kMostShelvedPerSize): for
    // a pool that will give each of its copies a T while driving.
    template <class T>
    static void shelveStorage(std::size_t count) {
        if constexpr (alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) shelveBlocks(sizeof(T), count);
    }
    // The most blocks of one size the shelf keeps, and with storage put aside.
    static constexpr unsigned kShelvedPerSize = 64;
    static constexpr unsigned kMostShelvedPerSize = 1024;
    // Blocks kept on this thread's shelf now (for tests).
    static std::size_t shelvedBlocks();

    // Components live only on objects (AddComponent); one made on its own has none.
    GameObject& gameObject() const {
        LJ_ASSERT(gameObject_ != nullptr, "a component used outside any game object");
        return *gameObject_;
    }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Enabled, object active in the hierarchy, awake and not destroyed.
    bool isActiveAndEnabled() const { return live_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Timed routines run on this component's object.
    RoutineHandle startRoutine(Routine r);
    void stopRoutine(const RoutineHandle& h) { h.stop(); }
    void stopAllRoutines();

    // Delayed and repeating calls by operation name (see operations()).
    void Invoke(std::string_view op, float delay);
    void InvokeRepeating(std::string_view op, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view op);
    bool IsInvoking(std::string_view op) const;
    bool IsInvoking() const;

    // The operations this component offers by name. Override with a static table.
    virtual std::span<const Operation> operations() const { return {}; }
    // Calls the named operation; false when this component has none of that name.
    bool callOperation(std::string_view op);

    virtual unsigned callbacks() const { return kAll; }

    // Lifecycle (public so that engine services can deliver them; game code never calls them).
    // The base FixedUpdate/Update/LateUpdate tell the engine, the first time they run, that
    // this component has no such callback, so the frame stops visiting it for that step.
    // An override therefore never calls the base version.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { callbackMask_ &= ~kFixedUpdate; }
    virtual void Update() { callbackMask_ &= ~kUpdate; }
    virtual void LateUpdate() { callbackMask_ &= ~kLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnApplicationPause(bool) {}

    bool started() const { return started_; }

    // A part with no game of its own (a mesh, a solid collider). When a scene is unloaded,
    // its objects made only of such parts leave a share a frame over the frames after,
    // while the rest leaves at once.
    virtual bool inert() const { return false; }

private:
    static void shelveBlocks(std::size_t size, std::size_t count);
    friend class GameObject;
    friend class Engine;
    friend class ConstructionBatch;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable delivered and OnDisable not yet
    bool cleaned_ = false;
    unsigned callbackMask_ = kAll;
};

// The base of the game's behaviours.
class Behaviour : public Component {};

}  // namespace lj
