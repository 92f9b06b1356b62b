// The autopilot among traffic, on a flat plain with a straight lane: box cars tagged
// "Car" that a small component drives along the road, and a red-light marker (a trigger
// box tagged "LampuMerah") that appears and disappears. Also the watch's tally of cars
// met, near misses and collisions, and the trip's summary line that prints it.
#include "app/Autopilot.h"
#include "app/TrafficWatch.h"
#include "common/Keys.h"
#include "content/world/WorldLoader.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/physics/VehiclePhysics.h"
#include "platform/store/PersistentStore.h"
#include "support/Support.h"
#include "vehicle/VehicleManager.h"
#include "vehicle/VehiclelInput.h"
#include "world/JunctionBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

using namespace lj;

namespace {

constexpr float kDt = 0.02f;

// Drives its object straight ahead at a speed given by the time since it started.
class ScriptedCar : public Behaviour {
public:
    std::function<float(float)> speedAt = [](float) { return 0.f; };
    float clock = 0.f;

protected:
    void FixedUpdate() override {
        const float dt = Time::fixedDeltaTime();
        clock += dt;
        Transform& t = transform();
        t.setPosition(t.position() + t.forward() * (speedAt(clock) * dt));
    }
};

class AutopilotTrafficTest : public test::EngineTest {
public:
    void SetUp() override {
        test::EngineTest::SetUp();
        auto plain = std::make_shared<CollisionMesh>();
        const float h = 3000.f;
        plain->vertices = {{-h, 0.f, -h}, {h, 0.f, -h}, {h, 0.f, h}, {-h, 0.f, h}};
        plain->indices = {0, 2, 1, 0, 3, 2};
        GameObject::Create("Plain").AddComponent<MeshCollider>().mesh = plain;
    }

    // A bus at the origin facing +z with its pilot on a straight lane of `length` metres.
    app::Autopilot& busOnStraight(float length) {
        auto& g = GameObject::Create("Bus");
        g.setTag("Player");
        g.transform().setPosition({0.f, 0.3f, 0.f});
        bus = &VehiclePhysics::Build(g);
        g.AddComponent<VehiclelInput>();
        auto& pilot = g.AddComponent<app::Autopilot>();
        std::vector<Vector3> lane;
        for (float z = 0.f; z <= length; z += 10.f) lane.emplace_back(0.f, 0.f, z);
        EXPECT_TRUE(pilot.SetPath(lane));
        return pilot;
    }

    // A saloon-sized box with a kinematic body, tagged "Car", facing +z (or `yaw`).
    ScriptedCar& car(const Vector3& at, float yaw = 0.f) {
        auto& g = GameObject::Create("TrafficCar");
        g.setTag("Car");
        g.transform().SetPositionAndRotation(at + Vector3(0.f, 0.8f, 0.f), Quaternion::Euler(0.f, yaw, 0.f));
        g.AddComponent<Rigidbody>().setIsKinematic(true);
        g.AddComponent<BoxCollider>().size = {1.8f, 1.5f, 4.4f};
        return g.AddComponent<ScriptedCar>();
    }

    // A stop marker across the road at `z`, covering x in [x0, x1]; inactive until shown.
    GameObject& marker(float z, float x0, float x1) {
        auto& g = GameObject::Create("StopLine");
        g.setTag("LampuMerah");
        g.transform().setPosition({0.5f * (x0 + x1), 1.f, z});
        auto& b = g.AddComponent<BoxCollider>();
        b.isTrigger = true;
        b.size = {x1 - x0, 2.f, 1.f};
        g.SetActive(false);
        return g;
    }

    float busFrontZ() const {
        return bus->transform().TransformPoint(Vector3(0.f, 0.f, bus->tuning.bodyCenter.z + 0.5f * bus->tuning.bodySize.z)).z;
    }

