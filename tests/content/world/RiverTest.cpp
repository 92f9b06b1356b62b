// The river east of Cirebon: water beside the shut bridge, the road's height on it, level
// ground from both banks' quays on to the road, traffic's lanes ending short of the
// barriers, a ferry's way for each direction, and bad river numbers clamped with a warning.
#include "WorldFixture.h"

#include "content/scenes/Traffic.h"
#include "content/world/River.h"
#include "content/world/Terrain.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

using namespace lj;
using namespace lj::content::world;
using lj::test::shippedWorld;

namespace {

const Chunk& riverChunk() {
    const Chunk* c = shippedWorld().chunk("Terrain3");
    EXPECT_NE(c, nullptr);
    return *c;
}

TEST(River, WaterLiesBesideTheShutBridgeWhoseRoadKeepsItsHeight) {
    const Chunk& c = riverChunk();
    const TerrainSampler t(c);
    ASSERT_EQ(t.rivers().size(), 1u);
    const River& r = t.rivers()[0];
    const float sea = c.terrain.seaLevel, deck = r.centre.y;
    struct Case {
        const char* where;
        float a, l;       // across the river, along it (to the eastbound traffic's left)
        float stand;      // heightAt: where things stand; NaN: under the sea
        float ground;     // groundAt: the terrain's own surface; NaN: under the sea
    };
    const float wet = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"the bridge's middle", 0.f, 0.f, deck, wet},
        {"the bridge's kerb", 20.f, -r.roadHalfWidth + 0.5f, deck, wet},
        {"the eastbound ferry's water", 0.f, r.ferrySide, wet, wet},
        {"the westbound ferry's water", 0.f, -r.ferrySide, wet, wet},
        {"upstream", 0.f, r.back + 20.f, wet, wet},
        {"behind the west quay", -(r.berth + r.quayDepth) - 2.f, r.ferrySide, deck, deck},
        {"behind the east quay", r.berth + r.quayDepth + 2.f, -r.ferrySide, deck, deck},
    };
    for (const Case& k : cases) {
        const Vector3 p = r.at(k.a, k.l, 0.f);
        const float stand = t.heightAt(p.x, p.z), ground = t.groundAt(p.x, p.z);
        if (std::isnan(k.stand)) EXPECT_LT(stand, sea - 2.f) << k.where;
        else EXPECT_NEAR(stand, k.stand, 0.05f) << k.where;
        if (std::isnan(k.ground)) EXPECT_LT(ground, sea - 2.f) << k.where;
        else EXPECT_NEAR(ground, k.ground, 0.05f) << k.where;
    }
}

TEST(River, TrafficLanesEndShortOfTheShutBridgeOnBothSides) {
    const Chunk& c = riverChunk();
    const River& r = riversOf(c).at(0);
    const Road* road = c.road(r.road);
    ASSERT_NE(road, nullptr);
    const auto shut = closedStretches(c, road->id);
    ASSERT_EQ(shut.size(), 1u);
    EXPECT_LE(shut[0].first, r.s - r.halfWidth - r.bank) << "the lanes end before the bridge's barriers";
    EXPECT_GE(shut[0].second, r.s + r.halfWidth + r.bank);
    for (int side : {0, 1}) {
        const auto lines = content::trafficControlLines(*road, side, shut);
        ASSERT_EQ(lines.size(), 2u) << "one piece each side of the river, side " << side;
        for (const auto& line : lines)
            for (const Vector3& p : line) {
                float d = 0.f;
                const float s = road->centre.project(p.x, p.z, &d);
                EXPECT_FALSE(s >= shut[0].first && s <= shut[0].second) << "a lane point on the shut stretch at " << s;
            }
    }
    // Roads with no river keep one line.
    for (const Chunk& other : shippedWorld().chunks)
        for (const Road& rd : other.roads)
            if (closedStretches(other, rd.id).empty()) {
                EXPECT_LE(content::trafficControlLines(rd, 0, {}).size(), 1u) << other.name << " " << rd.id;
            }
}

TEST(River, EachDirectionHasAFerryWhoseWayLeavesAndRejoinsItsOwnLane) {
    const Chunk& c = riverChunk();
    const River& r = riversOf(c).at(0);
    const Road* road = c.road(r.road);
    ASSERT_NE(road, nullptr);
    int ferries = 0;
    for (const Placement& p : c.ferries) {
        if (p.kind != "kapal") continue;
        ++ferries;
        const bool forward = p.extra.value("forward", true);
        const auto& way = p.extra.at("detour");
        ASSERT_GE(way.size(), 10u);
        auto point = [&](size_t i) { return Vector3(way[i][0].get<float>(), way[i][1].get<float>(), way[i][2].get<float>()); };
        // Both ends in the kerb lane of the ferry's own direction.
        for (size_t i : {size_t{0}, way.size() - 1}) {
            const Vector3 q = point(i);
            float d = 0.f;
            const float s = road->centre.project(q.x, q.z, &d);
            const Vector3 lane = road->lanePoint(s, forward, road->lanes - 1);
            EXPECT_LT(std::hypot(lane.x - q.x, lane.z - q.z), 0.2f) << p.id << " end " << i;
        }
        // Its middle runs over the ferry's deck, from where it waits to where it lands.
        const Vector3 to(p.extra.at("to")[0].get<float>(), 0.f, p.extra.at("to")[2].get<float>());
        float nearFrom = 1e9f, nearTo = 1e9f;
        for (size_t i = 0; i < way.size(); ++i) {
            const Vector3 q = point(i);
            const Vector3 from = p.pose.position;
            nearFrom = std::min(nearFrom, std::hypot(q.x - from.x, q.z - from.z));
            nearTo = std::min(nearTo, std::hypot(q.x - to.x, q.z - to.z));
        }
        EXPECT_LT(nearFrom, 3.f) << p.id;
        EXPECT_LT(nearTo, 3.f) << p.id;
        EXPECT_GT(Vector3::Dot(to - p.pose.position, p.pose.forward()), 20.f) << p.id << " sails the way it faces";
    }
    EXPECT_EQ(ferries, 2);
}

TEST(River, BadNumbersAreClampedOrFallBackWithAWarning) {
    Chunk c;
    Placement p;
    p.id = "rusak";
    p.kind = "sungai";
    p.pose.position = {10.f, 5.f, 10.f};
    p.extra = nlohmann::json::parse(R"({"halfWidth": "lebar", "berth": 1e9, "bank": -4, "closed": [1]})");
    c.ferries.push_back(p);
    LogCapture log;
    const auto rivers = riversOf(c);
    ASSERT_EQ(rivers.size(), 1u);
    const River& r = rivers[0];
    EXPECT_FLOAT_EQ(r.halfWidth, 50.f) << "a word is no width";
    EXPECT_LE(r.berth, r.halfWidth) << "the quay stands at the water";
    EXPECT_GE(r.bank, 2.f);
    EXPECT_GE(log.count(LogLevel::Warning), 4);
    // The ground still makes sense around it.
    EXPECT_LT(cutByRivers(rivers, 0.f, 10.f, 10.f, 5.f), 0.f);
    EXPECT_FLOAT_EQ(cutByRivers(rivers, 0.f, 500.f, 500.f, 5.f), 5.f);
}

}  // namespace
