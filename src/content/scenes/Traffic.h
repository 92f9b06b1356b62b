#pragma once
// Traffic in the trip: the car pools of the trip scene and, in every chunk, the spawners
// along its roads in three density groups that follow the trip's traffic choice.
//
// What a chunk holds, under its root:
//   "Traffic"            TrafficDensity; children "Low", "Medium", "High"
//     "<group>/<road>"   one TrafficManager per carriageway of each road (a two-lane road
//                        has one with a lane each way, the coast's dual carriageway one per
//                        side with two lanes); the lanes follow the road's centre line and
//                        end a little before its ends
#include "content/world/WorldData.h"
#include "platform/core/Core.h"

#include <string>
#include <vector>

namespace lj::Kalvor {
class RecyclerManager;
}

namespace lj::content {

// Adds the registry with the traffic pools to the scene being built (the trip scene): one
// pool per traffic car template, sized as the template says.
Kalvor::RecyclerManager& buildTrafficPools();

// How busy one density group is: cars of one lane stay this far apart when placed (per
// lane of a one-lane-each-way road; wider roads spread it over their lanes), and the
// spawners' ring passes come this often.
struct TrafficDensityTuning {
    const char* group;
    float spacing;
    float spawnPeriod;
    // Cars alive around a player standing beside an open two-way road, once the ring
    // passes have filled it (about a minute), as the trip's test measures.
    int fewestCars, mostCars;
};
const std::vector<TrafficDensityTuning>& trafficDensities();

// Adds the chunk's traffic holder under `chunkRoot`. The trip's groups are found on the
// trip controller when there is one; without it the chunk runs its medium group.
void buildChunkTraffic(Transform& chunkRoot, const world::Chunk& chunk);

// The lane control line of one carriageway of `road`: the centre line shifted to the
// middle of that side's lanes (none for a one-lane-each-way road), trimmed short of
// both ends, lifted to just above the asphalt. Empty when too short for traffic.
std::vector<Vector3> trafficControlLine(const world::Road& road, int side);
// The same line in pieces around the stretches shut to traffic (a closed bridge): each
// piece ends short of the stretch, so its cars leave there instead of driving on.
std::vector<std::vector<Vector3>> trafficControlLines(const world::Road& road, int side,
                                                      const std::vector<std::pair<float, float>>& closed);

}  // namespace lj::content
