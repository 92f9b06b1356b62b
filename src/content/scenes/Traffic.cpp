#include "content/scenes/Traffic.h"

#include "content/scenes/Looks.h"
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

GameObject& part(Transform& parent, const char* name, const Vector3& centre, const Vector3& size,
                 const std::shared_ptr<Material>& m) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().setLocalPosition(centre);
    g.transform().setLocalScale(size);
    g.AddComponent<MeshFilter>().sharedMesh = unitBox();
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(m);
    return g;
}

}  // namespace

Prefab placeholderTrafficCar(const std::string& name, const Color& paintColour) {
    return Prefab{name, [name, paintColour](Transform* parent) -> GameObject& {
                      auto& root = GameObject::Create(name, parent);
                      root.setTag("Car");
                      auto& rb = root.AddComponent<Rigidbody>();
                      rb.setMass(1200.f);
                      rb.setAngularDrag(0.5f);
                      auto body = paint("Cat " + name, paintColour, 0.6f);
                      auto glass = paint("Kaca mobil", Color(0.12f, 0.16f, 0.2f), 0.9f);
                      part(root.transform(), "Body", {0.f, 0.85f, 0.f}, {1.75f, 0.7f, 4.2f}, body);
                      // The collider unscaled, with its size: the brain reads its length.
                      auto& hull = GameObject::Create("Badan", &root.transform());
                      hull.transform().setLocalPosition({0.f, 1.05f, 0.f});
                      hull.AddComponent<BoxCollider>().size = {1.75f, 1.1f, 4.2f};
                      part(root.transform(), "Kabin", {0.f, 1.45f, -0.2f}, {1.6f, 0.55f, 2.2f}, glass);
                      auto& cw = root.AddComponent<CarWheels>();
                      auto tyre = paint("Ban", Color(0.06f, 0.06f, 0.06f), 0.15f);
                      const Vector3 at[4] = {{-0.78f, 0.5f, 1.35f}, {0.78f, 0.5f, 1.35f}, {-0.78f, 0.5f, -1.35f}, {0.78f, 0.5f, -1.35f}};
                      for (const Vector3& p : at) {
                          auto& wo = GameObject::Create("Roda", &root.transform());
                          wo.transform().setLocalPosition(p);
                          auto& w = wo.AddComponent<WheelCollider>();
                          w.radius = 0.32f;
                          w.suspensionDistance = 0.25f;
                          w.suspensionSpring = {30000.f, 3500.f};
                          cw.WheelColliders.emplace_back(w);
                          auto& t = GameObject::Create("Ban", &root.transform());
                          auto& tm = GameObject::Create("Ban model", &t.transform());
                          tm.transform().setLocalEulerAngles({0.f, 0.f, 90.f});
                          tm.transform().setLocalScale({0.64f, 0.22f, 0.64f});
                          tm.AddComponent<MeshFilter>().sharedMesh = unitCylinder();
                          tm.AddComponent<MeshRenderer>().setSharedMaterial(tyre);
                          cw.tireMeshes.emplace_back(t);
                      }
                      cw.useCustomCenterOfMass = true;
                      cw.centerOfMassOffset = {0.f, 0.35f, 0.1f};
                      auto& cm = root.AddComponent<CarMove>();
                      cm.carDriveType = CarDriveType::FrontWheelDrive;
                      cm.topspeed = 100.f;
                      return root;
                  }};
}

std::vector<TrafficPoolSpec> trafficPoolSpecs() {
    // Twenty looks of one plain car; five of each at most is a hundred cars, enough for
    // the busiest group with room for the random choice of label.
    static const Color colours[] = {{0.85f, 0.85f, 0.86f}, {0.1f, 0.1f, 0.12f}, {0.7f, 0.08f, 0.08f}, {0.12f, 0.25f, 0.6f},
                                    {0.55f, 0.57f, 0.6f},  {0.9f, 0.75f, 0.1f}, {0.1f, 0.45f, 0.2f},  {0.45f, 0.3f, 0.18f}};
    std::vector<TrafficPoolSpec> out;
    for (int i = 1; i <= 20; ++i) {
        const std::string label = "Car" + std::to_string(i);
        out.push_back({label, placeholderTrafficCar("Mobil " + label, colours[(i - 1) % 8]), 5, 2});
    }
    return out;
}

Kalvor::RecyclerManager& buildTrafficPools() {
    GameObject& go = GameObject::Create("TrafficPools");
    auto& r = go.AddComponent<Kalvor::RecyclerManager>();
    for (TrafficPoolSpec& s : trafficPoolSpecs()) {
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
    // Along a lane, cars closer than the following distance stop and go; High sits just
    // above it. Low also passes less often, or the ring keeps the road fuller than wanted.
    static const std::vector<TrafficDensityTuning> d = {
        {"Low", 110.f, 2.f, 8, 15},
        {"Medium", 36.f, 2.f, 20, 35},
        {"High", 17.f, 2.f, 40, 70},
    };
    return d;
}

std::vector<Vector3> trafficControlLine(const world::Road& road, int side) {
    std::vector<Vector3> out;
    const auto& pts = road.centre.points;
    const size_t n = pts.size();
    if (n < 2 || road.centre.s.size() != n) return out;
    const float len = road.centre.length();
    // The two-lane road's lanes lie either side of the centre line; a wider road runs one
    // spawner per side, its control line in the middle of that side's lanes.
    const float offset = road.lanes > 1 ? static_cast<float>(road.lanes) * road.laneWidth() * 0.5f : 0.f;
    for (size_t i = 0; i < n; ++i) {
        const float s = road.centre.s[i];
        if (s < kLaneEndMargin || s > len - kLaneEndMargin) continue;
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
    if (out.size() < 3) out.clear();
    return out;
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
            for (int side = 0; side < sides; ++side) {
                std::vector<Vector3> line = trafficControlLine(road, side);
                if (line.empty()) continue;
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
