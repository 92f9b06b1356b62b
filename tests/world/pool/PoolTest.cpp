// The object pools: labels, sizes, growth, recycling to the right pool, particle time-outs.
#include "platform/core/Core.h"
#include "platform/render/ParticleSystem.h"
#include "support/Support.h"
#include "world/CarAIController.h"
#include "world/MovePath.h"
#include "world/pool/ParticleSystemRecycler.h"
#include "world/pool/RecyclerManager.h"

namespace lj::test {
namespace {

using Kalvor::ObjectPoolingExtentions;
using Kalvor::ParticleSystemRecycler;
using Kalvor::RecycleBin;
using Kalvor::RecyclerManager;

// Builds a template whose factory makes a bare object under the given parent. The lambda keeps its
// own copy of the name, so the template stays usable after this call. The name later shows which
// template a spawned object was made from.
Prefab thing(std::string name) {
    return Prefab{name, [name](Transform* parent) -> GameObject& { return GameObject::Create(name, parent); }};
}

// Bundles one pool's settings. pre may be larger than maxItems; the tests use that to check that
// the size limit wins.
RecycleBin bin(std::string label, int maxItems, int pre, Prefab t) {
    RecycleBin b;
    b.label = std::move(label);
    b.MaxItems = maxItems;
    b.PreAllocateCount = pre;
    b.Template = std::move(t);
    return b;
}

class PoolTest : public EngineTest {
protected:
    // Pools is filled while the construction batch is still in scope, because the tests expect the
    // first pre-allocated object to exist as soon as this returns, before a frame has run. The
    // returned reference points at the component, so it is valid only as long as the "Pools"
    // object keeps it.
    RecyclerManager& registry(std::vector<RecycleBin> pools) {
        ConstructionBatch batch;
        auto& go = GameObject::Create("Pools");
        auto& r = go.AddComponent<RecyclerManager>();
        r.Pools = std::move(pools);
        return r;
    }
};

TEST_F(PoolTest, LabelsAreMatchedWithoutCaseAndBadOnesAreReported) {
    LogCapture log;
    // The first two labels differ only in case, so the second counts as a duplicate. Different
    // template names reveal which of the two pools answers a spawn.
    auto& r = registry({bin("Car1", 3, 0, thing("First")), bin("car1", 3, 0, thing("Second")), bin("", 3, 0, thing("Nameless"))});
    EXPECT_EQ(log.count("[RecyclerManager] Duplicated label detected (car1). Please provide diferent label names in "
                        "your pools, duplicated pool will be ignored."),
              1);
    EXPECT_EQ(log.count("[RecyclerManager] Empty label detected, please specify a label for your Pools"), 1);
    struct Case {
        const char* label;
        const char* expectName;  // nullptr: none
    };
    // The empty label must fail like the unknown "Car2", even though a pool with an empty label
    // was supplied.
    const Case cases[] = {{"CAR1", "First"}, {"car1", "First"}, {"Car1", "First"}, {"Car2", nullptr}, {"", nullptr}};
    for (const Case& k : cases) {
        // Clearing for each case keeps the expected count of 1 from including an earlier case's
        // error.
        log.clear();
        GameObject* go = RecyclerManager::Spawn(k.label, {1.f, 2.f, 3.f}, Quaternion::identity());
        if (!k.expectName) {
            EXPECT_EQ(go, nullptr) << k.label;
            EXPECT_EQ(log.count(std::string("Trying to get a Pool with label: '") + k.label + "' That doesn't exists!"), 1);
            continue;
        }
        ASSERT_NE(go, nullptr) << k.label;
        EXPECT_EQ(go->name(), k.expectName);
        EXPECT_TRUE(go->activeSelf());
        EXPECT_EQ(go->transform().position(), Vector3(1.f, 2.f, 3.f));
    }
    EXPECT_EQ(r.Pools[1].ObjectCount(), 0);  // the duplicate is never reached
    EXPECT_EQ(RecyclerManager::Instance(), &r);
}

TEST_F(PoolTest, SizesBoundCreationAndPreAllocationIsOnePerFrame) {
    auto& r = registry({bin("Small", 2, 5, thing("S")), bin("Empty", 0, 3, thing("E")), bin("Lazy", 3, 0, thing("L"))});
    EXPECT_EQ(r.Pools[0].ObjectCount(), 1);  // the first at once, then one per frame
    frames(1);
    EXPECT_EQ(r.Pools[0].ObjectCount(), 2);
    // Five objects are requested but the limit is 2, so further frames must add nothing.
    frames(10);
    EXPECT_EQ(r.Pools[0].ObjectCount(), 2);
    EXPECT_EQ(r.Pools[0].restCount(), 2);
    // A limit of 0 beats a pre-allocation of 3.
    EXPECT_EQ(r.Pools[1].ObjectCount(), 0);
    EXPECT_EQ(r.Pools[2].ObjectCount(), 0);
    for (const auto& go : r.Pools[0].PooledObjects) EXPECT_FALSE(go->activeSelf());

    LogCapture log;
    // Neither object is recycled, so the third request finds nothing at rest and no room to grow.
    GameObject* a = RecyclerManager::Spawn("Small", {}, {});
    GameObject* b = RecyclerManager::Spawn("Small", {}, {});
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(RecyclerManager::Spawn("Small", {}, {}), nullptr);  // exhausted: silently none
    EXPECT_EQ(RecyclerManager::Spawn("Empty", {}, {}), nullptr);  // a pool of size 0
    // An exhausted pool logs no error, unlike an unknown label.
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    // Lazy growth, one object per spawn, up to its size.
    for (int i = 0; i < 3; ++i) EXPECT_NE(RecyclerManager::Spawn("Lazy", {}, {}), nullptr);
    // Three spawns have reached the limit of 3, so the fourth gets nothing.
    EXPECT_EQ(RecyclerManager::Spawn("Lazy", {}, {}), nullptr);
    EXPECT_EQ(r.Pools[2].ObjectCount(), 3);
}

TEST_F(PoolTest, RecycleReturnsAnObjectToItsOwnPoolOnce) {
    // Both pools produce objects with the same name, and the first object is later renamed to the
    // other pool's label. Finding the right pool therefore cannot depend on the object's name.
    auto& r = registry({bin("A", 2, 0, thing("Same")), bin("B", 2, 0, thing("Same"))});
    GameObject* a = RecyclerManager::Spawn("A", {5.f, 0.f, 5.f}, {});
    GameObject* b = RecyclerManager::Spawn("B", {}, {});
    ASSERT_TRUE(a && b);
    a->setName("B");
    // These components are added after spawning and are not part of the template, so recycling has
    // to strip them before the object is reused.
    a->AddComponent<MovePath>();
    a->AddComponent<CarAIController>();
    EXPECT_TRUE(ObjectPoolingExtentions::IsOnPool(*a));
    EXPECT_EQ(RecyclerManager::GetRecycleBin(*a), &r.Pools[0]);
    ObjectPoolingExtentions::Recycle(*a);
    ObjectPoolingExtentions::Recycle(*a);  // twice: ignored
    EXPECT_EQ(r.Pools[0].restCount(), 1);
    EXPECT_EQ(r.Pools[1].restCount(), 0);
    EXPECT_FALSE(a->activeSelf());
    // The object was spawned at (5, 0, 5), so a zero position shows that recycling resets it.
    EXPECT_EQ(a->transform().position(), Vector3::zero());
    EXPECT_EQ(a->GetComponent<MovePath>(), nullptr);
    EXPECT_EQ(a->GetComponent<CarAIController>(), nullptr);
    // The same object comes back out of A, without the old brain.
    frames(1);
    // Pool A has made one object of a possible two. Getting the same pointer back shows that a
    // resting object is used before the pool grows.
    EXPECT_EQ(RecyclerManager::Spawn("A", {}, {}), a);
    EXPECT_EQ(a->GetComponent<CarAIController>(), nullptr);

    // An object that never came from a pool is left alone.
    auto& stranger = GameObject::Create("Stranger");
    EXPECT_FALSE(ObjectPoolingExtentions::IsOnPool(stranger));
    ObjectPoolingExtentions::Recycle(stranger);
    EXPECT_TRUE(stranger.activeSelf());
    // Both pooled objects are out at this point, so a sum of 0 means the stranger entered neither
    // pool.
    EXPECT_EQ(r.Pools[0].restCount() + r.Pools[1].restCount(), 0);
}

TEST_F(PoolTest, AnObjectDestroyedBehindThePoolsBackIsReplaced) {
    auto& r = registry({bin("A", 1, 1, thing("One"))});
    frames(1);
    ASSERT_EQ(r.Pools[0].restCount(), 1);
    // Destroys the resting object directly, without going through the pool, and lets a frame pass
    // before the next spawn.
    Destroy(r.Pools[0].PooledObjects.back().get());
    frames(1);
    GameObject* go = RecyclerManager::Spawn("A", {}, {});
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->activeSelf());
    // With a limit of 1, the spawn can succeed only if the destroyed object no longer takes up the
    // single place.
    EXPECT_EQ(r.Pools[0].ObjectCount(), 1);
    // Puts the object back first, so that clearing starts with it at rest.
    r.Pools[0].Recycle(*go);
    r.Pools[0].ClearRecycleBin(true);
    EXPECT_EQ(r.Pools[0].ObjectCount(), 0);
    EXPECT_EQ(r.Pools[0].restCount(), 0);
}

TEST_F(PoolTest, WithoutARegistryEveryAccessFailsWithAnError) {
    LogCapture log;
    EXPECT_EQ(RecyclerManager::Spawn("Car1", {}, {}), nullptr);
    // The repeated call shows that the error is logged on each access, not just the first, hence
    // the count of 2.
    EXPECT_EQ(RecyclerManager::Spawn("Car1", {}, {}), nullptr);
    EXPECT_EQ(log.count("No RecyclerManager instance found in the scene"), 2);
}

TEST_F(PoolTest, AParticleEffectReturnsItselfAfterItsTimeOut) {
    Prefab smoke{"Smoke", [](Transform* parent) -> GameObject& {
                     auto& go = GameObject::Create("Smoke", parent);
                     // With playOnAwake off, the playback checked after each spawn has to be
                     // started by something other than waking.
                     go.AddComponent<ParticleSystem>().playOnAwake = false;
                     go.AddComponent<ParticleSystemRecycler>().TimeOut = 3.f;
                     return go;
                 }};
    auto& r = registry({bin("Smoke", 1, 1, smoke)});
    frames(2);
    // The limit of 1 makes the second round reuse the first round's object, so both the playback
    // and the time-out must start afresh.
    for (int round = 0; round < 2; ++round) {
        GameObject* go = RecyclerManager::Spawn("Smoke", {}, {});
        ASSERT_NE(go, nullptr) << round;
        auto* ps = go->GetComponent<ParticleSystem>();
        EXPECT_TRUE(ps->isPlaying());
        // Stops at 2.9 s, just short of the 3 s time-out; the next 0.2 s reaches 3.1 s. The margin
        // of 0.1 s on either side is two steps of 0.05 s, so the check does not hinge on one exact
        // step.
        advance(2.9f, 0.05f);
        EXPECT_TRUE(go->activeSelf()) << round;
        advance(0.2f, 0.05f);
        EXPECT_FALSE(go->activeSelf()) << round;
        EXPECT_FALSE(ps->isPlaying());
        EXPECT_EQ(r.Pools[0].restCount(), 1);
    }
}

}  // namespace
}  // namespace lj::test
