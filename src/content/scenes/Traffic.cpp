#include "content/scenes/Traffic.h"

#include "content/scenes/TrafficCars.h"
#include "content/world/River.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "trip/GameManager.h"
#include "world/CarMove.h"
#include "world/CarWheels.h"
#include "world/JunctionBox.h"
#include "world/TrafficDensity.h"
#include "world/TrafficManager.h"
#include "world/pool/RecyclerManager.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lj::content {

namespace {

// Lanes stop this far short of a road's ends: a car reaching the end of its lane leaves
// before a chunk's seam or a town's dead end, where it would stand in the bus's way.
constexpr float kLaneEndMargin = 20.f;
// Spawn points sit this high over the centre line's height, so a car lands on the asphalt.
constexpr float kLift = 0.35f;
// Along an arm the way's points lie this far apart; round a corner at most this many
// degrees of heading per point, so a car's steering follows the curve smoothly.
constexpr float kArmStep = 8.f;
constexpr float kArcStepDeg = 10.f;
// Turns below this many degrees go straight on.
constexpr float kStraightDeg = 20.f;
// A way starts this far behind its stop line: a car placed there sees the red marker ahead
// of its nose, and the approach's own lanes bring the queue (ways reaching further back put
// a second and third stream of cars into the same lane, and the queue at the red outgrew
// the green).
constexpr float kBehindStopLine = 6.f;
// Cruise in town, and round a junction's corner (about 25 km/h: a car's brake for a bend
// starts ten metres before it, too late from town speed for a kerb's tight curve).
constexpr float kTownSpeed = 11.f;
constexpr float kCornerSpeed = 7.f;
// The longest car that takes a corner (the travel minibus is 5.4 m).
constexpr float kLongestTurning = 6.f;  // m
// Whether the chunks get their junctions' boxes and the ways cars turn onto.
constexpr bool kPlaceJunctionWays = false;

Vector3 flatUnit(Vector3 v) {
    v.y = 0.f;
    return v.sqrMagnitude() > 1e-8f ? v.normalized() : Vector3::forward();
}
Vector3 leftOf(const Vector3& dir) { return -world::rightOf(dir); }

// The signed turn from heading a to heading b, degrees, positive to the right.
float turnDeg(const Vector3& a, const Vector3& b) {
    const float cross = a.z * b.x - a.x * b.z;  // up . (a x b)
    return std::atan2(cross, a.x * b.x + a.z * b.z) * Mathf::Rad2Deg;
}

struct Arm {
    Vector3 out;            // unit, away from the centre
    float half = 3.5f;
    int lanes = 1;
    float edge = 7.5f;      // where the arm meets the junction's box, from the centre
    const world::Road* road = nullptr;
    float sAtCentre = 0.f;  // the road's arc length at the centre
    float sOutward = 1.f;   // +1 when s grows away from the centre
    float stopOut = 0.f;    // the stop line, out from the centre
    float laneWidth() const { return half / static_cast<float>(lanes); }
    float laneOffset(int lane) const { return (static_cast<float>(lane) + 0.5f) * laneWidth(); }
};

}  // namespace

int trafficPoolWarmCount(int maxItems, int preAllocate, std::string_view density) {
    const int most = std::max(0, maxItems);
    // Every copy the drive will want is made before it: one made while the bus drives is a
    // frame of a hundred and more allocations. Even Low, with the fewest cars alive, asks
    // some pools for more than half their copies: the labels are drawn at random, and the
    // trucks' and buses' pools have three.
    if (density == "High") return most;
    // Low, Medium (and no choice yet, which plays as Medium): three copies in four.
    return std::clamp(std::max(preAllocate, (most * 3 + 3) / 4), 0, most);
}

Kalvor::RecyclerManager& buildTrafficPools(std::string_view density) {
    GameObject& go = GameObject::Create("TrafficPools");
    auto& r = go.AddComponent<Kalvor::RecyclerManager>();
    for (TrafficCarTemplate& s : trafficCarTemplates()) {
        Kalvor::RecycleBin b;
        b.label = s.label;
        b.MaxItems = s.maxItems;
        // Made before the drive, one per frame while the first chunk loads: a pool that grows
        // while the bus drives builds a car in the middle of a steady frame.
        b.PreAllocateCount = trafficPoolWarmCount(s.maxItems, s.preAllocate, density);
        b.Template = std::move(s.prefab);
        b.PoolParent = go;  // the cars belong to the trip scene, not to a chunk
        r.Pools.push_back(std::move(b));
    }
    return r;
}

