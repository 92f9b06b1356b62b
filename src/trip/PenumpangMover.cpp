#include "trip/PenumpangMover.h"

#include "common/Keuangan.h"

#include <array>

std::span<const lj::Operation> PenumpangMover::operations() const {
    static constexpr std::array ops{
        lj::operation<&PenumpangMover::Sit>("Sit"),
        lj::operation<&PenumpangMover::Run>("Run"),
        lj::operation<&PenumpangMover::Hilang>("Hilang"),
        lj::operation<&PenumpangMover::PlaySound>("PlaySound"),
    };
    return ops;
}

void PenumpangMover::Start() {
    anim = GetComponent<lj::Animator>();
    if (!waypointMover) waypointMover = GetComponent<lj::WaypointMover>();
    source = GetComponent<lj::AudioSource>();
}

void PenumpangMover::Update() {
    lj::Animator* a = anim.get();
    if (inSpecialAction) {
        if (a && a->GetCurrentAnimatorStateInfo(0).IsName("idle")) inSpecialAction = false;
        return;
    }
    if (!a) return;
    lj::WaypointMover* m = waypointMover.get();
    a->Play(m && m->inMove ? "walk" : "idle");
}

void PenumpangMover::Sit() {
    inSpecialAction = true;
    if (lj::Animator* a = anim.get()) a->Play("sit");
}

void PenumpangMover::Run() {
    inSpecialAction = true;
    if (lj::Animator* a = anim.get()) a->Play("run");
}

void PenumpangMover::Hilang() { gameObject().SetActive(false); }

void PenumpangMover::PlaySound() {
    if (lj::AudioSource* s = source.get(); s && sound) s->PlayOneShot(sound);
    Keuangan::AddCurrency(kFare);
}
