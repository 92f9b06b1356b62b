// The shipped world: its chunks, cities, exits and marker groups obey the rules
// the trip relies on (continuous chunk changes, finish arches that span the
// road, teleport and filming points along the roads).
#include "WorldFixture.h"

#include "content/world/CityCheck.h"
#include "content/world/River.h"
#include "platform/core/Log.h"

#include <map>
#include <set>

using namespace lj;
using namespace lj::content::world;
using lj::test::angleBetween;
using lj::test::inTrigger;
using lj::test::shippedWorld;

namespace {

float roadEndS(const Road& r, RoadEnd e) { return e == RoadEnd::Start ? 0.f : r.centre.length(); }

// Direction of travel away from a road end, into the road.
Vector3 inwardAt(const Road& r, RoadEnd e) {
    const Vector3 t = r.centre.tangentAt(roadEndS(r, e));
    return e == RoadEnd::Start ? t : -t;
}

bool onRegionSide(const Rect& g, const Vector3& p) {
    const float eps = 0.5f;
    return std::fabs(p.x - g.minX) < eps || std::fabs(p.x - g.maxX) < eps || std::fabs(p.z - g.minZ) < eps ||
           std::fabs(p.z - g.maxZ) < eps;
}

}  // namespace

TEST(WorldLayout, LoadsFifteenChunksAndEightCitiesWithoutComplaint) {
    LogCapture log;
    const World w = loadWorld(defaultWorldDir());
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
    std::set<std::string> names;
    for (const Chunk& c : w.chunks) names.insert(c.name);
    std::set<std::string> want;
    for (int i = 2; i <= 16; ++i) want.insert("Terrain" + std::to_string(i));
    EXPECT_EQ(names, want);
    EXPECT_EQ(w.cities.size(), 8u);
}

TEST(WorldLayout, EachCityStartsInItsFirstChunk) {
    const std::map<std::string, std::string> first = {
        {"Jakarta", "Terrain2"}, {"Bandung", "Terrain11"}, {"Semarang", "Terrain5"}, {"Solo", "Terrain13"},
        {"Yogyakarta", "Terrain13"}, {"Surabaya", "Terrain7"}, {"Malang", "Terrain15"}, {"Banyuwangi", "Terrain16"}};
    const World& w = shippedWorld();
    for (const auto& [name, chunk] : first) {
        const City* c = w.city(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->chunk, chunk) << name;
        const Chunk* ch = w.chunk(chunk);
        ASSERT_NE(ch, nullptr);
        EXPECT_TRUE(ch->region.contains(c->marker.position.x, c->marker.position.z)) << name;
    }
    const City* solo = w.city("Solo");
    const City* yogya = w.city("Yogyakarta");
    EXPECT_GT(Vector3::Distance(solo->marker.position, yogya->marker.position), 100.f);
}

TEST(WorldLayout, ChunkRegionsNeverOverlapAndEachHoldsOneAndAHalfToThreeKilometresOfRoad) {
    const World& w = shippedWorld();
    for (size_t i = 0; i < w.chunks.size(); ++i) {
        const Chunk& a = w.chunks[i];
        EXPECT_GE(a.totalRoadLength(), 1500.f) << a.name;
        EXPECT_LE(a.totalRoadLength(), 3000.f) << a.name;
        for (const Road& r : a.roads)
            for (const Vector3& p : r.centre.points) EXPECT_TRUE(a.region.contains(p.x, p.z, 0.01f)) << a.name << " " << r.id;
        for (size_t j = i + 1; j < w.chunks.size(); ++j)
            EXPECT_FALSE(a.region.overlaps(w.chunks[j].region)) << a.name << " overlaps " << w.chunks[j].name;
    }
}

