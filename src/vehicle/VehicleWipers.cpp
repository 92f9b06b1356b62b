/*
 * Looks up the arms' animators once, when the parts are taken, so RunWipers only switches what was
 * found; an empty arm is skipped.
 */
#include "vehicle/VehicleWipers.h"

void VehicleWipers::TakeWipers(const VehicleWiperParts& from) {
    static_cast<VehicleWiperParts&>(*this) = from;
    animWiperKiri = WiperKiri ? WiperKiri->GetComponent<lj::Animator>() : nullptr;
    animWiperKanan = WiperKanan ? WiperKanan->GetComponent<lj::Animator>() : nullptr;
}

void VehicleWipers::RunWipers(bool on) {
    if (lj::Animator* a = animWiperKiri.get()) a->setEnabled(on);
    if (lj::Animator* a = animWiperKanan.get()) a->setEnabled(on);
    if (lj::GameObject* s = SuaraWiper.get()) s->SetActive(on);
}
