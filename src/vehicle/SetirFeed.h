#pragma once
// Writes the on-screen steering wheel's turn into the touch-control rig's "Horizontal"
// axis while its panel is shown, and lets go when hidden.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Setir;

namespace lj {

class SetirFeed : public Behaviour {
public:
    Ref<Setir> wheel;

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;
    void OnDisable() override;
};

}  // namespace lj
