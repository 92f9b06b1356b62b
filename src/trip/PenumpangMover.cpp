/*
 * Keeps the passenger's animation in step with its walking, and carries out its boarding payment
 * and its way out. Turun starts the reversed walk, Update notices when that walk has ended, and a
 * delayed Hilang switches the object off. Two flags steer this: inSpecialAction holds back the
 * walk/idle choice, alighting marks the way out.
 */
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
    // Turun sets currentWaypoint to the last index, so a negative value here means the reversed
    // walk has run out. leftBus_ lets this happen once; otherwise each later frame would schedule
    // Hilang again.
    if (alighting && !leftBus_)
        if (lj::WaypointMover* m = waypointMover.get(); m && m->currentWaypoint < 0) {
            // Out of the door: on the road now, no longer riding along.
            leftBus_ = true;
            transform().SetParent(nullptr, true);
            Invoke("Hilang", kVanishAfter);
        }
    // Playing "walk" or "idle" now would cut off "sit" or "run". The frame that finds "idle" only
    // clears the flag; the normal choice resumes on the next one.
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

void PenumpangMover::Turun() {
    lj::WaypointMover* m = waypointMover.get();
    lj::WaypointsHolder* path = m ? m->waypointsHolder.get() : nullptr;
    // A path needs two waypoints to have a step back from the last. A repeated call while
    // alighting must not restart the walk.
    if (!m || !path || path->count() < 2 || alighting) return;
    alighting = true;
    inSpecialAction = false;
    if (lj::Animator* a = anim.get()) a->Play("idle");
    m->loopingType = lj::LoopType::Once;
    m->direction = -1;
    m->currentWaypoint = path->count() - 1;
    m->SetDirection(0);  // from the seat, one waypoint back toward the door
    m->setEnabled(true);
}

void PenumpangMover::PlaySound() {
    if (alighting) return;  // the fare is paid on the way in only
    // Without a source or clip the payment is silent, but the fare of 5 is still added.
    if (lj::AudioSource* s = source.get(); s && sound) s->PlayOneShot(sound);
    Keuangan::AddCurrency(kFare);
}
