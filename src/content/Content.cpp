#include "content/Content.h"

#include "content/menu/MenuScene.h"
#include "content/TownBlock.h"
#include "content/scenes/ChunkScenes.h"
#include "content/scenes/PlayScene.h"
#include "content/world/WorldLoader.h"
#include "platform/core/Core.h"

namespace lj::content {

void registerScenes() {
    registerChunkScenes(world::sharedWorld());
    SceneManager::RegisterScene("Play", buildPlayScene);
    SceneManager::RegisterScene("LoadingScene", buildLoadingScene);
    SceneManager::RegisterScene("Menu", buildMenuScene);
    RegisterTownBlockScene();
}

// The splash opens the menu; until the menu exists the game goes straight to a trip.
std::string firstScene() {
    if (!SceneManager::HasScene("Menu")) return SceneManager::HasScene("Play") ? "Play" : std::string();
    return SceneManager::HasScene("LoadingScene") ? "LoadingScene" : "Menu";
}

}  // namespace lj::content
