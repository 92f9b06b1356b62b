#pragma once
// The trip scene "Play" and the splash "LoadingScene".
//
// "Play" holds the trip controller with every field wired, the eight city markers from
// the world data, the start and finish marker templates, the camera rig (main camera,
// two mirror cameras in the "Spion" group, the head-turn buttons of CameraLooks), the
// heads-up display, the three traffic groups, the sun and the sky.
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace lj::content {

void buildPlayScene(Scene& scene);
void buildLoadingScene(Scene& scene);

// The marker templates, also used by tests.
Prefab startMarkerPrefab();
Prefab finishMarkerPrefab();

}  // namespace lj::content
