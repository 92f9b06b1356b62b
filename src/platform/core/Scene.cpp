#include "platform/core/Scene.h"

#include "platform/core/Engine.h"

#include <algorithm>
#include <unordered_map>

namespace lj {

void BuildTask::promise_type::unhandled_exception() { Debug::LogError("A scene builder failed with an exception"); }

BuildTask& BuildTask::operator=(BuildTask&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}
BuildTask::~BuildTask() {
    if (h_) h_.destroy();
}
bool BuildTask::step() {
    if (!h_ || h_.done()) return false;
    h_.resume();
    return !h_.done();
}

namespace {

struct Registered {
    std::string name;
    SceneBuilder simple;
    SceneBuilderSteps steps;
};

struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> op;  // null for a load in place
    Scene* scene = nullptr;
    BuildTask task;
    bool started = false;
};

struct PendingUnload {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
};

// An unloaded scene's inert objects (see Component::inert), leaving a share a frame: whole
// subtrees in the order they go, each with its number of objects. The scene is kept until
// the last has gone, out of the list of scenes.
struct Lingering {
    std::unique_ptr<Scene> scene;
    std::vector<std::pair<Ref<GameObject>, size_t>> order;
    size_t next = 0;
};

// Objects of an unloaded scene's inert parts that leave each frame: about 3 ms of the frame.
constexpr size_t kLingeringPerFrame = 2000;

struct State {
    std::vector<Registered> registry;
    std::vector<std::unique_ptr<Scene>> scenes;
    std::vector<Lingering> lingering;
    Scene* active = nullptr;
    Scene* building = nullptr;
    std::vector<PendingLoad> loadsInPlace;
    std::vector<PendingLoad> asyncLoads;
    std::vector<PendingUnload> unloads;
    std::vector<std::pair<int, std::function<void(const std::string&)>>> listeners;
    int nextListener = 1;
};

State& st() {
    static State s;
    return s;
}

const Registered* findRegistered(std::string_view name) {
    for (auto& r : st().registry)
        if (r.name == name) return &r;
    return nullptr;
}

void ensureDefaultScene() {
    auto& s = st();
    if (s.active) return;
    for (auto& sc : s.scenes)
        if (!sc->persistent_ && sc->loaded_) {
            s.active = sc.get();
            return;
        }
    auto sc = std::make_unique<Scene>();
    sc->name_ = "Untitled";
    sc->loaded_ = true;
    s.active = sc.get();
    s.scenes.push_back(std::move(sc));
}

void destroySceneObjects(Scene& sc) {
    Engine& e = Engine::instance();
    auto roots = sc.roots_;
    for (GameObject* g : roots) e.markDestroy(g);
    e.cleanupFreeingLater();
}

void removeScene(Scene* sc) {
    auto& s = st();
    destroySceneObjects(*sc);
    sc->loaded_ = false;
    if (s.active == sc) s.active = nullptr;
    s.scenes.erase(std::remove_if(s.scenes.begin(), s.scenes.end(), [&](auto& p) { return p.get() == sc; }),
                   s.scenes.end());
}

// Objects of a subtree, and whether every one is inert and untagged.
struct Subtree {
    size_t objects = 1;
    bool inert = true;
};

bool inertItself(const GameObject& g) {
    if (g.tag() != "Untagged") return false;
    for (const auto& c : g.components())
        if (!c->inert()) return false;
    return true;
}

using Measures = std::unordered_map<const GameObject*, Subtree>;

Subtree measure(const GameObject& g, Measures& out) {
    Subtree t;
    t.inert = inertItself(g);
    for (const Transform* c : g.transform().children()) {
        const Subtree ct = measure(c->gameObject(), out);
        t.objects += ct.objects;
        t.inert = t.inert && ct.inert;
    }
    out[&g] = t;
    return t;
}

// Plans an inert subtree's way out: whole when it fits a frame's share, else its children
// first and then itself alone.
void planInert(GameObject& g, const Measures& m, std::vector<std::pair<Ref<GameObject>, size_t>>& out) {
    const size_t objects = m.at(&g).objects;
    if (objects <= kLingeringPerFrame) {
        out.emplace_back(&g, objects);
        return;
    }
    for (Transform* c : g.transform().children()) planInert(c->gameObject(), m, out);
    out.emplace_back(&g, size_t{1});
}

// An unload: what has a game of its own leaves now; the inert parts (most of a chunk: its
// ground, meshes and solids) wait, where they are, to leave a share a frame. A chunk's
// thousands of objects all at once were an unload frame of 15-25 ms.
void unloadScene(Scene* sc) {
    auto& s = st();
    Engine& e = Engine::instance();
    Measures m;
    for (GameObject* root : sc->roots_) measure(*root, m);
    Lingering later;
    // Walks the tree: an object with a game of its own goes now with all below it; an inert
    // one stays for later, its inert subtrees planned and its other children walked.
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        if (m.at(&g).inert) {
            planInert(g, m, later.order);
            return;
        }
        if (!inertItself(g)) {
            e.markDestroy(&g);
            return;
        }
        for (Transform* c : g.transform().children()) walk(c->gameObject());
        later.order.emplace_back(&g, size_t{1});
    };
    auto roots = sc->roots_;
    for (GameObject* root : roots) walk(*root);
    e.cleanupFreeingLater();
    sc->loaded_ = false;
    if (s.active == sc) s.active = nullptr;
    auto it = std::find_if(s.scenes.begin(), s.scenes.end(), [&](auto& p) { return p.get() == sc; });
    if (it == s.scenes.end()) return;
    later.scene = std::move(*it);
    s.scenes.erase(it);
    if (!later.order.empty()) s.lingering.push_back(std::move(later));
}

