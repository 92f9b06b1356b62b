/*
 * Turns a chunk's loosely typed JSON entries into junctions, then derives from these the places
 * where people cross. Each approach is checked field by field against the chunk's roads, and one
 * bad approach drops its whole junction, so later code can count on four complete arms. The
 * junctions must be read first, since zebrasOf takes them as input: it places the arm zebras, then
 * searches the towns' roads for spots clear of junctions, stops and its own earlier picks.
 */
#include "content/world/Junctions.h"

#include "content/world/WorldLoader.h"
#include "platform/core/Log.h"

#include <cmath>
#include <optional>

namespace lj::content::world {

namespace {

using json = nlohmann::json;

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::optional<Vector3> vec3(const json& j) {
    if (!j.is_array() || j.size() != 3) return std::nullopt;
    for (const json& e : j)
        if (!e.is_number()) return std::nullopt;
    const Vector3 v(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    return finite(v) ? std::optional<Vector3>(v) : std::nullopt;
}

// A missing key, a value of another type and a non-finite number all give nullopt, so callers pick
// a default with value_or.
std::optional<float> number(const json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    const float f = it->get<float>();
    return std::isfinite(f) ? std::optional<float>(f) : std::nullopt;
}

// Empty when fine, else why not.
std::string readApproach(const Chunk& c, const json& j, Approach& a) {
    // Fills `a` as it goes, so after a failure it is half set and the caller must drop it.
    if (!j.is_object()) return "an approach is not an object";
    const auto road = j.find("road");
    if (road == j.end() || !road->is_string()) return "an approach names no road";
    a.road = road->get<std::string>();
    const Road* r = c.road(a.road);
    if (!r) return "an approach names the unknown road \"" + a.road + "\"";
    const auto s = number(j, "s");
    if (!s || *s < 0.f || *s > r->centre.length()) return "an approach's stop line is off its road";
    a.s = *s;
    const auto fwd = j.find("incomingForward");
    a.incomingForward = fwd != j.end() && fwd->is_boolean() && fwd->get<bool>();
    a.direction = number(j, "direction").value_or(0.f);
    // Clamped as a float before the cast, which then cuts the fraction: 2.9 gives 2 lanes and 9
    // gives 4.
    a.lanes = static_cast<int>(Mathf::Clamp(number(j, "lanes").value_or(1.f), 1.f, 4.f));
    a.halfWidth = number(j, "halfWidth").value_or(r->halfWidth());
    const auto line = j.find("stopLine");
    if (line == j.end() || !line->is_array() || line->size() != 2) return "an approach has no stop line";
    const auto inner = vec3((*line)[0]), kerb = vec3((*line)[1]);
    // The contains test must come first, because operator[] on a const json has no defined result
    // for a missing key.
    const auto pole = j.contains("pole") ? vec3(j["pole"]) : std::nullopt;
    if (!inner || !kerb || !pole) return "an approach's stop line or pole is not a position";
    a.stopInner = *inner;
    a.stopKerb = *kerb;
    a.pole = *pole;
    // Without its own yaw the lamp looks back against the travel: direction 270 gives 450, wrapped
    // to 90.
    a.poleYaw = number(j, "poleYaw").value_or(Mathf::Repeat360(a.direction + 180.f));
    const auto zebra = j.find("zebra");
    if (zebra != j.end() && zebra->is_array() && zebra->size() == 2 && (*zebra)[0].is_number() &&
        (*zebra)[1].is_number()) {
        a.zebraFrom = (*zebra)[0].get<float>();
        a.zebraTo = (*zebra)[1].get<float>();
        // Both at 0 means no zebra, which zebrasOf recognises by zebraTo not being greater than
        // zebraFrom.
        if (!(std::isfinite(a.zebraFrom) && std::isfinite(a.zebraTo) && a.zebraFrom < a.zebraTo)) a.zebraFrom = a.zebraTo = 0.f;
    }
    return {};
}

}  // namespace

std::vector<Intersection> intersectionsOf(const Chunk& chunk, bool warn) {
    std::vector<Intersection> out;
    for (const Placement& p : chunk.intersections) {
        if (p.kind != "perempatan") continue;
        Intersection x;
        x.id = p.id;
        x.centre = p.pose.position;
        std::string why;
        const json& e = p.extra;
        const auto it = e.is_object() ? e.find("approaches") : e.end();
        if (!e.is_object() || it == e.end() || !it->is_array() || it->size() != 4) {
            why = "it needs four approaches";
        } else {
            x.kerbRadius = Mathf::Clamp(number(e, "kerbRadius").value_or(4.f), 0.f, 20.f);
            // Stops at the first bad approach, so the warning gives that one's reason.
            for (size_t i = 0; i < 4 && why.empty(); ++i) why = readApproach(chunk, (*it)[i], x.approaches[i]);
        }
        if (!why.empty()) {
            if (warn) Debug::LogWarning("World: junction '{}' of {} skipped: {}", p.id, chunk.name, why);
            continue;
        }
        out.push_back(std::move(x));
    }
    return out;
}


std::vector<Zebra> zebrasOf(const Chunk& chunk, const std::vector<Intersection>& junctions) {
    std::vector<Zebra> out;
    for (const Intersection& x : junctions)
        for (size_t i = 0; i < 4; ++i) {
            const Approach& a = x.approaches[i];
            const Road* r = chunk.road(a.road);
            if (!r || a.zebraTo <= a.zebraFrom) continue;
            Vector3 toStop = a.stopInner - x.centre;
            toStop.y = 0.f;
            const float outSign = a.incomingForward ? -1.f : 1.f;  // arc length per metre outward
            const float mid = (a.zebraFrom + a.zebraTo) * 0.5f;
            // With the stop line at s 100 and 12 m from the centre, a zebra from 6 to 10 has its
            // middle 4 m nearer the centre. Incoming traffic that drives forward reaches it later,
            // so s is 100 - (8 - 12) = 104; on an arm driven backward it is 96.
            const float s = a.s + outSign * (mid - toStop.magnitude());
            if (s < 0.f || s > r->centre.length()) continue;
            out.push_back({a.road, s, (a.zebraTo - a.zebraFrom) * 0.5f, x.id, static_cast<int>(i)});
        }
    const auto farFrom = [](const Vector3& p, const Vector3& q, float d) {
        const float dx = p.x - q.x, dz = p.z - q.z;
        return dx * dx + dz * dz >= d * d;
    };
    for (const Town& t : chunk.towns) {
        const Vector3 middle(t.centre.x, 0.f, t.centre.y);
        // The second round sees the first one's pick in `out` and so keeps its distance from it.
        for (int round = 0; round < 2; ++round) {
            const Road* best = nullptr;
            float bestS = 0.f, bestD = 0.f;
            for (const Road& r : chunk.roads) {
                if (r.centre.points.size() < 2) continue;
                const float len = r.centre.length();
                // Tries a spot every 10 m; a road shorter than 60 m offers none, since 30 already
                // exceeds len - 30.
                for (float s = 30.f; s <= len - 30.f; s += 10.f) {
                    const Vector3 p = r.centre.at(s);
                    if (farFrom(p, middle, t.radius)) continue;  // outside the town
                    bool clear = true;
                    for (const Intersection& x : junctions) clear = clear && farFrom(p, x.centre, 45.f);
                    for (const auto* list : {&chunk.stops, &chunk.crossings, &chunk.cargoPoints, &chunk.ferries})
                        for (const Placement& pl : *list) clear = clear && farFrom(p, pl.pose.position, 40.f);
                    // Road ends meet other roads (junctions without lights, seams).
                    clear = clear && farFrom(p, r.centre.points.front(), 40.f) && farFrom(p, r.centre.points.back(), 40.f);
                    // Nor where a trip starts: the bus stands there at first.
                    for (const City& city : sharedWorld().cities)
                        if (city.chunk == chunk.name) clear = clear && farFrom(p, city.marker.position, 60.f);
                    // Only mid-block zebras count here, from this town or an earlier one; the 45 m
                    // kept from junction centres deals with the arms.
                    for (const Zebra& z : out)
                        if (z.approach < 0)
                            if (const Road* zr = chunk.road(z.road)) clear = clear && farFrom(p, zr->centre.at(z.s), 120.f);
                    if (!clear) continue;
                    const float dx = p.x - middle.x, dz = p.z - middle.z, d = dx * dx + dz * dz;
                    // d is squared, which keeps the order; on a tie the earlier spot stays.
                    if (!best || d < bestD) best = &r, bestS = s, bestD = d;
                }
            }
            // A further round would find nothing either, as `out` has not changed.
            if (!best) break;
            out.push_back({best->id, bestS, 1.5f, {}, -1});
        }
    }
    return out;
}

}  // namespace lj::content::world
