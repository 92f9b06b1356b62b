#include "support/Support.h"

using namespace lj;
using lj::test::EngineTest;

namespace {

int awakeCount = 0;
struct Woken : Behaviour {
    void Awake() override { ++awakeCount; }
};

class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        awakeCount = 0;
        SceneManager::RegisterScene("Menu", [](Scene&) {
            GameObject::Create("MenuManager").AddComponent<Woken>();
        });
        SceneManager::RegisterScene("Play", [](Scene&) {
            auto& gm = GameObject::Create("GameManager");
            gm.AddComponent<Woken>();
            GameObject::Create("Player").setTag("Player");
        });
        SceneManager::RegisterSceneSteps("Terrain2", [](Scene&) -> BuildTask {
            for (int i = 0; i < 4; ++i) {
                auto& chunk = GameObject::Create("piece" + std::to_string(i));
                chunk.AddComponent<Woken>();
                chunk.setTag("SpawnPoint");
                co_yield (i + 1) / 4.f;
            }
        });
    }
};

TEST_F(SceneTest, LoadInPlaceReplacesTheLoadedScenesAtTheEndOfTheFrame) {
    SceneManager::LoadScene("Menu");
    EXPECT_FALSE(SceneManager::IsLoaded("Menu"));
    frames(1);
    EXPECT_TRUE(SceneManager::IsLoaded("Menu"));
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    Ref<GameObject> menu(GameObject::Find("MenuManager"));
    EXPECT_TRUE(menu);
    SceneManager::LoadScene("Play");
    frames(1);
    EXPECT_FALSE(menu);
    EXPECT_FALSE(SceneManager::IsLoaded("Menu"));
    EXPECT_EQ(SceneManager::activeSceneName(), "Play");
    EXPECT_EQ(awakeCount, 2);
}

TEST_F(SceneTest, AdditiveLoadReportsProgressThenDoneAndUnloadRemovesIt) {
    SceneManager::LoadScene("Play");
    frames(1);
    auto op = SceneManager::LoadSceneAsync("Terrain2", LoadSceneMode::Additive);
    float last = -1.f;
    int guard = 0;
    while (!op->isDone() && guard++ < 20) {
        EXPECT_GE(op->progress(), last);
        EXPECT_LE(op->progress(), 0.9f);
        // Objects of a scene still being built are neither awake nor found.
        EXPECT_EQ(GameObject::FindWithTag("SpawnPoint"), nullptr);
        last = op->progress();
        frames(1);
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_GT(guard, 2);  // spread over several frames
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_TRUE(SceneManager::IsLoaded("Terrain2"));
    EXPECT_EQ(SceneManager::activeSceneName(), "Play");  // additive keeps the active scene
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("SpawnPoint").size(), 4u);
    EXPECT_EQ(awakeCount, 1 + 4);
    EXPECT_EQ(SceneManager::GetSceneByName("Terrain2")->rootCount(), 4);

    auto un = SceneManager::UnloadSceneAsync("Terrain2");
    EXPECT_FALSE(un->isDone());
    frames(1);
    EXPECT_TRUE(un->isDone());
    EXPECT_FALSE(SceneManager::IsLoaded("Terrain2"));
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("SpawnPoint").empty());
    EXPECT_NE(GameObject::FindWithTag("Player"), nullptr);  // the trip scene stays
}

// An unloaded scene leaves the game at once: its handles read as empty, searches miss it,
// its components have had OnDestroy; their memory is freed over the frames after (the
// destructors run then), a few milliseconds a frame, until nothing is left.
TEST_F(SceneTest, AnUnloadedSceneLeavesAtOnceAndIsFreedOverTheNextFrames) {
    static int onDestroys = 0, freed = 0;
    struct Counted : Behaviour {
        ~Counted() override { ++freed; }
        void OnDestroy() override { ++onDestroys; }
    };
    onDestroys = freed = 0;
    constexpr int kObjects = 3000;
    SceneManager::RegisterScene("Big", [](Scene&) {
        for (int i = 0; i < kObjects; ++i) {
            GameObject& g = GameObject::Create("piece");
            g.AddComponent<Counted>();
            g.setTag("SpawnPoint");
        }
    });
    SceneManager::LoadScene("Big", LoadSceneMode::Additive);
    frames(1);
    Ref<GameObject> one(GameObject::Find("piece"));
    ASSERT_TRUE(one);
    const size_t before = Engine::instance().objectCount();
    auto un = SceneManager::UnloadSceneAsync("Big");
    frames(1);
    EXPECT_TRUE(un->isDone());
    EXPECT_FALSE(one);
    EXPECT_EQ(GameObject::Find("piece"), nullptr);
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("SpawnPoint").empty());
    EXPECT_EQ(Engine::instance().objectCount(), before - kObjects);
    EXPECT_EQ(onDestroys, kObjects);
    EXPECT_EQ(freed, 0);  // not yet: the next frames free them
    EXPECT_EQ(Engine::instance().retiredCount(), static_cast<size_t>(kObjects));
    for (int i = 0; i < 1000 && Engine::instance().retiredCount() > 0; ++i) frames(1);
    EXPECT_EQ(Engine::instance().retiredCount(), 0u);
    EXPECT_EQ(freed, kObjects);
    // A reset frees at once whatever is still waiting.
    SceneManager::LoadScene("Big", LoadSceneMode::Additive);
    frames(1);
    SceneManager::UnloadSceneAsync("Big");
    frames(1);
    Engine::instance().reset();
    EXPECT_EQ(Engine::instance().retiredCount(), 0u);
    EXPECT_EQ(freed, 2 * kObjects);
}

