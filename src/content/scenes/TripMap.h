#pragma once
// The trip's maps: the full route map in its panel (a camera gliding over a model of the
// world's Java, with the roads, the towns, the eight cities, this trip's route and the
// bus), the minimap in the heads-up display's corner, and the dashboard's GPS and 360
// screens. The map models lie on layers of their own, which the world's cameras leave out.
#include "platform/core/GameObject.h"

class GameManager;

namespace lj::content {

inline constexpr int kMapLayer = 8;      // the full map's model
inline constexpr int kNearMapLayer = 9;  // the minimap's and the GPS screen's model
inline constexpr int kWorldMask = ~((1 << kMapLayer) | (1 << kNearMapLayer));

// Builds the models, the cameras and the screens, and wires the controller's screen fields.
// `mapPanel` is the full map's panel (shown by the controller), `minimap` the HUD's corner
// widget, `hud` the widget the GPS and 360 screens are placed in.
void buildTripMaps(GameManager& gm, Transform& hud, GameObject& mapPanel, GameObject& minimap);

}  // namespace lj::content
