#pragma once
// The traffic lights of a chunk's four-way junctions: per junction a `Perempatan`
// and, per approach, a light pole facing the incoming traffic (red over green, each
// lamp's lit lens the object the lights switch) and the stop marker across the
// incoming lane(s) at the stop line: an invisible trigger box tagged "LampuMerah",
// from 0.3 m to 2.5 m above the road, that the traffic cars' forward rays meet.
#include "content/world/Junctions.h"
#include "platform/core/Core.h"

#include <vector>

namespace lj {
class Perempatan;
}

namespace lj::content {

// Stop markers live on a layer of their own: traffic rays (the default cast mask)
// meet them, the player's camera leaves this layer out of its collision casts, and a
// trigger never stops a vehicle.
inline constexpr int kStopMarkerLayer = 9;
inline constexpr float kMarkerBottom = 0.3f, kMarkerTop = 2.5f;

// Builds every junction of the chunk under `parent`; returns their light controllers.
std::vector<Perempatan*> addIntersections(Transform& parent, const world::Chunk& chunk);

}  // namespace lj::content
