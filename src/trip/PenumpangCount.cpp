/*
 * Recounts the seated or walking passengers each frame from the vehicle's pick-up point, and
 * rewrites the label only when the number changes.
 */
#include "trip/PenumpangCount.h"

#include "platform/core/Transform.h"
#include "trip/PenumpangMover.h"
#include "world/WaypointMover.h"

#include <string>

int PenumpangCount::Count(const lj::GameObject& ride) {
    // The pick-up point holds the boarded groups; each group holds its passengers.
    int n = 0;
    for (const lj::Transform* group : ride.transform().children())
        for (const lj::Transform* t : group->children()) {
            const lj::GameObject& g = t->gameObject();
            if (!g.activeInHierarchy() || !g.GetComponent<PenumpangMover>()) continue;
            // An enabled mover marks a passenger whose walk has begun; one with the mover off is
            // not counted.
            if (auto* m = g.GetComponent<lj::WaypointMover>(); m && m->enabled()) ++n;
        }
    return n;
}

void PenumpangCount::Update() {
    if (!penumpangManager)
        if (lj::GameObject* p = lj::GameObject::FindWithTag("Player")) penumpangManager = p->GetComponent<PenumpangManager>();
    PenumpangManager* pm = penumpangManager.get();
    lj::GameObject* ride = pm ? pm->pickupPoint.get() : nullptr;
    onBoard = ride ? Count(*ride) : 0;
    // shown_ starts at -1, so even a first count of 0 is written to the label.
    if (onBoard == shown_) return;
    shown_ = onBoard;
    if (lj::Text* t = label.get()) t->text = "Penumpang " + std::to_string(onBoard);
}
