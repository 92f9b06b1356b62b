#pragma once
// The vehicle's door leaves, and the doors as the driver works them: an open request per
// leaf, whether it is closed, and the local rotation each leaf eases towards. The
// vehicle names its leaves; whoever works the doors takes the leaves and their rest
// rotations once and then swings them every frame.
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

struct VehicleDoorLeaves {
    lj::Ref<lj::GameObject> PintuKiri;  // door leaves (their transforms)
    lj::Ref<lj::GameObject> PintuKanan;
    lj::Ref<lj::GameObject> PintuAtas;
    lj::Ref<lj::GameObject> PintuBawah;
};

struct VehicleDoors : VehicleDoorLeaves {
    // Open requests, closed flags and each leaf's target local rotation (its rest
    // rotation when the leaves were taken).
    bool rotateKiri = false, rotateKanan = false, rotateAtas = false, rotateBawah = false;
    bool kiri = true, kanan = true, atas = true, bawah = true;
    lj::Quaternion Rotasi_Pintu_Kiri;
    lj::Quaternion Rotasi_Pintu_Kanan;
    lj::Quaternion Rotasi_Pintu_Atas;
    lj::Quaternion Rotasi_Pintu_Bawah;

    // The leaves of `from`, each target set to the leaf's rotation now.
    void TakeDoors(const VehicleDoorLeaves& from);
    // A changed request turns its target 75° open or back; every leaf eases towards its
    // target, covering a share 2·dt of the rest of the way.
    void SwingDoors(float dt);
};

// One leaf's step of the rule above, for any swing and rate: when the request and the
// closed flag agree, the target turns by `openTurn` about `axis` in the leaf's own frame
// (open) or back (closed); then the leaf covers a share rate·dt of the rest of the way.
// A turn composed onto the target, not onto the leaf, sends a leaf reversed mid-swing
// straight back.
void SwingTarget(bool open, bool& closed, lj::Quaternion& target, const lj::Vector3& axis, float openTurn);
void EaseLeaf(lj::GameObject* leaf, const lj::Quaternion& target, float rate, float dt);
