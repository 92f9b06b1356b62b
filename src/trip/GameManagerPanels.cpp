// The heads-up display's buttons and the screen fades: the parking brake, hiding the
// controls, the map, the way back to the menu, and the one full-screen fade at a time.
#include "trip/GameManager.h"

#include "platform/core/Time.h"

#include <cmath>
#include <utility>

void GameManager::Show(const lj::Ref<lj::GameObject>& g, bool on) {
    if (lj::GameObject* o = g.get()) o->SetActive(on);
}

void GameManager::ToggleParking() {
    ReverseGear = !ReverseGear;
    if (ReverseGear) {
        if (lj::Image* i = ParkingTarget.get()) i->sprite = Parking_On;
        RemStatus = true;
        if (lj::Image* i = IndParkir.get()) i->color = redColor;
    } else {
        if (lj::Image* i = ParkingTarget.get()) i->sprite = Parking_Off;
        RemStatus = false;
        if (lj::Image* i = IndParkir.get()) i->color = originalColor;
    }
}

void GameManager::SembunyiKontrol() {
    const bool wasSet = isKontrol;
    isKontrol = !isKontrol;
    lj::CanvasGroup* g = PanelSembunyi.get();
    if (wasSet) {
        if (g) g->setAlpha(g->alpha() + 1.f);
        Show(Minimap, true);
    } else {
        if (g) g->setAlpha(g->alpha() - 1.f);
        Show(Minimap, false);
    }
}

void GameManager::TampilMap() {
    Show(PanelKontrol, false);
    Show(PanelTopMenu, false);
    Show(PanelMap, true);
}

void GameManager::TutupMap() {
    Show(PanelTopMenu, true);
    Show(PanelKontrol, true);
    Show(PanelMap, false);
}

void GameManager::KembaliKemenu() { LaunchKeSceneAwal(); }

void GameManager::LaunchKeSceneAwal() {
    if (leaving_) return;
    leaving_ = true;
    startRoutine(KeSceneAwal());
}

void GameManager::StartFade(lj::Routine fade) {
    // One fade at a time: two fades pulling the alpha in opposite directions would hold it
    // half way, and two in the same direction would halve the time.
    fade_.stop();
    fade_ = startRoutine(std::move(fade));
}

float GameManager::FadeAlpha() const {
    const lj::Image* i = screenFade.get();
    return i ? i->color.a : 0.f;
}

void GameManager::SetFadeAlpha(float a) {
    if (lj::Image* i = screenFade.get()) i->color.a = std::isfinite(a) ? lj::Mathf::Clamp01(a) : 1.f;
}

lj::Routine GameManager::ScreenFadeOut(float speed) {
    SetFadeAlpha(1.f);
    if (!(speed > 0.f)) co_return;  // a fade that never moves would never end
    float a = 1.f;
    while (a > 0.f) {
        co_await lj::NextFrame{};
        if (!screenFade) co_return;
        a = FadeAlpha() - lj::Time::deltaTime() * speed;
        SetFadeAlpha(a);
    }
}

lj::Routine GameManager::ScreenFadeIn(float speed) {
    SetFadeAlpha(0.f);
    if (!(speed > 0.f)) co_return;
    float a = 0.f;
    while (a < 1.f) {
        co_await lj::NextFrame{};
        if (!screenFade) co_return;
        a = FadeAlpha() + lj::Time::deltaTime() * speed;
        SetFadeAlpha(a);
    }
}
