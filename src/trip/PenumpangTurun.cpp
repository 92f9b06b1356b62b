/*
 * Decides which passengers leave the vehicle and when. Update waits for VehicleManager's Finish
 * flag and then passes the vehicle's pickupPoint to SendOff, while AtStop handles the stops on the
 * way. Both take their list from seatedUnder and call Turun on those who leave.
 */
#include "trip/PenumpangTurun.h"

#include "platform/core/GameObject.h"
#include "trip/PenumpangManager.h"
#include "trip/PenumpangMover.h"
#include "vehicle/VehicleManager.h"
#include "world/WaypointMover.h"

#include <vector>

namespace {
// Collected first: getting off takes a passenger out from under the vehicle.
std::vector<PenumpangMover*> seatedUnder(lj::GameObject& ride) {
    std::vector<PenumpangMover*> seated;
    // Looks exactly two levels down: passengers are children of the groups under `ride`.
    for (const lj::Transform* group : ride.transform().children())
        for (const lj::Transform* t : group->children()) {
            auto* p = t->gameObject().GetComponent<PenumpangMover>();
            auto* m = t->gameObject().GetComponent<lj::WaypointMover>();
            // A negative currentWaypoint on an enabled mover counts as having reached the seat.
            // The alighting test keeps out those already walking back.
            if (p && m && m->enabled() && m->currentWaypoint < 0 && !p->alighting && t->gameObject().activeInHierarchy())
                seated.push_back(p);
        }
    return seated;
}
}  // namespace

int PenumpangTurun::SendOff(lj::GameObject& ride) {
    std::vector<PenumpangMover*> seated = seatedUnder(ride);
    for (PenumpangMover* p : seated) p->Turun();
    return static_cast<int>(seated.size());
}

int PenumpangTurun::AtStop(lj::GameObject& ride) {
    int off = 0;
    // Only those already in their seats: someone still walking in boarded at this stop.
    for (PenumpangMover* p : seatedUnder(ride)) {
        // Zero means riding to the finish, so it is skipped before the countdown. With halteLagi
        // 2, the first stop leaves 1 and the passenger stays; the second leaves 0 and Turun runs.
        if (p->halteLagi <= 0) continue;
        if (--p->halteLagi > 0) continue;
        p->Turun();
        ++off;
    }
    return off;
}

void PenumpangTurun::Update() {
    if (turun) return;
    auto* vm = GetComponent<VehicleManager>();
    if (!vm || !vm->Finish) return;
    // Set before the lookups, so the send-off is tried once even if no pickupPoint is found.
    turun = true;
    if (auto* pm = GetComponent<PenumpangManager>())
        if (lj::GameObject* ride = pm->pickupPoint.get()) SendOff(*ride);
}