    VehiclePhysics* bus = nullptr;
};

// A car ahead at 10 m/s that brakes to a stop, stands, and drives off again.
TEST_F(AutopilotTrafficTest, FollowsTheCarAheadAtATimeGapAndStopsBehindItWhenItStops) {
    app::Autopilot& pilot = busOnStraight(1500.f);
    ScriptedCar& lead = car({0.f, 0.f, 60.f});
    lead.speedAt = [](float t) {
        if (t < 30.f) return 10.f;
        if (t < 35.f) return 10.f - 2.f * (t - 30.f);  // to a stop over 25 m
        if (t < 50.f) return 0.f;
        return 10.f;
    };
    float gapWhileFollowing = 0.f, busSpeedWhileFollowing = 0.f;
    for (int i = 0; i < static_cast<int>(48.f / kDt); ++i) {
        frames(1, kDt);
        const float t = static_cast<float>(i + 1) * kDt;
        if (std::fabs(t - 29.f) < kDt * 0.5f) {
            gapWhileFollowing = pilot.followGap();
            busSpeedWhileFollowing = bus->speed();
        }
    }
    // Settled behind it: about 2 s plus 6 m.
    EXPECT_NEAR(busSpeedWhileFollowing, 10.f, 1.5f);
    EXPECT_GT(gapWhileFollowing, 6.f + 1.2f * 10.f);
    EXPECT_LT(gapWhileFollowing, 6.f + 3.f * 10.f);
    // Standing behind it, on the handbrake, a standstill gap back.
    EXPECT_LT(std::fabs(bus->speed()), 0.2f);
    EXPECT_EQ(pilot.hold(), app::Autopilot::Hold::Car);
    EXPECT_GT(pilot.followGap(), 3.f);
    EXPECT_LT(pilot.followGap(), 9.f);
    EXPECT_FALSE(pilot.passing());
    // And it follows it away.
    frames(static_cast<int>(20.f / kDt), kDt);
    EXPECT_GT(bus->speed(), 5.f);
    EXPECT_EQ(pilot.traffic().collisions(), 0);
    EXPECT_EQ(pilot.traffic().nearMisses(), 0);
    EXPECT_GT(pilot.traffic().closestGap(), 2.5f);
    EXPECT_EQ(pilot.traffic().carsMet(), 1);
}

// A marker that appears across the bus's lane: in good time it stops short of it and
// goes on when it disappears; too close to stop, it is driven through as an amber light;
// across the other lane only, it is not the bus's.
// Where a trip begins the path starts at the bus: a car standing right behind it, before
// the path's first point, is behind the bus, not a car ahead to wait for.
TEST_F(AutopilotTrafficTest, ACarWaitingBehindTheBusAtThePathsStartIsNotOneAhead) {
    app::Autopilot& pilot = busOnStraight(400.f);
    ScriptedCar& behind = car({0.f, 0.f, -12.f});
    behind.speedAt = [](float) { return 0.f; };
    frames(static_cast<int>(8.f / kDt), kDt);
    EXPECT_NE(pilot.hold(), app::Autopilot::Hold::Car);
    EXPECT_GT(busFrontZ(), 20.f) << "the bus drove off";
}

TEST_F(AutopilotTrafficTest, StopsShortOfARedLightAndGoesOnWhenItDisappears) {
    struct Case {
        const char* what;
        float showAtFrontZ;  // the marker appears when the bus's front passes this
        float x0, x1;
        bool stops;
    };
    const Case cases[] = {
        {"seen in good time", 40.f, -1.75f, 1.75f, true},
        {"both lanes", 40.f, -1.75f, 5.25f, true},
        {"turns red under its nose", 186.f, -1.75f, 1.75f, false},
        {"across the other lane only", 40.f, 1.75f, 5.25f, false},
    };
    const float lineZ = 200.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::instance().reset();
        SetUp();
        app::Autopilot& pilot = busOnStraight(800.f);
        GameObject& stop = marker(lineZ, c.x0, c.x1);
        bool shown = false;
        float slowest = 1e9f;
        int i = 0;
        for (; i < static_cast<int>(80.f / kDt) && busFrontZ() < lineZ - 0.5f; ++i) {
            frames(1, kDt);
            if (!shown && busFrontZ() >= c.showAtFrontZ) {
                stop.SetActive(true);
                shown = true;
            }
            if (shown) slowest = std::min(slowest, bus->speed());
            if (shown && bus->speed() < 0.05f && pilot.hold() == app::Autopilot::Hold::RedLight) break;
        }
        ASSERT_TRUE(shown);
        if (!c.stops) {
            EXPECT_GE(busFrontZ(), lineZ - 0.5f) << "stopped at " << busFrontZ();
            EXPECT_GT(slowest, 3.f);
            continue;
        }
        // Waits there, however long the red lasts.
        frames(static_cast<int>(15.f / kDt), kDt);
        EXPECT_LT(std::fabs(bus->speed()), 0.1f);
        EXPECT_EQ(pilot.hold(), app::Autopilot::Hold::RedLight);
        EXPECT_LT(busFrontZ(), lineZ - 0.5f);
        EXPECT_GT(busFrontZ(), lineZ - 7.f);
        // Green: the marker goes, the bus goes.
        stop.SetActive(false);
        frames(static_cast<int>(15.f / kDt), kDt);
        EXPECT_GT(busFrontZ(), lineZ + 20.f);
        EXPECT_EQ(pilot.hold(), app::Autopilot::Hold::None);
    }
}

