#pragma once
// Stand-alone wipers (a bus on the garage stand, a parked bus): a button runs the two arms'
// sweeping animators and their sound, or stops them, by the same rule as the player's.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Animator.h"

class wiper : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> Wiper1;  // the arms, each with an animator
    lj::Ref<lj::GameObject> Wiper2;
    lj::Ref<lj::GameObject> Suara;   // the wiper sound, active while they run
    lj::Ref<lj::Animator> sapi1;
    lj::Ref<lj::Animator> sapi2;
    bool isWiper = false;

    void TombolWiper();
    unsigned callbacks() const override { return 0; }
    void Start() override;
};
