/*
 * Works out which cities lie ahead of a driver anywhere on the network and places direction signs
 * and kilometre posts that say so. From a spot on a road, a shortest-path search runs once each
 * way, and a city counts as ahead if going on beats turning round by a margin. addRouteSigns walks
 * the through roads in both directions, asks for the cities at each candidate spot and keeps those
 * clear of towns, stops and other roads. It builds the graph and city list once and shares them
 * across the whole pass.
 */
#include "content/world/RouteSigns.h"

#include "content/world/RoadGraph.h"
#include "content/world/WorldMesh.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <queue>

namespace lj::content::world {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Shortest distances from the node `start` (reached after `already` metres), never going
// back along the edge `skip` the driver is on.
std::vector<float> distancesFrom(const RoadGraph& g, int start, float already, int skip) {
    // Nodes that cannot be reached stay infinite. A negative start, as a side street gives, leaves
    // the whole list so.
    std::vector<float> d(g.nodes().size(), kInf);
    if (start < 0) return d;
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    d[static_cast<size_t>(start)] = already;
    open.push({already, start});
    while (!open.empty()) {
        const auto [dist, n] = open.top();
        open.pop();
        if (dist > d[static_cast<size_t>(n)]) continue;
        for (const int ei : g.nodes()[static_cast<size_t>(n)].edges) {
            // Barred for the whole search, not only the first move; a skip of -1 bars nothing.
            if (ei == skip) continue;
            const GraphEdge& e = g.edges()[static_cast<size_t>(ei)];
            int next = -1;
            if (e.kind == GraphEdge::Kind::Exit) {
                if (e.from != n) continue;  // exits lead one way
                next = e.to;
            } else {
                next = e.from == n ? e.to : e.from;
            }
            if (next < 0) continue;
            const float nd = dist + e.length;
            if (nd < d[static_cast<size_t>(next)]) {
                d[static_cast<size_t>(next)] = nd;
                open.push({nd, next});
            }
        }
    }
    return d;
}

// A city pinned to its road. `city` points into the world's city list, which must not change while
// these are in use.
struct CityOnRoad {
    const City* city = nullptr;
    int chunk = -1, road = -1;
    float s = 0.f, length = 0.f;
};

// Leaves out cities whose chunk or road name is not found, with no fallback to the nearest road.
// The order is fixed here, and the distance lists below match it index for index.
std::vector<CityOnRoad> citiesOnRoads(const World& w) {
    std::vector<CityOnRoad> out;
    for (const City& c : w.cities) {
        const int ci = w.chunkIndex(c.chunk);
        if (ci < 0) continue;
        const Chunk& ch = w.chunks[static_cast<size_t>(ci)];
        const int ri = ch.roadIndex(c.road);
        if (ri < 0) continue;
        const Road& r = ch.roads[static_cast<size_t>(ri)];
        float dist = 0.f;
        const float s = r.centre.project(c.marker.position.x, c.marker.position.z, &dist);
        out.push_back({&c, ci, ri, s, r.centre.length()});
    }
    return out;
}

// Distance to each city going one way from (chunk, road, s).
std::vector<float> cityDistances(const RoadGraph& g, const std::vector<CityOnRoad>& cities, int chunk, int road, float s,
                                 bool forward) {
    const Road& r = g.world().chunks[static_cast<size_t>(chunk)].roads[static_cast<size_t>(road)];
    const float len = r.centre.length();
    const int endNode = g.nodeAt(chunk, road, forward ? RoadEnd::End : RoadEnd::Start);
    // The driver's own edge is among those touching the node ahead. Barring it keeps the search
    // from passing back over the road just driven.
    int edge = -1;
    if (endNode >= 0)
        for (const int ei : g.nodes()[static_cast<size_t>(endNode)].edges) {
            const GraphEdge& e = g.edges()[static_cast<size_t>(ei)];
            if (e.kind == GraphEdge::Kind::Road && e.chunk == chunk && e.road == road) edge = ei;
        }
    const std::vector<float> d = distancesFrom(g, endNode, forward ? len - s : s, edge);
    std::vector<float> out;
    for (const CityOnRoad& c : cities) {
        float best = kInf;
        if (c.chunk == chunk && c.road == road) {
            // Negative means the city is behind, so the straight drive does not count.
            const float along = forward ? c.s - s : s - c.s;
            if (along >= 0.f) best = along;
        }
        for (const RoadEnd e : {RoadEnd::Start, RoadEnd::End}) {
            const int n = g.nodeAt(c.chunk, c.road, e);
            if (n < 0 || !std::isfinite(d[static_cast<size_t>(n)])) continue;
            // A city is reached from either end of its road. This also gives one behind on the
            // driver's own road a finite distance by way of the end ahead: on a 1000 m road at s
            // 600 with the city at 200, that is 400 + 800 = 1200 forward, against 400 going back.
            best = std::min(best, d[static_cast<size_t>(n)] + (e == RoadEnd::Start ? c.s : c.length - c.s));
        }
        out.push_back(best);
    }
    return out;
}

// Keeps cities at least somewhat more than 200 m shorter going on than turning round; one with no
// way back passes, as infinity is larger. On the driver's own road, a city x metres ahead costs x
// plus twice the distance to the road end behind if he turns there, so it counts only once that
// end is over 100 m back.
std::vector<CityAhead> ahead(const RoadGraph& g, const std::vector<CityOnRoad>& cities, int chunk, int road, float s, bool forward) {
    const std::vector<float> on = cityDistances(g, cities, chunk, road, s, forward);
    const std::vector<float> back = cityDistances(g, cities, chunk, road, s, !forward);
    std::vector<CityAhead> out;
    for (size_t i = 0; i < cities.size(); ++i)
        if (std::isfinite(on[i]) && on[i] + 200.f < back[i]) out.push_back({cities[i].city->name, on[i]});
    std::sort(out.begin(), out.end(), [](const CityAhead& a, const CityAhead& b) { return a.metres < b.metres; });
    return out;
}

// Short names on the kilometre posts, as Java's posts write them.
std::string shortName(const std::string& city) {
    static const std::pair<const char*, const char*> names[] = {{"Jakarta", "JKT"},  {"Bandung", "BDG"}, {"Semarang", "SMG"},
                                                                {"Solo", "SLO"},     {"Yogyakarta", "YK"}, {"Surabaya", "SBY"},
                                                                {"Malang", "MLG"},   {"Banyuwangi", "BWI"}};
    for (const auto& [full, abbr] : names)
        if (city == full) return abbr;
    // Other names give their first three letters in capitals, so "Cirebon" becomes "CIR". The cast
    // to unsigned char matters because toupper is undefined for negative values.
    std::string s = city.substr(0, 3);
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// The town's centre is a flat point whose y is the world's z. A scale above 1 widens the circle,
// so 1.15 keeps signs out of a belt around the town too.
bool inTown(const Chunk& c, const Vector3& p, float scale) {
    for (const Town& t : c.towns)
        if (std::hypot(p.x - t.centre.x, p.z - t.centre.y) < t.radius * scale) return true;
    return false;
}

// Clear of the chunk's stops, crossings, ferries and road ends (junctions and seams).
bool clearSpot(const Chunk& c, const Vector3& p, float gap) {
    for (const auto* list : {&c.stops, &c.cargoPoints, &c.crossings, &c.ferries})
        for (const Placement& q : *list)
            if (std::hypot(q.pose.position.x - p.x, q.pose.position.z - p.z) < gap) return false;
    // Road ends get 40 m more room than the rest: a gap of 45 means 85 m from a junction, a gap of
    // 20 means 60 m.
    for (const Road& r : c.roads)
        for (const Vector3* e : {&r.centre.points.front(), &r.centre.points.back()})
            if (std::hypot(e->x - p.x, e->z - p.z) < gap + 40.f) return false;
    return c.region.contains(p.x, p.z, -10.f);
}

// Both ends of a board across its face stand off every road of the chunk, not just its own.
bool offTheRoads(const Chunk& c, const Vector3& at, float yaw, float width) {
    // Tests the two edges and the middle, since a wide board may stand clear at its centre and
    // still reach over a neighbouring road. Each point must be half a metre beyond the asphalt and
    // shoulder of the road nearest to it.
    const Vector3 across = rightOf(headingOf(yaw)) * (width * 0.5f);
    for (const Vector3& p : {at - across, at, at + across}) {
        const RoadHit h = closestPointOnRoad(c, p);
        if (!h) continue;
        const Road& r = c.roads[static_cast<size_t>(h.road)];
        if (h.distance < r.halfWidth() + r.shoulder + 0.5f) return false;
    }
    return true;
}

}  // namespace

// Gives an empty list for an index out of range. The graph is built anew on each call, so use this
// for single questions; addRouteSigns calls `ahead` on a shared graph instead.
std::vector<CityAhead> citiesAhead(const World& world, int chunk, int road, float s, bool forward) {
    if (chunk < 0 || static_cast<size_t>(chunk) >= world.chunks.size()) return {};
    const Chunk& c = world.chunks[static_cast<size_t>(chunk)];
    if (road < 0 || static_cast<size_t>(road) >= c.roads.size()) return {};
    const RoadGraph g(world);
    return ahead(g, citiesOnRoads(world), chunk, road, s, forward);
}

std::string distanceLine(const CityAhead& c) {
    // 1499 m reads 1 km, 1500 m reads 2, and 400 m is raised from 0 to 1.
    const long km = std::max(1L, std::lround(c.metres / 1000.f));
    return c.name + " " + std::to_string(km) + " km";
}

// Appends without looking at the signs already there, so a second call would add a second set. The
// graph and the city list stay valid throughout because only the chunks' sign lists change.
void addRouteSigns(World& world) {
    const RoadGraph g(world);
    const std::vector<CityOnRoad> cities = citiesOnRoads(world);
    size_t made = 0;
    for (size_t ci = 0; ci < world.chunks.size(); ++ci) {
        Chunk& c = world.chunks[ci];
        std::vector<Sign> added;
        for (size_t ri = 0; ri < c.roads.size(); ++ri) {
            const Road& r = c.roads[ri];
            // Streets have no nodes in the graph, and fewer than two points give no direction to
            // face.
            if (r.isStreet() || r.centre.points.size() < 2) continue;
            const float len = r.centre.length();
            const float beside = r.halfWidth() + r.shoulder;
            for (const bool forward : {true, false}) {
                // Traffic keeps left: the sign stands on the left of the way it is read, its
                // face to the coming driver.
                auto spot = [&](float s, float off) {
                    // Turning the tangent round for the opposite way makes left and the facing
                    // follow the driver, so one formula serves both sides.
                    const Vector3 tan = r.centre.tangentAt(s) * (forward ? 1.f : -1.f);
                    return std::pair{r.centre.at(s) - rightOf(tan) * off, yawOf(-tan)};
                };
                // A direction sign some way after the road's start, outside the towns.
                for (float d = 160.f; d < len - 160.f; d += 120.f) {
                    // d counts from the end the driver comes in at: on a 3000 m road, d 160 is s
                    // 160 going forward and s 2840 going back.
                    const float s = forward ? d : len - d;
                    const std::vector<CityAhead> next = ahead(g, cities, static_cast<int>(ci), static_cast<int>(ri), s, forward);
                    if (next.empty()) break;
                    Sign sg;
                    sg.kind = "arah";
                    // At most three lines, nearest city first. Kind and text have to be filled in
                    // before the spot is chosen, because boardWidth takes the sign and sets how
                    // far out it stands.
                    for (size_t k = 0; k < next.size() && k < 3; ++k) sg.text += (k ? "\n" : "") + distanceLine(next[k]);
                    // The board spans across its face, away from the road: its near edge a metre
                    // and a half clear of the shoulder.
                    const auto [at, yaw] = spot(s, beside + 1.5f + boardWidth(sg) * 0.5f);
                    // A bad spot moves the try 120 m further on (160, 280, 400 and so on) until
                    // 160 m before the road's end. The break below leaves one sign for each
                    // direction, and roads of 320 m or less get none.
                    if (inTown(c, at, 1.15f) || !clearSpot(c, at, 45.f) || !offTheRoads(c, at, yaw, boardWidth(sg))) continue;
                    sg.pose = Pose{at, yaw};
                    added.push_back(std::move(sg));
                    break;
                }
                // A kilometre post every kilometre, naming the next city ahead.
                for (float d = 500.f; d < len - 50.f; d += 1000.f) {
                    const float s = forward ? d : len - d;
                    const auto [at, yaw] = spot(s, beside + 0.8f);
                    // A post that does not fit is left out, not moved, so the rest keep their
                    // places at 500, 1500, 2500 and so on.
                    if (inTown(c, at, 1.f) || !clearSpot(c, at, 20.f) || !offTheRoads(c, at, yaw, 0.6f)) continue;
                    const std::vector<CityAhead> next = ahead(g, cities, static_cast<int>(ci), static_cast<int>(ri), s, forward);
                    if (next.empty()) break;
                    Sign sg;
                    sg.kind = "km";
                    // Unlike distanceLine, a post may read 0, when the city is under 500 m away.
                    sg.text = shortName(next.front().name) + "\n" + std::to_string(std::max(0L, std::lround(next.front().metres / 1000.f)));
                    // The post's face looks across the road, so the passing driver reads it.
                    sg.pose = Pose{at, yaw};
                    added.push_back(std::move(sg));
                }
            }
        }
        made += added.size();
        // Added only after the chunk's roads are done, so the new signs are gathered apart from
        // the list they join.
        c.signs.insert(c.signs.end(), added.begin(), added.end());
    }
    Debug::Log("World: {} direction signs and kilometre posts placed", made);
}

}  // namespace lj::content::world
