// Ferries: the open-door and go buttons, and keeping the vehicle out of an unloading
// chunk. The ferry's KapalWalk lets the vehicle go at the end of the crossing.
#include "trip/GameManager.h"

#include "platform/core/Log.h"
#include "trip/KapalManager.h"
#include "trip/KapalWalk.h"

namespace {
constexpr float kSink = -10.f;  // a used trigger sinks out of the vehicle's reach
}

void GameManager::TombolPintuKapal() {
    if (lj::GameObject* t = Tanda.get()) t->transform().Translate(lj::Vector3::up() * kSink, lj::Space::Self);
    if (lj::Animator* a = animPintu.get()) a->Play("Buka");
}

void GameManager::TombolKapalMaju() {
    if (lj::GameObject* t = Tanda.get()) t->transform().Translate(lj::Vector3::up() * kSink, lj::Space::Self);
    if (lj::WaypointMover* m = waypointMover.get()) m->setEnabled(true);
    KapalManager* km = kapalManager.get();
    lj::GameObject* ferry = km ? km->Barang.get() : nullptr;
    lj::GameObject* p = player.get();
    if (!ferry || !p) {
        lj::Debug::LogWarning("TombolKapalMaju: no ferry or no vehicle; the vehicle stays ashore");
        return;
    }
    if (auto* walk = ferry->GetComponent<KapalWalk>()) walk->home = gameObject();
    p->transform().SetParent(&ferry->transform(), true);
    // Carried by the ferry, not by its own physics, until the landing lets it go.
    if (auto* body = p->GetComponent<lj::Rigidbody>()) body->setIsKinematic(true);
}

void GameManager::ReleaseVehicleFrom(std::string_view chunk) {
    lj::GameObject* p = player.get();
    if (!p || !p->transform().parent() || !p->scene() || p->scene()->name() != chunk) return;
    lj::Debug::Log("The vehicle leaves '{}' before it unloads", chunk);
    p->transform().SetParent(&transform(), true);  // into the trip's scene ...
    p->transform().SetParent(nullptr, true);       // ... as a root again
    if (auto* body = p->GetComponent<lj::Rigidbody>()) body->setIsKinematic(false);
}
