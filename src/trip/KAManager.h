#pragma once
// The railway-crossing sensor on the player's vehicle. A crossing is an object whose
// children are: 0 a marker (the "KAclose" one), 1 and 2 the barriers (animators with
// "KAclose" and "KAopen"; the first also carries the bell), 3 the sensor object (the
// train's run and the red light for traffic), and a "KAopen" marker on the far side of
// the track. Each marker belongs to its own crossing: the first marker the vehicle
// enters closes that crossing, whichever side it comes from, and it opens again when the
// vehicle leaves a marker of it on the side away from the track: past the far marker, or
// back out of the near one after turning round. Meeting another crossing first opens the
// one still held. Once the crossing's train has gone by, the barriers rise even while the
// vehicle still waits before the track: a driver stopped for the train is not kept there
// (the crossing stays the vehicle's, so its far marker does not shut it again).
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Animator.h"

class KAManager : public lj::Behaviour {
public:
    // The side the vehicle came in by: set for the "KAclose" side, clear for "KAopen".
    bool Maju = true;
    lj::Ref<lj::GameObject> Parent;  // the crossing
    lj::Ref<lj::GameObject> Tanda;   // the marker that found it
    lj::Ref<lj::GameObject> Palang1, Palang2;
    lj::Ref<lj::GameObject> Sensor;
    lj::Ref<lj::Animator> animPintu1, animPintu2;
    lj::Ref<lj::AudioSource> audioSource;  // the bell, on Palang1

    // Whether the crossing found last is closed for the vehicle now.
    bool holding() const { return closed_ && Parent; }

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;
    void OnTriggerEnter(lj::Collider& other) override;
    void OnTriggerExit(lj::Collider& other) override;

private:
    // The crossing a marker belongs to: its parent, when that has the barriers.
    static lj::GameObject* crossingOf(const lj::Collider& marker);
    void find(lj::GameObject& crossing, lj::GameObject& marker);
    void close();
    void open();
    // Where the track runs: between the crossing's two markers.
    lj::Vector3 trackPoint() const;

    // The train of the held crossing has gone by.
    bool trainGone() const;

    bool closed_ = false;
    bool passing_ = false;    // the crossing found last is still the vehicle's, shut or not
    bool trainSeen_ = false;  // its train has been seen running since it shut
};
