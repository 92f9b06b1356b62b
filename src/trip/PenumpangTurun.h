#pragma once
// At the finish the passengers get off: every one seated in the vehicle walks its seat
// path back out through the door and away. On the vehicle, beside PenumpangManager.
#include "platform/core/Component.h"

class PenumpangTurun : public lj::Behaviour {
public:
    bool turun = false;  // the passengers have been sent off

    // Sends off every seated passenger riding under `ride`; returns how many.
    static int SendOff(lj::GameObject& ride);

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;
};
