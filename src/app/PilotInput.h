#pragma once
// What the autopilot and its services share: the pedals they hold and the trip they serve.
#include "platform/core/Object.h"

class GameManager;

namespace lj::pilot {

// Holds the throttle/brake and the handbrake on the virtual axes and the device axes, so
// the on-screen controls' resting values do not win over them.
void holdPedals(float vertical, float handbrake);
// The trip controller, looked up once and kept in `cache` (empty again when it goes).
GameManager* trip(Ref<GameManager>& cache);

}  // namespace lj::pilot
