// The traffic car's brain on real Bullet: reactions to what its rays see, bends, timeouts
// and the ends of its lane.
#include "TrafficFixture.h"

#include <cmath>

namespace lj::test {
namespace {

using Dir = WalkPath::EnumDir;

class CarBrainTest : public TrafficTest {
protected:
    void SetUp() override {
        TrafficTest::SetUp();
        road_ = nullptr;
        reg_ = &pools(20);
    }
    // A long straight two-lane road along +z (both lanes forward, lane 0 at x = -3.5).
    TrafficManager& road() {
        if (!road_) road_ = &spawner(straight(101, 10.f), 2, Dir::Maju);
        return *road_;
    }
    // A car on lane `w` at point `index`, already started.
    CarAIController& car(TrafficManager& tm, int w, int index, float speed = 10.f) {
        GameObject* go = tm.SpawnCarAt(w, index);
        EXPECT_NE(go, nullptr);
        auto* brain = go->GetComponent<CarAIController>();
        brain->moveSpeed = speed;
        frames(1);  // Start
        return *brain;
    }
    // Puts the car's front `gap` metres behind the point `rearOf` (the back of what it sees).
    static void placeBehind(CarAIController& c, float rearZ, float gap) {
        Vector3 p = c.transform().position();
        p.z = rearZ - gap - kHalfLength - 0.1f;
        c.transform().setPosition(p);
    }
    Kalvor::RecyclerManager* reg_ = nullptr;
    TrafficManager* road_ = nullptr;
};

TEST_F(CarBrainTest, ReactsToTheCarAheadInItsOwnLaneOnly) {
    struct Case {
        float gap;
        bool sameLane;
        bool aheadStopped;
        bool expectStop;
        float expectSpeedShare;  // of startSpeed; < 0: unchanged
        bool otherSpawner = false;  // the car ahead drives a lane of another spawner (its lane 0 too)
        float aheadYaw = 0.f;
    };
    const Case cases[] = {
        {15.f, true, false, true, -1.f},    // a slower car close ahead: stop
        {17.f, true, false, false, 1.f},    // far enough: cruise
        {17.f, true, true, false, 0.5f},    // far enough, but it has stopped: half speed
        {15.f, false, false, false, -1.f},  // another lane's car: no reaction
        // Lane numbers are a spawner's own: a car of another spawner joining from a junction's
        // turn is followed when it goes our way, whatever its number; one of another number
        // oncoming or crossing is not; one of the same number is met as the rule says
        // (crossing a junction's box ahead, it stops us).
        {15.f, true, false, true, -1.f, true, 0.f},
        {15.f, false, false, true, -1.f, true, 0.f},
        {15.f, false, false, true, -1.f, true, 40.f},
        {13.f, false, false, false, -1.f, true, 90.f},
        {13.f, false, false, false, -1.f, true, 180.f},
        {13.f, true, false, true, -1.f, true, 90.f},
    };
    player({200.f, 0.f, 200.f});
    for (const Case& k : cases) {
        Engine::instance().reset();
        SetUp();
        player({200.f, 0.f, 200.f});
        auto& tm = road();
        auto& ahead = car(tm, 0, 40, 0.f);
        auto& me = car(tm, 0, 10, 12.f);
        if (!k.sameLane) ahead.GetComponent<MovePath>()->w = 1;
        if (k.otherSpawner) ahead.GetComponent<MovePath>()->walkPath = spawner(straight(101, 10.f, -3.5f), 1, Dir::Maju);
        frames(20);  // both settle on their wheels
        if (k.aheadYaw != 0.f) ahead.transform().setRotation(Quaternion::Euler(0.f, k.aheadYaw, 0.f));
        placeBehind(me, ahead.transform().position().z - kHalfLength, k.gap);
        me.curMoveSpeed = 12.f;
        me.rigbody->setVelocity({0.f, 0.f, 6.f});
        me.moveSpeed = 3.f;  // a value the rules overwrite when they apply
        if (k.aheadStopped) {  // held by a red light of its own
            redLight(-3.5f, ahead.transform().position().z + kHalfLength + 5.f);
            ahead.tempStop = true;
        }
        ahead.rigbody->setVelocity(Vector3::zero());
        frames(1, 0.02f);
        SCOPED_TRACE("gap " + std::to_string(k.gap) + (k.sameLane ? " same lane" : " other lane") +
                     (k.aheadStopped ? " ahead stopped" : "") + (k.otherSpawner ? " other spawner" : "") +
                     " yaw " + std::to_string(k.aheadYaw));
        EXPECT_EQ(me.tempStop, k.expectStop);
        EXPECT_FLOAT_EQ(me.moveSpeed, k.expectSpeedShare < 0.f ? 3.f : me.startSpeed * k.expectSpeedShare);
    }
}

TEST_F(CarBrainTest, StopsForThePlayerAndCreepsWhenItIsFurther) {
    struct Case {
        float gap;
        bool wasStopped;
        bool expectStop;
        bool expectCreep;
    };
    const Case cases[] = {{15.f, false, true, false}, {19.f, false, false, true}, {19.f, true, true, true}};
    for (const Case& k : cases) {
        Engine::instance().reset();
        SetUp();
        auto& bus = player({-3.5f, 0.f, 300.f});
        auto& me = car(road(), 0, 10, 12.f);
        frames(20);
        placeBehind(me, bus.transform().position().z - 6.f, k.gap);
        me.tempStop = k.wasStopped;
        me.moveSpeed = 5.f;
        frames(1, 0.02f);
        SCOPED_TRACE("player " + std::to_string(k.gap) + " m ahead");
        EXPECT_EQ(me.tempStop, k.expectStop);
        if (k.expectCreep) {
            EXPECT_FLOAT_EQ(me.moveSpeed, me.startSpeed * 0.3f);
        }
    }
}

// A bus standing nose to nose with a car in the car's lane, or across it, may be waiting
// for the car as the car waits for it: after a while the car gives the road up. Behind a
// bus going its own way it waits for as long as the bus stands.
TEST_F(CarBrainTest, HeldNoseToNoseByThePlayerTheCarLeavesTheRoad) {
    struct Case {
        const char* what;
        float busYaw;
        float gap;  // m clear ahead of the car
        bool leaves;
    };
    const Case cases[] = {{"behind it, going the same way", 0.f, 10.f, false},
                          {"nose to nose", 180.f, 10.f, true},
                          {"across its way", 90.f, 10.f, true},
                          {"its nose against the bus's side, its rays starting inside", 90.f, 0.05f, true},
                          {"beside it, the bus's nose turned across its lane", -20.f, -1.f, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Engine::instance().reset();
        SetUp();
        auto& me = car(road(), 0, 10, 12.f);
        // Clear ahead of the standing car by the gap (the bus is 12 m long, 2.5 m wide).
        const float front = me.transform().position().z + kHalfLength;
        // A negative gap puts the bus beside the car, 2.6 m to its right, level with it.
        auto& bus = k.gap < 0.f ? player({-3.5f + 2.6f, 0.f, me.transform().position().z + 0.5f})
                                : player({-3.5f, 0.f, front + k.gap + (k.busYaw == 90.f ? 1.25f : 6.f)});
        bus.transform().setRotation(Quaternion::Euler(0.f, k.busYaw, 0.f));
        advance(CarAIController::kGiveWaySeconds - 1.f);
        ASSERT_EQ(activeCars(), 1);
        advance(3.f);
        EXPECT_EQ(activeCars(), k.leaves ? 0 : 1);
        if (!k.leaves) {
            advance(30.f);
            EXPECT_EQ(activeCars(), 1);
            EXPECT_TRUE(me.tempStop);
        }
    }
}

TEST_F(CarBrainTest, WaitsAtARedLightAndDrivesOnWhenItTurnsGreen) {
    player({-3.5f, 0.f, -100.f});
    auto& me = car(road(), 0, 10, 12.f);
    frames(20);
    const float z = me.transform().position().z;
    auto& red = redLight(-3.5f, z + kHalfLength + 0.1f + 9.f + 0.25f);
    frames(1, 0.02f);
    EXPECT_TRUE(me.tempStop);
    advance(3.f, 0.02f);
    EXPECT_TRUE(me.tempStop);
    EXPECT_EQ(me.curMoveSpeed, 0.f);
    EXPECT_LT(me.transform().position().z, red.transform().position().z - kHalfLength);
    Destroy(&red);  // green
    frames(2, 0.02f);
    EXPECT_FALSE(me.tempStop);
    advance(8.f, 0.02f);
    EXPECT_NEAR(me.curMoveSpeed, me.startSpeed, 0.01f * me.startSpeed + 0.05f);
    EXPECT_GT(me.rigbody->velocity().magnitude(), 0.8f * me.startSpeed);
}

// A stop line holds the traffic coming to it: a car leaving a junction, its rays sweeping
// across another approach's line as it turns, drives on.
TEST_F(CarBrainTest, AStopLineHoldsOnlyTheTrafficComingToIt) {
    struct Case {
        float markerYaw;  // the way the line's traffic comes, against the car's heading
        bool stops;
    };
    const Case cases[] = {{0.f, true}, {40.f, true}, {90.f, false}, {180.f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE("stop line for traffic at " + std::to_string(k.markerYaw) + " degrees");
        Engine::instance().reset();
        SetUp();
        player({200.f, 0.f, 200.f});
        auto& me = car(road(), 0, 10, 12.f);
        frames(20);
        const float z = me.transform().position().z;
        auto& red = redLight(-3.5f, z + kHalfLength + 0.1f + 6.f);
        red.transform().setRotation(Quaternion::Euler(0.f, k.markerYaw, 0.f));
        red.GetComponent<BoxCollider>()->size = {6.f, 2.f, 6.f};  // met head-on whichever way it is turned
        me.moveSpeed = 5.f;
        frames(1, 0.02f);
        EXPECT_EQ(me.tempStop, k.stops);
        if (!k.stops) {
            EXPECT_FLOAT_EQ(me.moveSpeed, me.startSpeed);
        }
    }
}

TEST_F(CarBrainTest, SlowsForABendUntilTheNextPointIsNearlyStraightAhead) {
    struct Case {
        float dist;          // to the target point, straight ahead
        float nextAngle;     // of the point after it, off the heading
        bool brakeBefore;
        bool expectBrake;
    };
    const Case cases[] = {
        {8.f, 30.f, false, true},   // a bend within 10 m: slow down
        {8.f, 8.f, true, false},    // 8 degrees or less: resume
        {12.f, 5.f, true, true},    // not yet within 10 m: keeps what it had
        {12.f, 30.f, false, false},
    };
    player({200.f, 0.f, 200.f});
    auto& me = car(road(), 0, 10, 12.f);
    frames(20);
    for (const Case& k : cases) {
        MovePath& mp = *me.movePath;
        Vector3 p = me.transform().position();
        mp.finishPos = {p.x, 0.f, p.z + k.dist};
        float a = k.nextAngle * Mathf::Deg2Rad;
        mp.nextFinishPos = mp.finishPos + Vector3(std::sin(a), 0.f, std::cos(a)) * 50.f;
        // Seen from the car, the next point lies at a little less than nextAngle; aim it exactly.
        Vector3 dir = mp.nextFinishPos - p;
        float seen = Vector3::Angle(me.transform().forward(), Vector3(dir.x, 0.f, dir.z));
        mp.nextFinishPos = p + Quaternion::AngleAxis(k.nextAngle - seen, Vector3::up()) * dir;
        me.moveBrake = k.brakeBefore;
        me.moveSpeed = me.startSpeed;
        frames(1, 0.02f);
        SCOPED_TRACE("dist " + std::to_string(k.dist) + " angle " + std::to_string(k.nextAngle));
        EXPECT_EQ(me.moveBrake, k.expectBrake);
        if (k.expectBrake) {
            EXPECT_FLOAT_EQ(me.moveSpeed, me.startSpeed * 0.3f);
        }
    }
}

// A car that misses its point by more than the half metre would turn back to it across the
// oncoming lane; past it along the lane, and near it, it takes the next one.
TEST_F(CarBrainTest, APointPassedBesideItCountsAsReached) {
    struct Case {
        float along;   // m past the target point along the lane (negative: short of it)
        float beside;  // m to its side
        bool movesOn;
    };
    const Case cases[] = {
        {0.2f, 1.2f, true},    // just past it, a lane's third to the side
        {-1.f, 1.2f, false},   // still short of it: keeps aiming at it
        {0.2f, 0.3f, true},    // within the threshold anyway
        {0.5f, 4.f, false},    // a lane and more away: not this point's car
    };
    player({200.f, 0.f, 200.f});
    for (const Case& k : cases) {
        Engine::instance().reset();
        SetUp();
        player({200.f, 0.f, 200.f});
        auto& tm = road();
        auto& me = car(tm, 0, 10, 0.f);
        frames(20);
        MovePath& mp = *me.movePath;
        const int before = mp.targetPoint;
        const Vector3 target = tm.getNextPoint(0, before);
        Vector3 p = me.transform().position();
        p.x = target.x + k.beside;
        p.z = target.z + k.along;
        me.transform().setPosition(p);
        me.rigbody->setVelocity(Vector3::zero());
        frames(1, 0.02f);
        SCOPED_TRACE("along " + std::to_string(k.along) + " beside " + std::to_string(k.beside));
        EXPECT_EQ(mp.targetPoint, k.movesOn ? before + 1 : before);
    }
}

TEST_F(CarBrainTest, OverturnedOrTurnedAwayCarsGoBackToThePool) {
    struct Case {
        const char* what;
        Quaternion pose;
        float lift;
        float keptAt, goneAt;
    };
    const Case cases[] = {
        {"on its side", Quaternion::Euler(0.f, 0.f, 90.f), 0.9f, 0.9f, 1.2f},
        {"turned away", Quaternion::Euler(0.f, 180.f, 0.f), 0.f, 1.9f, 2.2f},
    };
    for (const Case& k : cases) {
        Engine::instance().reset();
        SetUp();
        player({200.f, 0.f, 200.f});
        auto& me = car(road(), 0, 10, 0.f);  // standing still, so it cannot right itself
        GameObject& go = me.gameObject();
        frames(10);
        Vector3 p = go.transform().position();
        go.transform().SetPositionAndRotation({p.x, p.y + k.lift, p.z}, k.pose);
        advance(k.keptAt, 0.02f);
        EXPECT_TRUE(go.activeSelf()) << k.what;
        advance(k.goneAt - k.keptAt, 0.02f);
        EXPECT_FALSE(go.activeSelf()) << k.what;
        EXPECT_EQ(reg_->Pools[0].restCount(), reg_->Pools[0].ObjectCount()) << k.what;
    }
}

TEST_F(CarBrainTest, FallingThroughTheWorldOrStrayingFarFromThePlayerEndsACar) {
    auto& bus = player({0.f, 0.f, 0.f});
    auto& faller = car(road(), 0, 10, 10.f);
    auto& far = car(road(), 1, 12, 10.f);
    GameObject& fgo = faller.gameObject();
    GameObject& rgo = far.gameObject();
    LogCapture log;
    fgo.transform().setPosition({-3.5f, -60.f, 100.f});
    frames(2);
    EXPECT_FALSE(fgo.activeSelf());
    EXPECT_TRUE(rgo.activeSelf());
    EXPECT_EQ(log.count("fell below its lane"), 1);
    bus.transform().setPosition({0.f, 0.f, -400.f});
    frames(2);
    EXPECT_FALSE(rgo.activeSelf());
}

// A car held from the moment it is placed (a queue ahead, a junction it may not enter
// yet) still comes down onto its wheels and waits there; it is not taken for overturned.
TEST_F(CarBrainTest, ACarHeldWhereItIsPlacedSettlesOnItsWheelsAndWaits) {
    player({-3.5f, 0.f, -100.f});
    auto& standing = car(road(), 0, 12, 0.f);
    auto& behind = car(road(), 0, 11, 10.f);
    advance(4.f, 0.02f);
    for (CarAIController* c : {&standing, &behind}) {
        EXPECT_TRUE(c->gameObject().activeSelf());
        EXPECT_EQ(c->upTurnTimer, 0.f);
        EXPECT_LT(c->transform().position().y, 0.2f);  // down from where it was placed
    }
    EXPECT_TRUE(behind.tempStop);
}

TEST_F(CarBrainTest, LaneEndsRecycleOrLoopAround) {
    struct Case {
        bool forward, loop;
        int startTarget;  // the point it is standing on
        bool expectGone;
        int expectTarget;
    };
    // Eight control points: targets run 1..8.
    const Case cases[] = {
        {true, false, 8, true, 0},   {true, true, 8, false, 0},  {true, false, 4, false, 5},
        {false, false, 1, true, 0},  {false, true, 1, false, 8}, {false, false, 5, false, 4},
    };
    for (const Case& k : cases) {
        Engine::instance().reset();
        SetUp();
        player({0.f, 0.f, 0.f});
        auto& tm = spawner(straight(8, 10.f), 1, k.forward ? Dir::Maju : Dir::Mundur, k.loop);
        auto& me = car(tm, 0, 3, 0.f);
        MovePath& mp = *me.movePath;
        ASSERT_EQ(mp.targetPointsTotal, 8);
        mp.targetPoint = k.startTarget;
        mp.finishPos = tm.getNextPoint(0, k.startTarget);
        me.rigbody->setIsKinematic(true);
        me.transform().setPosition(mp.finishPos + Vector3(0.1f, 0.f, 0.1f));
        frames(1, 0.02f);
        SCOPED_TRACE(std::string(k.forward ? "forward" : "backward") + (k.loop ? " loop" : "") + " from " +
                     std::to_string(k.startTarget));
        EXPECT_EQ(!me.gameObject().activeSelf(), k.expectGone);
        if (!k.expectGone) {
            EXPECT_EQ(mp.targetPoint, k.expectTarget);
            EXPECT_EQ(mp.finishPos, tm.getNextPoint(0, k.expectTarget == 0 ? 1 : k.expectTarget));
        }
    }
}

TEST_F(CarBrainTest, DrivesRoundALoopLaneAndKeepsToIt) {
    // A closed lane round a circle of 60 m radius, a point every 5 degrees (gentle enough
    // to keep cruising).
    std::vector<Vector3> ring;
    for (int i = 0; i < 72; ++i) {
        float a = static_cast<float>(i) / 72.f * 2.f * Mathf::PI;
        ring.emplace_back(60.f * std::sin(a), 0.f, 60.f * std::cos(a));
    }
    player({0.f, 0.f, 0.f});
    auto& tm = spawner(ring, 1, Dir::Maju, true);
    auto& me = car(tm, 0, 3, 12.f);
    EXPECT_TRUE(me.isACar);
    GameObject& go = me.gameObject();
    float worst = 0.f, travelled = 0.f;
    Vector3 last = go.transform().position();
    for (int i = 0; i < 60 * 40 && go.activeSelf(); ++i) {
        frames(1);
        Vector3 p = go.transform().position();
        travelled += Vector3::Distance(p, last);
        last = p;
        worst = std::max(worst, std::fabs(std::sqrt(p.x * p.x + p.z * p.z) - 60.f));
    }
    EXPECT_TRUE(go.activeSelf());
    EXPECT_GT(travelled, 1.2f * 2.f * Mathf::PI * 60.f);  // past its start point and on
    EXPECT_LT(worst, 4.f);
}

}  // namespace
}  // namespace lj::test