// A car broken down in the bus's lane: after the wait the bus passes it in the other
// lane, not while that lane is taken, and reaches the end of its lane.
TEST_F(AutopilotTrafficTest, PassesACarStandingInItsLaneOnceTheOtherLaneIsClear) {
    for (bool otherLaneTaken : {false, true}) {
        SCOPED_TRACE(otherLaneTaken ? "the other lane taken for a while" : "the other lane clear");
        Engine::instance().reset();
        SetUp();
        app::Autopilot& pilot = busOnStraight(400.f);
        car({0.f, 0.f, 120.f});
        ScriptedCar* parked = otherLaneTaken ? &car({3.5f, 0.f, 150.f}) : nullptr;
        float stoppedAt = -1.f, shiftedAt = -1.f, maxShift = 0.f;
        int i = 0;
        for (; i < static_cast<int>(200.f / kDt) && !pilot.arrived(); ++i) {
            frames(1, kDt);
            const float t = static_cast<float>(i + 1) * kDt;
            if (stoppedAt < 0.f && t > 5.f && std::fabs(bus->speed()) < 0.5f) stoppedAt = t;
            if (shiftedAt < 0.f && pilot.laneShift() > 0.1f) shiftedAt = t;
            maxShift = std::max(maxShift, pilot.laneShift());
            // The car in the other lane drives off a minute after the bus stopped.
            if (parked && stoppedAt > 0.f && t > stoppedAt + 60.f) {
                parked->gameObject().SetActive(false);
                parked = nullptr;
            }
        }
        EXPECT_TRUE(pilot.arrived());
        ASSERT_GT(stoppedAt, 0.f);
        ASSERT_GT(shiftedAt, 0.f);
        EXPECT_GE(shiftedAt - stoppedAt, pilot.passAfter - 0.1f);
        if (otherLaneTaken) {
            EXPECT_GT(shiftedAt - stoppedAt, 60.f);
        }
        EXPECT_NEAR(maxShift, pilot.laneWidth, 0.01f);
        EXPECT_NEAR(pilot.laneShift(), 0.f, 0.01f);  // back in its lane
        EXPECT_EQ(pilot.traffic().collisions(), 0);
        EXPECT_EQ(pilot.traffic().nearMisses(), 0);
    }
}