const std::vector<TrafficDensityTuning>& trafficDensities() {
    // Along a lane, cars closer than the following distance stop and go; High sits above
    // it. The counts are measured beside the coast road near Jakarta Timur's junction, where
    // a queue at the red light keeps more cars alive while it stands.
    static const std::vector<TrafficDensityTuning> d = {
        {"Low", 125.f, 2.f, 6, 16},
        {"Medium", 48.f, 2.f, 22, 42},
        {"High", 26.f, 2.f, 42, 90},
    };
    return d;
}

std::vector<Vector3> trafficControlLine(const world::Road& road, int side) {
    auto lines = trafficControlLines(road, side, {});
    return lines.empty() ? std::vector<Vector3>{} : std::move(lines.front());
}

std::vector<std::vector<Vector3>> trafficControlLines(const world::Road& road, int side,
                                                      const std::vector<std::pair<float, float>>& closed) {
    std::vector<std::vector<Vector3>> lines;
    std::vector<Vector3> out;
    auto finish = [&] {
        if (out.size() >= 3) lines.push_back(std::move(out));
        out.clear();
    };
    const auto& pts = road.centre.points;
    const size_t n = pts.size();
    if (n < 2 || road.centre.s.size() != n) return lines;
    const float len = road.centre.length();
    // The two-lane road's lanes lie either side of the centre line; a wider road runs one
    // spawner per side, its control line in the middle of that side's lanes.
    const float offset = road.lanes > 1 ? static_cast<float>(road.lanes) * road.laneWidth() * 0.5f : 0.f;
    for (size_t i = 0; i < n; ++i) {
        const float s = road.centre.s[i];
        if (s < kLaneEndMargin || s > len - kLaneEndMargin) continue;
        bool shut = false;
        for (const auto& [from, to] : closed) shut = shut || (s >= from && s <= to);
        if (shut) {
            finish();
            continue;
        }
        Vector3 d;
        if (i > 0) d = d + (pts[i] - pts[i - 1]);
        if (i + 1 < n) d = d + (pts[i + 1] - pts[i]);
        d.y = 0.f;
        d = d.normalized();
        // side 0 travels along the road and keeps left; side 1 the other way, on the right.
        const Vector3 right = world::rightOf(d);
        Vector3 p = pts[i] + (side == 0 ? -right : right) * offset;
        p.y += kLift;
        out.push_back(p);
    }
    finish();
    return lines;
}

namespace {

// The junction's four arms, each with its edge of the box.
std::array<Arm, 4> armsOf(const world::Intersection& x, const world::Chunk& chunk) {
    const Vector3 c = x.centre;
    std::array<Arm, 4> arms;
    for (size_t i = 0; i < 4; ++i) {
        const world::Approach& a = x.approaches[i];
        Arm& arm = arms[i];
        arm.out = flatUnit(-a.travel());
        arm.half = std::max(1.f, a.halfWidth);
        arm.lanes = std::max(1, a.lanes);
        arm.road = chunk.road(a.road);
        arm.stopOut = Vector3::Dot(a.stopCentre() - c, arm.out);
        arm.sOutward = a.incomingForward ? -1.f : 1.f;
        arm.sAtCentre = a.s - arm.sOutward * arm.stopOut;
    }
    for (size_t i = 0; i < 4; ++i) {
        // The box ends where the corners' kerb curves meet the arm: the crossing arms'
        // asphalt plus the kerb radius.
        float crossing = 0.f;
        for (size_t j = 0; j < 4; ++j)
            if (j != i && std::fabs(Vector3::Dot(arms[i].out, arms[j].out)) < 0.5f) crossing = std::max(crossing, arms[j].half);
        arms[i].edge = (crossing > 0.f ? crossing : arms[i].half) + x.kerbRadius;
    }
    return arms;
}

}  // namespace

