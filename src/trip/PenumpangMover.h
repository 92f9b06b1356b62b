#pragma once
// A passenger: picks its animation from its path follower ("walk" while it moves, "idle"
// while it waits) and offers the operations its seat path calls by name: Sit and Run
// (special actions that last until the animator is back in "idle"), Hilang (vanish) and
// PlaySound (the fare of one payment point).
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Animator.h"
#include "world/WaypointMover.h"

#include <memory>

class PenumpangMover : public lj::Behaviour {
public:
    static constexpr int kFare = 5;  // paid at each payment point of the path

    lj::Ref<lj::WaypointMover> waypointMover;  // the one on this object when not set
    lj::Ref<lj::Animator> anim;                 // states "idle", "walk", "sit", "run"
    std::shared_ptr<lj::AudioClip> sound;       // the payment sound
    lj::Ref<lj::AudioSource> source;
    bool inSpecialAction = false;               // "sit" or "run" is playing
    bool alighting = false;                     // walking its seat path backwards, out of the bus
    // How many later stops this passenger rides before getting off there; 0 rides to the
    // finish. Counted down each time the vehicle opens its door at another stop.
    int halteLagi = 0;

    void Sit();
    void Run();
    void Hilang();
    void PlaySound();
    // Gets off: stands up and walks its seat path in reverse, out through the door, then
    // steps away from the vehicle and vanishes a little later.
    void Turun();

    std::span<const lj::Operation> operations() const override;
    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

private:
    static constexpr float kVanishAfter = 4.f;  // s after stepping out of the door
    bool leftBus_ = false;
};
