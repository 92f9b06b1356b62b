#pragma once
// Doors that work by themselves, beside the dashboard's: `Pintu`, up to four leaves of a bus
// (left, right, upper, lower), each with its own button, by the same swings and easing as
// the player's doors; and `PintuAngkot`, the two-leaf door of a minibus, opened and closed
// together, whose leaves it finds on the player's vehicle through `PintuAngkotPart`.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "vehicle/VehicleDoors.h"

class Pintu : public lj::Behaviour, public VehicleDoors {
public:
    // Each inverts its leaf's open request; the next frame swings the leaf.
    void BukaPintuKiri() { rotateKiri = !rotateKiri; }
    void BukaPintuKanan() { rotateKanan = !rotateKanan; }
    void BukaPintuAtas() { rotateAtas = !rotateAtas; }
    void BukaPintuBawah() { rotateBawah = !rotateBawah; }

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;
};

// The minibus's two door leaves, named in its template.
class PintuAngkotPart : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> Pintu1;
    lj::Ref<lj::GameObject> Pintu2;
    unsigned callbacks() const override { return 0; }
};

class PintuAngkot : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> Pintu1;  // the two leaves, taken from the part on the player
    lj::Ref<lj::GameObject> Pintu2;
    lj::Ref<PintuAngkotPart> pintuAngkotPart;
    lj::Quaternion Rotasi_Pintu_Kiri;   // leaf 1's target
    lj::Quaternion Rotasi_Pintu_Kanan;  // leaf 2's target
    bool kiri = true;                   // closed
    bool rotateKiri = false;            // open requested

    void BukaPintu1() { rotateKiri = !rotateKiri; }
    // Only ever asks for the door to open.
    void BukaPintu2() { rotateKiri = true; }

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;
};
