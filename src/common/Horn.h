#pragma once
// The last horn the player's bus sounded, for whoever at the roadside reacts to it. The
// bus writes it; people and children along the road read it and decide for themselves.
#include "platform/math/Math.h"

namespace Horn {

struct Call {
    lj::Vector3 position;
    float time = -1e9f;  // game time it sounded
    bool telolet = false;  // the musical horn, not the plain one
    unsigned serial = 0;  // grows with every call, so a reader sees each one once
};

const Call& last();
void Sound(const lj::Vector3& at, bool telolet);

}  // namespace Horn