// The finish arch is placed with no rotation: it spans the road only where the
// road runs straight along a world axis through the marker.
TEST(WorldLayout, TheCityTableAgreesWithTheWorldData) {
    const World& shipped = shippedWorld();
    EXPECT_TRUE(cityTableMismatches(shipped).empty());

    // A modder's world that moves a start chunk, drops a city and adds one the game lacks.
    World w = shipped;
    w.cities[0].chunk = "Terrain3";
    w.cities.erase(w.cities.begin() + 1);
    w.cities.push_back(w.cities.back());
    w.cities.back().name = "Cirebon";
    const std::vector<std::string> lines = cityTableMismatches(w);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("Terrain3"), std::string::npos);
    EXPECT_NE(lines[1].find("no city"), std::string::npos);
    EXPECT_NE(lines[2].find("Cirebon"), std::string::npos);
}

TEST(WorldLayout, CityMarkersStandInTheDrivingLaneOnStraightAxisAlignedRoad) {
    const World& w = shippedWorld();
    for (const City& city : w.cities) {
        const Chunk* ch = w.chunk(city.chunk);
        ASSERT_NE(ch, nullptr);
        const RoadHit hit = closestPointOnRoad(*ch, city.marker.position);
        ASSERT_TRUE(hit) << city.name;
        const Road& road = ch->roads[static_cast<size_t>(hit.road)];
        EXPECT_LT(hit.distance, road.halfWidth()) << city.name << " is off the asphalt";
        EXPECT_NEAR(city.marker.position.y, hit.point.y, 0.05f) << city.name;
        const Vector3 fwd = city.marker.forward();
        const float along = std::min(angleBetween(fwd, hit.tangent), angleBetween(fwd, -hit.tangent));
        EXPECT_LT(along, 0.5f) << city.name << " does not face along the road";
        // Keeping left: the marker is on the left of the way it faces.
        EXPECT_LT(Vector3::Dot(city.marker.position - hit.point, rightOf(fwd)), -0.5f) << city.name;
        // The finish arch is 14 m wide across X, centred on the marker with no
        // rotation: the road runs along Z there and fits inside it, shoulders too.
        EXPECT_LT(std::fabs(hit.tangent.x), 1e-3f) << city.name << " runs along Z";
        const float span = road.halfWidth() + road.shoulder;
        EXPECT_LE(std::fabs(hit.point.x - span - city.marker.position.x), 7.f) << city.name;
        EXPECT_LE(std::fabs(hit.point.x + span - city.marker.position.x), 7.f) << city.name;
        // Straight and axis-aligned for 80 m both ways.
        ASSERT_GE(hit.s, 80.f) << city.name;
        ASSERT_LE(hit.s + 80.f, road.centre.length()) << city.name;
        for (float d = -80.f; d <= 80.f; d += 4.f) {
            const Vector3 t = road.centre.tangentAt(hit.s + d);
            const float offAxis = std::min({std::fabs(t.x), std::fabs(t.z)});
            EXPECT_LT(offAxis, 1e-3f) << city.name << " at " << d << " m";
            EXPECT_LT(angleBetween(t, hit.tangent), 0.05f) << city.name << " at " << d << " m";
        }
    }
}

