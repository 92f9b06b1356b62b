#include "trip/PenumpangTurun.h"

#include "platform/core/GameObject.h"
#include "trip/PenumpangManager.h"
#include "trip/PenumpangMover.h"
#include "vehicle/VehicleManager.h"
#include "world/WaypointMover.h"

#include <vector>

int PenumpangTurun::SendOff(lj::GameObject& ride) {
    // Collected first: getting off takes a passenger out from under the vehicle.
    std::vector<PenumpangMover*> seated;
    for (const lj::Transform* group : ride.transform().children())
        for (const lj::Transform* t : group->children()) {
            auto* p = t->gameObject().GetComponent<PenumpangMover>();
            auto* m = t->gameObject().GetComponent<lj::WaypointMover>();
            if (p && m && m->enabled() && m->currentWaypoint < 0 && !p->alighting && t->gameObject().activeInHierarchy())
                seated.push_back(p);
        }
    for (PenumpangMover* p : seated) p->Turun();
    return static_cast<int>(seated.size());
}

void PenumpangTurun::Update() {
    if (turun) return;
    auto* vm = GetComponent<VehicleManager>();
    if (!vm || !vm->Finish) return;
    turun = true;
    if (auto* pm = GetComponent<PenumpangManager>())
        if (lj::GameObject* ride = pm->pickupPoint.get()) SendOff(*ride);
}
