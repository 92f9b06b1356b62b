/*
 * Builds a graph from the world's roads and chunk exits, then answers nearest-road and
 * shortest-route questions on it. The constructor makes nodes and road edges for the through roads
 * of each chunk first, then links chunks by exit edges, which need those nodes in place. planRoute
 * pins both cities to a road, searches over directed edges and turns the winning chain into steps
 * and a kerb-lane polyline. The graph keeps a pointer to the World and indexes into its chunks,
 * roads and exits, so the World must outlive it and keep those lists in the same order.
 */
#include "content/world/RoadGraph.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace lj::content::world {

namespace {
constexpr float kMergeDistance = 1.f;  // road ends closer than this meet
}

// Returns the first node of the same chunk within the merge distance, or makes a new one. Only x
// and z are compared, so height does not keep two ends apart, and a merged node keeps the position
// of the end that came first. Ends in different chunks stay separate nodes even at the same spot;
// only exit edges join them.
int RoadGraph::addNode(int chunk, const Vector3& p) {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const GraphNode& n = nodes_[i];
        if (n.chunk == chunk && std::hypot(n.position.x - p.x, n.position.z - p.z) < kMergeDistance)
            return static_cast<int>(i);
    }
    GraphNode n;
    n.chunk = chunk;
    n.position = p;
    nodes_.push_back(n);
    return static_cast<int>(nodes_.size() - 1);
}

RoadGraph::RoadGraph(const World& world) : world_(&world) {
    // roads_ mirrors the chunks' road lists index for index, which is what lets nodeAt look a road
    // up directly.
    roads_.resize(world.chunks.size());
    for (size_t c = 0; c < world.chunks.size(); ++c) {
        const Chunk& ch = world.chunks[c];
        for (size_t r = 0; r < ch.roads.size(); ++r) {
            const Road& road = ch.roads[r];
            RoadRef ref;
            if (road.isStreet()) {  // side streets only lead back out: no part of any route
                // The empty ref holds the street's place so that later roads keep their index; its
                // -1 nodes and edge mark it as outside the graph.
                roads_[c].push_back(ref);
                continue;
            }
            ref.startNode = addNode(static_cast<int>(c), road.centre.points.front());
            ref.endNode = addNode(static_cast<int>(c), road.centre.points.back());
            GraphEdge e;
            e.kind = GraphEdge::Kind::Road;
            e.chunk = static_cast<int>(c);
            e.road = static_cast<int>(r);
            e.from = ref.startNode;
            e.to = ref.endNode;
            e.length = road.centre.length();
            // The id is the index the edge is about to get, so it has to be read before the push.
            ref.edge = static_cast<int>(edges_.size());
            edges_.push_back(e);
            // A road whose two ends merged into one node is listed there twice and adds two to
            // roadEnds.
            nodes_[static_cast<size_t>(ref.startNode)].edges.push_back(ref.edge);
            nodes_[static_cast<size_t>(ref.endNode)].edges.push_back(ref.edge);
            nodes_[static_cast<size_t>(ref.startNode)].roadEnds++;
            nodes_[static_cast<size_t>(ref.endNode)].roadEnds++;
            roads_[c].push_back(ref);
        }
    }
    // A second pass, because an exit may lead to a chunk with a higher index, whose nodes would
    // not exist yet in the first.
    for (size_t c = 0; c < world.chunks.size(); ++c) {
        const Chunk& ch = world.chunks[c];
        for (size_t x = 0; x < ch.exits.size(); ++x) {
            const Exit& ex = ch.exits[x];
            const int from = nodeAt(static_cast<int>(c), ch.roadIndex(ex.road), ex.end);
            const int next = world.chunkIndex(ex.nextScene);
            if (next < 0) {
                Debug::LogWarning("World: exit {} of {} leads to '{}', which is not loaded", ex.id, ch.name, ex.nextScene);
                continue;
            }
            const Chunk& nch = world.chunks[static_cast<size_t>(next)];
            const int to = nodeAt(next, nch.roadIndex(ex.entryRoad), ex.entryEnd);
            // nodeAt also gives -1 for a side street, so an exit that leaves from or enters onto
            // one is dropped here too.
            if (from < 0 || to < 0) {
                Debug::LogWarning("World: exit {} of {} names a road end that does not exist", ex.id, ch.name);
                continue;
            }
            GraphEdge e;
            e.kind = GraphEdge::Kind::Exit;
            e.chunk = static_cast<int>(c);
            e.exit = static_cast<int>(x);
            e.from = from;
            e.to = to;
            const Vector3 a = nodes_[static_cast<size_t>(from)].position, b = nodes_[static_cast<size_t>(to)].position;
            // The level gap between the two road ends; it is zero where they meet exactly, and
            // both positions are read in the same world coordinates.
            e.length = std::hypot(a.x - b.x, a.z - b.z);
            const int id = static_cast<int>(edges_.size());
            edges_.push_back(e);
            // Only the leaving node lists the exit, so a search standing at the arriving node does
            // not see it. The way back needs an exit of its own in the other chunk.
            nodes_[static_cast<size_t>(from)].edges.push_back(id);
            nodes_[static_cast<size_t>(from)].seam = true;
        }
    }
}

