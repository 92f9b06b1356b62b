#pragma once
// The cargo sensor on the player's vehicle: which cargo point the vehicle stands at.
// The trip controller polls it once per frame and shows the pick-up button while
// `Pickup` is set. (The cargo point's trigger rules come with the cargo points.)
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class PickupManager : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> pickupPoint;  // the cargo bay; its first child is the load
    lj::Ref<lj::GameObject> Parent;       // the cargo point
    lj::Ref<lj::GameObject> Tanda;        // the cargo point's trigger object
    lj::Ref<lj::GameObject> Barang;       // the waiting cargo
    bool Pickup = false;                  // in a cargo point's trigger volume
};