// What is left of the unloaded scenes' inert objects, at once.
void leaveAll() {
    auto& s = st();
    if (s.lingering.empty()) return;
    Engine& e = Engine::instance();
    for (Lingering& l : s.lingering)
        for (; l.next < l.order.size(); ++l.next)
            if (GameObject* go = l.order[l.next].first.get()) e.markDestroy(go);
    e.cleanupFreeingLater();
    s.lingering.clear();
}

// This frame's share of the unloaded scenes' inert objects.
void leaveAShare() {
    auto& s = st();
    if (s.lingering.empty()) return;
    Engine& e = Engine::instance();
    size_t budget = kLingeringPerFrame;
    while (!s.lingering.empty() && budget > 0) {
        Lingering& l = s.lingering.front();
        while (l.next < l.order.size() && budget > 0) {
            auto& [g, objects] = l.order[l.next++];
            if (GameObject* go = g.get()) e.markDestroy(go);
            budget = objects >= budget ? 0 : budget - objects;
        }
        if (l.next < l.order.size()) break;
        e.cleanupFreeingLater();  // before its scene goes: the roots leave the scene's list
        s.lingering.erase(s.lingering.begin());
    }
    e.cleanupFreeingLater();
}

void removeAllButPersistent(const Scene* keep) {
    auto& s = st();
    leaveAll();  // a new scene in place of all: nothing of the old ones lingers into it
    std::vector<Scene*> doomed;
    for (auto& sc : s.scenes)
        if (!sc->persistent_ && sc.get() != keep) doomed.push_back(sc.get());
    for (Scene* sc : doomed) removeScene(sc);
}

Scene* newScene(const std::string& name) {
    auto sc = std::make_unique<Scene>();
    sc->name_ = name;
    sc->building_ = true;
    Scene* raw = sc.get();
    st().scenes.push_back(std::move(sc));
    return raw;
}

void notify(const std::string& name) {
    auto listeners = st().listeners;  // a listener may add or remove listeners
    for (auto& l : listeners) l.second(name);
}

void finishScene(Scene* sc, LoadSceneMode mode) {
    auto& s = st();
    if (mode == LoadSceneMode::Single) {
        removeAllButPersistent(sc);
        s.active = sc;
    }
    sc->building_ = false;
    sc->loaded_ = true;
    Engine& e = Engine::instance();
    std::vector<Ref<Component>> pending;
    pending.swap(sc->pending_);
    for (auto& r : pending) {
        Component* c = r.get();
        if (c && !c->destroyed() && c->gameObject().activeInHierarchy()) e.wake(c);
    }
    ensureDefaultScene();
    notify(sc->name_);
}