// A side street gives -1 as well, through its empty ref, so callers must test the result before
// indexing nodes_.
int RoadGraph::nodeAt(int chunk, int road, RoadEnd end) const {
    if (chunk < 0 || static_cast<size_t>(chunk) >= roads_.size()) return -1;
    const auto& rs = roads_[static_cast<size_t>(chunk)];
    if (road < 0 || static_cast<size_t>(road) >= rs.size()) return -1;
    return end == RoadEnd::Start ? rs[static_cast<size_t>(road)].startNode : rs[static_cast<size_t>(road)].endNode;
}

std::vector<Vector3> RoadGraph::lanePolyline(int edge, bool forward, int lane) const {
    if (edge < 0 || static_cast<size_t>(edge) >= edges_.size()) return {};
    const GraphEdge& e = edges_[static_cast<size_t>(edge)];
    if (e.kind != GraphEdge::Kind::Road) return {};
    const Road& r = world_->chunks[static_cast<size_t>(e.chunk)].roads[static_cast<size_t>(e.road)];
    // Lanes count up toward the kerb: on a road with 2 lanes, -1 and 1 both give lane 1, and a
    // request for lane 5 is held to 1 as well.
    const int l = lane < 0 ? r.lanes - 1 : std::min(lane, r.lanes - 1);
    return r.lanePolyline(forward, l);
}

namespace {

// Where a city's marker stands on its road.
struct Anchor {
    int chunk = -1, road = -1;
    float s = 0.f;
    bool forward = true;  // the marker faces toward increasing s
};

// Puts the city on its named road, or on the nearest road of its chunk if the name is empty or
// unknown. Fails when the chunk is not found or no road is near; `out` is written only on success.
// The fallback also considers side streets, which planRoute then turns down.
bool anchorOf(const World& w, const City& city, Anchor* out) {
    const int c = w.chunkIndex(city.chunk);
    if (c < 0) return false;
    const Chunk& ch = w.chunks[static_cast<size_t>(c)];
    int r = city.road.empty() ? -1 : ch.roadIndex(city.road);
    float s = 0.f;
    if (r < 0) {
        const RoadHit h = closestPointOnRoad(ch, city.marker.position);
        if (!h) return false;
        r = h.road;
    }
    const Road& road = ch.roads[static_cast<size_t>(r)];
    s = road.centre.project(city.marker.position.x, city.marker.position.z, nullptr);
    out->chunk = c;
    out->road = r;
    out->s = s;
    // A marker standing exactly square to the road counts as facing forward.
    out->forward = Vector3::Dot(city.marker.forward(), road.centre.tangentAt(s)) >= 0.f;
    return true;
}

// A directed way through an edge: roads both ways, exits one way.
struct Arc {
    int edge;
    bool reversed;  // a road driven from its end to its start
};

}  // namespace

