#pragma once
// Java's volcanoes on the horizon: the chain south of the road from Jakarta to
// Banyuwangi, placed along the island as the cities are, beyond the drawn land.
#include "platform/math/Math.h"

#include <string>
#include <vector>

namespace lj::content {

struct Volcano {
    std::string name;
    Vector2 summit;  // x, z in the world's metres
    float height;    // of the summit above the sea
    float foot;      // radius of its foot
};

const std::vector<Volcano>& javaVolcanoes();
// Hands them to the sky, which paints them behind the land.
void showVolcanoesOnTheHorizon();

}  // namespace lj::content
