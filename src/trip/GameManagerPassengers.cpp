// Stops and cargo points: the board and pick-up buttons. The sensors on the vehicle
// (TripSensors.cpp) say where the vehicle stands; the frame loop copies their handles.
#include "trip/GameManager.h"

#include "platform/core/Log.h"
#include "trip/PenumpangManager.h"
#include "trip/PenumpangMover.h"
#include "trip/PenumpangTurun.h"
#include "trip/PickupManager.h"

namespace {
// A used stop or cargo point sinks its trigger out of the vehicle's reach.
constexpr float kSink = -10.f;

void sink(const lj::Ref<lj::GameObject>& trigger) {
    if (lj::GameObject* t = trigger.get()) t->transform().Translate(lj::Vector3::up() * kSink, lj::Space::Self);
}
}  // namespace

namespace {
// The seats already taken by passengers riding under `ride` (bit n for seat n).
unsigned takenSeats(const lj::GameObject* ride) {
    unsigned taken = 0;
    if (!ride) return taken;
    for (const lj::Transform* group : ride->transform().children())
        for (const lj::Transform* t : group->children())
            if (auto* m = t->gameObject().GetComponent<lj::WaypointMover>();
                m && m->penumpang && m->enabled() && m->tempatDuduk >= 1 && m->tempatDuduk <= lj::WaypointManager::kSeats) {
                // One on the way out leaves the seat to whoever boards now.
                auto* p = t->gameObject().GetComponent<PenumpangMover>();
                if (!p || !p->alighting) taken |= 1u << m->tempatDuduk;
            }
    return taken;
}
}  // namespace

void GameManager::AngkutPenumpang() {
    sink(Tanda);
    PenumpangManager* pm = penumpangManager.get();
    // The door opens here: those riding only as far as this stop get off first.
    if (lj::GameObject* ride = pm ? pm->pickupPoint.get() : nullptr) {
        const int off = PenumpangTurun::AtStop(*ride);
        if (off > 0) lj::Debug::Log("Getting off at this stop: {}", off);
    }
    // A second stop's passengers would walk to the seats the first stop's already fill:
    // each one whose seat is taken gets the first free seat instead (none free: its own).
    unsigned taken = takenSeats(pm ? pm->pickupPoint.get() : nullptr);
    for (const auto& r : daftarPenumpang)
        if (lj::GameObject* p = r.get())
            if (auto* m = p->GetComponent<lj::WaypointMover>()) {
                if (m->penumpang && m->tempatDuduk >= 1 && m->tempatDuduk <= lj::WaypointManager::kSeats &&
                    (taken & (1u << m->tempatDuduk)))
                    for (int s = 1; s <= lj::WaypointManager::kSeats; ++s)
                        if (!(taken & (1u << s))) {
                            m->tempatDuduk = s;
                            break;
                        }
                if (m->tempatDuduk >= 1 && m->tempatDuduk <= lj::WaypointManager::kSeats) taken |= 1u << m->tempatDuduk;
                m->setEnabled(true);
            }
    rotateKiri = true;
    lj::GameObject* group = Barang.get();
    lj::GameObject* at = pm ? pm->pickupPoint.get() : nullptr;
    if (group && at) {
        group->transform().SetParent(&at->transform(), true);
    } else if (group) {
        lj::Debug::LogWarning("AngkutPenumpang: the vehicle has no pick-up point; the passengers stay at the stop");
    }
}

void GameManager::PickupBarang() {
    PickupManager* pm = pickupManager.get();
    lj::GameObject* bay = pm ? pm->pickupPoint.get() : nullptr;
    if (!bay) {
        lj::Debug::LogWarning("PickupBarang: the vehicle has no cargo bay; nothing is taken");
        return;
    }
    lj::GameObject* cargo = Barang.get();
    // Taking the load the bay already holds would destroy the new cargo itself.
    if (cargo && cargo->transform().IsChildOf(bay->transform())) return;
    Muatan = nullptr;
    if (bay->transform().childCount() > 0) {
        Muatan = bay->transform().GetChild(0)->gameObject();
        lj::Destroy(Muatan.get());
        // Destroy waits for the frame's end; the new load must be first child now.
        Muatan->transform().SetParent(nullptr, true);
    }
    if (cargo) {
        cargo->transform().SetParent(&bay->transform(), false);
        cargo->transform().setLocalPosition({0.f, 0.f, 0.f});
        cargo->transform().setLocalRotation(lj::Quaternion::Euler(0.f, 0.f, 0.f));
    }
    sink(Tanda);
}