TEST(WorldLayout, EveryExitLeadsToTheMatchingRoadEndOfItsNextChunk) {
    const World& w = shippedWorld();
    for (const Chunk& c : w.chunks) {
        std::set<std::pair<std::string, RoadEnd>> exitEnds;
        for (const Exit& e : c.exits) {
            SCOPED_TRACE(c.name + " exit " + e.id);
            exitEnds.insert({e.road, e.end});
            const Road* road = c.road(e.road);
            ASSERT_NE(road, nullptr);
            const Vector3 endP = road->centre.at(roadEndS(*road, e.end));
            EXPECT_TRUE(onRegionSide(c.region, endP)) << "an exit's road end sits on the region's side";

            // The trigger: well before the end, on the outgoing half, facing out.
            float d = 0.f;
            const float ts = road->centre.project(e.trigger.position.x, e.trigger.position.z, &d);
            EXPECT_GE(std::fabs(roadEndS(*road, e.end) - ts), 150.f);
            const Vector3 out = -inwardAt(*road, e.end);
            const Vector3 tangentOut = e.end == RoadEnd::End ? road->centre.tangentAt(ts) : -road->centre.tangentAt(ts);
            EXPECT_LT(angleBetween(e.trigger.forward(), tangentOut), 1.f);
            const Vector3 centreAt = road->centre.at(ts);
            const float side = Vector3::Dot(e.trigger.position - centreAt, rightOf(tangentOut));
            EXPECT_LT(side, 0.f) << "trigger on the left (outgoing) half";
            EXPECT_GE(side - e.triggerSize.x * 0.5f, -(road->halfWidth() + road->shoulder) - 0.01f);
            EXPECT_LE(side + e.triggerSize.x * 0.5f, 0.01f) << "the trigger must not reach the incoming half";
            // Every lane of the outgoing direction passes through it.
            for (int lane = 0; lane < road->lanes; ++lane)
                EXPECT_TRUE(inTrigger(e, road->lanePoint(ts, e.end == RoadEnd::End, lane))) << "lane " << lane;
            (void)out;

            // The entry: inside the next chunk, at the named road end, facing in.
            const Chunk* next = w.chunk(e.nextScene);
            ASSERT_NE(next, nullptr);
            EXPECT_TRUE(next->region.contains(e.entry.position.x, e.entry.position.z));
            const Road* er = next->road(e.entryRoad);
            ASSERT_NE(er, nullptr);
            const float es = er->centre.project(e.entry.position.x, e.entry.position.z, &d);
            EXPECT_LT(d, er->halfWidth());
            EXPECT_LT(std::fabs(roadEndS(*er, e.entryEnd) - es), 30.f) << "entry near the road end";
            EXPECT_LT(angleBetween(e.entry.forward(), inwardAt(*er, e.entryEnd)), 1.f) << "entry faces into the road";
            EXPECT_LT(Vector3::Dot(e.entry.position - er->centre.at(es), rightOf(e.entry.forward())), 0.f)
                << "entry in the left lane";
            EXPECT_NEAR(e.entry.position.y, er->centre.at(es).y, 0.05f);
            // The two roads meet at the seam: same place, same height, same direction.
            const Vector3 nextEnd = er->centre.at(roadEndS(*er, e.entryEnd));
            EXPECT_LT(std::hypot(nextEnd.x - endP.x, nextEnd.z - endP.z), 0.5f);
            EXPECT_NEAR(nextEnd.y, endP.y, 0.05f);
            EXPECT_LT(angleBetween(out, inwardAt(*er, e.entryEnd)), 1.f);
            EXPECT_NEAR(er->width, road->width, 0.01f);
            EXPECT_EQ(er->lanes, road->lanes);
            // A bus put at the entry and keeping left never touches the next
            // chunk's triggers on its first 400 m.
            for (const Exit& ne : next->exits)
                for (float s = 0.f; s < std::min(400.f, er->centre.length()); s += 2.f) {
                    const float at = e.entryEnd == RoadEnd::Start ? s : er->centre.length() - s;
                    const Vector3 p = er->lanePoint(at, e.entryEnd == RoadEnd::Start, er->lanes - 1);
                    EXPECT_FALSE(inTrigger(ne, p, 1.f)) << "touches " << ne.id << " " << s << " m in";
                }
            // And the way back exists.
            bool back = false;
            for (const Exit& be : next->exits) back = back || (be.road == e.entryRoad && be.end == e.entryEnd && be.nextScene == c.name);
            EXPECT_TRUE(back) << "no exit back from " << next->name;
        }
        // Every road end on the region's side carries an exit.
        for (const Road& r : c.roads)
            for (RoadEnd end : {RoadEnd::Start, RoadEnd::End})
                if (onRegionSide(c.region, r.centre.at(roadEndS(r, end)))) {
                    EXPECT_TRUE(exitEnds.count({r.id, end})) << c.name << " " << r.id << " has a seam end without exit";
                }
    }
}

