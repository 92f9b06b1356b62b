// The ferries of the river east of Cirebon, built in their chunk: the children the ferry
// sensor reads, a path whose last waypoint lets the vehicle go, and ground a bus can drive
// from the road onto the deck and, once the ferry has crossed, off again over the bow ramp
// (real Bullet casts against the built quays, deck and ramps).
#include "content/scenes/ChunkScenes.h"
#include "content/world/River.h"
#include "content/world/WorldLoader.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "support/Support.h"
#include "trip/KapalWalk.h"
#include "world/Waypoint.h"
#include "world/WaypointMover.h"

#include <gtest/gtest.h>

using namespace lj;
using namespace lj::content;
namespace w = lj::content::world;

namespace {

class FerryScene : public test::EngineTest {
protected:
    void load(const char* chunk) {
        registerChunkScenes(w::sharedWorld());
        auto op = SceneManager::LoadSceneAsync(chunk, LoadSceneMode::Additive);
        for (int i = 0; i < 3000 && !op->isDone(); ++i) frames(1);
        ASSERT_TRUE(op->succeeded()) << chunk;
        frames(1);
    }
};

// Solid ground under a point, for the wheels: the height of the first solid hit below.
float groundBelow(const Vector3& p) {
    RaycastHit hit;
    CastOptions o;
    o.hitTriggers = false;
    if (!Physics::Raycast(p + Vector3(0.f, 6.f, 0.f), Vector3::down(), hit, 30.f, o)) return -1000.f;
    return hit.point.y;
}

// The ground along the ferry's lane from `from`, `metres` along `dir`, every metre, stays
// within `step` of the deck's height (nothing to climb, no gap to fall into).
void expectLevelRun(const Vector3& from, const Vector3& dir, float metres, float deck, const char* what) {
    for (float d = 0.f; d <= metres; d += 1.f) {
        for (float side : {-1.2f, 1.2f}) {
            const Vector3 p = from + dir * d + w::rightOf(dir) * side;
            EXPECT_NEAR(groundBelow(p), deck, 0.3f) << what << " at " << d << " m";
        }
    }
}

TEST_F(FerryScene, EachFerryBoardsFromOneQuayCrossesAndLetsGoAtTheOther) {
    load("Terrain3");
    const auto doors = GameObject::FindGameObjectsWithTag("PintuKapal");
    ASSERT_EQ(doors.size(), 2u) << "one ferry each way";
    for (GameObject* door : doors) {
        Transform* assembly = door->transform().parent();
        ASSERT_NE(assembly, nullptr);
        EXPECT_EQ(assembly->GetChild(0), &door->transform()) << "the trigger is the assembly's first child";
        Transform* rampT = assembly->GetChild(1);
        ASSERT_NE(rampT, nullptr);
        auto* ramp = rampT->gameObject().GetComponent<Animator>();
        ASSERT_NE(ramp, nullptr) << "the door is the assembly's second child";
        EXPECT_TRUE(ramp->HasState("Buka"));
        EXPECT_TRUE(ramp->HasState("Tutup"));
        GameObject& ferry = assembly->parent()->gameObject();
        ASSERT_NE(ferry.GetComponent<KapalWalk>(), nullptr);
        auto* mover = ferry.GetComponent<WaypointMover>();
        ASSERT_NE(mover, nullptr);
        EXPECT_FALSE(mover->enabled()) << "waits for the go button";
        int departures = 0, obstacles = 0;
        for (Transform* c : ferry.transform().children()) {
            departures += c->gameObject().CompareTag("Kapal");
            obstacles += c->gameObject().CompareTag("Hambatan");
        }
        EXPECT_EQ(departures, 1);
        EXPECT_EQ(obstacles, 1);
        WaypointsHolder* path = mover->waypointsHolder.get();
        ASSERT_NE(path, nullptr);
        ASSERT_GE(path->count(), 2);
        EXPECT_EQ(path->at(path->count() - 1)->callFunction, "Hilang");

        const Vector3 fwd = ferry.transform().forward();
        const float deck = ferry.transform().position().y;
        const float half = 15.f;  // the shipped ferries are 30 m long
        // The closed stern ramp stands in the way of a bus driving aboard.
        RaycastHit hit;
        CastOptions solid;
        solid.hitTriggers = false;
        const Vector3 outside = ferry.transform().position() - fwd * (half + 3.f) + Vector3(0.f, 1.5f, 0.f);
        EXPECT_TRUE(Physics::Raycast(outside, fwd, hit, 4.f, solid)) << "a shut ramp is a wall";
        ramp->Play("Buka");
        advance(4.f, 0.02f);
        // Before sailing: from the road's side onto the stern quay, over the ramp, aboard.
        expectLevelRun(ferry.transform().position() - fwd * (half + 40.f), fwd, 40.f + 2.f * half - 1.f, deck,
                       "boarding");
        mover->setEnabled(true);
        advance(60.f, 0.02f);  // across at 3 m/s, the berth's wait, and the last step
        EXPECT_EQ(mover->currentWaypoint, -1) << "the path has ended";
        const Vector3 landed = ferry.transform().position();
        EXPECT_NEAR(landed.y, deck, 0.01f);
        // After landing: off the deck over the bow ramp and on along the far quay.
        expectLevelRun(landed, fwd, half + 40.f, deck, "landing");
        EXPECT_FALSE(Physics::Raycast(landed + fwd * (half - 3.f) + Vector3(0.f, 1.5f, 0.f), fwd, hit, 8.f, solid))
            << "the bow ramp lies down on the quay";
    }
}

}  // namespace
