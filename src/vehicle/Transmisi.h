#pragma once
// Two toggle buttons of the driving controls that behave alike: the drive/reverse
// selector (Transmisi) and the handbrake button (HandBreak). Each flips its flag, swaps
// the button's picture and shows either the forward or the backward control. The
// driving input never reads the flag: reversing comes from the pedal axis alone.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiTypes.h"

#include <span>

class ReverseToggle : public lj::Behaviour {
public:
    lj::SpriteRef ReverseSprite_D;  // shown in drive
    lj::SpriteRef ReverseSprite_R;  // shown in reverse
    lj::Ref<lj::Image> ReverseTarget;
    bool ReverseGear = false;  // false: drive
    lj::Ref<lj::GameObject> Maju;    // the forward control, shown in drive
    lj::Ref<lj::GameObject> Mundur;  // the backward control, shown in reverse

    void ToggleReverse();

    unsigned callbacks() const override { return 0; }
    std::span<const lj::Operation> operations() const override;
};

class Transmisi : public ReverseToggle {};
class HandBreak : public ReverseToggle {};
