/*
 * Stops and restarts the trip's clock and sound, and runs the two pages of the pause panel. Pause
 * records the clock rate and the panels it hides; Release returns clock and sound, and Resume adds
 * the panels and closes the pause. The settings page is driven by one table, kChoices: Choose
 * writes a row's value to the store, and Tint reads the store back to mark the current choices.
 * paused_ guards the pairing, so repeated calls change nothing.
 */
#include "trip/TripPause.h"

#include "common/Keys.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/Ads.h"
#include "platform/store/PersistentStore.h"
#include "trip/GameManager.h"

#include <charconv>

using lj::PersistentStore;

namespace {

// The position is the contract: Choose receives an index into this table and Tint colours
// choiceButtons by the same index. Inserting or moving an entry means changing the buttons to
// match.
constexpr PauseChoice kChoices[] = {
    {Keys::Setir, "Tombol", "TOMBOL", "Kemudi"},     {Keys::Setir, "Tilt", "MIRING", "Kemudi"},
    {Keys::Setir, "Kiri", "SETIR", "Kemudi"},        {Keys::Graphic, "Low", "RENDAH", "Grafis"},
    {Keys::Graphic, "Medium", "SEDANG", "Grafis"},   {Keys::Graphic, "High", "TINGGI", "Grafis"},
    {Keys::Traffic, "Low", "SEPI", "Lalu lintas"},   {Keys::Traffic, "Medium", "SEDANG", "Lalu lintas"},
    {Keys::Traffic, "High", "RAMAI", "Lalu lintas"}, {Keys::DayNight, "0", "SIANG", "Waktu"},
    {Keys::DayNight, "1", "MALAM", "Waktu"},         {Keys::KontrolLayar, "Otomatis", "OTOMATIS", "Kontrol layar"},
    {Keys::KontrolLayar, "Tampil", "SELALU", "Kontrol layar"},
    {Keys::KontrolLayar, "Sembunyi", "TIDAK", "Kontrol layar"},
    {Keys::Iklan, "1", "TAMPIL", "Iklan banner dan layar penuh"},
    {Keys::Iklan, "0", "MATI", "Iklan banner dan layar penuh"},
};

// These two keys are stored as integers; reading and writing must both go through this split.
bool isIntKey(std::string_view key) { return key == Keys::DayNight || key == Keys::Iklan; }

// What a row holds now, as the menu reads it (an empty text key is the row's default).
bool isCurrent(const PauseChoice& c) {
    // Iklan falls back to 1 when nothing is stored, so its "1" button is marked; DayNight below
    // falls back to 0.
    if (c.key == Keys::Iklan) return std::to_string(PersistentStore::GetInt(Keys::Iklan, 1)) == c.value;
    if (isIntKey(c.key)) return std::to_string(PersistentStore::GetInt(c.key, 0)) == c.value;
    const std::string s = PersistentStore::GetString(c.key);
    // Nothing chosen yet: mark the default, so that each text row still shows one current choice.
    if (s.empty()) {
        if (c.key == Keys::Setir) return c.value == "Kiri";
        if (c.key == Keys::KontrolLayar) return c.value == "Otomatis";
        return c.value == "Medium";
    }
    return s == c.value;
}

void show(const lj::Ref<lj::GameObject>& g, bool on) {
    if (lj::GameObject* o = g.get()) o->SetActive(on);
}

}  // namespace

std::span<const PauseChoice> TripPause::choices() { return kChoices; }

void TripPause::Update() {
    if (lj::Input::GetKeyDown("escape") || lj::Input::GetKeyDown("joystick button 7")) {
        // Esc on the settings page goes back to the pause's first page.
        if (paused_ && settings && settings->activeSelf()) HideSettings();
        else Toggle();
    }
    // Something else that ran the clock again (a closing ad) does not end the pause.
    if (paused_ && lj::Time::timeScale() != 0.f) lj::Time::setTimeScale(0.f);
}

void TripPause::OnApplicationPause(bool appPaused) {
    // Coming back to the foreground does not resume; the player does that from the panel.
    if (appPaused) Pause();
}

// Clock and sound are shared by the whole game and would stay stopped if this component went away
// during a pause. The panels are left alone here.
void TripPause::OnDisable() { Release(); }

void TripPause::Toggle() {
    if (paused_) Resume();
    else Pause();
}

