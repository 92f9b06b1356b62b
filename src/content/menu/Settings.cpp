// The settings panel: one row of choices each for steering, graphics, traffic, time of
// day and the on-screen controls, and the ads switch.
#include "content/menu/Panels.h"
#include "content/menu/Widgets.h"
#include "common/Keys.h"
#include "content/scenes/Hud.h"
#include "menu/MenuManager.h"

#include <vector>

namespace lj::content::menu {

namespace {

struct Choice {
    const char* name;
    const char* text;
    std::function<void()> fn;
};

// A titled row of equal buttons across the column.
void row(Transform* column, const char* title, float y, std::vector<Choice> choices) {
    textAt("Judul", column, title, 22, kSoft, {0.f, 1.f}, {560.f, 30.f}, {40.f, y}, TextAnchor::MiddleLeft);
    float x = 40.f;
    const float w = (560.f - 10.f * static_cast<float>(choices.size() - 1)) / static_cast<float>(choices.size());
    for (Choice& ch : choices) {
        btn(ch.name, column, ch.text, {0.f, 1.f}, {w, 56.f}, {x, y - 34.f}, kBlue, std::move(ch.fn), 20);
        x += w + 10.f;
    }
}

}  // namespace

Text& buildSettings(MenuManager& mm, Transform* canvas) {
    MenuManager* m = &mm;
    GameObject& settings = fullPanel("CanvasSettings", canvas, kClear);
    GameObject& scol = sideColumn("KolomPengaturan", &settings.transform(), 640.f);
    Transform* sc = &scol.transform();
    textAt("Judul", sc, "PENGATURAN", 48, kGold, {0.f, 1.f}, {560.f, 70.f}, {40.f, -56.f}, TextAnchor::MiddleLeft);
    row(sc, "Kemudi", -130.f,
        {{"TombolSetirTombol", "TOMBOL", [m] { m->SetirTombol(); }},
         {"TombolSetirTilt", "MIRING", [m] { m->SetirTilt(); }},
         {"TombolSetirKiri", "SETIR", [m] { m->SetirKiri(); }}});
    row(sc, "Grafis", -220.f,
        {{"TombolGrafisRendah", "RENDAH", [m] { m->GraphicLow(); }},
         {"TombolGrafisSedang", "SEDANG", [m] { m->GraphicMedium(); }},
         {"TombolGrafisTinggi", "TINGGI", [m] { m->GraphicHigh(); }}});
    row(sc, "Lalu lintas", -310.f,
        {{"TombolLaluLintasSepi", "SEPI", [m] { m->TrafficLow(); }},
         {"TombolLaluLintasSedang", "SEDANG", [m] { m->TrafficMedium(); }},
         {"TombolLaluLintasRamai", "RAMAI", [m] { m->TrafficHigh(); }}});
    row(sc, "Waktu", -400.f,
        {{"TombolSiang", "SIANG", [m] { m->daynight(0); }}, {"TombolMalam", "MALAM", [m] { m->daynight(1); }}});
    // The on-screen wheel, pedals and buttons: shown on touch and hidden a few seconds after
    // the keyboard or a gamepad drives, or held shown or hidden.
    auto kontrol = [m](const char* choice) {
        return [m, choice] {
            PersistentStore::SetString(Keys::KontrolLayar, choice);
            m->PlayAudio();
        };
    };
    row(sc, "Kontrol layar", -490.f,
        {{"TombolKontrolOtomatis", "OTOMATIS", kontrol("Otomatis")},
         {"TombolKontrolTampil", "SELALU", kontrol("Tampil")},
         {"TombolKontrolSembunyi", "TIDAK", kontrol("Sembunyi")}});
    textAt("JudulIklan", sc, "Iklan banner dan layar penuh", 22, kSoft, {0.f, 1.f}, {560.f, 30.f}, {40.f, -580.f},
           TextAnchor::MiddleLeft);
    // The caption is the home texts' to write: it follows the stored switch.
    GameObject& iklan = btn("TombolIklan", sc, "", {0.f, 1.f}, {275.f, 56.f}, {40.f, -614.f}, kGrey, [m] { m->TombolIklan(); }, 20);
    Text& iklanText = label("Label", &iklan.transform(), "", 20, Color::white());
    btn("TombolKembaliPengaturan", sc, "KEMBALI", {0.f, 1.f}, {275.f, 56.f}, {325.f, -614.f}, kGrey,
        [m] { m->TombolHome(); });
    settings.SetActive(false);
    mm.CanvasSettings = settings;
    return iklanText;
}

}  // namespace lj::content::menu
