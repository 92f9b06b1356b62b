// A component added after one of its size was freed takes that storage back. These pin
// down that such a component is a new one in every way that can be seen: built from its
// defaults, with its own identity, the old handles empty, the callbacks in their order.
#include "support/Support.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace lj;
using lj::test::EngineTest;

namespace {

std::vector<std::string> journal;

class Brain : public Behaviour {
public:
    int generation = 7;
    float speed = 3.5f;
    std::vector<int> seen{1, 2, 3};
    std::string label = "fresh";
    void Awake() override { journal.push_back(label + ".Awake"); }
    void OnEnable() override { journal.push_back(label + ".OnEnable"); }
    void Start() override { journal.push_back(label + ".Start"); }
    void Update() override {}
    void OnDisable() override { journal.push_back(label + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(label + ".OnDestroy"); }
};

// The same size as Brain, another type.
class Twin : public Behaviour {
public:
    int generation = 1;
    float speed = 0.f;
    std::vector<int> seen;
    std::string label = "twin";
};

class Big : public Behaviour {
public:
    char bytes[4096] = {};
};

class alignas(64) Aligned : public Behaviour {
public:
    float lanes[16] = {};
};

using Strings = std::vector<std::string>;

class ComponentStorageTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        journal.clear();
    }
};

TEST_F(ComponentStorageTest, AReAddedComponentIsANewOneInTheOldStorage) {
    auto& car = GameObject::Create("car");
    Brain& first = car.AddComponent<Brain>();
    first.generation = 99;
    first.speed = -1.f;
    first.seen.assign(100, 5);
    first.label = "old";
    const void* storage = &first;
    const uint64_t oldId = first.instanceId();
    Ref<Brain> stale(first);
    frames(1);
    Destroy(&first);
    frames(1);  // freed at the end of this frame
    EXPECT_FALSE(stale);
    EXPECT_EQ(car.GetComponent<Brain>(), nullptr);

    Brain& second = car.AddComponent<Brain>();
    EXPECT_EQ(static_cast<const void*>(&second), storage) << "the freed storage is taken back";
    EXPECT_FALSE(stale) << "a handle to the old component stays empty";
    EXPECT_EQ(stale.get(), nullptr);
    EXPECT_NE(second.instanceId(), oldId);
    EXPECT_EQ(second.generation, 7);
    EXPECT_EQ(second.speed, 3.5f);
    EXPECT_EQ(second.seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(second.label, "fresh");
    EXPECT_FALSE(second.started());
    Ref<Brain> now(second);
    EXPECT_EQ(now.get(), &second);
    EXPECT_EQ(car.GetComponent<Brain>(), &second);
}

TEST_F(ComponentStorageTest, ARecycledBrainEndsBeforeTheNextOneWakesAndStarts) {
    // As the traffic does it: the car's brain destroyed when the car goes back to its
    // pool, a new one added when it comes out again a frame later.
    auto& car = GameObject::Create("car");
    car.AddComponent<Brain>().label = "a";
    frames(1);
    journal.clear();
    Destroy(car.GetComponent<Brain>());
    car.SetActive(false);
    frames(1);
    car.SetActive(true);
    Brain& b = car.AddComponent<Brain>();
    b.label = "b";  // after Awake, as a spawner sets fields
    frames(1);
    EXPECT_EQ(journal, (Strings{"a.OnDisable", "a.OnDestroy", "fresh.Awake", "fresh.OnEnable", "b.Start"}));
}

TEST_F(ComponentStorageTest, ADestroyedAndReAddedComponentInOneFrameGetsItsOwnStorage) {
    // The old one is still there until the frame's end, with its OnDestroy to come.
    auto& car = GameObject::Create("car");
    Brain& old = car.AddComponent<Brain>();
    old.label = "a";
    frames(1);
    journal.clear();
    Destroy(&old);
    Brain& next = car.AddComponent<Brain>();
    EXPECT_NE(&next, &old);
    next.label = "b";
    frames(1);
    EXPECT_EQ(journal, (Strings{"fresh.Awake", "fresh.OnEnable", "b.Start", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(car.GetComponent<Brain>(), &next);
}

TEST_F(ComponentStorageTest, AnotherTypeOfTheSameSizeStartsFromItsOwnDefaults) {
    static_assert(sizeof(Twin) == sizeof(Brain));
    auto& go = GameObject::Create("go");
    Brain& b = go.AddComponent<Brain>();
    b.generation = 42;
    b.label = "a long label that does not fit in a small string";
    Ref<Brain> stale(b);
    Destroy(&b);
    frames(1);
    Twin& t = go.AddComponent<Twin>();
    EXPECT_EQ(t.generation, 1);
    EXPECT_EQ(t.speed, 0.f);
    EXPECT_TRUE(t.seen.empty());
    EXPECT_EQ(t.label, "twin");
    EXPECT_FALSE(stale);
    EXPECT_EQ(go.GetComponent<Brain>(), nullptr);
}

TEST_F(ComponentStorageTest, LargeAndOverAlignedComponentsComeAndGo) {
    auto& go = GameObject::Create("go");
    for (int round = 0; round < 3; ++round) {
        Big& big = go.AddComponent<Big>();
        big.bytes[4095] = 1;
        Aligned& a = go.AddComponent<Aligned>();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&a) % 64, 0u) << "round " << round;
        EXPECT_EQ(a.lanes[15], 0.f);
        a.lanes[15] = 2.f;
        Destroy(&big);
        Destroy(&a);
        frames(1);
        EXPECT_EQ(go.GetComponent<Big>(), nullptr);
        EXPECT_EQ(go.GetComponent<Aligned>(), nullptr);
    }
}

TEST_F(ComponentStorageTest, AnUnloadsWorthOfFreedComponentsIsNotAllKept) {
    // Thousands of components freed at once (a chunk's unload) keep only a few blocks of
    // each size aside for later; the rest goes back to the heap.
    const size_t before = Component::shelvedBlocks();
    std::vector<GameObject*> many;
    for (int i = 0; i < 2000; ++i) {
        auto& go = GameObject::Create("post");
        go.AddComponent<Brain>();
        many.push_back(&go);
    }
    for (GameObject* go : many) Destroy(go);
    frames(1);
    EXPECT_LE(Component::shelvedBlocks(), before + Component::kShelvedPerSize);
    // And they still come back one by one.
    auto& again = GameObject::Create("again");
    EXPECT_EQ(again.AddComponent<Brain>().label, "fresh");
}

TEST_F(ComponentStorageTest, StoragePutAsideAheadIsTakenByTheComponentsAddedLater) {
    // As a pool does for the brains its copies will get while the bus drives.
    auto& car = GameObject::Create("car");
    Destroy(&car.AddComponent<Brain>());  // whatever the shelf held of this size before
    frames(1);
    Component::shelveStorage<Brain>(3);
    const size_t ready = Component::shelvedBlocks();
    std::vector<Brain*> brains;
    for (int i = 0; i < 3; ++i) brains.push_back(&GameObject::Create("car").AddComponent<Brain>());
    EXPECT_EQ(Component::shelvedBlocks(), ready - 3);
    for (Brain* b : brains) EXPECT_EQ(b->label, "fresh");
    // Never past the shelf's bound, however much is asked.
    Component::shelveStorage<Brain>(100000);
    EXPECT_LE(Component::shelvedBlocks(), ready - 3 + Component::kMostShelvedPerSize);
}

}  // namespace