void TripPause::Pause() {
    if (paused_) return;
    GameManager* gm = gameManager.get();
    // On the way back to the menu or to a restart the screen is going dark anyway.
    if (gm && gm->leaving()) return;
    paused_ = true;
    // A clock already at 0 is remembered as 1, since restoring 0 would leave the game frozen after
    // resuming. A rate of 0.5 comes back as 0.5.
    timeScale_ = lj::Time::timeScale() > 0.f ? lj::Time::timeScale() : 1.f;
    lj::Time::setTimeScale(0.f);
    lj::AudioSystem::instance().setGamePaused(true);
    hidden_.clear();
    if (gm)
        for (const lj::Ref<lj::GameObject>& g : {gm->PanelTopMenu, gm->PanelKontrol})
            if (g && g->activeSelf()) {
                // Only panels that were showing are noted, so Resume does not open one that was
                // already closed.
                g->SetActive(false);
                hidden_.push_back(g);
            }
    show(panel, true);
    // Each pause opens on the first page, even if the last one ended on the settings.
    show(main, true);
    show(settings, false);
}

void TripPause::Release() {
    if (!paused_) return;
    paused_ = false;
    lj::Time::setTimeScale(timeScale_);
    lj::AudioSystem::instance().setGamePaused(false);
}

void TripPause::Resume() {
    if (!paused_) return;
    // Clears paused_ too; while that is set, Update would force the clock back to 0.
    Release();
    for (const lj::Ref<lj::GameObject>& g : hidden_) show(g, true);
    hidden_.clear();
    show(panel, false);
}

void TripPause::ShowSettings() {
    show(main, false);
    show(settings, true);
    // Done on opening because the stored values may have changed since the buttons were last
    // coloured.
    Tint();
}

void TripPause::HideSettings() {
    show(settings, false);
    show(main, true);
}

void TripPause::Choose(std::size_t i) {
    // The index comes from outside, so one past the table is reported and nothing is written.
    if (i >= std::size(kChoices)) {
        lj::Debug::LogWarning("Pause: no setting {}", i);
        return;
    }
    const PauseChoice& c = kChoices[i];
    if (isIntKey(c.key)) {
        int v = 0;
        // The text is one of the table's own numbers; "1" becomes 1 before it is stored.
        std::from_chars(c.value.data(), c.value.data() + c.value.size(), v);
        PersistentStore::SetInt(c.key, v);
    } else {
        PersistentStore::SetString(c.key, c.value);
    }
    // What the trip can change at once it changes now; the time of day comes with the next trip.
    if (c.key == Keys::Iklan) {
        if (c.value == "1") lj::Ads::ShowBanner(lj::BannerPosition::Top);
        else lj::Ads::HideBanner();
    }
    // The store is written first, as these calls are given no value of their own. Without a
    // GameManager the choice is still saved.
    if (GameManager* gm = gameManager.get()) {
        if (c.key == Keys::Setir) gm->PilihKemudi();
        if (c.key == Keys::Graphic) gm->PilihGraphic();
        if (c.key == Keys::Traffic) {
            // All three traffic groups go off first, so the earlier level cannot stay on beside
            // the new one.
            for (const lj::Ref<lj::GameObject>& t : {gm->TrafficLow, gm->TrafficMedium, gm->TrafficHight}) show(t, false);
            gm->PilihTraffic();
        }
    }
    Tint();
}

void TripPause::Tint() {
    const lj::Color on(0.95f, 0.65f, 0.1f, 0.95f), off(0.12f, 0.4f, 0.75f, 0.9f);
    // Stops at the shorter of the two lists, so a missing button is harmless.
    for (std::size_t i = 0; i < choiceButtons.size() && i < std::size(kChoices); ++i)
        if (lj::Image* img = choiceButtons[i].get()) img->color = isCurrent(kChoices[i]) ? on : off;
}

void TripPause::Restart() {
    // Resuming comes first because fades and routines stand still with the clock, and a trip being
    // left must not stay paused. BackToMenu keeps the same order.
    Resume();
    if (GameManager* gm = gameManager.get()) gm->MulaiUlang();
}

void TripPause::BackToMenu() {
    Resume();
    if (GameManager* gm = gameManager.get()) gm->KembaliKemenu();
}

std::span<const lj::Operation> TripPause::operations() const {
    // The names by which these four can be called; renaming a method does not change its text
    // here.
    static constexpr lj::Operation ops[] = {
        lj::operation<&TripPause::Pause>("Pause"),
        lj::operation<&TripPause::Resume>("Resume"),
        lj::operation<&TripPause::Restart>("Restart"),
        lj::operation<&TripPause::BackToMenu>("BackToMenu"),
    };
    return ops;
}
