#pragma once
// The engine: owns every object and runs the frame.
//
// One frame, in this order:
//   1. Input is polled.
//   2. Physics steps, as many fixed steps as the accumulated time asks (bounded): each
//      runs every FixedUpdate, then the physics world's step, then the trigger callbacks
//      collected during it, then routines waiting for the fixed step.
//   3. Start of components that have not started, then every Update.
//   4. Routines waiting a frame or seconds are resumed; delayed and repeating calls
//      that are due are made.
//   5. LateUpdate.
//   6. Rendering: each camera, then the user interface.
//   7. Routines waiting for the end of the frame (screen capture happens here).
//   8. Destroyed objects are removed and scene loads and unloads are applied.
// While a load holds the game (SceneManager::gameHeld) a frame is only 6, 8 and the load's
// next step: no input, no clock, no object moves.
#include "platform/core/Application.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lj {

// A service that takes part in the frame (input, physics, rendering, audio).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void pollInput() {}                  // step 1
    virtual void physicsStep(float /*dt*/) {}    // step 2, after FixedUpdate: step and triggers
    virtual void render() {}                     // step 6
    virtual void endOfFrame() {}                 // step 7, after end-of-frame routines
    virtual void afterCleanup() {}               // after step 8
    virtual void onObjectDestroyed(GameObject&) {}
    virtual void applicationPause(bool /*paused*/) {}  // after the components' OnApplicationPause
    virtual void onReset() {}
};

class Engine {
public:
    static Engine& instance();

    // Runs one frame of `unscaledDelta` seconds of real time.
    void frame(float unscaledDelta);
    // Runs frames of `dt` until `seconds` of unscaled time have passed.
    void advance(float seconds, float dt = 1.f / 60.f);

    // Destroys every object and scene, resets the clock, the routines, the delayed
    // calls and every class-wide state registered with addResetHook.
    void reset();
    static void addResetHook(std::function<void()> hook);

    void addSystem(EngineSystem* s);
    void removeSystem(EngineSystem* s);

    void applicationPause(bool paused);

    size_t objectCount() const { return objects_.size(); }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // Delayed calls by operation name.
    void invoke(Component* c, std::string_view op, float delay, float rate);
    void cancelInvoke(const Component* c, std::string_view op);  // empty op: all of c's
    bool isInvoking(const Component* c, std::string_view op) const;

    // Tag registry.
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;

    // Engine internals used by GameObject and SceneManager.
    GameObject& createObject(std::string name, Transform* parent);
    void registerComponent(Component* c);
    void markDestroy(GameObject* go);
    void markDestroy(Component* c);
    void scheduleDestroy(GameObject* go, float delay);
    void wake(Component* c);
    void refreshLive(Component* c);
    void tagChanged(GameObject* go, const std::string& oldTag);
    void removeNow(GameObject* go);  // used by scene unloads: removes the subtree at once
    // Counts changes of the object tree: objects made, parented, reordered, switched on or
    // off, destroyed; components added, enabled or disabled. What keeps results derived
    // from the tree (the UI's layout) compares it to know when to look again.
    uint64_t structureVersion() const { return structure_; }
    void structureChanged() { ++structure_; }
    void cleanup();
    // The same, for a scene's unload: the dead objects leave the game at once (no handle,
    // search or system finds them, their OnDisable and OnDestroy have run) but their memory
    // is freed a few milliseconds a frame after (freeing a chunk's thousands of objects and
    // meshes was most of a 15-20 ms frame).
    void cleanupFreeingLater();
    size_t retiredCount() const { return retired_.size() - retiredFreed_; }
    int constructionDepth = 0;
    std::vector<Component*> pendingWake;

private:
    Engine();
    uint64_t structure_ = 1;
    void runFixed();
    void runPhase(std::vector<Component*>& list, unsigned mask, void (Component::*fn)());
    void runStarts();
    void runInvokes();
    void processDelayedDestroys();
    void destroyComponentNow(Component* c);

    std::vector<std::unique_ptr<GameObject>> objects_;
    // Objects out of the game whose memory is freed later, front first, and how many are.
    std::vector<std::unique_ptr<GameObject>> retired_;
    size_t retiredFreed_ = 0;
    bool retireDead_ = false;
    void freeRetired(double budgetMs);
    // Components that may have each frame callback, in creation order. One without it
    // drops out of a list the first time the base (empty) callback runs.
    std::vector<Component*> fixedUpdaters_, updaters_, lateUpdaters_;
    std::vector<Component*> all_;  // every component, for application pause
    std::vector<Component*> unstarted_;
    std::vector<Component*> startBatch_;  // the list being started now
    std::vector<EngineSystem*> systems_;
    bool needsCleanup_ = false;

    struct Invocation {
        Component* target;
        std::string op;
        double due;
        float rate;  // <= 0: once
        bool cancelled = false;
    };
    std::vector<Invocation> invokes_;
    struct DelayedDestroy {
        Ref<GameObject> go;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::pair<std::string, std::vector<GameObject*>>> tags_;
};

}  // namespace lj
