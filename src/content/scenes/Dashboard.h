#pragma once
// The trip's dashboard on the heads-up display: the combined gauge with its needle,
// speed and gear; the lamp icons; a touch button for every dashboard operation; a key
// for each (DashboardKeys) and a help overlay listing them (F1 or the "?" button).
#include "platform/core/GameObject.h"

class GameManager;
namespace lj {
class TouchControls;
}

namespace lj::content {

// Builds the dashboard into `parent` (the controls the hide button fades) and the help
// overlay onto `canvas`, and wires both to the trip controller. Gives the component that
// shows or folds the touch controls, with the dashboard's part wired.
TouchControls& buildDashboard(GameManager& gm, Transform* parent, Transform* canvas);

}  // namespace lj::content
