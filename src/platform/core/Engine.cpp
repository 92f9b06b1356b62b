/*
 * Owns the game objects and drives the frames. A frame polls input, runs the fixed steps, delivers
 * Start, Update, delayed calls and LateUpdate, renders, then frees what was destroyed and lets
 * pending scene changes through. Destroying an object or component first marks it; cleanup later
 * delivers OnDisable and OnDestroy, takes it off the raw pointer lists, and then frees it or sets
 * it aside for freeRetired. A component goes live through wake and refreshLive, and runPhase calls
 * the live, started ones. Callbacks may create or destroy things, so the component loops go by
 * index.
 */
#include "platform/core/Engine.h"

#include "platform/core/FrameTimes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace lj {
namespace {
std::vector<std::function<void()>>& resetHooks() {
    static std::vector<std::function<void()>> h;
    return h;
}
constexpr int kMaxFixedStepsPerFrame = 20;
// What a frame spends freeing the objects of unloaded scenes.
constexpr double kRetiredFreeMsPerFrame = 3.0;
}  // namespace

Engine& Engine::instance() {
    static Engine e;
    return e;
}

Engine::Engine() = default;

void Engine::addResetHook(std::function<void()> hook) { resetHooks().push_back(std::move(hook)); }

void Engine::addSystem(EngineSystem* s) {
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void Engine::removeSystem(EngineSystem* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

// ---------------------------------------------------------------- objects

GameObject& Engine::createObject(std::string name, Transform* parent) {
    structureChanged();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    // The size before the push is the new object's own place. cleanup relies on this index to take
    // an object out without searching.
    go->worldIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    if (parent) {
        go->scene_ = parent->gameObject().scene();
        go->transform_.parent_ = parent;
        parent->children_.push_back(&go->transform_);
        go->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
        // A child made under a destroyed parent is marked too, so it goes along with the parent
        // its transform points to.
        if (parent->gameObject().destroyed()) go->destroyMarked_ = true;
    } else {
        // A scene under construction takes the new root ahead of the active scene.
        Scene* s = SceneManager::buildingScene();
        go->scene_ = s ? s : &SceneManager::GetActiveScene();
        go->scene_->roots_.push_back(go);
    }
    return *go;
}

void Engine::registerComponent(Component* c) {
    all_.push_back(c);
    // The mask decides which lists the component joins. When a base callback later clears its bit,
    // runPhase takes the component off that list.
    if (c->callbackMask_ & Component::kFixedUpdate) fixedUpdaters_.push_back(c);
    if (c->callbackMask_ & Component::kUpdate) updaters_.push_back(c);
    if (c->callbackMask_ & Component::kLateUpdate) lateUpdaters_.push_back(c);
}

void Engine::wake(Component* c) {
    if (c->awoken_ || c->destroyed()) return;
    // Set before the call, so a wake from inside Awake returns at once. refreshLive follows, which
    // puts OnEnable after Awake.
    c->awoken_ = true;
    c->Awake();
    refreshLive(c);
}

void Engine::refreshLive(Component* c) {
    bool should = c->awoken_ && c->enabled_ && !c->destroyed() && c->gameObject_->activeInHierarchy_;
    if (should == c->live_) return;
    structureChanged();
    // Stored before the callback, so a component that disables itself in OnEnable re-enters here,
    // is seen as live, and gets its matching OnDisable.
    c->live_ = should;
    if (should) {
        // A component switched off and on again before its Start is queued twice; runStarts skips
        // the second entry because started_ is set by then.
        if (!c->started_) unstarted_.push_back(c);
        c->OnEnable();
    } else {
        c->OnDisable();
    }
}

void Engine::tagChanged(GameObject* go, const std::string& oldTag) {
    // The object already carries its new tag here, so the old one is passed in to find the list to
    // leave. "Untagged" has no list.
    if (oldTag != "Untagged") {
        for (auto& [tag, list] : tags_)
            if (tag == oldTag) list.erase(std::remove(list.begin(), list.end(), go), list.end());
    }
    if (go->tag_ == "Untagged") return;
    for (auto& [tag, list] : tags_)
        if (tag == go->tag_) {
            list.push_back(go);
            return;
        }
    tags_.push_back({go->tag_, {go}});
}

// Tag searches pass over inactive and destroyed objects, and those of a scene still being built,
// so game code does not meet a half-made scene.
static bool findable(const GameObject* g) {
    return g->activeInHierarchy() && !g->destroyed() && !(g->scene() && g->scene()->isBuilding());
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    // With several matches, the one that took the tag earliest is returned, since lists grow at
    // the end and removal keeps their order.
    for (auto& [t, list] : tags_)
        if (t == tag)
            for (GameObject* g : list)
                if (findable(g)) return g;
    return nullptr;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    findAllWithTag(tag, out);
    return out;
}

void Engine::findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    out.clear();
    for (auto& [t, list] : tags_)
        if (t == tag)
            for (GameObject* g : list)
                if (findable(g)) out.push_back(g);
}

void Engine::markDestroy(GameObject* go) {
    // Marking twice is harmless. The object and its whole subtree are marked and their routines
    // stopped now, but the memory stays valid until cleanup, so code still running on one of them
    // can finish.
    if (go->destroyMarked_) return;
    structureChanged();
    auto mark = [this](GameObject& g) {
        g.destroyMarked_ = true;
        for (auto& c : g.components_) {
            c->destroyMarked_ = true;
            RoutineScheduler::instance().stopAll(c.get());
        }
    };
    mark(*go);
    go->transform_.forEachDescendant([&](Transform& t) { mark(t.gameObject()); });
    needsCleanup_ = true;
}

void Engine::markDestroy(Component* c) {
    if (c->destroyMarked_) return;
    structureChanged();
    c->destroyMarked_ = true;
    RoutineScheduler::instance().stopAll(c);
    needsCleanup_ = true;
}

void Engine::scheduleDestroy(GameObject* go, float delay) {
    // Held by a handle, not a pointer: the object may be destroyed by other means before the time
    // is up, and the entry then reads null and is dropped.
    delayedDestroys_.push_back({Ref<GameObject>(go), Time::timeAsDouble() + delay});
}

void Engine::processDelayedDestroys() {
    if (delayedDestroys_.empty()) return;
    double now = Time::timeAsDouble();
    auto it = std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(), [&](DelayedDestroy& d) {
        GameObject* g = d.go.get();
        if (!g) return true;
        if (d.due <= now) {
            markDestroy(g);
            return true;
        }
        return false;
    });
    delayedDestroys_.erase(it, delayedDestroys_.end());
}

