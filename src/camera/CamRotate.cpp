/*
 * Each button starts its own routine, so two quick right turns overlap and add up to 100 degrees.
 */
#include "camera/CamRotate.h"

#include "platform/core/GameObject.h"

#include <cmath>

using namespace lj;

void CamRotate::KeKanan() { startRoutine(KeKanan(true)); }
void CamRotate::KeKiri() { startRoutine(KeKiri(true)); }
void CamRotate::NoKanan() { startRoutine(KeKanan(false)); }
void CamRotate::NoKiri() { startRoutine(KeKiri(false)); }

// The flag picks turn or undo, and the undo steps against the turn: +5 one way, -5 back.
Routine CamRotate::KeKanan(bool isLeft) { return isLeft ? Turn(kStep) : Undo(-kStep); }
Routine CamRotate::KeKiri(bool isLeft) { return isLeft ? Turn(-kStep) : Undo(kStep); }

Routine CamRotate::Turn(float step) {
    isRotating = true;
    for (int i = 0; i < kSteps; ++i) {
        transform().Rotate(Vector3::up(), step, Space::Self);
        co_await NextFrame{};
    }
    isRotating = false;
}

Routine CamRotate::Undo(float step) {
    isRotating = true;
    for (int i = 0; i < kSteps; ++i) {
        // Tested before the step, so a view already at 0 stays put. Truncation lets a remainder
        // such as 0.3 count as 0. From 25, five steps of -5 arrive and the sixth pass stops.
        if (static_cast<int>(std::trunc(transform().localEulerAngles().y)) == 0) break;
        transform().Rotate(Vector3::up(), step, Space::Self);
        co_await NextFrame{};
    }
    isRotating = false;
}

std::span<const Operation> CamRotate::operations() const {
    // The casts pick the overloads without arguments.
    static const Operation ops[] = {
        operation<static_cast<void (CamRotate::*)()>(&CamRotate::KeKanan)>("KeKanan"),
        operation<static_cast<void (CamRotate::*)()>(&CamRotate::KeKiri)>("KeKiri"),
        operation<&CamRotate::NoKanan>("NoKanan"),
        operation<&CamRotate::NoKiri>("NoKiri"),
    };
    return ops;
}