// A shortest-path search whose states are directed edges (arcs), not nodes: whether a move turns
// back depends on the road just driven, which a node alone cannot tell. On failure the returned
// route is empty with found false.
Route RoadGraph::planRoute(const std::string& origin, const std::string& destination) const {
    Route route;
    const World& w = *world_;
    const City* from = w.city(origin);
    const City* to = w.city(destination);
    if (!from || !to) {
        Debug::LogError("World: no route from '{}' to '{}': unknown city", origin, destination);
        return route;
    }
    Anchor a, b;
    if (!anchorOf(w, *from, &a) || !anchorOf(w, *to, &b)) {
        Debug::LogError("World: no route from '{}' to '{}': a city has no road", origin, destination);
        return route;
    }
    const Chunk& startChunk = w.chunks[static_cast<size_t>(a.chunk)];
    const Road& startRoad = startChunk.roads[static_cast<size_t>(a.road)];
    const RoadRef& startRef = roads_[static_cast<size_t>(a.chunk)][static_cast<size_t>(a.road)];
    const RoadRef& goalRef = roads_[static_cast<size_t>(b.chunk)][static_cast<size_t>(b.road)];
    const Road& goalRoad = w.chunks[static_cast<size_t>(b.chunk)].roads[static_cast<size_t>(b.road)];
    // A side street has no edge, so there would be no arc to start from or finish on.
    if (startRef.edge < 0 || goalRef.edge < 0) {
        Debug::LogError("World: no route from '{}' to '{}': a city stands on a side street", origin, destination);
        return route;
    }

    // Arcs: index 2e for edge e as stored (from -> to), 2e+1 reversed (roads only).
    const size_t arcs = edges_.size() * 2;
    // The low bit swaps the ends: edge 3 is arc 6 as stored and arc 7 reversed.
    auto arcFrom = [&](size_t arc) {
        const GraphEdge& e = edges_[arc / 2];
        return (arc & 1) ? e.to : e.from;
    };
    auto arcTo = [&](size_t arc) {
        const GraphEdge& e = edges_[arc / 2];
        return (arc & 1) ? e.from : e.to;
    };
    auto usable = [&](size_t arc) { return (arc & 1) == 0 || edges_[arc / 2].kind == GraphEdge::Kind::Road; };
    // Compares end nodes, not edge ids, so it also refuses to cross an exit and come straight back
    // through the opposite exit, which is a different edge between the same two nodes.
    auto turnsBack = [&](size_t prev, size_t next) {
        return arcFrom(next) == arcTo(prev) && arcTo(next) == arcFrom(prev);
    };

    const float inf = std::numeric_limits<float>::infinity();
    // The best complete route so far. The direct drive may set it before the search, which then
    // only replaces it with something strictly shorter.
    float bestTotal = inf;
    // Same road, destination ahead: no graph needed.
    if (a.chunk == b.chunk && a.road == b.road && ((a.forward && b.s >= a.s) || (!a.forward && b.s <= a.s)))
        bestTotal = std::fabs(b.s - a.s);
    // It takes the index just past the real arcs, hence the arcs + 1 entries in dist and prev. The
    // value arcs + 1 means no arc.
    const size_t kStart = arcs;  // the virtual arc from the marker to the first node
    size_t bestLast = arcs + 1;  // none
    bool bestDirect = bestTotal < inf;
    bool bestGoalForward = true;

    std::vector<float> dist(arcs + 1, inf);
    std::vector<size_t> prev(arcs + 1, arcs + 1);
    // The real arc the bus is on when it leaves the marker. It stands in for kStart in the
    // turn-back checks, so the first move cannot be a U-turn.
    const size_t startArc = a.forward ? static_cast<size_t>(startRef.edge) * 2 : static_cast<size_t>(startRef.edge) * 2 + 1;
    const int firstNode = a.forward ? startRef.endNode : startRef.startNode;
    // Only the rest of the starting road is paid for: on a 1000 m road with the marker at 300, it
    // is 700 going forward and 300 going back.
    dist[kStart] = a.forward ? startRoad.centre.length() - a.s : a.s;
    using Item = std::pair<float, size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    open.push({dist[kStart], kStart});
    const size_t goalFwd = static_cast<size_t>(goalRef.edge) * 2, goalBack = goalFwd + 1;
    while (!open.empty()) {
        const auto [d, arc] = open.top();
        open.pop();
        // Skips entries replaced by a cheaper one since they were queued, and those that can no
        // longer win, since lengths are not negative and the total only grows.
        if (d > dist[arc] || d >= bestTotal) continue;
        const size_t asArc = arc == kStart ? startArc : arc;  // what the move looks like for the no-turn-back rule
        const int node = arc == kStart ? firstNode : arcTo(arc);
        // Finish along the destination road from this node, unless that turns back.
        if (node == goalRef.startNode && asArc != goalBack) {
            // The destination road is paid only as far as the marker, so finishing is handled
            // apart from the arcs: from the start node it costs b.s, from the end node length -
            // b.s. With length 1000 and b.s 300, that is 300 or 700.
            const float t = d + b.s;
            if (t < bestTotal) {
                bestTotal = t;
                bestLast = arc;
                bestDirect = false;
                bestGoalForward = true;
            }
        }
        if (node == goalRef.endNode && asArc != goalFwd) {
            const float t = d + goalRoad.centre.length() - b.s;
            if (t < bestTotal) {
                bestTotal = t;
                bestLast = arc;
                bestDirect = false;
                bestGoalForward = false;
            }
        }
        for (int eid : nodes_[static_cast<size_t>(node)].edges) {
            for (size_t next : {static_cast<size_t>(eid) * 2, static_cast<size_t>(eid) * 2 + 1}) {
                // A node's list holds edges that arrive as well as leave, so both directions are
                // tried and arcFrom picks the one that sets out from here. Exits have no reversed
                // arc.
                if (!usable(next) || arcFrom(next) != node || turnsBack(asArc, next)) continue;
                const float nd = d + edges_[next / 2].length;
                if (nd < dist[next]) {
                    dist[next] = nd;
                    prev[next] = arc;
                    open.push({nd, next});
                }
            }
        }
    }
    if (bestTotal == inf) {
        Debug::LogError("World: no road leads from '{}' to '{}'", origin, destination);
        return route;
    }

    // Steps, from the marker to the marker.
    auto drive = [&](int chunk, int road, float s0, float s1) {
        RouteStep st;
        st.kind = RouteStep::Kind::Drive;
        st.chunk = chunk;
        st.road = road;
        st.fromS = s0;
        st.toS = s1;
        route.steps.push_back(st);
    };
    if (bestDirect) {
        drive(a.chunk, a.road, a.s, b.s);
    } else {
        std::vector<size_t> chain;
        // Follows prev from the last arc back to the virtual start, hence the reverse. If the
        // destination road touches the first node, bestLast is kStart, the chain is empty and the
        // route is just the first and last drives.
        for (size_t arc = bestLast; arc != kStart; arc = prev[arc]) chain.push_back(arc);
        std::reverse(chain.begin(), chain.end());
        drive(a.chunk, a.road, a.s, a.forward ? startRoad.centre.length() : 0.f);
        for (size_t arc : chain) {
            const GraphEdge& e = edges_[arc / 2];
            if (e.kind == GraphEdge::Kind::Exit) {
                RouteStep st;
                st.kind = RouteStep::Kind::Cross;
                st.chunk = e.chunk;
                st.exit = e.exit;
                route.steps.push_back(st);
            } else {
                const float len = e.length;
                // The order of the two arc lengths carries the direction: RouteStep::forward()
                // reads len to 0 as driving against the road.
                if (arc & 1) drive(e.chunk, e.road, len, 0.f);
                else drive(e.chunk, e.road, 0.f, len);
            }
        }
        drive(b.chunk, b.road, bestGoalForward ? 0.f : goalRoad.centre.length(), b.s);
    }
    route.found = true;
    route.length = bestTotal;

    // The kerb lane along every drive, and the chunks in order.
    for (const RouteStep& st : route.steps) {
        const std::string& name = w.chunks[static_cast<size_t>(st.chunk)].name;
        // Only neighbouring repeats are merged, so a chunk the route leaves and enters again is
        // listed twice. A Cross step carries the chunk it leaves.
        if (route.chunks.empty() || route.chunks.back() != name) route.chunks.push_back(name);
        if (st.kind != RouteStep::Kind::Drive) continue;
        const Road& road = w.chunks[static_cast<size_t>(st.chunk)].roads[static_cast<size_t>(st.road)];
        const bool fwd = st.forward();
        const int lane = road.lanes - 1;
        // Drops a point within 1 cm of the last one (1e-4 is the squared distance), as where one
        // drive ends and the next begins. lane and laneChunk grow together here and must stay the
        // same length.
        auto push = [&](const Vector3& p) {
            if (!route.lane.empty() && (route.lane.back() - p).sqrMagnitude() < 1e-4f) return;
            route.lane.push_back(p);
            route.laneChunk.push_back(st.chunk);
        };
        push(road.lanePoint(st.fromS, fwd, lane));
        const auto& s = road.centre.s;
        const std::vector<Vector3> pts = road.lanePolyline(fwd, lane);
        const size_t n = s.size();
        // pts runs in driving order while s rises along the road, so going backward pts[k] belongs
        // to s[n - 1 - k].
        for (size_t k = 0; k < n; ++k) {
            const size_t i = fwd ? k : n - 1 - k;
            const float si = s[i];
            // Strictly between, because the exact ends are pushed by lanePoint. With s at 0, 50,
            // 100 and 150, a drive from 120 to 30 adds the points at 100 and 50.
            const bool between = fwd ? (si > st.fromS && si < st.toS) : (si < st.fromS && si > st.toS);
            if (between) push(pts[k]);
        }
        push(road.lanePoint(st.toS, fwd, lane));
    }
    return route;
}

