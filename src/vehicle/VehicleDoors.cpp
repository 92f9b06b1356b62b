#include "vehicle/VehicleDoors.h"

#include "platform/core/Transform.h"

namespace {

struct DoorSwing {
    bool VehicleDoors::*open;
    bool VehicleDoors::*closed;
    lj::Quaternion VehicleDoors::*target;
    lj::Ref<lj::GameObject> VehicleDoorLeaves::*leaf;
    lj::Vector3 axis;
    float openTurn;
};

// Left, right, upper, lower; the turns are in each leaf's own frame.
const DoorSwing kDoors[] = {
    {&VehicleDoors::rotateKiri, &VehicleDoors::kiri, &VehicleDoors::Rotasi_Pintu_Kiri, &VehicleDoorLeaves::PintuKiri, {0.f, 1.f, 0.f}, 75.f},
    {&VehicleDoors::rotateKanan, &VehicleDoors::kanan, &VehicleDoors::Rotasi_Pintu_Kanan, &VehicleDoorLeaves::PintuKanan, {0.f, 1.f, 0.f}, -75.f},
    {&VehicleDoors::rotateAtas, &VehicleDoors::atas, &VehicleDoors::Rotasi_Pintu_Atas, &VehicleDoorLeaves::PintuAtas, {-1.f, 0.f, 0.f}, -75.f},
    {&VehicleDoors::rotateBawah, &VehicleDoors::bawah, &VehicleDoors::Rotasi_Pintu_Bawah, &VehicleDoorLeaves::PintuBawah, {-1.f, 0.f, 0.f}, 75.f},
};

}  // namespace

void VehicleDoors::TakeDoors(const VehicleDoorLeaves& from) {
    static_cast<VehicleDoorLeaves&>(*this) = from;
    for (const DoorSwing& d : kDoors)
        if (lj::GameObject* leaf = (this->*d.leaf).get()) this->*d.target = leaf->transform().localRotation();
}

void VehicleDoors::SwingDoors(float dt) {
    const float k = lj::Mathf::Clamp01(2.f * dt);
    for (const DoorSwing& d : kDoors) {
        bool& open = this->*d.open;
        bool& closed = this->*d.closed;
        lj::Quaternion& target = this->*d.target;
        if (open && closed) {
            target = target * lj::Quaternion::AngleAxis(d.openTurn, d.axis);
            closed = false;
        } else if (!open && !closed) {
            target = target * lj::Quaternion::AngleAxis(-d.openTurn, d.axis);
            closed = true;
        }
        if (lj::GameObject* leaf = (this->*d.leaf).get())
            leaf->transform().setLocalRotation(lj::Quaternion::Lerp(leaf->transform().localRotation(), target, k));
    }
}
