#include "content/world/Junctions.h"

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

std::optional<float> number(const json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    const float f = it->get<float>();
    return std::isfinite(f) ? std::optional<float>(f) : std::nullopt;
}

// Empty when fine, else why not.
std::string readApproach(const Chunk& c, const json& j, Approach& a) {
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
    a.lanes = static_cast<int>(Mathf::Clamp(number(j, "lanes").value_or(1.f), 1.f, 4.f));
    a.halfWidth = number(j, "halfWidth").value_or(r->halfWidth());
    const auto line = j.find("stopLine");
    if (line == j.end() || !line->is_array() || line->size() != 2) return "an approach has no stop line";
    const auto inner = vec3((*line)[0]), kerb = vec3((*line)[1]);
    const auto pole = j.contains("pole") ? vec3(j["pole"]) : std::nullopt;
    if (!inner || !kerb || !pole) return "an approach's stop line or pole is not a position";
    a.stopInner = *inner;
    a.stopKerb = *kerb;
    a.pole = *pole;
    a.poleYaw = number(j, "poleYaw").value_or(Mathf::Repeat360(a.direction + 180.f));
    const auto zebra = j.find("zebra");
    if (zebra != j.end() && zebra->is_array() && zebra->size() == 2 && (*zebra)[0].is_number() &&
        (*zebra)[1].is_number()) {
        a.zebraFrom = (*zebra)[0].get<float>();
        a.zebraTo = (*zebra)[1].get<float>();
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

}  // namespace lj::content::world
