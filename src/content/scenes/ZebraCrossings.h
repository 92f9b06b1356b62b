#pragma once
// The chunk's zebra crossings with their people: on every junction arm (crossing on the
// red of that arm's approach, with walk lamps on the poles) and a few between junctions in the
// towns (where traffic gives way). Each crossing has a `Penyeberangan`, give-way markers
// tagged "LampuMerah" across the lanes before the zebra, a few walkers pacing between the
// pavements, and at each kerb an `ezlink` gate that beeps as someone steps through.
#include "content/world/Junctions.h"
#include "content/world/Terrain.h"
#include "platform/core/Core.h"

#include <vector>

namespace lj {
class Perempatan;
}

namespace lj::content {

struct ZebraCounts {
    int crossings = 0, walkers = 0, gates = 0;
};

// `lights` are addIntersections' controllers, in the order of the chunk's junctions.
ZebraCounts addZebraCrossings(Transform& parent, const world::Chunk& chunk, const world::TerrainSampler& terrain,
                              const std::vector<Perempatan*>& lights);

}  // namespace lj::content
