#pragma once
// The passenger sensor on the player's vehicle: which stop the vehicle stands at and
// who waits there. The trip controller polls it once per frame and shows the board
// button while `Penumpang` is set. (The stop's trigger rules come with the stops.)
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <vector>

class PenumpangManager : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> pickupPoint;  // where a boarding group is attached
    lj::Ref<lj::GameObject> Parent;       // the stop
    lj::Ref<lj::GameObject> Tanda;        // the stop's trigger object
    lj::Ref<lj::GameObject> Barang;       // the stop's passenger group
    bool Penumpang = false;               // in a stop's trigger volume
    std::vector<lj::Ref<lj::GameObject>> daftarPenumpang;  // the passengers, in child order
};
