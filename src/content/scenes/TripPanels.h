#pragma once
// The trip's panels over the heads-up display: the pause panel (with its button in the top
// bar) and the loading panel of the chunk changes.
#include "platform/core/Transform.h"

class GameManager;

namespace lj::content {

// The pause panel on a canvas of its own above everything of the trip, and its button in
// the top bar `topBar`.
void buildPausePanel(GameManager& gm, Transform* topBar);
// The loading panel ("CanvasLoading"): the island's map with the route and the bus, the
// next chunk's place and the bar.
void buildLoadingPanel(GameManager& gm);

}  // namespace lj::content