TEST(WorldLayout, TeleportPointsEveryTwoToThreeHundredMetresInALaneFacingAlong) {
    const World& w = shippedWorld();
    for (const Chunk& c : w.chunks) {
        std::map<std::string, std::vector<float>> byRoad;
        EXPECT_FALSE(c.teleport.empty()) << c.name;
        for (const RoadPoint& p : c.teleport) {
            const Road* r = c.road(p.road);
            ASSERT_NE(r, nullptr) << c.name;
            float d = 0.f;
            const float s = r->centre.project(p.pose.position.x, p.pose.position.z, &d);
            EXPECT_NEAR(s, p.s, 0.5f);
            EXPECT_LT(d, r->halfWidth()) << c.name << " teleport off the asphalt";
            const Vector3 t = r->centre.tangentAt(s);
            EXPECT_LT(std::min(angleBetween(p.pose.forward(), t), angleBetween(p.pose.forward(), -t)), 1.f);
            EXPECT_LT(Vector3::Dot(p.pose.position - r->centre.at(s), rightOf(p.pose.forward())), 0.f) << "keeps left";
            for (const Exit& e : c.exits) EXPECT_FALSE(inTrigger(e, p.pose.position, 20.f)) << c.name << " teleport in " << e.id;
            byRoad[p.road].push_back(s);
        }
        for (auto& [road, list] : byRoad) {
            std::sort(list.begin(), list.end());
            const auto shut = closedStretches(c, road);
            for (size_t i = 1; i < list.size(); ++i) {
                EXPECT_GE(list[i] - list[i - 1], 200.f) << c.name << " " << road;
                // None stands on a shut bridge, so the gap across one is wider.
                bool across = false;
                for (const auto& [from, to] : shut) {
                    EXPECT_FALSE(list[i] >= from && list[i] <= to) << c.name << " teleport on the shut bridge";
                    across = across || (list[i - 1] < from && list[i] > to);
                }
                if (!across) {
                    EXPECT_LE(list[i] - list[i - 1], 300.f) << c.name << " " << road;
                }
            }
        }
        // No long road is left without points.
        for (const Road& r : c.roads)
            if (r.centre.length() > 700.f) {
                EXPECT_GE(byRoad[r.id].size(), 2u) << c.name << " " << r.id;
            }
    }
}

TEST(WorldLayout, CinematicPointsEveryOneAndAHalfToTwoAndAHalfHundredMetresBesideTheRoad) {
    const World& w = shippedWorld();
    for (const Chunk& c : w.chunks) {
        std::map<std::string, std::vector<float>> byRoad;
        EXPECT_FALSE(c.cinematic.empty()) << c.name;
        for (const RoadPoint& p : c.cinematic) {
            const Road* r = c.road(p.road);
            ASSERT_NE(r, nullptr);
            float d = 0.f;
            const float s = r->centre.project(p.pose.position.x, p.pose.position.z, &d);
            EXPECT_GT(d, r->halfWidth() + r->shoulder + 2.f) << c.name << " camera on the road";
            EXPECT_LT(d, 40.f) << c.name << " camera too far from the road";
            EXPECT_TRUE(c.region.contains(p.pose.position.x, p.pose.position.z));
            byRoad[p.road].push_back(s);
        }
        for (auto& [road, list] : byRoad) {
            std::sort(list.begin(), list.end());
            for (size_t i = 1; i < list.size(); ++i) {
                EXPECT_GE(list[i] - list[i - 1], 150.f) << c.name << " " << road;
                EXPECT_LE(list[i] - list[i - 1], 250.f) << c.name << " " << road;
            }
        }
    }
}

// A bus that stays on the road never reaches the sea; one that drives off the
// coast into the water does.
TEST(WorldLayout, SeaVolumesLieOffTheNorthCoastAndClearOfEveryRoad) {
    const World& w = shippedWorld();
    int coastal = 0;
    for (const Chunk& c : w.chunks) {
        if (!c.terrain.hasWater) {
            EXPECT_TRUE(c.sea.empty()) << c.name;
            continue;
        }
        ++coastal;
        ASSERT_FALSE(c.sea.empty()) << c.name;
        const TerrainSampler t(c);
        for (const SeaVolume& v : c.sea) {
            EXPECT_EQ(v.tag, "Laut");
            // Water over the whole box's floor plan: the ground is below the sea.
            for (float f : {0.05f, 0.5f, 0.95f})
                EXPECT_LT(t.heightAt(Mathf::LerpUnclamped(v.min.x, v.max.x, f), v.min.z + 1.f), c.terrain.seaLevel + 0.01f)
                    << c.name;
            for (const Road& r : c.roads)
                for (const Vector3& p : r.centre.points) {
                    const float dx = std::max({v.min.x - p.x, 0.f, p.x - v.max.x});
                    const float dz = std::max({v.min.z - p.z, 0.f, p.z - v.max.z});
                    EXPECT_GT(std::hypot(dx, dz), 100.f) << c.name << " " << r.id;
                }
        }
    }
    EXPECT_EQ(coastal, 8);
}

