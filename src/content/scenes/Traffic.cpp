#include "content/scenes/Traffic.h"

#include "content/scenes/TrafficCars.h"
#include "content/world/River.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "trip/GameManager.h"
#include "world/CarMove.h"
#include "world/CarWheels.h"
#include "world/TrafficDensity.h"
#include "world/TrafficManager.h"
#include "world/pool/RecyclerManager.h"

#include <cmath>

namespace lj::content {

namespace {

// Lanes stop this far short of a road's ends: a car reaching the end of its lane leaves
// before a chunk's seam or a town's dead end, where it would stand in the bus's way.
constexpr float kLaneEndMargin = 20.f;
// Spawn points sit this high over the centre line's height, so a car lands on the asphalt.
constexpr float kLift = 0.35f;

}  // namespace

Kalvor::RecyclerManager& buildTrafficPools() {
    GameObject& go = GameObject::Create("TrafficPools");
    auto& r = go.AddComponent<Kalvor::RecyclerManager>();
    for (TrafficCarTemplate& s : trafficCarTemplates()) {
        Kalvor::RecycleBin b;
        b.label = s.label;
        b.Template = std::move(s.prefab);
        b.MaxItems = s.maxItems;
        b.PreAllocateCount = s.preAllocate;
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

void buildChunkTraffic(Transform& chunkRoot, const world::Chunk& chunk) {
    GameObject& holder = GameObject::Create("Traffic", &chunkRoot);
    auto& density = holder.AddComponent<TrafficDensity>();
    if (GameObject* gmGo = GameObject::Find("GameManager"))
        if (auto* gm = gmGo->GetComponent<GameManager>()) {
            density.tripLow = gm->TrafficLow;
            density.tripMedium = gm->TrafficMedium;
            density.tripHigh = gm->TrafficHight;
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
                    tm.moveSpeed = road.kind == "city" ? 11.f : 17.f;
                    tm.spawnClearance = t.spacing * static_cast<float>(std::max(1, road.lanes));
                    tm.spawnPeriod = t.spawnPeriod;
                }
        }
    }
}

}  // namespace lj::content
