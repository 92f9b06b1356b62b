#include "platform/core/Time.h"

#include <cmath>

namespace lj {

void Time::setFixedDeltaTime(float dt) {
    // A zero or negative step would stall the physics loop.
    if (std::isfinite(dt) && dt >= 0.001f && dt <= 1.f) s_.fixedDelta = dt;
}

void Time::setTimeScale(float s) {
    if (std::isfinite(s) && s >= 0.f && s <= 100.f) s_.timeScale = s;
}

}  // namespace lj
