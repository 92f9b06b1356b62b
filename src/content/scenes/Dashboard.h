#pragma once
// The trip's dashboard on the heads-up display: the combined gauge with its needle,
// speed and gear; the lamp icons; a touch button for every dashboard operation; a key
// for each (DashboardKeys) and a help overlay listing them (F1 or the "?" button).
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <span>
#include <string_view>

class GameManager;

namespace lj::content {

// One dashboard operation with its key: `down` on a press (and, for the held pairs,
// `up` on the release).
struct DashKey {
    std::string_view key;
    std::string_view label;   // the button's text
    std::string_view help;    // what the help overlay says
    void (GameManager::*down)();
    void (GameManager::*up)();
};
// Every dashboard operation, in the order the help lists them.
std::span<const DashKey> dashKeys();

// Turns the keys into dashboard operations, with the dashboard click.
class DashboardKeys : public Behaviour {
public:
    Ref<GameManager> gameManager;
    Ref<GameObject> help;  // the help overlay, toggled by F1
    void Update() override;
};

// Builds the dashboard into `parent` (the controls the hide button fades) and the help
// overlay onto `canvas`, and wires both to the trip controller.
void buildDashboard(GameManager& gm, Transform* parent, Transform* canvas);

}  // namespace lj::content
