// The autopilot's lane goes over the ferry of its direction where the bridge is shut, and
// is left alone on routes that do not pass the river or pass it only beside its other ferry.
#include "app/AutopilotFerry.h"
#include "content/world/River.h"
#include "content/world/RoadGraph.h"
#include "content/world/WorldLoader.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lj;
namespace w = lj::content::world;

namespace {

float nearest(const std::vector<Vector3>& lane, const Vector3& p) {
    float best = 1e9f;
    for (const Vector3& q : lane) best = std::min(best, std::hypot(q.x - p.x, q.z - p.z));
    return best;
}

TEST(AutopilotFerry, TheLaneGoesOverTheFerryOfItsOwnDirectionOnly) {
    const w::World& world = w::sharedWorld();
    const w::RoadGraph graph(world);
    const w::Chunk* c = world.chunk("Terrain3");
    ASSERT_NE(c, nullptr);
    const w::Placement* east = nullptr;
    const w::Placement* west = nullptr;
    for (const w::Placement& p : c->ferries)
        if (p.kind == "kapal") (p.extra.value("forward", true) ? east : west) = &p;
    ASSERT_TRUE(east && west);
    struct Case {
        const char* from;
        const char* to;
        const w::Placement* rides;  // nullptr: passes no ferry
    };
    const Case cases[] = {
        {"Jakarta", "Semarang", east},
        {"Banyuwangi", "Jakarta", west},
        {"Jakarta", "Bandung", nullptr},
        {"Semarang", "Surabaya", nullptr},
    };
    for (const Case& k : cases) {
        const w::Route r = graph.planRoute(k.from, k.to);
        ASSERT_TRUE(r.found) << k.from << " " << k.to;
        const std::vector<Vector3> lane = app::withFerryDetours(world, r.lane);
        for (const w::Placement* p : {east, west}) {
            const bool rides = p == k.rides;
            // Over the deck where the ferry waits, and where it lands.
            EXPECT_EQ(nearest(lane, p->pose.position) < 2.f, rides) << k.from << " -> " << k.to << " " << p->id;
            if (!rides) {
                EXPECT_GT(nearest(lane, p->pose.position), 10.f);
            }
        }
        if (!k.rides) {
            EXPECT_EQ(lane.size(), r.lane.size()) << k.from << " -> " << k.to << " untouched";
        }
        // Never along the shut bridge between its barriers.
        const w::River river = w::riversOf(*c).front();
        if (k.rides) {
            EXPECT_GT(nearest(lane, river.centre), river.ferrySide - 3.f);
        }
    }
}

}  // namespace
