#pragma once
// Passengers get off: at the finish every one seated in the vehicle walks its seat path
// back out through the door and away; at a later stop, those who ride only that far.
// On the vehicle, beside PenumpangManager.
#include "platform/core/Component.h"

class PenumpangTurun : public lj::Behaviour {
public:
    bool turun = false;  // the passengers have been sent off

    // Sends off every seated passenger riding under `ride`; returns how many.
    static int SendOff(lj::GameObject& ride);
    // The door opens at another stop: every seated passenger counts one stop more, and
    // those whose stop this is get off; returns how many.
    static int AtStop(lj::GameObject& ride);

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;
};
