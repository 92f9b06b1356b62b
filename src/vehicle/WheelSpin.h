#pragma once
// Keeps a wheel's model on its wheel collider: the tyre sits where the suspension puts
// it, steers with it and rolls as it turns.
#include "platform/core/Component.h"
#include "platform/physics/Physics.h"

namespace lj {

class WheelSpin : public Behaviour {
public:
    Ref<WheelCollider> wheel;

    unsigned callbacks() const override { return kLateUpdate; }
    void LateUpdate() override;
};

}  // namespace lj
