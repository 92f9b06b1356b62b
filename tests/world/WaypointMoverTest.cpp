// The path follower: loops, follow types, waits, speeds, ignored axes, missing waypoints,
// seat paths, exit operations and the obstacle check, on the real engine and Bullet.
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "support/Support.h"
#include "world/Waypoint.h"
#include "world/WaypointMover.h"

#include <array>
#include <string>
#include <vector>

namespace lj::test {
namespace {

// Records the operations its object's path calls, in order.
class Recorder : public Behaviour {
public:
    // One letter per call in call order, so comparing the whole string catches a missing, repeated
    // or misplaced arrival.
    std::string calls;
    void A() { calls += 'A'; }
    void B() { calls += 'B'; }
    void C() { calls += 'C'; }
    void Leave() { calls += 'x'; }
    std::span<const Operation> operations() const override {
        // Static storage keeps the returned span valid after the call. The quoted names are the
        // ones the paths put in callFunction and callExitFunction, so a rename here has to be made
        // there too.
        static constexpr std::array ops{operation<&Recorder::A>("A"), operation<&Recorder::B>("B"),
                                        operation<&Recorder::C>("C"), operation<&Recorder::Leave>("Leave")};
        return ops;
    }
    unsigned callbacks() const override { return 0; }
};

class WaypointMoverTest : public EngineTest {
protected:
    // Seconds per frame, so 50 frames make one second. The frame counts in the tests rest on it: a
    // cap of 400 frames is 8 s.
    static constexpr float kDt = 0.02f;

