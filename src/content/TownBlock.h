#pragma once
// A town block built from procedural meshes and textures: streets, buildings, trees,
// street lamps, parked cars and a bus with head lamps and a rear-view mirror. Used for
// the renderer's benchmark and the README's picture; also a quick scene to look around.
#include <string>

namespace lj {
class Camera;
}

namespace lj::content {

enum class TimeOfDay { Day, Dusk, Night };

struct TownBlockInfo {
    Camera* mainCamera = nullptr;
    Camera* mirrorCamera = nullptr;
    int objects = 0;
    int triangles = 0;
    int localLights = 0;
};

// Builds into the active scene (or the scene being built).
TownBlockInfo BuildTownBlock(TimeOfDay time = TimeOfDay::Day);

// Registers the scene "TownBlock" that builds the block.
void RegisterTownBlockScene();

}  // namespace lj::content
