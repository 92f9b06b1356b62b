// The trigger rules of the vehicle's stop, cargo and ferry sensors. Each finds the
// installation through the trigger's parent and its second child, so a trigger whose
// parent is missing or too small leaves the handles empty instead of pointing anywhere.
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "trip/KapalManager.h"
#include "trip/PenumpangManager.h"
#include "trip/PickupManager.h"

namespace {

lj::GameObject* parentOf(const lj::Collider& c) {
    lj::Transform* p = c.transform().parent();
    return p ? &p->gameObject() : nullptr;
}

// The second child of `g` (the passengers, the cargo, the door), or nullptr.
lj::GameObject* secondChild(lj::GameObject* g) {
    if (!g || g->transform().childCount() < 2) return nullptr;
    return &g->transform().children()[1]->gameObject();
}

}  // namespace

void PenumpangManager::OnTriggerStay(lj::Collider& other) {
    if (!other.CompareTag("Penumpang")) {
        Penumpang = false;
        return;
    }
    Penumpang = true;
    Parent = parentOf(other);
    Tanda = &other.gameObject();
    Barang = secondChild(Parent.get());
    daftarPenumpang.clear();
    if (lj::GameObject* group = Barang.get())
        for (lj::Transform* t : group->transform().children()) daftarPenumpang.emplace_back(t->gameObject());
}

void PenumpangManager::OnTriggerExit(lj::Collider& other) {
    if (other.CompareTag("Penumpang")) Penumpang = false;
}

void PickupManager::OnTriggerStay(lj::Collider& other) {
    if (!other.CompareTag("Pickup")) {
        Pickup = false;
        return;
    }
    Pickup = true;
    Parent = parentOf(other);
    Tanda = &other.gameObject();
    Barang = secondChild(Parent.get());
}

void PickupManager::OnTriggerExit(lj::Collider& other) {
    if (other.CompareTag("Pickup")) Pickup = false;
}

void FerrySensor::OnTriggerStay(lj::Collider& other) {
    if (other.CompareTag("PintuKapal")) {
        KapalBuka = true;
        Parent = parentOf(other);
        Tanda = &other.gameObject();
        Barang = secondChild(Parent.get());
    }
    KapalTutup = other.CompareTag("Hambatan");
    if (other.CompareTag("Kapal")) {
        KapalMaju = true;
        Parent = parentOf(other);
        Tanda = &other.gameObject();
        Barang = Parent;
    }
}

void FerrySensor::OnTriggerExit(lj::Collider& other) {
    if (other.CompareTag("PintuKapal")) KapalBuka = false;
    if (other.CompareTag("Hambatan")) KapalTutup = false;
    if (other.CompareTag("Kapal")) KapalMaju = false;
}
