/*
 * Gives a vehicle riding the ferry back as a root object under physics, and plays the bow ramp's
 * animations. Hilang is reached by its operation name or from OnDisable, and both paths share the
 * same release steps.
 */
#include "trip/KapalWalk.h"

#include "platform/physics/Physics.h"

#include <array>

std::span<const lj::Operation> KapalWalk::operations() const {
    static constexpr std::array ops{lj::operation<&KapalWalk::Hilang>("Hilang")};
    return ops;
}

// A player reference that is already set is kept; the tag search only fills an empty one.
void KapalWalk::Start() {
    if (!player) player = lj::GameObject::FindWithTag("Player");
}

void KapalWalk::Hilang() {
    lj::GameObject* p = player.get();
    if (!p) return;
    // Through the home object first: a root keeps the scene it had, and the ferry's
    // chunk is not where the vehicle lives.
    if (lj::GameObject* h = home.get(); h && !h->destroyed() && p->transform().parent())
        p->transform().SetParent(&h->transform(), true);
    p->transform().SetParent(nullptr, true);
    if (auto* body = p->GetComponent<lj::Rigidbody>()) body->setIsKinematic(false);
}

void KapalWalk::OnDisable() {
    lj::GameObject* p = player.get();
    // The ancestry test leaves a vehicle that has already gone ashore alone, so its parent and
    // body are not touched again.
    if (p && !p->destroyed() && p->transform().IsChildOf(transform())) Hilang();
}

std::span<const lj::Operation> RampaKapal::operations() const {
    static constexpr std::array ops{lj::operation<&RampaKapal::BukaRampa>("BukaRampa"),
                                    lj::operation<&RampaKapal::TutupRampa>("TutupRampa")};
    return ops;
}

void RampaKapal::BukaRampa() {
    if (lj::Animator* a = rampa.get()) a->Play("Buka");
}

void RampaKapal::TutupRampa() {
    if (lj::Animator* a = rampa.get()) a->Play("Tutup");
}
