#include "vehicle/Pintu.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace {
constexpr lj::Vector3 kUp{0.f, 1.f, 0.f};
}

void Pintu::Start() { TakeDoors(*this); }

void Pintu::Update() { SwingDoors(lj::Time::deltaTime()); }

void PintuAngkot::Start() {
    lj::GameObject* player = lj::GameObject::FindWithTag("Player");
    pintuAngkotPart = player ? player->GetComponent<PintuAngkotPart>() : nullptr;
    PintuAngkotPart* part = pintuAngkotPart.get();
    if (!part) return;  // no minibus: the component stays idle
    Pintu1 = part->Pintu1;
    Pintu2 = part->Pintu2;
    if (lj::GameObject* a = Pintu1.get()) Rotasi_Pintu_Kiri = a->transform().localRotation();
    if (lj::GameObject* b = Pintu2.get()) Rotasi_Pintu_Kanan = b->transform().localRotation();
}

void PintuAngkot::Update() {
    if (!pintuAngkotPart) return;
    // The pair is one door: leaf 1 swings 90° one way, leaf 2 folds 175° the other.
    const bool wasClosed = kiri;
    SwingTarget(rotateKiri, kiri, Rotasi_Pintu_Kiri, kUp, -90.f);
    bool second = wasClosed;
    SwingTarget(rotateKiri, second, Rotasi_Pintu_Kanan, kUp, 175.f);
    const float dt = lj::Time::deltaTime();
    EaseLeaf(Pintu1.get(), Rotasi_Pintu_Kiri, 3.f, dt);
    EaseLeaf(Pintu2.get(), Rotasi_Pintu_Kanan, 3.f, dt);
}