// Runs a builder to its end while new objects go into `sc`.
void buildNow(Scene* sc, const Registered& r) {
    auto& s = st();
    Scene* prev = s.building;
    s.building = sc;
    if (r.simple) {
        r.simple(*sc);
    } else if (r.steps) {
        BuildTask t = r.steps(*sc);
        while (t.step()) {
        }
    }
    s.building = prev;
}

}  // namespace

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    auto& reg = st().registry;
    for (auto& r : reg)
        if (r.name == name) {
            r.simple = std::move(builder);
            r.steps = {};
            return;
        }
    reg.push_back({std::move(name), std::move(builder), {}});
}

void SceneManager::RegisterSceneSteps(std::string name, SceneBuilderSteps builder) {
    auto& reg = st().registry;
    for (auto& r : reg)
        if (r.name == name) {
            r.simple = {};
            r.steps = std::move(builder);
            return;
        }
    reg.push_back({std::move(name), {}, std::move(builder)});
}

bool SceneManager::HasScene(std::string_view name) { return findRegistered(name) != nullptr; }

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    if (!HasScene(name)) {
        Debug::LogError("Scene '{}' couldn't be loaded: it is not one of the game's scenes", name);
        return;
    }
    st().loadsInPlace.push_back({std::string(name), mode, nullptr});
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    if (!HasScene(name)) {
        Debug::LogError("Scene '{}' couldn't be loaded: it is not one of the game's scenes", name);
        op->ok_ = false;
        op->done_ = true;
        op->progress_ = 1.f;
        return op;
    }
    st().asyncLoads.push_back({std::string(name), mode, op});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    Scene* sc = GetSceneByName(name);
    if (!sc || sc->unloading_) {
        Debug::LogWarning("UnloadSceneAsync: scene '{}' is not loaded", name);
        op->ok_ = false;
        op->done_ = true;
        op->progress_ = 1.f;
        return op;
    }
    sc->unloading_ = true;
    st().unloads.push_back({std::string(name), op});
    return op;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (auto& sc : st().scenes)
        if (sc->loaded_ && !sc->persistent_ && sc->name_ == name) return sc.get();
    return nullptr;
}

Scene& SceneManager::GetActiveScene() {
    ensureDefaultScene();
    return *st().active;
}

bool SceneManager::SetActiveScene(Scene& s) {
    if (!s.loaded_ || s.persistent_) return false;
    st().active = &s;
    return true;
}

int SceneManager::sceneCount() {
    int n = 0;
    for (auto& sc : st().scenes)
        if (sc->loaded_ && !sc->persistent_) ++n;
    return n;
}

Scene& SceneManager::sceneAt(int i) {
    if (!LJ_CHECK(i >= 0 && i < sceneCount(), "scene {} asked of {} loaded", i, sceneCount())) return GetActiveScene();
    for (auto& sc : st().scenes)
        if (sc->loaded_ && !sc->persistent_ && i-- == 0) return *sc;
    return GetActiveScene();
}

void SceneManager::DontDestroyOnLoad(GameObject& go) {
    auto& s = st();
    Scene* keep = nullptr;
    for (auto& sc : s.scenes)
        if (sc->persistent_) keep = sc.get();
    if (!keep) {
        auto sc = std::make_unique<Scene>();
        sc->name_ = "DontDestroyOnLoad";
        sc->persistent_ = true;
        sc->loaded_ = true;
        keep = sc.get();
        s.scenes.push_back(std::move(sc));
    }
    GameObject& root = go.transform().root().gameObject();
    if (root.scene_ == keep) return;
    if (root.scene_) {
        auto& r = root.scene_->roots_;
        r.erase(std::remove(r.begin(), r.end(), &root), r.end());
    }
    keep->roots_.push_back(&root);
    root.setSceneRecursive(keep);
}