// An unloaded scene's inert parts (meshes, solids: no game of their own) stay where they
// are for the frames after and leave a bounded share a frame; all else leaves at once.
TEST_F(SceneTest, AnUnloadedScenesInertPartsLeaveAShareAFrameAfterTheRest) {
    static int onDestroys = 0;
    struct Part : Component {
        unsigned callbacks() const override { return 0; }
        bool inert() const override { return true; }
    };
    struct Life : Behaviour {
        void OnDestroy() override { ++onDestroys; }
    };
    onDestroys = 0;
    constexpr int kSolids = 5000;
    SceneManager::RegisterScene("Chunk", [](Scene&) {
        Transform& root = GameObject::Create("Chunk").transform();
        Transform& ground = GameObject::Create("Ground", &root).transform();
        for (int i = 0; i < kSolids; ++i) GameObject::Create("Padat", &ground).AddComponent<Part>();
        // A board on the ground with a behaviour on its label: the ground is not inert as a
        // whole, so its solids are planned one by one under it.
        Transform& board = GameObject::Create("Board", &ground).transform();
        GameObject::Create("Label", &board).AddComponent<Life>();
        GameObject::Create("Life", &root).AddComponent<Life>();
        GameObject::Create("Teleport", &root).setTag("Teleport");
    });
    SceneManager::LoadScene("Chunk", LoadSceneMode::Additive);
    frames(1);
    Ref<GameObject> padat(GameObject::Find("Padat"));
    const size_t before = Engine::instance().objectCount();
    auto un = SceneManager::UnloadSceneAsync("Chunk");
    frames(1);
    // What has a game of its own is gone at once, and the scene with it.
    EXPECT_TRUE(un->isDone());
    EXPECT_FALSE(SceneManager::IsLoaded("Chunk"));
    EXPECT_EQ(onDestroys, 2);
    EXPECT_EQ(GameObject::FindWithTag("Teleport"), nullptr);
    EXPECT_EQ(GameObject::Find("Label"), nullptr);
    EXPECT_TRUE(padat);
    // The rest leaves in shares, none larger than a frame's.
    size_t left = Engine::instance().objectCount();
    EXPECT_EQ(left, before - 3);
    int shares = 0;
    while (Engine::instance().objectCount() > before - (kSolids + 6) && shares < 20) {
        frames(1);
        const size_t now = Engine::instance().objectCount();
        EXPECT_LT(now, left) << "a frame with nothing leaving";
        EXPECT_LE(left - now, 2001u);
        left = now;
        ++shares;
    }
    EXPECT_EQ(Engine::instance().objectCount(), before - (kSolids + 6));
    EXPECT_EQ(shares, 3);
    EXPECT_FALSE(padat);
    // A scene loaded in place of all takes what still lingers with the rest.
    SceneManager::LoadScene("Chunk", LoadSceneMode::Additive);
    frames(1);
    SceneManager::UnloadSceneAsync("Chunk");
    frames(1);
    ASSERT_NE(GameObject::Find("Padat"), nullptr);
    SceneManager::LoadScene("Menu");
    frames(1);
    EXPECT_EQ(GameObject::Find("Padat"), nullptr);
    EXPECT_EQ(GameObject::Find("Chunk"), nullptr);
}

