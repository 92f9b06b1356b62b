#include "content/Content.h"

#include "content/TownBlock.h"
#include "platform/core/Core.h"

namespace lj::content {

void registerScenes() { RegisterTownBlockScene(); }

std::string firstScene() { return SceneManager::HasScene("LoadingScene") ? "LoadingScene" : std::string(); }

}  // namespace lj::content
