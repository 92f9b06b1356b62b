#pragma once
// The ground of one chunk as a function: heightAt(x, z), and the nearest road.
//
// Under and beside every road the ground is exactly the road's height (so no
// road is buried or floating); farther out it eases into the chunk's hills, fades
// to the shared edge heights near the region's sides and sinks under the sea
// north of the shore line. A river's bed is cut into the ground beside its bridge.
#include "content/world/River.h"
#include "content/world/WorldData.h"

#include <vector>

namespace lj::content::world {

struct RoadHit {
    int road = -1;        // index into Chunk::roads; -1 for none
    float s = 0.f;        // arc length along the road
    float distance = 0.f; // horizontal distance from the query point
    Vector3 point;        // on the centre line, with the road's height
    Vector3 tangent;      // along increasing s
    explicit operator bool() const { return road >= 0; }
};

class TerrainSampler {
public:
    explicit TerrainSampler(const Chunk& chunk);

    // The ground where things stand: a river's bed, except on the road's own width (its
    // bridge), where the road's height holds.
    float heightAt(float x, float z) const;
    // The ground's own surface, which runs under a bridge: the terrain's mesh.
    float groundAt(float x, float z) const;
    const std::vector<River>& rivers() const { return rivers_; }
    // The ground with no roads: hills, edges and the shore.
    float naturalHeight(float x, float z) const;
    // The nearest road within the terrain's reach of the roads (about 120 m).
    RoadHit nearestRoad(float x, float z) const;
    // The nearest road at any distance.
    RoadHit closestPointOnRoad(float x, float z) const;
    // Half of the band, centred on a road, whose ground is level with the road.
    float flatHalfWidth(const Road& r) const;
    float blendWidth() const { return blend_; }
    const Chunk& chunk() const { return *chunk_; }

private:
    struct Seg {
        uint16_t road;
        uint32_t index;
    };
    const Chunk* chunk_;
    float cell_ = 64.f;
    float reach_ = 0.f;
    float blend_ = 90.f;
    int nx_ = 0, nz_ = 0;
    std::vector<uint32_t> cellStart_;  // nx*nz + 1 offsets into segs_
    std::vector<Seg> segs_;
    std::vector<bool> openStart_, openEnd_;  // per road: its end goes on into a neighbour
    std::vector<River> rivers_;
    float landHeightAt(float x, float z) const;  // with the roads, without the rivers
};

// One-off height query; builds a sampler, so use TerrainSampler for many.
float heightAt(const Chunk& chunk, float x, float z);

// Deterministic smooth noise in [-1, 1] (a few octaves of value noise).
float fbm(float x, float z, uint32_t seed, int octaves = 4);

}  // namespace lj::content::world
