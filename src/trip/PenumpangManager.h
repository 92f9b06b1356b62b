#pragma once
// The passenger sensor on the player's vehicle: which stop the vehicle stands at and
// who waits there. A stop is an object with a trigger child tagged "Penumpang" and, as
// its second child, the group of waiting passengers. The trip controller polls it once
// per frame and shows the board button while `Penumpang` is set.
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

    unsigned callbacks() const override { return 0; }
    // Any other collider staying in the volume clears the flag: the frame loop sees the
    // value left by the last collider of the physics step.
    void OnTriggerStay(lj::Collider& other) override;
    void OnTriggerExit(lj::Collider& other) override;
};
