#pragma once
// The trip's screenshots: the FOTO button (a picture with the chosen frame, the HUD hidden
// for the moment of the capture), F12's quick capture with its flash, the three frames,
// and the pause panel's music buttons.
#include "platform/core/GameObject.h"

namespace lj::content {

// `hud` is the HUD's area (hidden during a capture); `corner` where the button and the
// thumbnail go (the area's top left, below the top bar).
void buildScreenshotHud(GameObject& hud, float topBar);
// Pause and next-song buttons for the music kept from the menu, on the pause's first page.
void buildPauseMusicButtons(Transform* page, float y);

}  // namespace lj::content
