#include "vehicle/LampuReting.h"

void LampuReting::Flash() {
    if (lj::GameObject* g = flashing_Label.get()) g->SetActive(!g->activeSelf());
}

std::span<const lj::Operation> LampuReting::operations() const {
    static constexpr lj::Operation ops[] = {lj::operation<&LampuReting::Flash>("Flash")};
    return ops;
}

void LampuReting::Start() { InvokeRepeating("Flash", 0.f, 0.2f); }
