#pragma once
// People: simple articulated figures (head, torso, arms and legs on joints) in varied
// clothes and skin tones, men, women and children, some carrying a bag, with an animator
// whose states "idle", "walk", "sit" and "run" move the limbs. A stop's waiting
// passengers are these figures with a path follower and a PenumpangMover.
#include "platform/core/GameObject.h"
#include "platform/render/Animator.h"

#include <cstdint>
#include <memory>

namespace lj::content {

// The figure's root stands on the ground at its origin and faces +Z. Its joints are
// children named "Pinggul" (the hips, moved down to sit), "LenganKiri"/"LenganKanan",
// "PahaKiri"/"PahaKanan" with "Betis" below each. `seed` picks the look.
GameObject& buildPerson(Transform* parent, uint32_t seed);
// The states every figure shares ("sit" is held: a seated passenger stays seated);
// "idle1" is "idle" under the name the roadside's walkers ask for.
const std::shared_ptr<AnimatorController>& personStates();
// A figure on a bicycle's or a becak's saddle: "Take 001" pedals, "idle1" sits still with
// the hands on the bars, "run" pedals hard.
const std::shared_ptr<AnimatorController>& riderStates();

}  // namespace lj::content
