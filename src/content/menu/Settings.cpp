// The settings panel: one row of choices each for steering, graphics, traffic, time of
// day and the on-screen controls, and the ads switch.
#include "common/Keys.h"
#include "content/menu/Panels.h"
#include "content/menu/Widgets.h"
#include "content/scenes/Hud.h"
#include "menu/ChoiceMarks.h"
#include "menu/MenuManager.h"

#include <vector>

namespace lj::content::menu {

namespace {

struct Choice {
    const char* name;
    const char* text;
    const char* value;  // what the button stores under the row's key
    std::function<void()> fn;
    bool byDefault = false;  // the choice in force while nothing is stored
};

// A titled row of equal buttons across the column; each is marked while its value is stored.
void row(ChoiceMarks& marks, Transform* column, const char* title, float y, std::string_view key, bool number,
         std::vector<Choice> choices) {
    textAt("Judul", column, title, 22, kSoft, {0.f, 1.f}, {560.f, 30.f}, {40.f, y}, TextAnchor::MiddleLeft);
    float x = 40.f;
    const float w = (560.f - 10.f * static_cast<float>(choices.size() - 1)) / static_cast<float>(choices.size());
    for (Choice& ch : choices) {
        GameObject& b = btn(ch.name, column, ch.text, {0.f, 1.f}, {w, 56.f}, {x, y - 34.f}, kBlue, std::move(ch.fn), 20);
        if (Image* i = b.GetComponent<Image>())
            marks.marks.push_back({*i, std::string(key), ch.value, number, ch.byDefault});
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
    ChoiceMarks& marks = settings.AddComponent<ChoiceMarks>();
    marks.other = kBlue;
    marks.chosen = Color(0.9f, 0.62f, 0.12f, 1.f);
    // The defaults are the trip's: the wheel, medium graphics and traffic, daytime, and the
    // on-screen controls following the last way of driving.
    row(marks, sc, "Kemudi", -130.f, Keys::Setir, false,
        {{"TombolSetirTombol", "TOMBOL", "Tombol", [m] { m->SetirTombol(); }},
         {"TombolSetirTilt", "MIRING", "Tilt", [m] { m->SetirTilt(); }},
         {"TombolSetirKiri", "SETIR", "Kiri", [m] { m->SetirKiri(); }, true}});
    row(marks, sc, "Grafis", -220.f, Keys::Graphic, false,
        {{"TombolGrafisRendah", "RENDAH", "Low", [m] { m->GraphicLow(); }},
         {"TombolGrafisSedang", "SEDANG", "Medium", [m] { m->GraphicMedium(); }, true},
         {"TombolGrafisTinggi", "TINGGI", "High", [m] { m->GraphicHigh(); }}});
    row(marks, sc, "Lalu lintas", -310.f, Keys::Traffic, false,
        {{"TombolLaluLintasSepi", "SEPI", "Low", [m] { m->TrafficLow(); }},
         {"TombolLaluLintasSedang", "SEDANG", "Medium", [m] { m->TrafficMedium(); }, true},
         {"TombolLaluLintasRamai", "RAMAI", "High", [m] { m->TrafficHigh(); }}});
    row(marks, sc, "Waktu", -400.f, Keys::DayNight, true,
        {{"TombolSiang", "SIANG", "0", [m] { m->daynight(0); }, true},
         {"TombolMalam", "MALAM", "1", [m] { m->daynight(1); }}});
    // The on-screen wheel, pedals and buttons: shown on touch and hidden a few seconds after
    // the keyboard or a gamepad drives, or held shown or hidden.
    auto kontrol = [m](const char* choice) {
        return [m, choice] {
            PersistentStore::SetString(Keys::KontrolLayar, choice);
            m->PlayAudio();
        };
    };
    row(marks, sc, "Kontrol layar", -490.f, Keys::KontrolLayar, false,
        {{"TombolKontrolOtomatis", "OTOMATIS", "Otomatis", kontrol("Otomatis"), true},
         {"TombolKontrolTampil", "SELALU", "Tampil", kontrol("Tampil")},
         {"TombolKontrolSembunyi", "TIDAK", "Sembunyi", kontrol("Sembunyi")}});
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
