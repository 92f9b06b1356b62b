#pragma once
// The wheel set of a traffic car: its wheel colliders (front first, then rear), the
// tyre meshes that follow them, and an optional centre of mass for the body.
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"

#include <vector>

namespace lj {

class CarWheels : public Behaviour {
public:
    std::vector<Ref<WheelCollider>> WheelColliders;
    std::vector<Ref<GameObject>> tireMeshes;  // tireMeshes[i] follows WheelColliders[i]
    bool useCustomCenterOfMass = false;
    Vector3 centerOfMassOffset;

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;
};

}  // namespace lj
