#pragma once
// The trip's pause: Esc, the gamepad's start button, the pause button or the window going
// to the background opens the pause panel. While it shows, the game clock stands still
// (physics, routines, fades and timers with it) and every sound is held; resuming gives
// both back as they were. From the panel the player resumes, changes the settings (the
// menu's choices, written to the same keys), restarts from the trip's origin or goes back
// to the menu the way the heads-up MENU button does.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

#include <span>
#include <string_view>
#include <vector>

class GameManager;

// One choice of the settings page: the saved key, the value it writes and the button's text.
struct PauseChoice {
    std::string_view key;
    std::string_view value;  // text keys hold the text, the int keys hold a number
    std::string_view label;
    std::string_view row;     // the row's title
};

class TripPause : public lj::Behaviour {
public:
    lj::Ref<GameManager> gameManager;
    lj::Ref<lj::GameObject> panel;     // the pause panel
    lj::Ref<lj::GameObject> main;      // its first page: resume, settings, restart, menu
    lj::Ref<lj::GameObject> settings;  // its settings page
    // The settings buttons, one per choice of choices(), in that order; the current choice
    // of each row is tinted.
    std::vector<lj::Ref<lj::Image>> choiceButtons;

    static std::span<const PauseChoice> choices();

    void Pause();
    void Resume();
    void Toggle();
    bool paused() const { return paused_; }
    void ShowSettings();
    void HideSettings();
    void Choose(std::size_t choice);
    void Restart();     // from the trip's origin
    void BackToMenu();  // the MENU button's way, interstitial included

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDisable() override;
    std::span<const lj::Operation> operations() const override;

private:
    void Release();  // gives back the clock and the sound
    void Tint();

    bool paused_ = false;
    float timeScale_ = 1.f;  // the clock's rate when the pause began
    // The heads-up panels hidden behind the pause, shown again on resume.
    std::vector<lj::Ref<lj::GameObject>> hidden_;
};
