#pragma once
// The road network across chunks, and routes over it.
//
// Nodes sit at road ends: junctions (ends shared by several roads of a chunk),
// dead ends (city terminals) and seam ends (where a chunk exit leaves). Edges are
// the roads themselves, two-way, and the chunk exits, one-way from the road end
// of one chunk to the entry road end of the next. A route never turns back on
// the road it came along, so it can be driven as planned.
#include "content/world/Terrain.h"
#include "content/world/WorldData.h"

#include <string>
#include <vector>

namespace lj::content::world {

struct GraphNode {
    int chunk = -1;
    Vector3 position;
    std::vector<int> edges;  // edges that touch this node
    int roadEnds = 0;        // road ends meeting here
    bool seam = false;       // a chunk exit leaves here
};

struct GraphEdge {
    enum class Kind { Road, Exit };
    Kind kind = Kind::Road;
    int chunk = -1;  // the road's chunk, or the chunk the exit leaves
    int road = -1;   // Kind::Road: index in the chunk's roads
    int exit = -1;   // Kind::Exit: index in the chunk's exits
    int from = -1, to = -1;  // Road: start and end nodes; Exit: leaving and arriving nodes
    float length = 0.f;
};

// One piece of a route: driving along a road between two arc lengths, or
// crossing a chunk exit into the next chunk.
struct RouteStep {
    enum class Kind { Drive, Cross };
    Kind kind = Kind::Drive;
    int chunk = -1;
    int road = -1;      // Drive
    float fromS = 0.f, toS = 0.f;
    int exit = -1;      // Cross: index in the chunk's exits
    bool forward() const { return toS >= fromS; }
};

struct Route {
    bool found = false;
    float length = 0.f;
    std::vector<std::string> chunks;  // in the order the bus passes them
    std::vector<RouteStep> steps;
    std::vector<Vector3> lane;        // the kerb lane to follow, marker to marker
    std::vector<int> laneChunk;       // chunk index of each lane point
};

struct WorldRoadHit {
    int chunk = -1;
    RoadHit hit;
    explicit operator bool() const { return chunk >= 0; }
};

class RoadGraph {
public:
    explicit RoadGraph(const World& world);

    const std::vector<GraphNode>& nodes() const { return nodes_; }
    const std::vector<GraphEdge>& edges() const { return edges_; }
    // Node at a road's end; -1 for a bad reference.
    int nodeAt(int chunk, int road, RoadEnd end) const;
    // Centre line of a lane of a road edge for travel from its `from` node to its
    // `to` node (forward) or back; lane -1 is the kerb lane. Empty for an exit edge.
    std::vector<Vector3> lanePolyline(int edge, bool forward, int lane = -1) const;

    // Shortest drivable route from the origin city's marker, leaving the way
    // the marker faces, to the destination city's marker. Not found (with a
    // logged line) for an unknown city or when no road leads there.
    Route planRoute(const std::string& origin, const std::string& destination) const;

    const World& world() const { return *world_; }

private:
    struct RoadRef {
        int startNode = -1, endNode = -1, edge = -1;
    };
    const World* world_;
    std::vector<GraphNode> nodes_;
    std::vector<GraphEdge> edges_;
    std::vector<std::vector<RoadRef>> roads_;  // per chunk, per road
    int addNode(int chunk, const Vector3& p);
};

// The nearest point on any road of the chunk holding (x, z), or of every chunk
// when none holds it.
WorldRoadHit closestPointOnRoad(const World& world, const Vector3& p);
// The nearest point on the roads of one chunk.
RoadHit closestPointOnRoad(const Chunk& chunk, const Vector3& p);

}  // namespace lj::content::world
