#pragma once
// The press animation of a menu button: it shrinks to `to` for three physics steps on each
// click, then returns to `from`. The click sound is the menu's own.
#include "platform/core/Component.h"
#include "platform/math/Math.h"

class ButtonClick : public lj::Behaviour {
public:
    lj::Vector3 from{1.f, 1.f, 1.f};
    lj::Vector3 to{0.95f, 0.95f, 0.95f};

    void Start() override;
    unsigned callbacks() const override { return 0; }

private:
    lj::Routine Scaling();
};
