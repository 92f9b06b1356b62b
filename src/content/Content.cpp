#include "content/Content.h"

#include "platform/core/Core.h"

namespace lj::content {

void registerScenes() {}

std::string firstScene() { return SceneManager::HasScene("LoadingScene") ? "LoadingScene" : std::string(); }

}  // namespace lj::content
