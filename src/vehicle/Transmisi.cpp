/*
 * Flips the flag first, then sets the picture and both controls from the new value; an empty
 * handle skips only its own part.
 */
#include "vehicle/Transmisi.h"

using namespace lj;

void ReverseToggle::ToggleReverse() {
    ReverseGear = !ReverseGear;
    if (Image* img = ReverseTarget.get()) img->sprite = ReverseGear ? ReverseSprite_R : ReverseSprite_D;
    if (GameObject* m = Maju.get()) m->SetActive(!ReverseGear);
    if (GameObject* m = Mundur.get()) m->SetActive(ReverseGear);
}

std::span<const Operation> ReverseToggle::operations() const {
    static const Operation ops[] = {operation<&ReverseToggle::ToggleReverse>("ToggleReverse")};
    return ops;
}
