#pragma once
// The four-way junctions of a chunk, read from its "intersections" entries: the
// centre, the kerb radius of the corners, and the four approaches in the order the
// lights give them green. Each approach names the road and arc length of its stop
// line, the way incoming traffic drives along that road, the stop line across the
// incoming lane(s) (from the centre line to the kerb), the light pole, and the zebra
// crossing as outward distances from the centre.
#include "content/world/WorldData.h"

#include <array>
#include <string>
#include <vector>

namespace lj::content::world {

struct Approach {
    std::string road;
    float s = 0.f;                 // arc length of the stop line on `road`
    bool incomingForward = false;  // incoming traffic drives toward increasing s
    float direction = 0.f;         // yaw of incoming travel
    int lanes = 1;                 // incoming lanes
    float halfWidth = 3.5f;        // asphalt of the incoming side
    Vector3 stopInner, stopKerb;   // the stop line, centre line to kerb
    Vector3 pole;                  // foot of the light pole
    float poleYaw = 0.f;           // the lamp head faces along this yaw (toward the traffic)
    float zebraFrom = 0.f, zebraTo = 0.f;  // outward distances from the centre

    Vector3 travel() const { return headingOf(direction); }
    Vector3 stopCentre() const { return (stopInner + stopKerb) * 0.5f; }
    float stopWidth() const { return Vector3::Distance(stopInner, stopKerb); }
};

struct Intersection {
    std::string id;
    Vector3 centre;
    float kerbRadius = 4.f;
    std::array<Approach, 4> approaches;
};

// A zebra across the whole road at arc length `s` of `road`, `halfDepth` deep along it.
// On a junction's arm it names the junction and the approach (0..3); mid-block
// `approach` is -1 and traffic gives way to whoever is on it.
struct Zebra {
    std::string road;
    float s = 0.f;
    float halfDepth = 1.5f;
    std::string junction;
    int approach = -1;
};

// The chunk's zebras: the painted one of each junction arm, and in each town up to two on
// its roads well away from junctions, road ends, stops, railway crossings and the cities'
// start points, the nearer the town's middle the better.
std::vector<Zebra> zebrasOf(const Chunk& chunk, const std::vector<Intersection>& junctions);

// The chunk's junctions; an entry that is not a complete four-way junction on the
// chunk's roads is skipped, with a warning naming it when `warn` (the mesh workers read
// the same entries off the main thread and leave the telling to the scene builder).
std::vector<Intersection> intersectionsOf(const Chunk& chunk, bool warn = true);

}  // namespace lj::content::world
