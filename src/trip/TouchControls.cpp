/*
 * Works out each frame whether the on-screen controls show, from the stored choice, touches and
 * other input. Start and Update settle mode_, shown_ and the hideIn_ countdown, and apply then
 * brings the interface objects in line with them. Folding by hand is kept apart in foldedByHand_,
 * so it survives hiding and showing.
 */
#include "trip/TouchControls.h"

#include "common/Keys.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

#include <cmath>

namespace lj {

namespace {

// Keys held (the mouse's buttons are the pointer, not the keyboard), or a device axis moved:
// the keyboard's arrows and letters, a pad's sticks and triggers.
bool keyboardOrPadUsed() {
    const bool mouse = Input::GetMouseButton(0) || Input::GetMouseButton(1) || Input::GetMouseButton(2);
    // anyKey also reports mouse buttons, so it is ignored while one is held; the axes below still
    // count then.
    if (Input::anyKey() && !mouse) return true;
    // The 0.1 threshold ignores a stick that rests slightly off centre.
    return std::fabs(Input::GetAxisRaw("Horizontal")) > 0.1f || std::fabs(Input::GetAxisRaw("Vertical")) > 0.1f;
}

}  // namespace

TouchControls::Mode TouchControls::ModeFrom(std::string_view stored) {
    if (stored.empty() || stored == "Otomatis") return Mode::Auto;
    if (stored == "Tampil") return Mode::Shown;
    if (stored == "Sembunyi") return Mode::Hidden;
    Debug::LogWarning("TouchControls: unknown stored choice '{}' for the on-screen controls; shown on touch", stored);
    return Mode::Auto;
}

void TouchControls::ToggleFold() {
    // While the controls are hidden the dashboard is folded regardless, so a change made then
    // shows only once they return.
    foldedByHand_ = !foldedByHand_;
    apply();
}

void TouchControls::Start() {
    stored_ = PersistentStore::GetString(Keys::KontrolLayar);
    mode_ = ModeFrom(stored_);
    shown_ = mode_ != Mode::Hidden;
    apply();
}

void TouchControls::Update() {
    // Read each frame: the choice may change while the trip is paused.
    std::string stored = PersistentStore::GetString(Keys::KontrolLayar);
    if (stored != stored_) {
        stored_.swap(stored);
        mode_ = ModeFrom(stored_);
        // Drops a countdown begun under the old choice, which could otherwise hide the controls
        // after a switch back to Auto.
        hideIn_ = -1.f;
        shown_ = mode_ != Mode::Hidden;
    }
    if (mode_ == Mode::Auto) {
        // Tested first, so a touch wins over keys used in the same frame and cancels a pending
        // hide.
        if (Input::touchCount() > 0) {
            shown_ = true;
            hideIn_ = -1.f;
        } else if (shown_ && keyboardOrPadUsed() && hideIn_ < 0.f) {
            // Begins only when no countdown is pending. Further key presses do not restart it, and
            // letting go of the keys does not stop it.
            hideIn_ = hideAfter;
        }
        if (hideIn_ >= 0.f) {
            // Unscaled time keeps the countdown running while the game clock stands still in a
            // pause.
            hideIn_ -= Time::unscaledDeltaTime();
            if (hideIn_ <= 0.f) {
                shown_ = false;
                hideIn_ = -1.f;
            }
        }
    } else {
        shown_ = mode_ == Mode::Shown;
    }
    apply();
}

void TouchControls::apply() {
    if (GameObject* c = controls.get(); c && c->activeSelf() != shown_) c->SetActive(shown_);
    // Only made invisible and untouchable, not deactivated, because the camera decides when these
    // buttons are active.
    if (CanvasGroup* g = looks.get()) {
        g->setAlpha(shown_ ? 1.f : 0.f);
        g->blocksRaycasts = shown_;
        g->interactable = shown_;
    }
    const bool fold = folded();
    if (GameObject* b = dashButtons.get(); b && b->activeSelf() == fold) b->SetActive(!fold);
    // Only the width changes; the height is passed through as it was.
    if (RectTransform* r = dashPanel.get()) r->sizeDelta = Vector2(fold ? foldedWidth : openWidth, r->sizeDelta.get().y);
    if (Text* t = foldLabel.get()) {
        const char want = fold ? '+' : '-';
        // The label is written only when its sign differs, not on every frame.
        if (t->text.size() != 1 || t->text[0] != want) t->text = std::string(1, want);
    }
}

}  // namespace lj
