#pragma once
// The menu scene "Menu": the garage stand with the selected bus turning under studio
// lights, the home panel, the garage with its low-balance and confirmation panels, the
// settings, the about panel, and the 3-D map of Java for choosing the route. Each part
// has its own builder in this folder (Panels.h lists them); the behaviour they wire up
// lives in src/menu.
#include "platform/core/Scene.h"
#include "platform/math/Math.h"

#include <string>
#include <vector>

namespace lj::content {

void buildMenuScene(Scene& scene);

// Where each city lies on the menu's map, in the map's own metres.
struct MapCity {
    const char* name;
    Vector3 position;
};
const std::vector<MapCity>& mapCities();

}  // namespace lj::content
