// The dashboard's buttons: the lamp, door and wiper rules are the vehicle's, these add
// the dashboard's own state (toggles, blinking icons, screens, the click).
#include "trip/GameManager.h"

void GameManager::Tint(const lj::Ref<lj::Image>& i, const lj::Color& c) {
    if (lj::Image* x = i.get()) x->color = c;
}

void GameManager::TombolLampuUtama() {
    isShowing = !isShowing;
    HeadLamps(isShowing);
    Tint(IndLampu, isShowing ? activeColor : originalColor);
}

void GameManager::TombolLampuJauh() {
    HighBeam(true);
    Tint(IndLampuJauh, activeColor);
}

void GameManager::TombolLampuJauhMati() {
    HighBeam(false);
    Tint(IndLampuJauh, originalColor);
}

void GameManager::TombolLampuRem() { BrakeLamps(true); }
void GameManager::TombolLampuRemMati() { BrakeLamps(false); }
void GameManager::TombolLampuMundur() { ReverseLamp(true); }
void GameManager::TombolLampuMundurMati() { ReverseLamp(false); }

// Each side clears the other and the hazard lights when it comes on.
void GameManager::TombolLampuKiri() {
    isKiri = !isKiri;
    Indicators(isKiri, false);
    if (!isKiri) return;
    startRoutine(BlinkKiri());
    isKanan = false;
    isHazard = false;
}

void GameManager::TombolLampuKanan() {
    isKanan = !isKanan;
    Indicators(false, isKanan);
    if (!isKanan) return;
    startRoutine(BlinkKanan());
    isHazard = false;
    isKiri = false;
}

void GameManager::TombolLampuHazard() {
    isHazard = !isHazard;
    Indicators(isHazard, isHazard);
    if (!isHazard) return;
    startRoutine(BlinkHazard());
    isKiri = false;
    isKanan = false;
}

// Each blink checks its flag before every flash, so a routine ends at its first check
// after the flag was cleared; switching off and on within one blink leaves two running.
lj::Routine GameManager::BlinkKiri() {
    while (isKiri) {
        Tint(IndRetingKiri, yellowColor);
        co_await lj::WaitSeconds{0.2f};
        Tint(IndRetingKiri, originalColor);
        co_await lj::WaitSeconds{0.2f};
    }
}

lj::Routine GameManager::BlinkKanan() {
    while (isKanan) {
        Tint(IndRetingKanan, yellowColor);
        co_await lj::WaitSeconds{0.2f};
        Tint(IndRetingKanan, originalColor);
        co_await lj::WaitSeconds{0.2f};
    }
}

lj::Routine GameManager::BlinkHazard() {
    while (isHazard) {
        Tint(IndRetingKiri, yellowColor);
        Tint(IndRetingKanan, yellowColor);
        co_await lj::WaitSeconds{0.2f};
        Tint(IndRetingKiri, originalColor);
        Tint(IndRetingKanan, originalColor);
        co_await lj::WaitSeconds{0.2f};
    }
}

void GameManager::TombolLampuStrobo() {
    isStrobo = !isStrobo;
    Strobe(isStrobo);
}

void GameManager::TombolWiper() {
    isWiper = !isWiper;
    RunWipers(isWiper);
}

void GameManager::TombolGPS() {
    Show(LayarGPS, true);
    Show(CameraGPS, true);
    Show(Layar360, false);
    Show(Camera360, false);
}

void GameManager::Tombol360() {
    Show(LayarGPS, false);
    Show(CameraGPS, false);
    Show(Layar360, true);
    Show(Camera360, true);
}

// The leaves swing in the frame loop.
void GameManager::BukaPintuKiri() {
    rotateKiri = !rotateKiri;
    // The minibus's kerb door is its own pair of leaves; the button works it alike.
    if (PintuAngkot* a = pintuAngkot.get()) a->BukaPintu1();
}
void GameManager::BukaPintuKanan() { rotateKanan = !rotateKanan; }
void GameManager::BukaPintuAtas() { rotateAtas = !rotateAtas; }
void GameManager::BukaPintuBawah() { rotateBawah = !rotateBawah; }

void GameManager::PlaySound() {
    if (lj::AudioSource* s = source.get())
        if (sound) s->PlayOneShot(sound);
}
