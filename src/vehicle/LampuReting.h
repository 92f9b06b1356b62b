#pragma once
// The indicator flasher: switches its object on and off every 0.2 s (a full blink of
// 0.4 s), starting with a switch on its first frame, for as long as it runs.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <span>

class LampuReting : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> flashing_Label;  // the object switched

    void Flash();
    std::span<const lj::Operation> operations() const override;
    unsigned callbacks() const override { return 0; }
    void Start() override;
};
