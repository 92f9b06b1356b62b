#pragma once
// The dashboard's keys: one key for every dashboard operation of the trip controller,
// each press with the dashboard click, and F1 for the help overlay. The same table
// gives the on-screen buttons their labels and the help its lines.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <span>
#include <string_view>

class GameManager;

namespace lj {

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

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;
};

}  // namespace lj
