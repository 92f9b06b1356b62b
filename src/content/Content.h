#pragma once
// The game's scenes, assembled from the data in assets/.
#include <string>

namespace lj::content {

// Registers every scene of the game with the scene manager.
void registerScenes();
// The scene the game opens on (the splash once it exists); empty for none.
std::string firstScene();

}  // namespace lj::content
