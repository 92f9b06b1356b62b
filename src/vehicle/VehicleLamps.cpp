#include "vehicle/VehicleLamps.h"

#include "platform/core/Engine.h"

bool VehicleLamps::LampuOn = false;

namespace {

// The head-lamp flag outlives trip scenes but not an engine reset (tests start clean).
const bool kLampuOnReset = [] {
    lj::Engine::addResetHook([] { VehicleLamps::LampuOn = false; });
    return true;
}();

void look(const lj::Ref<lj::Renderer>& r, const std::shared_ptr<lj::Material>& m) {
    if (lj::Renderer* x = r.get()) x->setSharedMaterial(m);
}

void show(const lj::Ref<lj::GameObject>& g, bool on) {
    if (lj::GameObject* o = g.get()) o->SetActive(on);
}

}  // namespace

void VehicleLamps::HeadLamps(bool on) {
    show(LampuNyalaDepan, on);
    show(LampuNyalaBelakang, on);
    look(LampuDepan, on ? LampuPutih : LampuMati);
    look(LampuBelakang, on ? LampuMerah : LampuMati);
    look(LampuBelakangG, on ? LampuMerah : LampuMati);
    LampuOn = on;
}

void VehicleLamps::HighBeam(bool on) {
    show(LampuJauh, on);
    look(LampuDepan, on || LampuOn ? LampuPutih : LampuMati);
}

void VehicleLamps::BrakeLamps(bool on) {
    const bool lit = on || LampuOn;
    show(LampuNyalaBelakang, lit);
    look(LampuBelakang, lit ? LampuMerah : LampuMati);
    look(LampuBelakangG, lit ? LampuMerah : LampuMati);
}

void VehicleLamps::ReverseLamp(bool on) {
    look(LampuBelakang, on ? LampuPutih : LampuOn ? LampuMerah : LampuMati);
}

void VehicleLamps::Indicators(bool left, bool right) {
    look(LampuRetingKiri, left ? LampuKuning : LampuMati);
    look(LampuRetingKiriG, left ? LampuKuning : LampuMati);
    look(LampuRetingKanan, right ? LampuKuning : LampuMati);
    look(LampuRetingKananG, right ? LampuKuning : LampuMati);
    show(Reting, left || right);
}

void VehicleLamps::Strobe(bool on) {
    look(StroboLamp, on ? LampuStroboOn : LampuStroboOff);
    look(StroboList, on ? LampuStroboOn : LampuStroboOff);
}
