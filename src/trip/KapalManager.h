#pragma once
// The ferry sensor on the player's vehicle: door, obstacle and departure triggers of a
// ferry. The trip controller polls KapalManager once per frame; FeaturedManager follows
// the same triggers for a showcase and nobody reads its flags.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class FerrySensor : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> Parent;  // parent of the trigger last seen
    lj::Ref<lj::GameObject> Tanda;   // the trigger last seen
    lj::Ref<lj::GameObject> Barang;  // the door ("PintuKapal") or the ferry ("Kapal")
    bool KapalBuka = false;          // in the door trigger
    bool KapalTutup = false;         // in the obstacle trigger (the last collider of the step)
    bool KapalMaju = false;          // in the departure trigger

    unsigned callbacks() const override { return 0; }
    void OnTriggerStay(lj::Collider& other) override;
    void OnTriggerExit(lj::Collider& other) override;
};

class KapalManager : public FerrySensor {};
class FeaturedManager : public FerrySensor {};
