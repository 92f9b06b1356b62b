// Traffic in a real trip: the trip scene with its car pools, the first chunk with its
// spawners in three density groups, and the bus standing beside the coast road for
// minutes of game time among the cars, on real Bullet.
#include "common/Keys.h"
#include "content/Content.h"
#include "content/scenes/Traffic.h"
#include "content/world/Terrain.h"
#include "content/world/WorldLoader.h"
#include "platform/physics/Physics.h"
#include "platform/services/Ads.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"
#include "trip/GameManager.h"
#include "world/CarAIController.h"
#include "world/TrafficDensity.h"
#include "world/TrafficManager.h"
#include "world/pool/RecyclerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace lj;
using namespace lj::content;
namespace w = lj::content::world;

namespace {

// A traffic car's box on the ground plane: its collider's footprint, 10 cm in from each
// side so that touching is not counted as being inside (a motorbike is far smaller than a
// tanker, and two of them stand close in a queue).
struct Footprint {
    Vector3 centre, right, forward;
    float halfWidth = 0.8f, halfLength = 2.f;
};

Footprint footprint(const Transform& t) {
    Footprint f;
    Vector3 local;
    if (const auto* bc = t.gameObject().GetComponentInChildren<BoxCollider>()) {
        f.halfWidth = std::max(0.05f, bc->size.x * 0.5f - 0.1f);
        f.halfLength = std::max(0.05f, bc->size.z * 0.5f - 0.1f);
        local = bc->center;
    }
    f.centre = t.TransformPoint(local);
    f.right = t.right();
    f.forward = t.forward();
    f.right.y = f.forward.y = 0.f;
    f.right = f.right.normalized();
    f.forward = f.forward.normalized();
    return f;
}

bool boxesOverlap(const Transform& ta, const Transform& tb) {
    if (std::fabs(ta.position().y - tb.position().y) > 1.5f) return false;  // one above the other
    const Footprint a = footprint(ta), b = footprint(tb);
    const Vector3 axes[4] = {a.right, a.forward, b.right, b.forward};
    Vector3 d = b.centre - a.centre;
    d.y = 0.f;
    for (const Vector3& ax : axes) {
        auto reach = [&](const Footprint& f) {
            return f.halfWidth * std::fabs(Vector3::Dot(f.right, ax)) + f.halfLength * std::fabs(Vector3::Dot(f.forward, ax));
        };
        if (std::fabs(Vector3::Dot(d, ax)) > reach(a) + reach(b)) return false;
    }
    return true;
}

class TrafficTrip : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Ads::setBackend(std::make_shared<ScriptedAds>());
        UiSystem::instance().setScreenSize(1280, 720);
        registerScenes();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Ads::setBackend(nullptr);
    }
    GameManager* start(const char* traffic) {
        PersistentStore::SetString(Keys::Traffic, traffic);
        SceneManager::LoadScene("Play");
        SceneManager::applyPending();
        GameObject* g = GameObject::Find("GameManager");
        GameManager* gm = g ? g->GetComponent<GameManager>() : nullptr;
        advance(3.f, 0.02f);  // the first chunk arrives
        return gm;
    }
    // The chunk's group of spawners by name.
    static GameObject* chunkGroup(const char* name) {
        GameObject* root = nullptr;
        for (auto& go : Engine::instance().objects())
            if (go->name() == "Traffic" && go->GetComponent<TrafficDensity>()) root = go.get();
        if (!root) return nullptr;
        for (Transform* t : root->transform().children())
            if (t->gameObject().name() == name) return &t->gameObject();
        return nullptr;
    }
};