void Engine::removeNow(GameObject* go) {
    // The cleanup takes everything marked so far, not just this object, and runs the callbacks
    // before returning.
    markDestroy(go);
    cleanup();
}

void Engine::cleanup() {
    if (!needsCleanup_) return;
    structureChanged();
    // Callbacks below may destroy more; loop until nothing new is marked.
    std::vector<GameObject*> deadObjects;
    while (needsCleanup_) {
        needsCleanup_ = false;
        // The size is read anew at each turn, since a callback may add objects and move the
        // vector. Objects added meanwhile are visited in the same pass.
        for (size_t i = 0; i < objects_.size(); ++i) {
            GameObject* g = objects_[i].get();
            for (size_t k = 0; k < g->components_.size(); ++k) {
                Component* c = g->components_[k].get();
                if (!c->destroyMarked_ || c->cleaned_) continue;
                // Set before the callbacks, so a further pass does not deliver them a second time.
                c->cleaned_ = true;
                if (c->live_) {
                    // Cleared before the call: a refreshLive from inside OnDisable then finds
                    // nothing to change.
                    c->live_ = false;
                    c->OnDisable();
                }
                RoutineScheduler::instance().stopAll(c);
                cancelInvoke(c, {});
                // A component that never woke, such as one on an object that was never active,
                // gets no OnDestroy.
                if (c->awoken_) c->OnDestroy();
            }
            if (g->destroyMarked_ && !g->cleaned_) {
                g->cleaned_ = true;
                deadObjects.push_back(g);
                // Systems hear of the object while it and its components are still allocated, so
                // they can look up what they hold for it.
                for (EngineSystem* s : systems_) s->onObjectDestroyed(*g);
            }
        }
    }
    auto isDead = [](Component* c) { return c->destroyMarked_; };
    // These lists hold plain pointers, so they must be purged before any component is freed below.
    for (auto* list : {&all_, &fixedUpdaters_, &updaters_, &lateUpdaters_})
        list->erase(std::remove_if(list->begin(), list->end(), isDead), list->end());
    unstarted_.erase(std::remove_if(unstarted_.begin(), unstarted_.end(), isDead), unstarted_.end());
    pendingWake.erase(std::remove_if(pendingWake.begin(), pendingWake.end(), isDead), pendingWake.end());

    // Components removed from living objects.
    for (auto& o : objects_) {
        // Dead objects keep their components for now; the last loop frees or retires them together
        // with the object.
        if (o->destroyMarked_) continue;
        auto& cs = o->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](auto& c) { return c->destroyMarked_; }), cs.end());
    }
    // Objects: unlink from hierarchy, scenes and tags, then free. A living parent's dead
    // children leave its list in one pass: an unload's share takes thousands of solids from
    // under one parent, and closing the list up after each was quadratic.
    std::vector<Transform*> livingParents;
    for (GameObject* g : deadObjects) {
        Transform& t = g->transform_;
        // A child whose parent is dead as well needs no unlinking, since both go in this cleanup.
        if (t.parent_ && !t.parent_->gameObject().destroyMarked_) {
            livingParents.push_back(t.parent_);
        } else if (!t.parent_ && g->scene_) {
            auto& r = g->scene_->roots_;
            r.erase(std::remove(r.begin(), r.end(), g), r.end());
        }
        if (g->tag_ != "Untagged")
            for (auto& [tag, list] : tags_)
                if (tag == g->tag_) list.erase(std::remove(list.begin(), list.end(), g), list.end());
    }
    // Sorted and made unique, so a parent that lost a thousand children is still swept once.
    std::sort(livingParents.begin(), livingParents.end());
    livingParents.erase(std::unique(livingParents.begin(), livingParents.end()), livingParents.end());
    for (Transform* p : livingParents) {
        auto& sib = p->children_;
        sib.erase(std::remove_if(sib.begin(), sib.end(), [](Transform* c) { return c->gameObject().destroyMarked_; }),
                  sib.end());
    }
    for (GameObject* g : deadObjects) {
        size_t i = g->worldIndex_;
        if (!LJ_CHECK(i < objects_.size() && objects_[i].get() == g, "'{}' is not at its place {} of {} in the object list",
                      g->name(), i, objects_.size())) {
            auto it = std::find_if(objects_.begin(), objects_.end(), [g](auto& o) { return o.get() == g; });
            if (it == objects_.end()) continue;
            i = static_cast<size_t>(it - objects_.begin());
        }
        // The last object moves into the gap, so removal takes constant time but does not keep the
        // order. Removing place 2 of 5 puts the object from place 4 there, and its worldIndex_
        // becomes 2.
        if (i + 1 != objects_.size()) {
            std::swap(objects_[i], objects_.back());
            objects_[i]->worldIndex_ = i;
        }
        if (retireDead_) {
            // Out of the handles' table now; the destructors find it already out.
            for (auto& c : g->components_) ObjectTable::retire(c.get());
            ObjectTable::retire(g);
            retired_.push_back(std::move(objects_.back()));
        } else {
            // Components first: their destructors may still look at the object.
            g->components_.clear();
        }
        // The last slot now holds the dead object, or nothing if it moved to retired_; popping it
        // frees the object in the first case.
        objects_.pop_back();
    }
}