    // A path whose waypoints call "A", "B", "C", ... on arrival, laid out as children.
    WaypointsHolder& path(const std::vector<Vector3>& points, const std::string& name = "Path") {
        // The batch stays open until the function returns, so it spans the root, its children and
        // the holder, which is added once the children exist.
        ConstructionBatch batch;
        auto& go = GameObject::Create(name);
        for (size_t i = 0; i < points.size(); ++i) {
            auto& w = GameObject::Create("W" + std::to_string(i), &go.transform());
            w.transform().setPosition(points[i]);
            // The letters repeat after three waypoints: index 3 calls "A" again, just as index 0
            // does.
            w.AddComponent<Waypoint>().callFunction = std::string(1, static_cast<char>('A' + i % 3));
        }
        return go.AddComponent<WaypointsHolder>();
    }
    // Builds a walker with a Recorder and a mover. A null holder is allowed and gives a mover
    // without a path. Tests set the other fields after this returns and before their first frame,
    // so the mover starts with them.
    WaypointMover& follower(WaypointsHolder* h, const Vector3& at = {}) {
        ConstructionBatch batch;
        auto& go = GameObject::Create("Walker");
        go.transform().setPosition(at);
        go.AddComponent<Recorder>();
        auto& m = go.AddComponent<WaypointMover>();
        m.waypointsHolder = h;
        return m;
    }
    // Needs a mover built by follower(), which puts the Recorder on the same object; the pointer
    // is dereferenced unchecked.
    static Recorder& rec(WaypointMover& m) { return *m.GetComponent<Recorder>(); }
    static Waypoint& wp(WaypointsHolder& h, int i) { return *h.at(i); }
    // Frames until the follower finishes, or `limit` seconds.
    float runUntilDone(WaypointMover& m, float limit = 30.f) {
        float t = 0.f;
        // A negative currentWaypoint marks a finished path. The limit ends the loop for a follower
        // that never gets there, and a caller tells the two apart by comparing the returned time
        // with the limit.
        while (m.currentWaypoint >= 0 && t < limit) {
            Engine::instance().frame(kDt);
            t += kDt;
        }
        return t;
    }
};

TEST_F(WaypointMoverTest, LoopTypesVisitTheWaypointsInTheirOrder) {
    struct Case {
        LoopType loop;
        // Varied for SeveralTimes alone. There 3 gives three passes and nine arrivals, while 0 and
        // 1 both give a single pass.
        int loops;
        const char* calls;  // the arrivals seen, in order
        bool finishes;
    };
    const Case cases[] = {
        {LoopType::Once, 0, "ABC", true},
        {LoopType::Cycled, 0, "ABCABCABCA", false},
        // The turn reaches the end waypoint twice, on two frames.
        {LoopType::PingPong, 0, "ABCCBAABCC", false},
        // From the last waypoint straight back to the first.
        {LoopType::SeveralTimes, 3, "ABCABCABC", true},
        {LoopType::SeveralTimes, 0, "ABC", true},
        {LoopType::SeveralTimes, 1, "ABC", true},
    };
    for (const Case& c : cases) {
        Engine::instance().reset();
        auto& h = path({{0, 0, 10}, {0, 0, 20}, {0, 0, 30}});
        auto& m = follower(&h);
        // Teleporting takes the travel time out, so ten arrivals fit into the 60 frames allowed
        // below.
        m.followingType = FollowType::Teleport;
        m.loopingType = c.loop;
        m.numberOfLoops = c.loops;
        std::string want = c.calls;
        for (int i = 0; i < 60 && rec(m).calls.size() < want.size(); ++i) Engine::instance().frame(kDt);
        // A path that should have ended gets 30 more frames, in which a surplus arrival would
        // still be recorded. An endless one gets none.
        frames(c.finishes ? 30 : 0, kDt);
        // A finishing path is compared in full, so extra letters fail. An endless one is cut to
        // the expected length, since it has no last arrival.
        std::string got = rec(m).calls.substr(0, c.finishes ? std::string::npos : want.size());
        EXPECT_EQ(got, want) << "loop " << static_cast<int>(c.loop) << " x" << c.loops;
        EXPECT_EQ(m.currentWaypoint < 0, c.finishes) << static_cast<int>(c.loop);
        if (c.finishes) {
            EXPECT_FALSE(m.inMove);
        }
    }
}

TEST_F(WaypointMoverTest, EveryFollowTypeReachesTheEndFacingAsItSays) {
    struct Case {
        FollowType type;
        float speed;
        float facing;  // forward · travel direction at the end: 1 facing, -1 backward, 0 any
    };
    const Case cases[] = {
        {FollowType::Simple, 5.f, 0.f},       {FollowType::Facing, 5.f, 1.f},
        {FollowType::SmoothFacing, 5.f, 1.f}, {FollowType::SmoothDamping, 0.3f, 0.f},
        {FollowType::Teleport, 5.f, 0.f},     {FollowType::InvertedFacing, 5.f, -1.f},
    };
    for (const Case& c : cases) {
        Engine::instance().reset();
        auto& h = path({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
        // The start lies beside the path: the first stretch runs along +z and the rest along +x.
        // The follower has to turn on the way, so the facing checked at the end comes from the
        // last leg.
        auto& m = follower(&h, {0, 0, -3});
        m.followingType = c.type;
        m.movementSpeed = c.speed;
        m.waypointActivationDistance = 0.5f;
        Vector3 last = m.transform().position();
        float maxStep = 0.f;
        float t = 0.f;
        while (m.currentWaypoint >= 0 && t < 30.f) {
            frames(1, kDt);
            t += kDt;
            // Keeps the longest move made in a single frame, which shows a jump that the end
            // position would hide.
            maxStep = std::max(maxStep, Vector3::Distance(last, m.transform().position()));
            last = m.transform().position();
        }
        // Stops the test on a timeout, before the checks below judge a follower that is still
        // under way.
        ASSERT_LT(t, 30.f) << "type " << static_cast<int>(c.type) << " never finished";
        EXPECT_LT(Vector3::Distance(m.transform().position(), {20, 0, 0}), 0.6f) << static_cast<int>(c.type);
        // At 5 m/s a frame covers 5 * 0.02 = 0.1 m, and no step may be longer. The other types are
        // left out; a teleport, for one, crosses a 10 m leg at once.
        if (c.type == FollowType::Simple) {
            EXPECT_LE(maxStep, 5.f * kDt + 1e-4f);
        }
        if (c.facing != 0.f) {
            // The last leg runs along +x, so the dot product is the cosine of the angle to it. The
            // 0.05 tolerance allows about 18 degrees.
            EXPECT_NEAR(Vector3::Dot(m.transform().forward(), Vector3::right()), c.facing, 0.05f)
                << static_cast<int>(c.type);
        }
        EXPECT_NEAR(m.transform().forward().y, 0.f, 1e-3f) << "no pitch while following";
    }
}

TEST_F(WaypointMoverTest, ADelayHoldsTheFollowerStillThatLong) {
    auto& h = path({{0, 0, 0}, {0, 0, 5}});
    wp(h, 0).delay = 2.f;
    auto& m = follower(&h);
    float still = 0.f;
    bool left = false;
    for (int i = 0; i < 400 && !left; ++i) {
        frames(1, kDt);
        // The wait is counted once the target has already moved on to waypoint 1, because the
        // follower stands at waypoint 0 with the next one chosen.
        if (!m.inMove && m.currentWaypoint == 1) still += kDt;
        // Moving counts as leaving only after some stillness was seen; otherwise a moving frame
        // before the wait would end the loop at once.
        left = m.inMove && still > 0.f;
    }
    EXPECT_NEAR(still, 2.f, 2 * kDt);
    EXPECT_EQ(rec(m).calls, "A");
}

TEST_F(WaypointMoverTest, SpeedChangesReachTheMovementOnlyThroughTheObstacleCheck) {
    struct Case {
        float preventCollisionDistance;
        bool byWaypoint;  // newMoverSpeed on the first waypoint, else ChangeWaypointMoverSpeed
        float expectSpeed;
    };
    // No obstacle is built here. A distance of 0 leaves the pace at 2 despite the change, and 3
    // lets the new 8 through, whichever way it was requested.
    const Case cases[] = {{0.f, true, 2.f}, {0.f, false, 2.f}, {3.f, true, 8.f}, {3.f, false, 8.f}};
    for (const Case& c : cases) {
        Engine::instance().reset();
        auto& h = path({{0, 0, 0}, {0, 0, 100}});
        if (c.byWaypoint) wp(h, 0).newMoverSpeed = 8.f;
        auto& m = follower(&h);
        m.followingType = FollowType::Facing;
        m.movementSpeed = 2.f;
        m.preventCollisionDistance = c.preventCollisionDistance;
        // Gives the follower time to arrive at waypoint 0, where it starts, so that newMoverSpeed
        // is taken up before the measurement begins.
        frames(5, kDt);
        if (!c.byWaypoint) m.ChangeWaypointMoverSpeed(8.f);
        float z0 = m.transform().position().z;
        // One second of travel, at most about 8 m, so the end of the 100 m path cannot disturb the
        // average.
        frames(50, kDt);
        EXPECT_NEAR((m.transform().position().z - z0) / (50 * kDt), c.expectSpeed, 0.05f)
            << c.preventCollisionDistance << " " << c.byWaypoint;
    }
}

TEST_F(WaypointMoverTest, AnIgnoredAxisKeepsTheFollowersOwnCoordinate) {
    // One waypoint is above the follower's height of 0 and one below, so a pull either way would
    // show in the final y.
    auto& h = path({{0, 5, 4}, {0, -3, 8}});
    auto& m = follower(&h, {0, 0, 0});
    m.ignorePositionAtAxis.y = true;
    // Arrival is measured at its own height: 5 m below the waypoint it still arrives.
    float t = runUntilDone(m);
    EXPECT_LT(t, 30.f);
    EXPECT_EQ(rec(m).calls, "AB");
    EXPECT_FLOAT_EQ(m.transform().position().y, 0.f);
    EXPECT_NEAR(m.transform().position().z, 8.f, 1.f);
}

TEST_F(WaypointMoverTest, AMissingWaypointHoldsTheFollowerAtTheLastOneReached) {
    LogCapture log;
    auto& h = path({{0, 0, 0}, {0, 0, 3}, {0, 0, 6}});
    Destroy(&h.at(1)->gameObject());
    frames(1, kDt);  // gone, but still listed
    auto& m = follower(&h);
    // Four seconds, long enough for a warning logged on every frame or a second arrival at
    // waypoint 0 to break the exact counts below.
    frames(200, kDt);
    EXPECT_EQ(log.count("Waypoint is missed in Path"), 1);
    EXPECT_EQ(rec(m).calls, "A") << "the waypoint fallen back to must not be arrived at again";
    EXPECT_EQ(m.currentWaypoint, 0);
    EXPECT_LT(Vector3::Distance(m.transform().position(), {0, 0, 0}), 1.f);
}

TEST_F(WaypointMoverTest, PassengersTakeTheirSeatsPathOnlyForSeatsOneToTen) {
    auto& scene = path({{0, 0, 50}}, "ScenePath");
    auto& bus = GameObject::Create("Bus");
    bus.setTag("Waypoint");
    auto& seats = bus.AddComponent<WaypointManager>();
    for (int s = 1; s <= WaypointManager::kSeats; ++s)
        *seats.seat(s) = &path({{float(s), 0, 0}}, "Seat" + std::to_string(s));
    struct Case {
        bool penumpang;
        int seat;
        const char* path;
    };
    // Covers both ends of the range, 1 and 10, the values just outside it, 0 and 11, a negative
    // seat, and a valid seat without the passenger flag.
    const Case cases[] = {{true, 1, "Seat1"},      {true, 10, "Seat10"},    {true, 11, "ScenePath"},
                          {true, 0, "ScenePath"},  {true, -3, "ScenePath"}, {false, 4, "ScenePath"}};
    std::vector<WaypointMover*> movers;
    for (const Case& c : cases) {
        auto& m = follower(&scene);
        m.penumpang = c.penumpang;
        m.tempatDuduk = c.seat;
        movers.push_back(&m);
    }
    // All six movers are set up before this one frame, and it is enough for each to have chosen
    // its path.
    frames(1, kDt);
    for (size_t i = 0; i < movers.size(); ++i)
        EXPECT_EQ(movers[i]->waypointsHolder->name(), cases[i].path) << "seat " << cases[i].seat;

    // Without the tagged vehicle a passenger keeps the scene's path; without any, it idles.
    Destroy(&bus);
    frames(1, kDt);
    LogCapture log;
    auto& kept = follower(&scene);
    kept.penumpang = true;
    auto& lost = follower(nullptr);
    frames(3, kDt);
    EXPECT_EQ(kept.waypointsHolder->name(), "ScenePath");
    EXPECT_TRUE(log.contains("No WaypointsHolder attached to Walker"));
    EXPECT_FALSE(lost.inMove);
}

TEST_F(WaypointMoverTest, TheExitOperationRunsOnlyWhenLeavingFromInsideTheRadius) {
    struct Case {
        FollowType type;
        const char* calls;
    };
    // A walker steps out of the radius over several frames; a teleport leaves it at once.
    const Case cases[] = {{FollowType::Simple, "AxB"}, {FollowType::Teleport, "AB"}};
    for (const Case& c : cases) {
        Engine::instance().reset();
        auto& h = path({{0, 0, 0}, {0, 0, 10}});
        wp(h, 0).callExitFunction = "Leave";
        auto& m = follower(&h);
        m.followingType = c.type;
        // The returned time can be ignored: a follower that never finished would lack the closing
        // "B" in its calls.
        runUntilDone(m);
        EXPECT_EQ(rec(m).calls, c.calls) << static_cast<int>(c.type);
    }
}

TEST_F(WaypointMoverTest, AnObstacleAheadStopsOrSlowsTheFollower) {
    struct Case {
        bool smooth;
        float wallZ;
        bool moves;
    };
    // The sweep starts 0.5 wide; a wall 2 m ahead of a 4 m look-ahead is half the distance.
    const Case cases[] = {{false, 3.f, false}, {true, 3.f, true}, {true, 0.9f, false}, {false, 20.f, true}};
    for (const Case& c : cases) {
        Engine::instance().reset();
        auto& wall = GameObject::Create("Wall");
        // The box is 1 m deep and placed by its centre, so the extra 0.5 puts its near face
        // exactly at wallZ.
        wall.transform().setPosition({0, 0, c.wallZ + 0.5f});
        wall.AddComponent<BoxCollider>().size = {4, 4, 1};
        auto& h = path({{0, 0, 0.1f}, {0, 0, 50}});
        auto& m = follower(&h);
        m.followingType = FollowType::Facing;
        m.movementSpeed = 4.f;
        m.preventCollisionDistance = 4.f;
        m.smoothCollisionPreventing = c.smooth;
        frames(3, kDt);
        float z0 = m.transform().position().z;
        // Eight frames at 4 m/s cover at most 0.64 m, so the wall at 20 stays beyond the 4 m
        // look-ahead and the one at 3 is not reached.
        frames(5, kDt);
        EXPECT_EQ(m.transform().position().z > z0 + 1e-4f, c.moves) << c.smooth << " " << c.wallZ;
        EXPECT_EQ(m.inMove, c.moves);
        // Slowing down lowers the movementSpeed field itself, so a later reader sees the reduced
        // value and not the 4 set above.
        if (c.smooth && c.moves) {
            EXPECT_LT(m.movementSpeed, 4.f);
        }
    }
}

TEST_F(WaypointMoverTest, RollBlendsBetweenTheWaypointsAngles) {
    auto& h = path({{0, 0, 0}, {0, 0, 10}});
    wp(h, 1).angle = 40.f;
    auto& m = follower(&h);
    m.movementSpeed = 1.f;
    m.waypointActivationDistance = 0.1f;
    // At 0.02 m a frame the midpoint comes after about 250 frames; 1000 is just the cap. The roll
    // grows 4 degrees per metre, so 5 m gives 20, and overshooting by one frame adds less than
    // 0.1.
    for (int i = 0; i < 1000 && m.transform().position().z < 5.f; ++i) frames(1, kDt);
    float roll = m.transform().localEulerAngles().z;
    EXPECT_NEAR(roll, 20.f, 1.f);
}

TEST_F(WaypointMoverTest, DirectionOperationsWrapAroundThePath) {
    auto& h = path({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}});
    // Starting 5 m short keeps waypoint 0 as the target after the first frame, which the index
    // checks below build on.
    auto& m = follower(&h, {0, 0, -5});
    frames(1, kDt);
    ASSERT_EQ(m.currentWaypoint, 0);
    m.ReverseDirection();  // from 0 back past the start: the last one
    EXPECT_EQ(m.direction, -1);
    EXPECT_EQ(m.currentWaypoint, 2);
    EXPECT_EQ(m.previousWaypoint, 0);
    EXPECT_EQ(m.targetPosition, Vector3(0, 0, 20));
    m.SetDirection(1);  // one step forward, past the end: the first; direction kept
    EXPECT_EQ(m.currentWaypoint, 0);
    EXPECT_EQ(m.direction, -1);
    m.SetDirection(0);
    EXPECT_EQ(m.currentWaypoint, 2);
    // No frame has run since the reversal, so the position checked next shows that this call
    // itself puts the follower on the waypoint.
    m.ReturnToPreviousWaypoint();
    EXPECT_EQ(m.currentWaypoint, 0);
    EXPECT_EQ(m.transform().position(), Vector3(0, 0, 0));
    // By name too, as a waypoint or a delayed call would.
    EXPECT_EQ(m.gameObject().SendMessage("Pause"), 1);
    EXPECT_TRUE(m.suspended);
    frames(2, kDt);
    EXPECT_FALSE(m.isMoving());
}

TEST_F(WaypointMoverTest, StartingFromTheNearestWaypointKeepsTheEarlierOnATie) {
    // From z = 3 the distances are 7, 1, 1 and 6, so indexes 1 and 2 tie for nearest.
    auto& h = path({{0, 0, -4}, {0, 0, 4}, {0, 0, 4}, {0, 0, 9}});
    auto& m = follower(&h, {0, 0, 3});
    m.StartFromNearestWaypoint = true;
    frames(1, kDt);
    EXPECT_EQ(m.currentWaypoint, 1) << "the tie at z=4 goes to the first of the two";
    frames(5, kDt);
    // Index 2 would have recorded "C" first. Later letters are ignored, since the next waypoint
    // lies on the same spot and may be reached within these frames.
    EXPECT_EQ(rec(m).calls.substr(0, 1), "B");
}

}  // namespace
}  // namespace lj::test
