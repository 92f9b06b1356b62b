#pragma once
// Scenes: a name and a builder. SceneManager loads them in place, adds them over
// several frames, and unloads them.
#include "platform/core/Object.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lj {

class GameObject;
class Component;
class Scene;

// A builder that may spread its work over frames: `co_yield 0.5f` reports progress
// and lets the frame go on; an asynchronous load resumes it next frame.
// `co_yield BuildTask::HoldTheGame{0.5f}` asks the same of a frame in which nothing but the
// picture goes on: a build waiting for work off the frame (its worker threads) then takes
// as many of the game's frames on a busy machine as on a quiet one, without a frame that
// waits for it all at once.
class BuildTask {
public:
    struct HoldTheGame {
        float progress;
    };
    struct promise_type {
        float progress = 0.f;
        bool holds = false;
        BuildTask get_return_object() { return BuildTask(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(float p) noexcept {
            progress = p;
            holds = false;
            return {};
        }
        std::suspend_always yield_value(HoldTheGame h) noexcept {
            progress = h.progress;
            holds = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;
    BuildTask() = default;
    explicit BuildTask(Handle h) : h_(h) {}
    BuildTask(BuildTask&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    BuildTask& operator=(BuildTask&& o) noexcept;
    ~BuildTask();
    // Runs to the next yield; false once finished.
    bool step();
    float progress() const { return h_ ? h_.promise().progress : 1.f; }
    // Whether its last yield holds the game until its next step.
    bool holdsTheGame() const { return h_ && !h_.done() && h_.promise().holds; }

private:
    Handle h_{};
};

using SceneBuilder = std::function<void(Scene&)>;
using SceneBuilderSteps = std::function<BuildTask(Scene&)>;

enum class LoadSceneMode { Single, Additive };

class AsyncOperation {
public:
    // 0..0.9 while building, 1 when done.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // False when the scene is unknown or nothing was there to unload.
    bool succeeded() const { return ok_; }

private:
    friend class SceneManager;
    float progress_ = 0.f;
    bool done_ = false;
    bool ok_ = true;
};

class Scene {
public:
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    std::vector<GameObject*> GetRootGameObjects() const { return roots_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    // True while an asynchronous load is still building it.
    bool isBuilding() const { return building_; }

    // Engine side: SceneManager, GameObject and Transform keep these.
    std::string name_;
    bool loaded_ = false;
    bool unloading_ = false;
    bool persistent_ = false;  // the objects kept across loads
    bool building_ = false;
    std::vector<Ref<Component>> pending_;  // created while building; woken when it is done
    size_t pendingKept_ = 0;                // of pending_, the first ones looked at already and kept
    std::vector<GameObject*> roots_;
};

class SceneManager {
public:
    static void RegisterScene(std::string name, SceneBuilder builder);
    static void RegisterSceneSteps(std::string name, SceneBuilderSteps builder);
    static bool HasScene(std::string_view name);

    // Applied at the end of the frame; Single replaces every loaded scene.
    static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Builds over the following frames and reports progress; done when the scene's
    // objects are awake.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

    // The first loaded scene of that name, or nullptr.
    static Scene* GetSceneByName(std::string_view name);
    static bool IsLoaded(std::string_view name) { return GetSceneByName(name) != nullptr; }
    static Scene& GetActiveScene();
    static const std::string& activeSceneName() { return GetActiveScene().name(); }
    static bool SetActiveScene(Scene& s);
    static int sceneCount();
    static Scene& sceneAt(int i);
    // Keeps an object (a root) through scene loads.
    static void DontDestroyOnLoad(GameObject& go);
    // True while any load or unload is queued or running.
    static bool busy();

    // Called after every scene change (the store flushes here).
    // Returns an id for removeSceneChangeListener.
    static int addSceneChangeListener(std::function<void(const std::string& sceneName)> f);
    static void removeSceneChangeListener(int id);

    // The scene that new objects go into while a builder runs (nullptr otherwise).
    static Scene* buildingScene();
    // Wakes what the building scene has made so far of parts with no game of their own
    // (meshes, solid colliders): the rest still wakes when the scene is done. A chunk's
    // thousands of solids, made in shares, all went into the physics world in the frame
    // the chunk went live otherwise.
    static void wakeInertBuilt();
    // True while the load being built holds the game (BuildTask::HoldTheGame): the engine's
    // next frame only draws and steps the build.
    static bool gameHeld();

    // Engine side: step 8 of the frame.
    static void applyPending();
    static void reset();
};

}  // namespace lj
