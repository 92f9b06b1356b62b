#pragma once
// The vehicle's wipers: the two wiper arms (each with an animator that sweeps it) and the
// wiper sound object, and the rule that runs them. The vehicle names the parts; whoever
// works the wipers takes them once, with their animators.
#include "platform/core/GameObject.h"
#include "platform/render/Animator.h"

struct VehicleWiperParts {
    lj::Ref<lj::GameObject> WiperKiri;   // wiper arms, each with an animator
    lj::Ref<lj::GameObject> WiperKanan;
    lj::Ref<lj::GameObject> SuaraWiper;  // wiper sound object
};

struct VehicleWipers : VehicleWiperParts {
    lj::Ref<lj::Animator> animWiperKiri;
    lj::Ref<lj::Animator> animWiperKanan;

    // The parts of `from` and the animators on the two arms.
    void TakeWipers(const VehicleWiperParts& from);
    // Sweeping arms and their sound, or both still.
    void RunWipers(bool on);
};
