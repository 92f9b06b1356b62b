/*
 * Drives four door leaves from one table, so each follows the same two steps: a changed request
 * moves the target, then the leaf eases towards it. TakeDoors has to run first, because later
 * turns are added to the rotations it records.
 */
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
    // The closed flags are not reset here, so each leaf should already stand in the pose its flag
    // states.
    for (const DoorSwing& d : kDoors)
        if (lj::GameObject* leaf = (this->*d.leaf).get()) this->*d.target = leaf->transform().localRotation();
}

// The flag follows the target, not the leaf: it flips in the call that turns the target, so a held
// request turns it only once. Opening by 75 and closing by -75 about the same axis cancel out.
void SwingTarget(bool open, bool& closed, lj::Quaternion& target, const lj::Vector3& axis, float openTurn) {
    if (open && closed) {
        target = target * lj::Quaternion::AngleAxis(openTurn, axis);
        closed = false;
    } else if (!open && !closed) {
        target = target * lj::Quaternion::AngleAxis(-openTurn, axis);
        closed = true;
    }
}

void EaseLeaf(lj::GameObject* leaf, const lj::Quaternion& target, float rate, float dt) {
    // At rate 2 and a dt of 0.02 the leaf covers 4% of what is left; the clamp keeps a long frame
    // from overshooting.
    if (leaf) leaf->transform().setLocalRotation(lj::Quaternion::Lerp(leaf->transform().localRotation(), target, lj::Mathf::Clamp01(rate * dt)));
}

void VehicleDoors::SwingDoors(float dt) {
    for (const DoorSwing& d : kDoors) {
        SwingTarget(this->*d.open, this->*d.closed, this->*d.target, d.axis, d.openTurn);
        EaseLeaf((this->*d.leaf).get(), this->*d.target, 2.f, dt);
    }
}