void Engine::cleanupFreeingLater() {
    // The callbacks and the unlinking still happen now; just the destructors and the freeing are
    // left to freeRetired, spread over later frames.
    retireDead_ = true;
    cleanup();
    retireDead_ = false;
}

void Engine::freeRetired(double budgetMs) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    while (retiredFreed_ < retired_.size()) {
        GameObject* g = retired_[retiredFreed_].get();
        // Components first: their destructors may still look at the object.
        g->components_.clear();
        retired_[retiredFreed_++].reset();
        // The clock is read after every 32 objects to keep its cost down, so a call frees at least
        // 32, or all that are left, even on a tiny budget.
        if ((retiredFreed_ & 31) == 0 &&
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count() > budgetMs)
            break;
    }
    // Freed slots stay as nulls behind the cursor, which avoids shifting the vector; it is emptied
    // once the cursor has caught up.
    if (retiredFreed_ == retired_.size()) {
        retired_.clear();
        retiredFreed_ = 0;
    }
}

// ---------------------------------------------------------------- delayed calls

void Engine::invoke(Component* c, std::string_view op, float delay, float rate) {
    bool known = false;
    for (const Operation& o : c->operations())
        if (o.name == op) known = true;
    // Checked when the call is requested, so a misspelt name is logged at once rather than when
    // the call falls due.
    if (!known) {
        Debug::LogWarning("Invoke: '{}' has no operation '{}'", c->name(), op);
        return;
    }
    // A negative, infinite or NaN delay counts as zero: the call runs the next time runInvokes
    // starts.
    if (!std::isfinite(delay) || delay < 0.f) delay = 0.f;
    invokes_.push_back({c, std::string(op), Time::timeAsDouble() + delay, rate});
}

