#pragma once
// A river that crosses a road: the ground sinks under water between its banks (but not
// under the road, which crosses it as a bridge), and the bridge's stretch of the road is
// shut to traffic. Read from a chunk's "ferries" entries of kind "sungai".
//
// The river's frame: its middle on the road, `along` the road's direction there, `left`
// to its left. a (along) runs across the river from bank to bank; l (left) along it,
// from `back` inland to `ahead` out to the sea.
#include "content/world/WorldData.h"

#include <string>
#include <utility>
#include <vector>

namespace lj::content::world {

struct River {
    std::string id;
    std::string road;
    float s = 0.f;            // the river's middle on the road
    Vector3 centre;           // on the road, at the bridge's height
    Vector3 along, left;
    float halfWidth = 50.f;   // the water's half width, across a
    float bank = 16.f;        // the banks' slope out of the water
    float back = -170.f, ahead = 420.f;
    float closedFrom = 0.f, closedTo = 0.f;  // the road's stretch shut to traffic
    float roadHalfWidth = 9.f;               // asphalt and shoulder: the bridge
    float ferrySide = 22.f;   // the ferries' lanes from the road's centre line
    float berth = 44.f;       // the quays' faces from the middle
    float quayDepth = 20.f;
    float beam = 11.f;        // the ferries' width
    std::string text;         // the closed bridge's sign
    float bedDepth = 5.f;     // the river bed under the sea level

    // Across (a) and along (l) of a ground point.
    float acrossOf(float x, float z) const { return (x - centre.x) * along.x + (z - centre.z) * along.z; }
    float alongOf(float x, float z) const { return (x - centre.x) * left.x + (z - centre.z) * left.z; }
    Vector3 at(float a, float l, float y) const { return {centre.x + along.x * a + left.x * l, y, centre.z + along.z * a + left.z * l}; }
    // 1 in the water, 0 on land, eased over the banks and the ends.
    float wetness(float x, float z) const;
};

// The chunk's rivers; entries with bad numbers are clamped (with a warning) or left out.
std::vector<River> riversOf(const Chunk& c);

// Ground height h at (x, z) with the rivers' beds cut into it.
float cutByRivers(const std::vector<River>& rivers, float seaLevel, float x, float z, float h);

// The stretches of one road that the rivers' shut bridges take out of traffic, as arc
// lengths [from, to], sorted.
std::vector<std::pair<float, float>> closedStretches(const Chunk& c, const std::string& road);

}  // namespace lj::content::world