bool SceneManager::busy() {
    auto& s = st();
    return !s.loadsInPlace.empty() || !s.asyncLoads.empty() || !s.unloads.empty();
}

int SceneManager::addSceneChangeListener(std::function<void(const std::string&)> f) {
    int id = st().nextListener++;
    st().listeners.push_back({id, std::move(f)});
    return id;
}

void SceneManager::removeSceneChangeListener(int id) {
    auto& l = st().listeners;
    l.erase(std::remove_if(l.begin(), l.end(), [&](auto& p) { return p.first == id; }), l.end());
}

Scene* SceneManager::buildingScene() { return st().building; }

void SceneManager::wakeInertBuilt() {
    Scene* sc = st().building;
    if (!sc) return;
    Engine& e = Engine::instance();
    auto& p = sc->pending_;
    size_t keep = sc->pendingKept_;
    for (size_t i = keep; i < p.size(); ++i) {
        Component* c = p[i].get();
        if (!c || c->destroyed()) continue;
        if (c->inert() && c->gameObject().activeInHierarchy()) {
            e.wake(c);
            continue;
        }
        if (keep != i) p[keep] = std::move(p[i]);
        ++keep;
    }
    p.resize(keep);
    sc->pendingKept_ = keep;
}

bool SceneManager::gameHeld() {
    const auto& s = st();
    return !s.asyncLoads.empty() && s.asyncLoads.front().started && s.asyncLoads.front().task.holdsTheGame();
}

void SceneManager::applyPending() {
    auto& s = st();
    // Not while the game is held: the frames a hold lasts differ between machines.
    if (!gameHeld()) leaveAShare();
    // Loads in place, in the order asked.
    while (!s.loadsInPlace.empty()) {
        PendingLoad p = std::move(s.loadsInPlace.front());
        s.loadsInPlace.erase(s.loadsInPlace.begin());
        const Registered* r = findRegistered(p.name);
        if (!r) continue;
        if (p.mode == LoadSceneMode::Single) removeAllButPersistent(nullptr);
        Scene* sc = newScene(p.name);
        if (p.mode == LoadSceneMode::Single) s.active = sc;
        buildNow(sc, *r);
        finishScene(sc, p.mode);
    }
    // Unloads.
    while (!s.unloads.empty()) {
        PendingUnload u = std::move(s.unloads.front());
        s.unloads.erase(s.unloads.begin());
        Scene* sc = nullptr;
        for (auto& p : s.scenes)
            if (p->unloading_ && p->name_ == u.name) sc = p.get();
        if (sc) unloadScene(sc);
        ensureDefaultScene();
        u.op->progress_ = 1.f;
        u.op->done_ = true;
        notify(u.name);
    }
    // One asynchronous load at a time, one build step a frame.
    if (!s.asyncLoads.empty()) {
        PendingLoad& p = s.asyncLoads.front();
        const Registered* r = findRegistered(p.name);
        Scene* prev = s.building;
        if (!p.started) {
            p.started = true;
            p.scene = newScene(p.name);
            s.building = p.scene;
            if (r && r->steps) p.task = r->steps(*p.scene);
            else if (r && r->simple) r->simple(*p.scene);
            s.building = prev;
            p.op->progress_ = 0.1f;
            return;  // the first part of the work is this frame's share
        }
        s.building = p.scene;
        bool more = p.task.step();
        s.building = prev;
        if (more) {
            p.op->progress_ = std::clamp(p.task.progress(), 0.f, 1.f) * 0.9f;
            return;
        }
        PendingLoad done = std::move(s.asyncLoads.front());
        s.asyncLoads.erase(s.asyncLoads.begin());
        finishScene(done.scene, done.mode);
        done.op->progress_ = 1.f;
        done.op->done_ = true;
    }
}

void SceneManager::reset() {
    auto& s = st();
    s.loadsInPlace.clear();
    s.asyncLoads.clear();
    s.unloads.clear();
    s.lingering.clear();
    s.building = nullptr;
    s.active = nullptr;
    s.scenes.clear();
    // Registered scenes and listeners belong to the program, not to a run.
}

}  // namespace lj
