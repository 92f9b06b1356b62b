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
#include "content/world/Junctions.h"
#include "content/world/WorldData.h"
#include "platform/core/Core.h"

#include <string>
#include <string_view>
#include <vector>

namespace lj::Kalvor {
class RecyclerManager;
}
namespace lj {
class JunctionBox;
}

namespace lj::content {

// Adds the registry with the traffic pools to the scene being built (the trip scene): one
// pool per traffic car template, sized as the template says, and made in advance as far as
// the chosen density (the settings' "Low", "Medium" or "High") will use it.
Kalvor::RecyclerManager& buildTrafficPools(std::string_view density = "Medium");
// The copies of a pool made in advance for a density: the template's few for "Low", the
// whole pool for "High", three in four otherwise.
int trafficPoolWarmCount(int maxItems, int preAllocate, std::string_view density);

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

// One way through a junction, from approach `from` to the arm of approach `to`: points
// along the incoming lane from a car length behind its stop line to the edge of the
// junction's box (the crossing arms' asphalt plus the kerb radius), a circular arc tangent
// to both lanes, then the exit's lane out to `reach` metres from the centre. A left turn (the kerb lane into the kerb lane) follows
// the kerb's curve; a right turn leaves from the lane by the centre line and sweeps wide
// through the middle, into the exit's lane by its centre line.
struct JunctionWay {
    enum class Turn { Left, Straight, Right };
    int from = 0, to = 0;  // approach indices
    Turn turn = Turn::Straight;
    int lane = 0;          // incoming lane, 0 by the centre line
    float speed = 11.f;    // its cars' cruise, m/s: a town street's, slower round a corner
    std::vector<Vector3> points;
};
// Every way through the junction; a straight way only where the two arms are different
// roads (a road through the junction has its own lanes across). Heights follow the arms'
// roads in `chunk` (the junction's height where a road is missing), lifted like the lanes.
// Built for the chunks to place in every density group as ways their cars turn onto from
// the approaches' lanes, with the junction's box (JunctionBox) whose rule keeps the
// crossing traffic apart; not placed yet (a car going straight on still stood in Solo's
// box for good).
std::vector<JunctionWay> junctionWays(const world::Intersection& x, const world::Chunk& chunk, float reach = 40.f);
// Sets `box` to the junction's box: inside every arm's edge, where the corners' kerb
// curves meet it.
void shapeJunctionBox(JunctionBox& box, const world::Intersection& x, const world::Chunk& chunk);

}  // namespace lj::content
