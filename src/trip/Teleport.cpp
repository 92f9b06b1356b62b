/*
 * Moves the vehicle to the nearest of the collected points, either for a price or when `rewarded`
 * is set. Start gathers the points, teleport::Closest picks one and remembers it in
 * closestPosition, and teleport::MoveTo places the vehicle there.
 */
#include "trip/Teleport.h"

#include "common/Keuangan.h"
#include "platform/physics/Physics.h"

#include <limits>

void Teleport::Start() {
    target = lj::GameObject::FindWithTag("Player");
    TeleportParent = lj::GameObject::FindWithTag("Teleport");
    if (lj::GameObject* p = TeleportParent.get())
        p->transform().forEachDescendant([this](lj::Transform& t) {
            // Only points active at this moment are taken; one switched on later is not added.
            if (t.gameObject().activeInHierarchy()) teleportPositions.emplace_back(t.gameObject());
        });
}

void Teleport::Update() {
    // Tries again each frame until a vehicle exists, since it may appear after Start.
    if (!target) target = lj::GameObject::FindWithTag("Player");
    if (rewarded) {
        moveToClosest();
        rewarded = false;
    }
    if (reload) reload = false;
}

namespace teleport {

lj::GameObject* Closest(const lj::GameObject* target, const std::vector<lj::Ref<lj::GameObject>>& points,
                        lj::Ref<lj::GameObject>& closest) {
    if (!target) return closest.get();
    float best = std::numeric_limits<float>::infinity();
    const lj::Vector3 from = target->transform().position();
    for (const auto& r : points) {
        lj::GameObject* g = r.get();
        if (!g) continue;
        // Squared lengths order the points as real distances do, without a square root. From the
        // origin, a point at (3, 0, 4) gives 25 and beats one at (0, 0, 6) with 36.
        const lj::Vector3 d = g->transform().position() - from;
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        if (d2 < best) {
            best = d2;
            closest = g;
        }
    }
    // If no listed point is alive, this is still the earlier choice, or null if there was none.
    return closest.get();
}

void MoveTo(lj::GameObject& vehicle, const lj::GameObject& point) {
    vehicle.transform().SetPositionAndRotation(point.transform().position(), point.transform().rotation());
    if (auto* body = vehicle.GetComponent<lj::Rigidbody>()) {
        // Without this the body would carry its old speed and spin on from the new place.
        body->setVelocity({0.f, 0.f, 0.f});
        body->setAngularVelocity({0.f, 0.f, 0.f});
    }
}

}  // namespace teleport

lj::GameObject* Teleport::GetClosestTeleportPosition() {
    return teleport::Closest(target.get(), teleportPositions, closestPosition);
}

void Teleport::moveToClosest() {
    lj::GameObject* t = target.get();
    lj::GameObject* best = GetClosestTeleportPosition();
    if (t && best) teleport::MoveTo(*t, *best);
}

void Teleport::teleportPlayerPay() {
    // A balance of exactly 200 is enough; 199 opens the shop instead.
    if (Keuangan::StoredBalance() < kPrice) {
        if (lj::GameObject* s = Shop.get()) s->SetActive(true);
        return;
    }
    // Checked before the deduction, so nothing is charged when there is no vehicle or no point to
    // go to.
    if (!target || !GetClosestTeleportPosition()) return;
    Keuangan::DeductCurrency(kPrice);
    moveToClosest();
}
