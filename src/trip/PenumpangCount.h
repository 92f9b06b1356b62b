#pragma once
// The heads-up count of passengers on board: those riding with the vehicle whose walk to
// their seat has begun and who have not vanished.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

#include "trip/PenumpangManager.h"

class PenumpangCount : public lj::Behaviour {
public:
    lj::Ref<PenumpangManager> penumpangManager;  // found on the object tagged "Player" when not set
    lj::Ref<lj::Text> label;
    int onBoard = 0;

    // Counts the passengers under `ride` (the vehicle's pick-up point).
    static int Count(const lj::GameObject& ride);

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;

private:
    int shown_ = -1;
};