std::vector<JunctionWay> junctionWays(const world::Intersection& x, const world::Chunk& chunk, float reach) {
    std::vector<JunctionWay> out;
    const Vector3 c = x.centre;
    const std::array<Arm, 4> arms = armsOf(x, chunk);
    const float far = std::max(reach, 0.f);
    auto heightAt = [&](const Arm& arm, float d) {
        if (!arm.road || arm.road->centre.points.size() < 2) return c.y;
        const float s = Mathf::Clamp(arm.sAtCentre + arm.sOutward * d, 0.f, arm.road->centre.length());
        return arm.road->centre.at(s).y;
    };
    auto onArm = [&](const Arm& arm, const Vector3& inward, float offset, float d) {
        // A lane of travel `inward` (toward the centre) or outward lies on its left.
        Vector3 p = c + arm.out * d + leftOf(inward) * offset;
        p.y = heightAt(arm, d) + kLift;
        return p;
    };

    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (i == j) continue;
            const Arm& in = arms[static_cast<size_t>(i)];
            const Arm& ex = arms[static_cast<size_t>(j)];
            const Vector3 tin = -in.out;   // travel into the junction
            const Vector3 tout = ex.out;  // travel out of it
            const float theta = turnDeg(tin, tout);
            if (std::fabs(theta) > 160.f) continue;  // back the way it came
            JunctionWay::Turn turn = std::fabs(theta) < kStraightDeg ? JunctionWay::Turn::Straight
                                     : theta < 0.f                    ? JunctionWay::Turn::Left
                                                                      : JunctionWay::Turn::Right;
            if (turn == JunctionWay::Turn::Straight && in.road && in.road == ex.road) continue;
            // Which lanes: a left turn from kerb to kerb, a right turn from beside the centre
            // line into the exit's lane beside it, straight on lane for lane.
            std::vector<std::pair<int, int>> lanes;
            if (turn == JunctionWay::Turn::Left) lanes.push_back({in.lanes - 1, ex.lanes - 1});
            else if (turn == JunctionWay::Turn::Right) lanes.push_back({0, 0});
            else
                for (int k = 0; k < std::min(in.lanes, ex.lanes); ++k) lanes.push_back({k, k});
            for (auto [li, lo] : lanes) {
                const float oi = in.laneOffset(li), oo = ex.laneOffset(lo);
                JunctionWay way;
                way.from = i;
                way.to = j;
                way.turn = turn;
                way.lane = li;
                way.speed = turn == JunctionWay::Turn::Straight ? kTownSpeed : kCornerSpeed;
                // The incoming and exit lane lines as p = base + dir * t (ground plane).
                const Vector3 inBase = c + leftOf(tin) * oi, exBase = c + leftOf(tout) * oo;
                float startT = in.edge, endT = ex.edge;  // where the arc starts and ends, out from the centre
                float tangent = 0.f, radius = 0.f;
                if (turn != JunctionWay::Turn::Straight) {
                    // Where the two lane lines cross, then the arc tangent to both that stays
                    // inside the box on either side.
                    const Vector3 r = exBase - inBase;
                    const float den = tin.x * tout.z - tin.z * tout.x;
                    const float a = (r.x * tout.z - r.z * tout.x) / den;
                    const Vector3 corner = inBase + tin * a;
                    const float xin = Vector3::Dot(corner - c, in.out), xout = Vector3::Dot(corner - c, ex.out);
                    tangent = std::max(0.5f, std::min(in.edge - xin, ex.edge - xout));
                    radius = tangent / std::tan(std::fabs(theta) * 0.5f * Mathf::Deg2Rad);
                    startT = xin + tangent;
                    endT = xout + tangent;
                }
                // In along the arm, from behind the stop line to the box.
                // Equal steps of at most kArmStep between two distances out along an arm.
                auto along = [&](const Arm& arm, const Vector3& dir, float offset, float from, float to, bool last) {
                    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / kArmStep)));
                    for (int k = 0; k < n + (last ? 1 : 0); ++k)
                        way.points.push_back(onArm(arm, dir, offset, from + (to - from) * static_cast<float>(k) / static_cast<float>(n)));
                };
                along(in, tin, oi, std::max(in.stopOut + kBehindStopLine, startT + 1.f), startT, false);
                const Vector3 a0 = onArm(in, tin, oi, startT), b0 = onArm(ex, tout, oo, endT);
                way.points.push_back(a0);
                if (turn == JunctionWay::Turn::Straight) {
                    // Across the box in steps like the arms'.
                    const int n = std::max(1, static_cast<int>(std::ceil(Vector3::Distance(a0, b0) / kArmStep)));
                    for (int k = 1; k < n; ++k) way.points.push_back(Vector3::Lerp(a0, b0, static_cast<float>(k) / static_cast<float>(n)));
                } else {
                    const Vector3 side = turn == JunctionWay::Turn::Left ? leftOf(tin) : world::rightOf(tin);
                    const Vector3 o = Vector3(a0.x, 0.f, a0.z) + side * radius;
                    const float sweep = std::fabs(theta) * Mathf::Deg2Rad;
                    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(theta) / kArcStepDeg)));
                    for (int k = 1; k < n; ++k) {
                        const float f = static_cast<float>(k) / static_cast<float>(n);
                        const float al = sweep * f;
                        Vector3 p = o - side * (radius * std::cos(al)) + tin * (radius * std::sin(al));
                        p.y = a0.y + (b0.y - a0.y) * f;
                        way.points.push_back(p);
                    }
                }
                along(ex, tout, oo, endT, std::max(far, endT + 1.f), true);
                out.push_back(std::move(way));
            }
        }
    }
    return out;
}

