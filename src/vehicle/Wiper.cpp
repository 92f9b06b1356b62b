/*
 * Each press flips the flag and hands the animators found in Start to a temporary VehicleWipers,
 * which applies it.
 */
#include "vehicle/Wiper.h"

#include "vehicle/VehicleWipers.h"

void wiper::Start() {
    sapi1 = Wiper1 ? Wiper1->GetComponent<lj::Animator>() : nullptr;
    sapi2 = Wiper2 ? Wiper2->GetComponent<lj::Animator>() : nullptr;
}

void wiper::TombolWiper() {
    isWiper = !isWiper;
    VehicleWipers w;
    w.animWiperKiri = sapi1;
    w.animWiperKanan = sapi2;
    w.SuaraWiper = Suara;
    w.RunWipers(isWiper);
}
