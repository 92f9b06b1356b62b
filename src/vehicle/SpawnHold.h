#pragma once
// Holds a freshly placed vehicle where it was put until there is ground under it, then
// sets it down on that ground. A trip places the bus before its first terrain chunk has
// arrived; without this it would fall through the empty world while the chunk loads.
#include "platform/core/Component.h"
#include "platform/physics/Physics.h"

namespace lj {

class SpawnHold : public Behaviour {
public:
    float probeHeight = 5.f;   // m above the origin that the ground is looked for from
    float probeDepth = 40.f;   // m below that
    bool holding() const { return holding_; }

    unsigned callbacks() const override { return kFixedUpdate; }
    void Start() override;
    void FixedUpdate() override;

private:
    bool holding_ = false;
    Vector3 pos_;
    Quaternion rot_;
};

}  // namespace lj