void Engine::cancelInvoke(const Component* c, std::string_view op) {
    // Entries are marked, not erased, because an operation may cancel calls while runInvokes is
    // going through this vector by index.
    for (auto& i : invokes_)
        if (i.target == c && (op.empty() || i.op == op)) i.cancelled = true;
}

bool Engine::isInvoking(const Component* c, std::string_view op) const {
    for (auto& i : invokes_)
        if (!i.cancelled && i.target == c && (op.empty() || i.op == op)) return true;
    return false;
}

void Engine::runInvokes() {
    if (invokes_.empty()) return;
    double now = Time::timeAsDouble();
    // Calls added by an operation lie beyond this count and wait for the next frame, so an
    // operation that invokes itself with no delay cannot loop forever.
    size_t n = invokes_.size();
    for (size_t k = 0; k < n; ++k) {
        // The flag is tested before the target is touched: cleanup cancels a component's calls and
        // then frees it, so a cancelled entry may point at freed memory.
        if (invokes_[k].cancelled || invokes_[k].due > now) continue;
        Component* c = invokes_[k].target;
        if (c->destroyed()) {
            invokes_[k].cancelled = true;
            continue;
        }
        if (invokes_[k].rate > 0.f) {
            // Adding to the due time rather than to now keeps the rhythm. With rate 0.1, due 1.0
            // and now 1.35, the sum 1.1 is already past, so the next call is set to 1.45 and the
            // missed ones are dropped.
            invokes_[k].due += invokes_[k].rate;
            if (invokes_[k].due <= now) invokes_[k].due = now + invokes_[k].rate;  // at most once a frame
        } else {
            invokes_[k].cancelled = true;
        }
        std::string op = invokes_[k].op;  // the call may append and move the vector
        c->callOperation(op);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& i) { return i.cancelled; }),
                   invokes_.end());
}

// ---------------------------------------------------------------- the frame

void Engine::runPhase(std::vector<Component*>& list, unsigned mask, void (Component::*fn)()) {
    // Components registered during the phase lie beyond this count and are first called in the
    // next one.
    size_t n = list.size();
    bool dropped = false;
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!(c->callbackMask_ & mask)) {
            dropped = true;
            continue;
        }
        // Start comes first: a component that went live after this frame's runStarts gets no frame
        // callback until the next one has run it.
        if (c->live_ && c->started_ && !c->destroyMarked_) (c->*fn)();
    }
    // Done after the loop, since erasing inside it would shift the entries still to be visited.
    if (dropped)
        list.erase(std::remove_if(list.begin(), list.end(), [mask](Component* c) { return !(c->callbackMask_ & mask); }),
                   list.end());
}

void Engine::runStarts() {
    if (unstarted_.empty()) return;
    // Two lists traded back and forth keep their room, so starting components does not
    // allocate once they have grown; one enabled by a Start waits in the other for next time.
    startBatch_.clear();
    startBatch_.swap(unstarted_);
    for (size_t i = 0; i < startBatch_.size(); ++i) {  // by index: a reset inside a Start empties it
        Component* c = startBatch_[i];
        if (c->started_ || c->destroyMarked_) continue;
        if (!c->live_) continue;  // queued again when it next becomes live
        // Set before the call, so a Start that switches its own component off and on does not
        // queue it again.
        c->started_ = true;
        c->Start();
    }
    startBatch_.clear();
}

namespace {
// Cleared at the start of each running frame. A frame held for a load returns before that, so the
// figures of the last running frame remain.
FrameTimes g_times;
}  // namespace

const FrameTimes& lastFrameTimes() { return g_times; }

void Engine::runFixed() {
    Time::State& t = Time::s_;
    t.accumulator += t.delta;
    int steps = 0;
    // With a fixed step of 0.02 and a delta of 0.05 this runs twice and carries 0.01 over. The
    // small tolerance keeps rounding in the subtractions from putting off a step that is due.
    while (t.accumulator + 1e-9 >= t.fixedDelta && steps < kMaxFixedStepsPerFrame) {
        t.inFixed = true;
        t.fixedTime += t.fixedDelta;
        const auto t0 = FrameTimes::Clock::now();
        runPhase(fixedUpdaters_, Component::kFixedUpdate, &Component::FixedUpdate);
        const auto t1 = FrameTimes::Clock::now();
        for (EngineSystem* s : systems_) s->physicsStep(t.fixedDelta);
        // Added up, because one frame may take several steps.
        g_times.fixedUpdateMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        g_times.physicsMs += std::chrono::duration<double, std::milli>(FrameTimes::Clock::now() - t1).count();
        RoutineScheduler::instance().afterFixedStep();
        t.inFixed = false;
        t.accumulator -= t.fixedDelta;
        ++steps;
    }
    // Without this a slow frame would leave a backlog that makes the next one slower still. At a
    // step of 0.02 the cap covers 0.4 seconds.
    if (steps == kMaxFixedStepsPerFrame) t.accumulator = 0.0;  // too far behind: drop the rest
}

