/*
 * Reads the rivers out of a chunk's ferry entries and answers two questions about them: how far
 * the ground is dug down at a point, and which parts of a road are shut. riversOf rebuilds the
 * list, and repeats its warnings, on each call. The cut uses River::wetness, which goes from 0 on
 * dry land to 1 in the channel, as the blend between ground and bed.
 */
#include "content/world/River.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace lj::content::world {

namespace {

float smooth01(float t) {
    t = Mathf::Clamp01(t);
    return t * t * (3.f - 2.f * t);
}

// The range applies to values read from the data; the default is returned as it is.
float number(const Placement& p, const char* key, float fallback, float lo, float hi) {
    auto it = p.extra.find(key);
    if (it == p.extra.end()) return fallback;
    if (!it->is_number()) {
        Debug::LogWarning("River {}: '{}' is not a number; using {}", p.id, key, fallback);
        return fallback;
    }
    const float v = it->get<float>();
    if (!std::isfinite(v) || v < lo || v > hi) {
        const float c = std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
        Debug::LogWarning("River {}: '{}' {} is outside {}..{}; using {}", p.id, key, v, lo, hi, c);
        return c;
    }
    return v;
}

}  // namespace

float River::wetness(float x, float z) const {
    const float a = std::fabs(acrossOf(x, z)), l = alongOf(x, z);
    if (a >= halfWidth + bank || l <= back - bank || l >= ahead + bank) return 0.f;
    // Away from the river's ends, wetness is 0.5 midway up the bank: with halfWidth 50 and bank
    // 10, a = 55 gives 1 - smooth01(0.5) = 0.5.
    const float across = 1.f - smooth01((a - halfWidth) / bank);
    const float ends = smooth01((l - (back - bank)) / bank) * (1.f - smooth01((l - ahead) / bank));
    return across * ends;
}

std::vector<River> riversOf(const Chunk& c) {
    std::vector<River> out;
    for (const Placement& p : c.ferries) {
        if (p.kind != "sungai") continue;
        River r;
        r.id = p.id;
        r.road = p.road;
        r.s = p.s;
        r.centre = p.pose.position;
        r.along = headingOf(p.pose.yaw);
        r.left = -rightOf(r.along);
        r.halfWidth = number(p, "halfWidth", r.halfWidth, 5.f, 400.f);
        r.bank = number(p, "bank", r.bank, 2.f, 100.f);
        r.back = number(p, "back", r.back, -2000.f, 0.f);
        r.ahead = number(p, "ahead", r.ahead, 0.f, 2000.f);
        r.roadHalfWidth = number(p, "roadHalfWidth", r.roadHalfWidth, 1.f, 30.f);
        // The bounds here and for berth use values read above, so the order matters: roadHalfWidth
        // before ferrySide, halfWidth before berth.
        r.ferrySide = number(p, "ferrySide", r.ferrySide, r.roadHalfWidth + 2.f, 100.f);
        r.berth = number(p, "berth", r.berth, 5.f, r.halfWidth);
        r.quayDepth = number(p, "quayDepth", r.quayDepth, 2.f, 100.f);
        r.beam = number(p, "beam", r.beam, 3.f, 40.f);
        r.closedFrom = r.s - r.halfWidth;
        r.closedTo = r.s + r.halfWidth;
        if (auto it = p.extra.find("closed"); it != p.extra.end()) {
            if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
                // The data can widen the stretch but not shrink it inside the bridge: s 500 and
                // halfWidth 60 give 440..560, and [400, 520] makes that 400..560.
                r.closedFrom = std::min((*it)[0].get<float>(), r.closedFrom);
                r.closedTo = std::max((*it)[1].get<float>(), r.closedTo);
            } else {
                Debug::LogWarning("River {}: 'closed' is not two numbers; the bridge alone is shut", p.id);
            }
        }
        r.text = p.extra.value("text", std::string("JEMBATAN DITUTUP"));
        if (!std::isfinite(r.centre.x) || !std::isfinite(r.centre.z)) {
            Debug::LogWarning("River {}: no position; left out", p.id);
            continue;
        }
        out.push_back(std::move(r));
    }
    return out;
}

float cutByRivers(const std::vector<River>& rivers, float seaLevel, float x, float z, float h) {
    for (const River& r : rivers) {
        const float w = r.wetness(x, z);
        if (w <= 0.f) continue;
        // The min keeps a river from raising ground already below its bed. With h 10, sea level 0,
        // bedDepth 4 and w 0.5 the result is 3.
        h = std::min(h, Mathf::LerpUnclamped(h, seaLevel - r.bedDepth, w));
    }
    return h;
}

std::vector<std::pair<float, float>> closedStretches(const Chunk& c, const std::string& road) {
    std::vector<std::pair<float, float>> out;
    for (const River& r : riversOf(c))
        if (r.road == road) out.emplace_back(r.closedFrom, r.closedTo);
    // Sorted by start; stretches that overlap are not merged.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace lj::content::world
