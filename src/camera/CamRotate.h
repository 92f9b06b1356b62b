#pragma once
// Turns its object (a view) about its local up axis in 5-degree steps, one per frame:
// a turn is ten steps, an undo steps back until the yaw is 0 again (at most ten).
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

#include <span>

class CamRotate : public lj::Behaviour {
public:
    bool isRotating = false;  // informative only; a new turn starts even while one runs

    static constexpr float kStep = 5.f;
    static constexpr int kSteps = 10;

    void KeKanan();  // turn right
    void KeKiri();   // turn left
    void NoKanan();  // undo a right turn
    void NoKiri();   // undo a left turn

    lj::Routine KeKanan(bool isLeft);
    lj::Routine KeKiri(bool isLeft);

    unsigned callbacks() const override { return 0; }
    std::span<const lj::Operation> operations() const override;

private:
    lj::Routine Turn(float step);
    lj::Routine Undo(float step);
};
