#include "vehicle/Flashers.h"

#include "platform/core/Log.h"

#include <cmath>

void FlasherBase::Flash() {
    if (lj::GameObject* g = flashing_Label.get()) g->SetActive(!g->activeSelf());
}

void FlasherBase::StartFlashing(float period, const char* who) {
    if (!(period > 0.f) || !std::isfinite(period)) {
        // A repeating call with no period would fire every frame at best: switch once, as
        // the first frame asks, and stop there.
        lj::Debug::LogWarning("{}: the flashing period {} is not positive; the lamp stays as it is", who, period);
        Flash();
        return;
    }
    InvokeRepeating("Flash", 0.f, period);
}

std::span<const lj::Operation> FlasherBase::operations() const {
    static constexpr lj::Operation ops[] = {lj::operation<&FlasherBase::Flash>("Flash")};
    return ops;
}
