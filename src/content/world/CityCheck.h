#pragma once
// The world data lists the cities the game's city table knows; this checks the two agree.
#include "content/world/WorldData.h"

#include <string>
#include <vector>

namespace lj::content::world {

// One line per disagreement (a city missing on either side, a different first chunk);
// empty when they agree.
std::vector<std::string> cityTableMismatches(const World& world);

}  // namespace lj::content::world