// A queue standing before a junction is waited behind, however long, and followed when it
// moves; the same standing cars far from any junction are passed as before.
TEST_F(AutopilotTrafficTest, WaitsBehindAQueueAtAJunctionInsteadOfPassingIt) {
    struct Case {
        const char* what;
        float boxAt;  // the junction's centre along the road
        bool passes;
    };
    const Case cases[] = {
        {"a junction just beyond the queue", 150.f, false},
        {"the nearest junction far beyond it", 380.f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Engine::instance().reset();
        SetUp();
        auto& box = GameObject::Create("Kotak").AddComponent<JunctionBox>();
        box.centre = {0.f, 0.f, k.boxAt};
        box.outs = {Vector3(0.f, 0.f, -1.f), Vector3(1.f, 0.f, 0.f), Vector3(0.f, 0.f, 1.f), Vector3(-1.f, 0.f, 0.f)};
        box.edges = {7.5f, 7.5f, 7.5f, 7.5f};
        app::Autopilot& pilot = busOnStraight(450.f);
        // Two cars standing in the bus's lane; the queue moves off after 90 s.
        for (float z : {120.f, 127.f}) car({0.f, 0.f, z}).speedAt = [](float t) { return t > 90.f ? 8.f : 0.f; };
        float maxShift = 0.f;
        for (int i = 0; i < static_cast<int>(150.f / kDt) && !pilot.arrived(); ++i) {
            frames(1, kDt);
            maxShift = std::max(maxShift, pilot.laneShift());
        }
        if (k.passes) {
            EXPECT_GT(maxShift, 0.5f * pilot.laneWidth);
        } else {
            EXPECT_EQ(maxShift, 0.f);
            EXPECT_GT(busFrontZ(), 150.f);  // went on behind the queue once it moved
        }
        EXPECT_EQ(pilot.traffic().collisions(), 0);
    }
}

TEST(GroundBoxes, GapIsTheClearDistanceBetweenFootprints) {
    const app::GroundBox bus{{0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 1.25f, 6.f};
    const Vector3 across(1.f, 0.f, 0.f);
    struct Case {
        const char* what;
        app::GroundBox other;
        float gap;
    };
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {"beside, 1 m apart", {{1.25f + 1.f + 0.9f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 0.9f, 2.2f}, 1.f},
        {"ahead, 3 m apart", {{0.f, 0.f, 6.f + 3.f + 2.2f}, {0.f, 0.f, 1.f}, 0.9f, 2.2f}, 3.f},
        {"corner to corner", {{1.25f + 3.f + 0.9f, 0.f, 6.f + 4.f + 2.2f}, {0.f, 0.f, 1.f}, 0.9f, 2.2f}, 5.f},
        {"crossing it, no corner inside", {{0.f, 0.f, 0.f}, across, 0.5f, 10.f}, 0.f},
        {"turned 45 degrees, a corner 1 m off its side", {{1.25f + 1.f + 1.f, 0.f, 0.f}, {d, 0.f, d}, d, d}, 1.f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(app::groundGap(bus, c.other), c.gap, 1e-3f) << c.what;
        EXPECT_NEAR(app::groundGap(c.other, bus), c.gap, 1e-3f) << c.what;
    }
}

// Cars driven past a standing bus on straight lines: what each passing adds to the tally.
TEST_F(AutopilotTrafficTest, TallyCountsCarsMetNearMissesAndCollisionsOncePerEncounter) {
    const app::GroundBox bus{{0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 1.25f, 6.f};
    const float side = 1.25f + 0.9f;  // centre line of a car whose side touches the bus's
    struct Case {
        const char* what;
        float x;
        int passes;     // driven by this many times
        bool recycle;   // put away by its pool and sent out again between the passes
        int met, nearMisses, collisions;
    };
    const Case cases[] = {
        {"150 m away", 150.f, 1, false, 0, 0, 0},
        {"60 m aside", 60.f, 1, false, 1, 0, 0},
        {"2 m from its side", side + 2.f, 1, false, 1, 0, 0},
        {"half a metre from its side", side + 0.5f, 1, false, 1, 1, 0},
        {"scraping its side", side - 0.05f, 1, false, 1, 0, 1},
        {"twice, half a metre off, the same car", side + 0.5f, 2, false, 1, 2, 0},
        {"twice, half a metre off, recycled in between", side + 0.5f, 2, true, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::instance().reset();
        app::TrafficWatch watch;
        auto& g = GameObject::Create("TrafficCar");
        g.setTag("Car");
        g.AddComponent<BoxCollider>().size = {1.8f, 1.5f, 4.4f};
        for (int pass = 0; pass < c.passes; ++pass) {
            if (pass > 0 && c.recycle) {
                g.SetActive(false);
                for (int k = 0; k < 30; ++k) watch.step(kDt, bus);  // put away for a while
                g.SetActive(true);
            }
            // From 150 m behind to 150 m ahead at 15 m/s; back to the start between passes
            // slowly, far aside, as a car driving round the block would.
            for (float z = -150.f; z <= 150.f; z += 15.f * kDt) {
                g.transform().setPosition({c.x, 0.8f, z});
                watch.step(kDt, bus);
            }
            if (pass + 1 < c.passes && !c.recycle)
                for (float z = 150.f; z >= -150.f; z -= 25.f * kDt) {
                    g.transform().setPosition({c.x + 300.f * std::sin(3.14159f * (z + 150.f) / 300.f), 0.8f, z});
                    watch.step(kDt, bus);
                }
        }
        watch.close();
        EXPECT_EQ(watch.carsMet(), c.met);
        EXPECT_EQ(watch.nearMisses(), c.nearMisses);
        EXPECT_EQ(watch.collisions(), c.collisions);
    }
}

// The trip's summary line carries the tally before the fare.
TEST_F(AutopilotTrafficTest, TripSummaryCountsTheCarsMet) {
    app::AutopilotTrip trip("Semarang", "Solo");
    std::string why;
    ASSERT_TRUE(trip.prepare(why));
    const content::world::Pose at = content::world::sharedWorld().city("Semarang")->marker;
    auto& g = GameObject::Create("Bus");
    g.setTag("Player");
    g.transform().SetPositionAndRotation(at.position + Vector3(0.f, 0.3f, 0.f), at.rotation());
    VehiclePhysics::Build(g);
    g.AddComponent<VehiclelInput>();
    auto& vm = g.AddComponent<VehicleManager>();
    // Two cars within 100 m, one 60 m behind and one 40 m aside, a third far off.
    car(at.position - at.forward() * 60.f);
    car(at.position + Vector3(at.forward().z, 0.f, -at.forward().x) * 40.f);
    car(at.position + Vector3(500.f, 0.f, 500.f));
    std::ostringstream out, err;
    std::optional<int> rc;
    for (int i = 0; i < 10 && !rc; ++i) {
        frames(1, kDt);
        rc = trip.afterFrame(out, err);
        if (i == 3) vm.Finish = true;
    }
    ASSERT_TRUE(rc);
    EXPECT_EQ(*rc, 0) << err.str();
    EXPECT_NE(out.str().find(" km), 0 passengers, 0 cargo, 2 cars, 0 near misses, 0 collisions, fare "), std::string::npos) << out.str();
}

}  // namespace
