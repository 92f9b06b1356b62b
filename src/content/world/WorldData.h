#pragma once
// The world as plain data: cities, chunks and everything placed in them, as the
// loader reads it from assets/world (the format is described in WorldLoader.h).
// Positions are world coordinates in metres (X east, Y up, Z north); yaw is in
// degrees about up, 0 facing +Z, 90 facing +X.
#include "platform/math/Math.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace lj::content::world {

// Unit heading on the ground plane for a yaw in degrees.
inline Vector3 headingOf(float yawDeg) {
    const float r = yawDeg * Mathf::Deg2Rad;
    return {std::sin(r), 0.f, std::cos(r)};
}
// Yaw in degrees (0..360) of a direction on the ground plane.
inline float yawOf(const Vector3& dir) { return Mathf::Repeat360(std::atan2(dir.x, dir.z) * Mathf::Rad2Deg); }
// The right-hand side of a heading on the ground plane (a +90 degree turn about up).
inline Vector3 rightOf(const Vector3& dir) { return Vector3(dir.z, 0.f, -dir.x).normalized(); }

struct Rect {
    float minX = 0.f, minZ = 0.f, maxX = 0.f, maxZ = 0.f;
    float width() const { return maxX - minX; }
    float depth() const { return maxZ - minZ; }
    bool contains(float x, float z, float margin = 0.f) const {
        return x >= minX - margin && x <= maxX + margin && z >= minZ - margin && z <= maxZ + margin;
    }
    // True when the interiors share area (touching edges do not count).
    bool overlaps(const Rect& o) const {
        return minX < o.maxX && o.minX < maxX && minZ < o.maxZ && o.minZ < maxZ;
    }
};

struct Pose {
    Vector3 position;
    float yaw = 0.f;
    Quaternion rotation() const { return Quaternion::Euler(0.f, yaw, 0.f); }
    Vector3 forward() const { return headingOf(yaw); }
};

// A polyline with its arc lengths; the road's centre line.
struct Polyline {
    std::vector<Vector3> points;
    std::vector<float> s;  // arc length (on the ground plane) at each point

    void rebuild();  // recomputes `s` from `points`
    float length() const { return s.empty() ? 0.f : s.back(); }
    // Position and unit ground-plane tangent at arc length t (clamped).
    Vector3 at(float t) const;
    Vector3 tangentAt(float t) const;
    // Closest point on the ground plane; returns its arc length and sets the
    // horizontal distance.
    float project(float x, float z, float* distance) const;
};

enum class RoadEnd { Start, End };

struct Road {
    std::string id;
    std::string kind;     // "coastal", "mountain", "link", "city", "street"
    float width = 7.f;    // asphalt, both directions together
    int lanes = 1;        // per direction
    float shoulder = 1.5f;
    Polyline centre;

    // A town side street: a dead end off the through roads, which routes never use.
    bool isStreet() const { return kind == "street"; }
    float laneWidth() const { return width / (2.f * static_cast<float>(lanes)); }
    float halfWidth() const { return width * 0.5f; }
    // Centre of lane `lane` (0 at the centre line, lanes-1 at the kerb) for
    // travel along the road (forward) or against it. Traffic keeps left.
    float laneOffset(int lane) const { return (static_cast<float>(lane) + 0.5f) * laneWidth(); }
    Vector3 lanePoint(float t, bool forward, int lane) const;
    std::vector<Vector3> lanePolyline(bool forward, int lane) const;
};

struct Exit {
    std::string id;
    std::string road;
    RoadEnd end = RoadEnd::End;
    std::string nextScene;
    Pose trigger;        // the box tagged "SpawnPoint"; yaw is the way out
    Vector3 triggerSize; // across, up, along
    Pose entry;          // where the vehicle is put in nextScene
    std::string entryRoad;
    RoadEnd entryEnd = RoadEnd::Start;
};

struct RoadPoint {  // a teleport or filming point
    Pose pose;
    std::string road;
    float s = 0.f;
};

struct SeaVolume {
    std::string tag = "Laut";
    Vector3 min, max;
};

struct Town {
    std::string name;
    Vector2 centre;  // x, z
    float radius = 200.f;
    int buildings = 40;
    uint32_t seed = 1;
    int storeys = 3;  // the tallest buildings, near the centre
};

struct RiceField {
    Vector2 centre;  // x, z
    Vector2 size;    // across x, along z before the turn
    float yaw = 0.f;
    uint32_t seed = 1;
};

struct Scatter {
    std::string kind;  // "tree" or "palm"
    int count = 0;
    uint32_t seed = 1;
    float minRoadDistance = 20.f, maxRoadDistance = 1000.f;
};

struct Sign {
    std::string text;  // lines separated by '\n'
    Pose pose;         // the board faces along yaw
    // "" a place's name board; "arah" a green direction sign naming the cities ahead;
    // "km" a kilometre post.
    std::string kind;
};

// Room for what later layers place along the roads (stops, cargo points,
// ferries, crossings, intersections, traffic lanes, ambient life): a pose, an
// optional size and road reference, and the rest of the entry kept as read.
struct Placement {
    std::string id;
    std::string kind;
    Pose pose;
    Vector3 size;
    std::string road;
    float s = 0.f;
    nlohmann::json extra;
};

struct TerrainParams {
    float baseHeight = 0.f;
    float hillAmplitude = 0.f;
    float hillScale = 400.f;
    uint32_t seed = 1;
    // Heights the ground fades to near each side of the region (neighbours share
    // them); NaN for a side without a neighbour, which is not faded.
    float edgeWest = std::numeric_limits<float>::quiet_NaN(), edgeEast = edgeWest, edgeSouth = edgeWest,
          edgeNorth = edgeWest;
    float edgeFade = 250.f;
    float gridSpacing = 16.f;
    bool hasWater = false;
    float waterWestZ = 0.f, waterEastZ = 0.f;  // the shore line runs between these
    float seaLevel = 0.f;
    float waterZAt(float x, const Rect& r) const {
        const float t = r.width() > 0.f ? Mathf::Clamp01((x - r.minX) / r.width()) : 0.f;
        return Mathf::LerpUnclamped(waterWestZ, waterEastZ, t);
    }
};

struct Chunk {
    std::string name;
    Rect region;
    TerrainParams terrain;
    std::vector<Road> roads;
    std::vector<Exit> exits;
    std::vector<RoadPoint> teleport;
    std::vector<RoadPoint> cinematic;
    std::vector<SeaVolume> sea;
    std::vector<Town> towns;
    std::vector<RiceField> riceFields;
    std::vector<Scatter> scatter;
    std::vector<Sign> signs;
    std::vector<Placement> stops, cargoPoints, ferries, crossings, intersections, trafficLanes, ambient;

    const Road* road(const std::string& id) const;
    int roadIndex(const std::string& id) const;
    // The length of the roads a trip can drive through the chunk (side streets left out).
    float totalRoadLength() const;
};

struct City {
    std::string name;
    std::string chunk;
    std::string road;
    Pose marker;
};

struct World {
    float seaLevel = 0.f;
    std::vector<City> cities;
    std::vector<Chunk> chunks;

    const Chunk* chunk(const std::string& name) const;
    int chunkIndex(const std::string& name) const;
    const City* city(const std::string& name) const;
};

}  // namespace lj::content::world