// A build that holds the game (waiting for work off the frame) takes frames in which the
// picture goes on but the game's clock, its frame count and its objects stand still, so the
// game meets the loaded scene after the same number of its own frames however long the hold.
TEST_F(SceneTest, ABuildHoldingTheGameStepsInFramesTheGameDoesNotSee) {
    static int updates = 0;
    struct Ticking : Behaviour {
        void Update() override { ++updates; }
    };
    static int holds = 0;
    SceneManager::RegisterSceneSteps("Slow", [](Scene&) -> BuildTask {
        co_yield 0.2f;
        for (int i = 0; i < holds; ++i) co_yield BuildTask::HoldTheGame{0.3f};
        GameObject::Create("piece");
        co_yield 0.6f;
    });
    GameObject::Create("Clock").AddComponent<Ticking>();
    frames(1);
    struct Seen {
        int engineFrames, gameFrames, updates, held;
        double time;
    };
    auto load = [&](int held) {
        holds = held;
        updates = 0;
        const long frame0 = Time::frameCount();
        const double time0 = Time::timeAsDouble();
        auto op = SceneManager::LoadSceneAsync("Slow", LoadSceneMode::Additive);
        Seen seen{0, 0, 0, 0, 0.0};
        while (!op->isDone() && seen.engineFrames < 100) {
            seen.held += SceneManager::gameHeld() ? 1 : 0;
            frames(1);
            ++seen.engineFrames;
        }
        seen.gameFrames = static_cast<int>(Time::frameCount() - frame0);
        seen.updates = updates;
        seen.time = Time::timeAsDouble() - time0;
        SceneManager::UnloadSceneAsync("Slow");
        frames(1);
        return seen;
    };
    const Seen quiet = load(0), busy = load(25);
    EXPECT_EQ(quiet.held, 0);
    EXPECT_EQ(busy.held, 25);
    EXPECT_EQ(busy.engineFrames, quiet.engineFrames + 25);
    EXPECT_EQ(busy.gameFrames, quiet.gameFrames);
    EXPECT_EQ(busy.updates, quiet.updates);
    EXPECT_DOUBLE_EQ(busy.time, quiet.time);
    EXPECT_FALSE(SceneManager::gameHeld());
}

// A builder that makes its solids in shares wakes them share by share, so they do not all
// go into the world in the frame the scene goes live; anything with a game of its own still
// wakes only when the whole scene is there.
TEST_F(SceneTest, InertPartsWakeShareByShareAndTheRestWhenTheSceneIsDone) {
    static int inertAwake = 0;
    struct Part : Component {
        bool inert() const override { return true; }
        void Awake() override { ++inertAwake; }
    };
    inertAwake = 0;
    SceneManager::RegisterSceneSteps("Shares", [](Scene&) -> BuildTask {
        for (int i = 0; i < 3; ++i) {
            auto& g = GameObject::Create("solid" + std::to_string(i));
            g.AddComponent<Part>();
            g.AddComponent<Woken>();
            auto& off = GameObject::Create("switched off");
            off.SetActive(false);
            off.AddComponent<Part>();
            SceneManager::wakeInertBuilt();
            co_yield (i + 1) / 3.f;
        }
    });
    auto op = SceneManager::LoadSceneAsync("Shares", LoadSceneMode::Additive);
    std::vector<std::pair<int, int>> seen;  // inert parts and behaviours awake, as they change
    for (int f = 0; f < 20 && !op->isDone(); ++f) {
        frames(1);
        const std::pair<int, int> now{inertAwake, awakeCount};
        if (now != std::make_pair(0, 0) && (seen.empty() || seen.back() != now)) seen.push_back(now);
    }
    ASSERT_TRUE(op->isDone());
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(1, 0));
    EXPECT_EQ(seen[1], std::make_pair(2, 0));
    EXPECT_EQ(seen.back(), std::make_pair(3, 3)) << "switched-off parts wait until they are switched on";
}

TEST_F(SceneTest, UnknownScenesAndDoubleUnloadsAreReportedNotFatal) {
    LogCapture cap;
    SceneManager::LoadScene("Nowhere");
    auto op = SceneManager::LoadSceneAsync("Nowhere", LoadSceneMode::Additive);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->succeeded());
    auto un = SceneManager::UnloadSceneAsync("Nowhere");
    EXPECT_TRUE(un->isDone());
    EXPECT_FALSE(un->succeeded());
    frames(1);
    EXPECT_EQ(cap.count(LogLevel::Error), 2);
    EXPECT_EQ(cap.count(LogLevel::Warning), 1);
}

TEST_F(SceneTest, ObjectsMadeByTheActiveSceneAndKeptObjectsSurviveLoads) {
    SceneManager::LoadScene("Menu");
    frames(1);
    auto& keeper = GameObject::Create("Music");
    SceneManager::DontDestroyOnLoad(keeper);
    Ref<GameObject> k(keeper);
    auto& temp = GameObject::Create("Temp");
    EXPECT_EQ(temp.scene()->name(), "Menu");
    Ref<GameObject> t(temp);
    SceneManager::LoadScene("Play");
    frames(1);
    EXPECT_TRUE(k);
    EXPECT_FALSE(t);
}

TEST_F(SceneTest, ListenersHearEverySceneChange) {
    std::vector<std::string> heard;
    int id = SceneManager::addSceneChangeListener([&](const std::string& n) { heard.push_back(n); });
    SceneManager::LoadScene("Menu");
    frames(1);
    SceneManager::LoadSceneAsync("Terrain2", LoadSceneMode::Additive);
    frames(8);
    SceneManager::UnloadSceneAsync("Terrain2");
    frames(1);
    SceneManager::removeSceneChangeListener(id);
    EXPECT_EQ(heard, (std::vector<std::string>{"Menu", "Terrain2", "Terrain2"}));
}

}  // namespace
