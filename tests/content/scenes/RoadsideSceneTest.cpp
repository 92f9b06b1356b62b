// The roadside in the real chunk scenes: in towns people stroll the pavements, cyclists and
// becak ride the left shoulder and a cow ambles by the herd at the gate, each showing its
// walking, pedalling or grazing state, and none of them out on the carriageway; by country
// roads, roadworks flash their lamps.
#include "content/scenes/ChunkScenes.h"
#include "content/world/Terrain.h"
#include "content/world/WorldLoader.h"
#include "platform/render/Animator.h"
#include "platform/render/Renderer.h"
#include "support/Support.h"
#include "world/AmbientLife.h"
#include "world/WaypointMover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lj;
using namespace lj::content;
namespace w = lj::content::world;

namespace {

class RoadsideScene : public test::EngineTest {};

TEST_F(RoadsideScene, TownsHaveWalkersOnThePavementsAndRidersOnTheShoulder) {
    const w::Chunk* town = nullptr;
    for (const w::Chunk& c : w::sharedWorld().chunks)
        if (!c.towns.empty()) {
            town = &c;
            break;
        }
    ASSERT_NE(town, nullptr);
    registerChunkScenes(w::sharedWorld());
    auto op = SceneManager::LoadSceneAsync(town->name, LoadSceneMode::Additive);
    for (int i = 0; i < 3000 && !op->isDone(); ++i) frames(1);  // as long as the build's workers take
    ASSERT_TRUE(op->succeeded());
    const w::TerrainSampler terrain(*town);

    GameObject* life = GameObject::Find("Kehidupan");
    ASSERT_NE(life, nullptr);
    std::vector<Walker*> walkers, riders, cows;
    for (Walker* wk : life->GetComponentsInChildren<Walker>())
        (dynamic_cast<BicycleRun*>(wk) ? riders : dynamic_cast<SapiWalk*>(wk) ? cows : walkers).push_back(wk);
    ASSERT_FALSE(cows.empty()) << "a cow ambling by the herd at the town's gate";
    ASSERT_GE(walkers.size(), 4u);
    ASSERT_GE(riders.size(), 2u);
    std::vector<Vector3> from;
    for (Walker* wk : walkers) from.push_back(wk->transform().position());
    advance(3.f, 1.f / 30.f);

    for (size_t i = 0; i < walkers.size(); ++i) {
        Walker& wk = *walkers[i];
        SCOPED_TRACE(wk.gameObject().name());
        EXPECT_TRUE(wk.gameObject().CompareTag("People")) << "the crossings' gates hear them";
        EXPECT_TRUE(wk.GetComponent<WaypointMover>()->inMove);
        EXPECT_EQ(wk.GetComponent<Animator>()->currentStateName(), "walk");
        EXPECT_GT(Vector3::Distance(from[i], wk.transform().position()), 2.f) << "at a walk for 3 s";
        const Vector3 p = wk.transform().position();
        const w::RoadHit h = terrain.closestPointOnRoad(p.x, p.z);
        ASSERT_TRUE(h);
        const w::Road& r = town->roads[static_cast<size_t>(h.road)];
        EXPECT_GT(h.distance, r.halfWidth() + r.shoulder) << "on the pavement, not the road";
    }
    for (Walker* wk : riders) {
        SCOPED_TRACE(wk->gameObject().name());
        EXPECT_TRUE(wk->GetComponent<WaypointMover>()->inMove);
        EXPECT_EQ(wk->GetComponent<Animator>()->currentStateName(), "Take 001") << "pedalling";
        const Vector3 p = wk->transform().position();
        const w::RoadHit h = terrain.closestPointOnRoad(p.x, p.z);
        ASSERT_TRUE(h);
        const w::Road& r = town->roads[static_cast<size_t>(h.road)];
        EXPECT_GT(h.distance, r.halfWidth() - 0.2f) << "on the shoulder, clear of the lane";
        EXPECT_LT(h.distance, r.halfWidth() + r.shoulder + 0.2f);
        // The left shoulder of the way it rides, as traffic keeps left.
        const Vector3 right{h.tangent.z, 0.f, -h.tangent.x};
        const float side = Vector3::Dot(p - h.point, right);
        const float heading = Vector3::Dot(wk->transform().forward(), h.tangent);
        EXPECT_LT(side * heading, 0.f) << "rides with the traffic beside it when going forward";
    }
    // The cow walks from one end of its verge to the other and grazes there a while.
    Walker& cow = *cows.front();
    bool walked = false, grazed = false, wasMoving = cow.GetComponent<WaypointMover>()->inMove;
    for (int f = 0; f < 30 * 40; ++f) {
        Engine::instance().frame(1.f / 30.f);
        const bool moving = cow.GetComponent<WaypointMover>()->inMove;
        const std::string& state = cow.GetComponent<Animator>()->currentStateName();
        // The state follows the follower within a frame (whichever of the two ran first).
        EXPECT_TRUE(state == (moving ? "walk" : "eat") || state == (wasMoving ? "walk" : "eat")) << state;
        walked = walked || moving;
        grazed = grazed || !moving;
        wasMoving = moving;
    }
    EXPECT_TRUE(walked && grazed);
}

// Roadworks stand by country roads, clear of the carriageway and the shoulder, with the
// barrier's two amber lamps flashing in turn every half second and the sign's lamp every 2 s.
TEST_F(RoadsideScene, RoadworksFlashTheirLampsBesideTheRoad) {
    int sites = 0;
    for (const w::Chunk& c : w::sharedWorld().chunks) {
        Engine::instance().reset();
        registerChunkScenes(w::sharedWorld());
        auto op = SceneManager::LoadSceneAsync(c.name, LoadSceneMode::Additive);
        for (int i = 0; i < 3000 && !op->isDone(); ++i) frames(1);  // as long as the build's workers take
        ASSERT_TRUE(op->succeeded()) << c.name;
        GameObject* site = GameObject::Find("Perbaikan jalan");
        if (!site) continue;
        ++sites;
        SCOPED_TRACE(c.name);
        const w::TerrainSampler terrain(c);
        for (Renderer* r : site->GetComponentsInChildren<Renderer>(true)) {
            const Vector3 p = r->transform().position();
            const w::RoadHit h = terrain.closestPointOnRoad(p.x, p.z);
            ASSERT_TRUE(h);
            const w::Road& road = c.roads[static_cast<size_t>(h.road)];
            EXPECT_GT(h.distance, road.halfWidth() + road.shoulder) << r->gameObject().name() << " off the road";
        }
        Transform* kiri = site->transform().Find("Palang/Lampu palang kiri");
        Transform* kanan = site->transform().Find("Palang/Lampu palang kanan");
        Transform* slow = site->transform().Find("Rambu perbaikan/Lampu rambu");
        ASSERT_TRUE(kiri && kanan && slow);
        int fast = 0, slowChanges = 0;
        bool was = kiri->gameObject().activeSelf(), slowWas = slow->gameObject().activeSelf();
        for (int f = 0; f < 120; ++f) {  // 6 s
            Engine::instance().frame(0.05f);
            EXPECT_NE(kiri->gameObject().activeSelf(), kanan->gameObject().activeSelf()) << "one barrier lamp at a time";
            fast += kiri->gameObject().activeSelf() != was;
            slowChanges += slow->gameObject().activeSelf() != slowWas;
            was = kiri->gameObject().activeSelf();
            slowWas = slow->gameObject().activeSelf();
        }
        EXPECT_NEAR(fast, 12, 1);
        EXPECT_NEAR(slowChanges, 3, 1);
    }
    EXPECT_GE(sites, 2) << "roadworks along the way";
}

}  // namespace
