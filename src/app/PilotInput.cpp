/*
 * Writes each pedal value to both input layers and finds the trip controller on demand, with no
 * state of its own.
 */
#include "app/PilotInput.h"

#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/VirtualInput.h"
#include "trip/GameManager.h"

namespace lj::pilot {

void holdPedals(float vertical, float handbrake) {
    VirtualInput::SetAxis("Vertical", vertical);
    VirtualInput::SetAxis("Jump", handbrake);
    InputSystem& in = InputSystem::instance();
    in.setScriptedAxis("Vertical", vertical);
    in.setScriptedAxis("Jump", handbrake);
}

GameManager* trip(Ref<GameManager>& cache) {
    // The search by name runs only while the cache is empty, so callers can retry every step and
    // must accept null.
    if (!cache)
        if (GameObject* g = GameObject::Find("GameManager")) cache = g->GetComponent<GameManager>();
    return cache.get();
}

}  // namespace lj::pilot