void Engine::frame(float udt) {
    if (!std::isfinite(udt) || udt < 0.f) udt = 0.f;
    Time::State& t = Time::s_;
    // A long stall, say from a debugger, is cut to maxDelta so that the game does not jump ahead.
    udt = std::min(udt, t.maxDelta);
    if (SceneManager::gameHeld()) {
        // A load the game waits for: the picture goes on while its build steps, but the
        // clock, the input and every object stand still, as if this frame had not been.
        for (EngineSystem* s : systems_) s->render();
        for (EngineSystem* s : systems_) s->endOfFrame();
        freeRetired(kRetiredFreeMsPerFrame);
        SceneManager::applyPending();
        for (EngineSystem* s : systems_) s->afterCleanup();
        return;
    }
    ++t.frame;
    t.unscaledDelta = udt;
    t.delta = udt * t.timeScale;
    t.time += t.delta;
    t.unscaledTime += udt;
    RoutineScheduler& rs = RoutineScheduler::instance();
    rs.beginFrame(t.frame);

    using Clock = FrameTimes::Clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    g_times = FrameTimes{};
    for (EngineSystem* s : systems_) s->pollInput();                       // 1
    runFixed();                                                            // 2
    const auto updateStart = Clock::now();
    runStarts();                                                           // 3
    runPhase(updaters_, Component::kUpdate, &Component::Update);
    rs.frameStep();                                                        // 4
    runInvokes();
    runPhase(lateUpdaters_, Component::kLateUpdate, &Component::LateUpdate);              // 5
    g_times.renderStart = Clock::now();
    g_times.updateMs = ms(updateStart, g_times.renderStart);
    for (EngineSystem* s : systems_) s->render();                          // 6
    g_times.renderEnd = Clock::now();
    g_times.renderMs = ms(g_times.renderStart, g_times.renderEnd);
    rs.endOfFrame();                                                       // 7
    for (EngineSystem* s : systems_) s->endOfFrame();
    // Objects whose delay is up are marked first, so the cleanup below takes them in this same
    // frame. Scene changes come after it, when no phase is walking the component lists.
    processDelayedDestroys();                                              // 8
    freeRetired(kRetiredFreeMsPerFrame);
    cleanup();
    SceneManager::applyPending();
    for (EngineSystem* s : systems_) s->afterCleanup();
}

void Engine::advance(float seconds, float dt) {
    if (!(dt > 0.f)) dt = 1.f / 60.f;
    // The margin keeps rounding from adding a frame: 0.5 seconds in steps of 0.25 takes two.
    // Frames held for a load do not move this clock, so they come on top.
    double end = Time::s_.unscaledTime + seconds - 1e-6;
    while (Time::s_.unscaledTime < end) frame(dt);
}

void Engine::applicationPause(bool paused) {
    // Components added by a callback are left out of this round; going by index stays valid when
    // the vector moves.
    size_t n = all_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = all_[i];
        if (c->live_ && !c->destroyMarked_) c->OnApplicationPause(paused);
    }
    for (EngineSystem* s : systems_) s->applicationPause(paused);
}

void Engine::reset() {
    // An endless budget frees everything still waiting from earlier unloads.
    freeRetired(std::numeric_limits<double>::infinity());
    RoutineScheduler::instance().stopAll();
    invokes_.clear();
    delayedDestroys_.clear();
    // Marking leaves objects_ as it is, so the loop is sound; the cleanup then gives every
    // component its usual OnDisable and OnDestroy before the lists are emptied.
    for (auto& o : objects_) markDestroy(o.get());
    cleanup();
    objects_.clear();
    all_.clear();
    fixedUpdaters_.clear();
    updaters_.clear();
    lateUpdaters_.clear();
    unstarted_.clear();
    startBatch_.clear();
    pendingWake.clear();
    tags_.clear();
    constructionDepth = 0;
    SceneManager::reset();
    Time::s_ = Time::State{};
    Application::setTargetFrameRate(-1);
    Application::clearQuit();
    // Systems stay registered across a reset. They and the hooks run last, when objects, scenes
    // and time are already back at their defaults.
    for (EngineSystem* s : systems_) s->onReset();
    for (auto& h : resetHooks()) h();
}

}  // namespace lj
