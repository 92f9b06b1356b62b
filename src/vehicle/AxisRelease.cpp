#include "vehicle/AxisRelease.h"

#include "platform/input/VirtualInput.h"

namespace lj {

void AxisRelease::OnDisable() {
    TouchControlRig::SetAxis("Horizontal", 0.f);
    VirtualInput::SetAxis("Vertical", 0.f);
}

}  // namespace lj
