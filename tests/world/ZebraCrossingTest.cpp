// People at zebra crossings on real Bullet: they wait at the kerb, cross when they may,
// traffic cars stop short of the zebra while anyone is on it, junction walkers go only on
// the red of the road they cross, and the player's bus never runs one over.
#include "TrafficFixture.h"
#include "world/Penyeberangan.h"
#include "world/Perempatan.h"

#include <cmath>

namespace lj::test {
namespace {

using Dir = WalkPath::EnumDir;

class ZebraCrossingTest : public TrafficTest {
protected:
    static constexpr float kZ = 160.f;               // the zebra's line across the road
    static constexpr float kFromX = -9.f, kToX = 3.f;  // its kerbs

    // A crossing across the test road at z = kZ, with a give-way marker before it on lane 0.
    Penyeberangan& crossing(float z = kZ) {
        auto& g = GameObject::Create("Zebra");
        auto& c = g.AddComponent<Penyeberangan>();
        c.kerbA = {kFromX, 0.f, z};
        c.kerbB = {kToX, 0.f, z};
        c.halfDepth = 1.5f;
        GameObject& m = redLight(-3.5f, z - c.halfDepth - 2.f);
        m.SetActive(false);
        c.giveWay.emplace_back(m);
        return c;
    }
    // Someone who walks pavement, kerb A, kerb B, pavement and back, starting `back` metres
    // before kerb A (or, with `fromB`, before kerb B).
    WaypointMover& walker(Penyeberangan& c, float back = 0.5f, bool fromB = false, float pause = 0.f) {
        auto& path = GameObject::Create("Jalur").AddComponent<WaypointsHolder>();
        const float z = c.kerbA.z;
        path.CreateWaypoint({kFromX - 2.f, 0.f, z}, "Trotoar A").delay = pause;
        path.CreateWaypoint(c.kerbA, "Tepi A");
        path.CreateWaypoint(c.kerbB, "Tepi B");
        path.CreateWaypoint({kToX + 2.f, 0.f, z}, "Trotoar B").delay = pause;
        auto& g = GameObject::Create("Orang");
        g.setTag("People");
        g.transform().setPosition(fromB ? Vector3(kToX + back, 0.f, z) : Vector3(kFromX - back, 0.f, z));
        auto& m = g.AddComponent<WaypointMover>();
        m.waypointsHolder = path;
        m.loopingType = LoopType::PingPong;
        m.followingType = FollowType::Facing;
        m.movementSpeed = 1.3f;
        m.waypointActivationDistance = 0.3f;
        m.StartFromNearestWaypoint = true;
        c.walkers.emplace_back(m);
        return m;
    }
    static bool onZebra(const Penyeberangan& c, const WaypointMover& m) {
        const float a = c.Along(m.transform().position());
        return a > 0.5f && a < std::fabs(kToX - kFromX) - 0.5f;
    }
    CarAIController& carAt(int index, float speed) {
        auto& tm = spawner(straight(101, 10.f), 2, Dir::Maju);
        GameObject* go = tm.SpawnCarAt(0, index);
        EXPECT_NE(go, nullptr);
        auto* brain = go->GetComponent<CarAIController>();
        brain->moveSpeed = speed;
        frames(1);
        return *brain;
    }
    static float frontZ(const CarAIController& c) { return c.transform().position().z + kHalfLength; }
};

TEST_F(ZebraCrossingTest, ACarStopsShortOfTheZebraWhileAWalkerIsOnItAndGoesOnAfter) {
    pools(20);
    player({30.f, 0.f, 0.f});
    auto& c = crossing();
    auto& w = walker(c);
    auto& me = carAt(10, 12.f);  // 60 m off at 12 m/s: time enough to stop
    bool crossed = false, stopped = false;
    for (int i = 0; i < 20 * 50 && !(crossed && frontZ(me) > kZ + 10.f); ++i) {
        frames(1, 0.02f);
        if (onZebra(c, w)) {
            // Nobody on the zebra ever has a car on it.
            ASSERT_LT(frontZ(me), kZ - c.halfDepth) << "frame " << i;
            EXPECT_TRUE(c.Occupied());
            stopped = stopped || (me.tempStop && me.curMoveSpeed == 0.f);
        }
        crossed = crossed || c.Along(w.transform().position()) > std::fabs(kToX - kFromX) - 0.5f;
    }
    EXPECT_TRUE(stopped) << "the car waited at the zebra";
    EXPECT_TRUE(crossed);
    EXPECT_GT(frontZ(me), kZ + 10.f) << "and drove on once the walker was across";
}

TEST_F(ZebraCrossingTest, AWalkerWaitsForACarTooNearToStopAndCrossesBehindIt) {
    pools(20);
    player({30.f, 0.f, 0.f});
    auto& c = crossing();
    // Up to speed with its front 30 m off the zebra: too near to stop in time.
    auto& me = carAt(1, 12.f);
    for (int i = 0; i < 30 * 50 && frontZ(me) < kZ - 30.f; ++i) frames(1, 0.02f);
    ASSERT_GT(me.rigbody->velocity().magnitude(), 10.f);
    auto& w = walker(c, 0.3f);
    bool waited = false;
    float startedAt = -1.f;
    for (int i = 0; i < 20 * 50 && startedAt < 0.f; ++i) {
        frames(1, 0.02f);
        if (w.suspended) waited = true;
        if (onZebra(c, w)) startedAt = frontZ(me);
    }
    EXPECT_TRUE(waited);
    ASSERT_GT(startedAt, 0.f) << "the walker crossed in the end";
    EXPECT_GT(startedAt - 2.f * kHalfLength, kZ + c.halfDepth) << "behind the car, not in front of it";
}

// The lights' whole cycle, three times, with people at both kerbs of approach 2's road:
// nobody sets out while approach 2 or the one opposite (4, whose cars drive on over this
// zebra) has green, the walk lamp never shows then, and whoever is still crossing when
// approach 2's green comes has the give-way marker holding its cars at the line.
TEST_F(ZebraCrossingTest, JunctionWalkersNeverSetOutOnTheGreenOfTheRoadTheyCross) {
    auto& j = GameObject::Create("Perempatan");
    auto& lights = j.AddComponent<Perempatan>();
    Ref<GameObject> green[4];
    Ref<GameObject>* fields[4] = {&lights.Hijau1, &lights.Hijau2, &lights.Hijau3, &lights.Hijau4};
    for (int a = 0; a < 4; ++a) {
        green[a] = GameObject::Create("Hijau", &j.transform());
        *fields[a] = green[a];
    }
    auto& c = crossing();
    c.lampu = lights;
    c.jalur = 2;
    c.jalurLawan = 4;
    auto& walkLamp = GameObject::Create("HijauOrang");
    auto& standLamp = GameObject::Create("MerahOrang");
    c.HijauOrang = walkLamp;
    c.MerahOrang = standLamp;
    WaypointMover* people[4] = {&walker(c, 0.5f, false, 3.f), &walker(c, 1.5f, true, 5.f), &walker(c, 2.5f, false, 9.f),
                                &walker(c, 0.5f, true, 20.f)};
    int crossings = 0;
    bool was[4] = {};
    for (int i = 0; i < static_cast<int>(4.f * Perempatan::kCycle / 0.05f); ++i) {
        frames(1, 0.05f);
        const bool carsGo = green[1]->activeSelf() || green[3]->activeSelf();
        EXPECT_NE(walkLamp.activeSelf(), standLamp.activeSelf());
        if (carsGo && walkLamp.activeSelf()) ADD_FAILURE() << "the walk lamp with a green at t " << lights.timer;
        for (int k = 0; k < 4; ++k) {
            const bool on = onZebra(c, *people[k]);
            if (on && !was[k]) {
                ++crossings;
                if (carsGo) ADD_FAILURE() << "walker " << k << " set out at t " << lights.timer << " on a green";
            }
            if (on && !c.giveWay.front()->activeSelf()) ADD_FAILURE() << "walker " << k << " on the zebra, the cars not held";
            was[k] = on;
        }
    }
    EXPECT_GE(crossings, 6) << "people did cross on the reds";
}

TEST_F(ZebraCrossingTest, TheBusNeverRunsAWalkerOver) {
    struct Case {
        const char* what;
        float busZ;   // start of the bus's middle (a bus that appears waits aside)
        float speed;  // m/s along +z
    };
    const Case cases[] = {
        // Standing near, the bus lets the walker out; then it drives at them, half a second away.
        {"a bus driving on at town speed", kZ - 11.f, 8.f},
        {"a bus driving on fast", kZ - 16.f, 16.f},
        {"a bus that appears over the walker", 0.f, 0.f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Engine::instance().reset();
        SetUp();
        // The appearing bus waits out of the way until the walker is in its lane. A body
        // the physics moves, as the player's bus is, so that it has a speed to read.
        GameObject& bus = player(k.speed == 0.f ? Vector3(40.f, 0.05f, 0.f) : Vector3(-3.5f, 0.05f, k.busZ));
        Rigidbody& body = *bus.GetComponent<Rigidbody>();
        body.setIsKinematic(false);
        body.setUseGravity(false);
        body.setFreezeRotation(true);
        auto& c = crossing();
        auto& w = walker(c, 0.1f);
        // Until the walker is in the bus's lane.
        for (int i = 0; i < 1000 && w.transform().position().x < -3.5f; ++i) frames(1, 0.02f);
        ASSERT_NEAR(w.transform().position().x, -3.5f, 0.2f);
        if (k.speed == 0.f) bus.transform().setPosition({-3.5f, 0.05f, w.transform().position().z});
        int touching = 0;
        for (int i = 0; i < 300; ++i) {
            body.setVelocity({0.f, 0.f, k.speed});
            frames(1, 0.02f);
            const Vector3 d = w.transform().position() - bus.transform().position();
            if (std::fabs(d.x) < 1.25f && std::fabs(d.z) < 6.f) ++touching;
        }
        EXPECT_EQ(touching, 0) << "frames with the walker inside the bus";
        EXPECT_FALSE(onZebra(c, w) && std::fabs(w.transform().position().x + 3.5f) < 1.5f) << "nobody left in the bus's way";
    }
}

}  // namespace
}  // namespace lj::test