TEST_F(TrafficTrip, CarsStayApartOnTheGroundAndAsManyAsTheChosenDensity) {
    const w::Chunk& chunk = *w::sharedWorld().chunk("Terrain2");
    for (const TrafficDensityTuning& d : trafficDensities()) {
        SCOPED_TRACE(d.group);
        Engine::instance().reset();
        SetUp();
        Random::InitState(2026u);  // the same cars every run
        LogCapture log;
        GameManager* gm = start(d.group);
        ASSERT_NE(gm, nullptr);
        ASSERT_TRUE(gm->player);
        for (const char* g : {"Low", "Medium", "High"}) {
            GameObject* group = chunkGroup(g);
            ASSERT_NE(group, nullptr) << g;
            EXPECT_EQ(group->activeSelf(), std::string_view(g) == d.group) << g;
        }
        // The bus stands on the coast road's outer eastbound lane, halfway along it.
        GameObject* bus = gm->player.get();
        const float x = 1300.f, z = 705.25f;
        bus->transform().SetPositionAndRotation({x, w::heightAt(chunk, x, z) + 0.3f, z}, Quaternion::Euler(0.f, 90.f, 0.f));

        // The pools made their copies ahead while the chunk loaded, as far as the density uses them.
        auto* pools = Kalvor::RecyclerManager::Instance();
        ASSERT_NE(pools, nullptr);
        auto madeNow = [&] {
            int n = 0;
            for (const auto& b : pools->Pools) n += b.ObjectCount();
            return n;
        };
        int warm = 0;
        for (const auto& b : pools->Pools) warm += trafficPoolWarmCount(b.MaxItems, 1, d.group);
        EXPECT_GE(madeNow(), warm);
        const int madeAtStart = madeNow();

        int fewest = 1 << 20, most = 0, overlaps = 0, below = 0;
        float seenInside = 0.f;
        for (int half = 0; half < 2 * 240; ++half) {  // four minutes
            advance(0.5f, 0.02f);
            const auto& cars = CarAIController::alive();
            for (size_t i = 0; i < cars.size(); ++i) {
                const Transform& a = cars[i]->transform();
                const Vector3 p = a.position();
                if (p.y < w::heightAt(chunk, p.x, p.z) - 1.f) ++below;
                for (size_t k = i + 1; k < cars.size(); ++k)
                    if (boxesOverlap(a, cars[k]->transform())) {
                        ++overlaps;
                        seenInside = Time::time();
                    }
            }
            if (half >= 2 * 60) {  // after the first minute
                fewest = std::min(fewest, static_cast<int>(cars.size()));
                most = std::max(most, static_cast<int>(cars.size()));
            }
        }
        EXPECT_EQ(overlaps, 0) << "last at " << seenInside << " s";
        EXPECT_EQ(below, 0);
        EXPECT_EQ(log.count("fell below its lane"), 0);
        EXPECT_GE(fewest, d.fewestCars) << "most " << most;
        EXPECT_LE(most, d.mostCars) << "fewest " << fewest;
        // Never more cars than the pools hold; at "High" every copy was made before the drive,
        // so none is built in the middle of it.
        EXPECT_LE(madeNow(), 100);
        if (std::string_view(d.group) == "High") {
            EXPECT_EQ(madeNow(), madeAtStart);
        }
    }
}

TEST_F(TrafficTrip, TheChunkFollowsTheTripsDensityWhenItChanges) {
    GameManager* gm = start("High");
    ASSERT_NE(gm, nullptr);
    GameObject* high = chunkGroup("High");
    GameObject* low = chunkGroup("Low");
    ASSERT_TRUE(high && low);
    EXPECT_TRUE(high->activeSelf());
    advance(5.f, 0.02f);
    int onHigh = 0;
    for (const CarAIController* c : CarAIController::alive())
        if (c->movePath->walkPath->transform().parent() == &high->transform()) ++onHigh;
    EXPECT_GT(onHigh, 0);
    // As the pause panel does: every group off, then the chosen one on.
    PersistentStore::SetString(Keys::Traffic, "Low");
    for (const Ref<GameObject>& t : {gm->TrafficLow, gm->TrafficMedium, gm->TrafficHight}) t->SetActive(false);
    gm->PilihTraffic();
    frames(1, 0.02f);
    EXPECT_FALSE(high->activeSelf());
    EXPECT_TRUE(low->activeSelf());
    // High's spawners stop placing cars; its cars drive on until they leave.
    const int carsBefore = static_cast<int>(CarAIController::alive().size());
    advance(30.f, 0.02f);
    int fromLow = 0;
    for (const CarAIController* c : CarAIController::alive())
        if (c->movePath->walkPath->transform().parent() == &low->transform()) ++fromLow;
    EXPECT_GT(fromLow, 0);
    EXPECT_LT(static_cast<int>(CarAIController::alive().size()), carsBefore + 20);

    // Unloading the chunk takes every car off the road at once.
    SceneManager::UnloadSceneAsync("Terrain2");
    frames(3, 0.02f);
    EXPECT_TRUE(CarAIController::alive().empty());
}

}  // namespace
