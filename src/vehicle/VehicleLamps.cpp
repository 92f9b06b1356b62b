/*
 * Puts shared looks on the lamp bodies and switches the light sources. The rear lamps go through
 * one request record: callers change only their own flags, and ShowRear works out the result from
 * all of them, so the order of requests does not matter. HeadLamps joins in through LampuOn, which
 * it sets before calling ShowRear.
 */
#include "vehicle/VehicleLamps.h"

#include "platform/core/Engine.h"
#include "vehicle/StroboLamp.h"

bool VehicleLamps::LampuOn = false;

namespace {

// The head-lamp flag outlives trip scenes but not an engine reset (tests start clean).
const bool kLampuOnReset = [] {
    // Registered during static initialisation; the hook captures nothing because the flag is
    // static, so it depends on no particular vehicle.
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
    LampuOn = on;
    show(LampuNyalaDepan, on);
    look(LampuDepan, on ? LampuPutih : LampuMati);
    ShowRear();
}

void VehicleLamps::HighBeam(bool on) {
    show(LampuJauh, on);
    look(LampuDepan, on || LampuOn ? LampuPutih : LampuMati);
}

void VehicleLamps::BrakeLamps(bool on) {
    rearRequests->brakeButton = on;
    ShowRear();
}

void VehicleLamps::ReverseLamp(bool on) {
    rearRequests->reverseButton = on;
    ShowRear();
}

void VehicleLamps::VehicleRearState(bool braking, bool reversing) {
    rearRequests->braking = braking;
    rearRequests->reversing = reversing;
    ShowRear();
}

void VehicleLamps::ShowRear() {
    const RearRequests& r = *rearRequests;
    const bool white = r.reverseButton || r.reversing;
    const bool red = r.brakeButton || r.braking || LampuOn;
    show(LampuNyalaBelakang, red);
    // White wins on the first body only: braking while reversing gives white here, red on the
    // second body and the rear light on.
    look(LampuBelakang, white ? LampuPutih : red ? LampuMerah : LampuMati);
    look(LampuBelakangG, red ? LampuMerah : LampuMati);
}

void VehicleLamps::Indicators(bool left, bool right) {
    look(LampuRetingKiri, left ? LampuKuning : LampuMati);
    look(LampuRetingKiriG, left ? LampuKuning : LampuMati);
    look(LampuRetingKanan, right ? LampuKuning : LampuMati);
    look(LampuRetingKananG, right ? LampuKuning : LampuMati);
    show(Reting, left || right);
}

void VehicleLamps::Strobe(bool on) {
    // The look goes on before the player is switched, since setting it afterwards would replace
    // the copy the player animates.
    look(StroboLamp, on ? LampuStroboOn : LampuStroboOff);
    look(StroboList, on ? LampuStroboOn : LampuStroboOff);
    // A bar with a pattern player plays it on its own copy of the lit look while on; off,
    // the plain look above replaces that copy.
    if (lj::Renderer* r = StroboLamp.get())
        if (auto* player = r->gameObject().GetComponent<::StroboLamp>()) player->setEnabled(on);
}