// Projects p onto each road, side streets included, and keeps the smallest distance; on a tie the
// earlier road stays.
RoadHit closestPointOnRoad(const Chunk& chunk, const Vector3& p) {
    RoadHit best;
    best.distance = std::numeric_limits<float>::infinity();
    for (size_t r = 0; r < chunk.roads.size(); ++r) {
        const Road& road = chunk.roads[r];
        float d = 0.f;
        const float s = road.centre.project(p.x, p.z, &d);
        if (d < best.distance) {
            best.road = static_cast<int>(r);
            best.s = s;
            best.distance = d;
            best.point = road.centre.at(s);
            best.tangent = road.centre.tangentAt(s);
        }
    }
    return best;
}

WorldRoadHit closestPointOnRoad(const World& world, const Vector3& p) {
    WorldRoadHit best;
    float bestD = std::numeric_limits<float>::infinity();
    bool anyHolds = false;
    // Once a chunk holds the point, roads of chunks that do not are ignored, however near. Where
    // regions overlap, the holding chunks compete by distance.
    for (const Chunk& c : world.chunks) anyHolds = anyHolds || c.region.contains(p.x, p.z);
    for (size_t i = 0; i < world.chunks.size(); ++i) {
        const Chunk& c = world.chunks[i];
        if (anyHolds && !c.region.contains(p.x, p.z)) continue;
        const RoadHit h = closestPointOnRoad(c, p);
        if (h && h.distance < bestD) {
            bestD = h.distance;
            best.chunk = static_cast<int>(i);
            best.hit = h;
        }
    }
    return best;
}

}  // namespace lj::content::world
