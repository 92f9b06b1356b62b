#pragma once
// The cargo sensor on the player's vehicle: which cargo point the vehicle stands at. A
// cargo point is an object with a trigger child tagged "Pickup" and the waiting cargo as
// its second child. The trip controller polls it once per frame and shows the pick-up
// button while `Pickup` is set.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class PickupManager : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> pickupPoint;  // the cargo bay; its first child is the load
    lj::Ref<lj::GameObject> Parent;       // the cargo point
    lj::Ref<lj::GameObject> Tanda;        // the cargo point's trigger object
    lj::Ref<lj::GameObject> Barang;       // the waiting cargo
    bool Pickup = false;                  // in a cargo point's trigger volume

    unsigned callbacks() const override { return 0; }
    void OnTriggerStay(lj::Collider& other) override;
    void OnTriggerExit(lj::Collider& other) override;
};