// The ground is the road's height under the asphalt and the shoulders: no road
// is buried or floating.
TEST(WorldLayout, TerrainUnderEveryRoadIsAtTheRoadsHeight) {
    const World& w = shippedWorld();
    for (const Chunk& c : w.chunks) {
        const TerrainSampler t(c);
        for (const Road& r : c.roads) {
            const float span = r.halfWidth() + r.shoulder;
            for (float s = 0.f; s <= r.centre.length(); s += 5.f) {
                const Vector3 p = r.centre.at(s);
                const Vector3 right = rightOf(r.centre.tangentAt(s));
                for (float off : {-span, -r.halfWidth(), 0.f, r.halfWidth(), span}) {
                    const Vector3 q = p + right * off;
                    if (!c.region.contains(q.x, q.z)) continue;
                    EXPECT_NEAR(t.heightAt(q.x, q.z), p.y, 0.03f) << c.name << " " << r.id << " s=" << s << " off=" << off;
                }
            }
        }
    }
}

// Both chunks agree on the ground along the side they share, so a seam shows no step.
TEST(WorldLayout, NeighbouringChunksMeetAtTheSameGroundHeight) {
    const World& w = shippedWorld();
    for (const Chunk& c : w.chunks) {
        const TerrainSampler a(c);
        for (const Exit& e : c.exits) {
            const Chunk* n = w.chunk(e.nextScene);
            ASSERT_NE(n, nullptr);
            const TerrainSampler b(*n);
            const Road* road = c.road(e.road);
            const Vector3 p = road->centre.at(e.end == RoadEnd::Start ? 0.f : road->centre.length());
            const Vector3 along = rightOf(road->centre.tangentAt(e.end == RoadEnd::Start ? 0.f : road->centre.length()));
            for (float d = -300.f; d <= 300.f; d += 10.f) {
                const Vector3 q = p + along * d;
                if (!c.region.contains(q.x, q.z) || !n->region.contains(q.x, q.z)) continue;
                EXPECT_NEAR(a.heightAt(q.x, q.z), b.heightAt(q.x, q.z), 0.5f) << c.name << "/" << n->name << " at " << d;
            }
        }
    }
}

TEST(WorldLayout, HasTheMountainPassAndTheCoast) {
    const World& w = shippedWorld();
    float highest = 0.f;
    for (const char* name : {"Terrain9", "Terrain10"})
        for (const Road& r : w.chunk(name)->roads)
            for (const Vector3& p : r.centre.points) highest = std::max(highest, p.y);
    EXPECT_GT(highest, 120.f) << "the road climbs over the pass";
    // The hills of the pass rise well above the road beside it.
    const TerrainSampler t(*w.chunk("Terrain10"));
    float peak = 0.f;
    for (float x = 1700.f; x < 3100.f; x += 50.f)
        for (float z = -1900.f; z < -100.f; z += 50.f) peak = std::max(peak, t.heightAt(x, z));
    EXPECT_GT(peak, highest + 40.f);
    // Roads stay within sensible grades for a bus.
    for (const Chunk& c : w.chunks)
        for (const Road& r : c.roads)
            for (size_t i = 1; i < r.centre.points.size(); ++i) {
                const float run = r.centre.s[i] - r.centre.s[i - 1];
                if (run < 1.f) continue;
                EXPECT_LT(std::fabs(r.centre.points[i].y - r.centre.points[i - 1].y) / run, 0.09f) << c.name << " " << r.id;
            }
}
