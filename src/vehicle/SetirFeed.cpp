#include "vehicle/SetirFeed.h"

#include "platform/input/VirtualInput.h"
#include "vehicle/Setir.h"

namespace lj {

void SetirFeed::Update() {
    if (Setir* s = wheel.get()) TouchControlRig::SetAxis("Horizontal", s->GetInput());
}

void SetirFeed::OnDisable() { TouchControlRig::SetAxis("Horizontal", 0.f); }

}  // namespace lj
