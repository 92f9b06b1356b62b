#pragma once
// The ferry sensor on the player's vehicle: door, obstacle and departure triggers of a
// ferry. The trip controller polls it once per frame. (The ferry's trigger rules come
// with the ferries.)
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class KapalManager : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> Parent;  // parent of the trigger last seen
    lj::Ref<lj::GameObject> Tanda;   // the trigger last seen
    lj::Ref<lj::GameObject> Barang;  // the door ("PintuKapal") or the ferry ("Kapal")
    bool KapalBuka = false;          // in the door trigger
    bool KapalTutup = false;         // in the obstacle trigger
    bool KapalMaju = false;          // in the departure trigger
};
