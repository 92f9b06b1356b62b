#include "trip/Teleport.h"

#include "common/Keuangan.h"
#include "platform/physics/Physics.h"

#include <limits>

void Teleport::Start() {
    target = lj::GameObject::FindWithTag("Player");
    TeleportParent = lj::GameObject::FindWithTag("Teleport");
    if (lj::GameObject* p = TeleportParent.get())
        p->transform().forEachDescendant([this](lj::Transform& t) {
            if (t.gameObject().activeInHierarchy()) teleportPositions.emplace_back(t.gameObject());
        });
}

void Teleport::Update() {
    if (!target) target = lj::GameObject::FindWithTag("Player");
    if (rewarded) {
        moveToClosest();
        rewarded = false;
    }
    if (reload) reload = false;
}

lj::GameObject* Teleport::GetClosestTeleportPosition() {
    lj::GameObject* t = target.get();
    if (!t) return closestPosition.get();
    float best = std::numeric_limits<float>::infinity();
    const lj::Vector3 from = t->transform().position();
    for (const auto& r : teleportPositions) {
        lj::GameObject* g = r.get();
        if (!g) continue;
        const lj::Vector3 d = g->transform().position() - from;
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        if (d2 < best) {
            best = d2;
            closestPosition = g;
        }
    }
    return closestPosition.get();
}

void Teleport::moveToClosest() {
    lj::GameObject* t = target.get();
    lj::GameObject* best = GetClosestTeleportPosition();
    if (!t || !best) return;
    t->transform().SetPositionAndRotation(best->transform().position(), best->transform().rotation());
    if (auto* body = t->GetComponent<lj::Rigidbody>()) {
        body->setVelocity({0.f, 0.f, 0.f});
        body->setAngularVelocity({0.f, 0.f, 0.f});
    }
}

void Teleport::teleportPlayerPay() {
    if (Keuangan::StoredBalance() < kPrice) {
        if (lj::GameObject* s = Shop.get()) s->SetActive(true);
        return;
    }
    if (!target || !GetClosestTeleportPosition()) return;
    Keuangan::DeductCurrency(kPrice);
    moveToClosest();
}
