#include "content/scenes/Volcanoes.h"

#include "platform/render/RenderSettings.h"

#include <algorithm>

namespace lj::content {

// The world runs west to east along x, about 1900 m of it to a degree of longitude from
// Jakarta's 600 m; the cones stand 5 to 7 km south of the coast road, their heights
// shown as the eye sees them across that distance rather than to scale.
const std::vector<Volcano>& javaVolcanoes() {
    static const std::vector<Volcano> v = [] {
        struct Row {
            const char* name;
            float lon, z, height, foot;
        };
        static const Row rows[] = {
            {"Salak", 106.73f, -5200.f, 620.f, 2600.f},           {"Gede Pangrango", 107.05f, -5600.f, 820.f, 3200.f},
            {"Tangkuban Parahu", 107.60f, -4600.f, 560.f, 3000.f}, {"Ciremai", 108.40f, -5400.f, 880.f, 3100.f},
            {"Slamet", 109.21f, -6200.f, 980.f, 3600.f},           {"Sindoro", 109.99f, -5600.f, 880.f, 3000.f},
            {"Sumbing", 110.15f, -6600.f, 930.f, 3200.f},          {"Merapi", 110.44f, -4400.f, 780.f, 2700.f},
            {"Lawu", 111.19f, -5200.f, 900.f, 3300.f},             {"Arjuno", 112.59f, -5000.f, 900.f, 3200.f},
            {"Semeru", 112.92f, -6400.f, 1050.f, 3600.f},          {"Raung", 114.04f, -5000.f, 900.f, 3300.f},
        };
        std::vector<Volcano> out;
        for (const Row& r : rows) out.push_back({r.name, {600.f + (r.lon - 106.8f) * 1900.f, r.z}, r.height * 1.5f, r.foot});
        return out;
    }();
    return v;
}

void showVolcanoesOnTheHorizon() {
    auto& peaks = RenderSettings::distantPeaks;
    peaks.clear();
    for (const Volcano& v : javaVolcanoes()) {
        if (static_cast<int>(peaks.size()) >= RenderSettings::kMaxDistantPeaks) break;
        peaks.push_back({v.summit.x, v.summit.y, v.height, v.foot});
    }
}

}  // namespace lj::content