void shapeJunctionBox(JunctionBox& box, const world::Intersection& x, const world::Chunk& chunk) {
    box.centre = x.centre;
    const std::array<Arm, 4> arms = armsOf(x, chunk);
    for (size_t i = 0; i < 4; ++i) {
        box.outs[i] = arms[i].out;
        box.edges[i] = arms[i].edge;
    }
}

void buildChunkTraffic(Transform& chunkRoot, const world::Chunk& chunk) {
    GameObject& holder = GameObject::Create("Traffic", &chunkRoot);
    auto& density = holder.AddComponent<TrafficDensity>();
    bool inTrip = false;
    if (GameObject* gmGo = GameObject::Find("GameManager"))
        if (auto* gm = gmGo->GetComponent<GameManager>()) {
            inTrip = true;
            density.tripLow = gm->TrafficLow;
            density.tripMedium = gm->TrafficMedium;
            density.tripHigh = gm->TrafficHight;
        }
    // The junctions' boxes, for every group, and the labels of the cars short enough to
    // take a town corner (trucks and buses keep to the through roads: their wheelbase
    // does not take the kerb's curve).
    // Not placed yet: with them, cars at Solo's junction still stood in the box for good
    // (a car going straight on, stopped inside), and the bus behind them with it.
    const std::vector<world::Intersection> junctions =
        kPlaceJunctionWays ? world::intersectionsOf(chunk, false) : std::vector<world::Intersection>{};  // the scene builder tells of a broken one
    for (const world::Intersection& x : junctions) {
        shapeJunctionBox(GameObject::Create(x.id + " kotak", &holder.transform()).AddComponent<JunctionBox>(), x, chunk);
    }
    for (const TrafficDensityTuning& t : trafficDensities()) {
        GameObject& group = GameObject::Create(t.group, &holder.transform());
        group.SetActive(false);
        if (std::string_view(t.group) == "Low") density.Low = group;
        else if (std::string_view(t.group) == "Medium") density.Medium = group;
        else density.High = group;
        for (const world::Road& road : chunk.roads) {
            const int sides = road.lanes > 1 ? 2 : 1;
            const auto closed = world::closedStretches(chunk, road.id);
            for (int side = 0; side < sides; ++side)
                for (std::vector<Vector3>& line : trafficControlLines(road, side, closed)) {
                    GameObject& go = GameObject::Create(road.id + (sides > 1 ? (side == 0 ? " maju" : " mundur") : ""),
                                                        &group.transform());
                    auto& tm = go.AddComponent<TrafficManager>();
                    if (sides == 1) {
                        tm.numberOfWays = 2;
                        tm.direction = WalkPath::EnumDir::JalurKiri;  // lane 0, left of the line, along the road
                    } else {
                        tm.numberOfWays = road.lanes;
                        tm.direction = side == 0 ? WalkPath::EnumDir::Maju : WalkPath::EnumDir::Mundur;
                    }
                    tm.lineSpacing = road.laneWidth();
                    tm.pathPoint = std::move(line);
                    tm.moveSpeed = road.kind == "city" ? kTownSpeed : 17.f;
                    tm.spawnClearance = t.spacing * static_cast<float>(std::max(1, road.lanes));
                    tm.spawnPeriod = t.spawnPeriod;
                    tm.poolsExpected = inTrip;
                }
        }
        // The ways through each junction: cars turn onto them from the approaches' lanes.
        for (const world::Intersection& x : junctions)
            for (JunctionWay& way : junctionWays(x, chunk)) {
                const char* kind = way.turn == JunctionWay::Turn::Left    ? " kiri "
                                   : way.turn == JunctionWay::Turn::Right ? " kanan "
                                                                          : " lurus ";
                GameObject& go = GameObject::Create(x.id + kind + std::to_string(way.from + 1) + "-" + std::to_string(way.to + 1) +
                                                        (way.lane > 0 ? "/" + std::to_string(way.lane + 1) : ""),
                                                    &group.transform());
                auto& tm = go.AddComponent<TrafficManager>();
                tm.numberOfWays = 1;  // the way itself: one lane on its control line
                tm.direction = WalkPath::EnumDir::Maju;
                tm.pathPoint = std::move(way.points);
                tm.moveSpeed = way.speed;
                tm.turnWay = true;
                if (way.turn != JunctionWay::Turn::Straight) tm.longestCar = kLongestTurning;
                tm.spawnPeriod = t.spawnPeriod;
            }
    }
}

}  // namespace lj::content
