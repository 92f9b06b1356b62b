#pragma once
// What makes a town Javanese beyond its houses: rows of ruko shophouses with painted shop
// signs, warungs under striped awnings, a mosque with its dome and minaret, and power
// poles with sagging wires along the streets. Placed from the town's seed, clear of the
// roads, the junctions and the houses, so the same chunk always looks the same.
#include "content/world/WorldMesh.h"

#include <vector>

namespace lj::content::world {

// A solid box standing in the world: centre, size, and its turn about the vertical in degrees.
struct SolidBox {
    Vector3 centre;
    Vector3 size;
    float yaw = 0.f;
};

struct TownDetail {
    std::vector<MeshData> meshes;     // "building", "roof", "concrete", "dome", "awning", "pole", "wire", "sign"
    std::vector<SignBoard> boards;    // the shop signs' texts
    std::vector<SolidBox> solids;     // one per building, stall and pole
    std::vector<Vector3> footprints;  // x, radius, z of each building and stall, for the houses to avoid
};

// Built before the houses, which then keep clear of its footprints.
TownDetail buildTownDetail(const TerrainSampler& terrain);

}  // namespace lj::content::world
