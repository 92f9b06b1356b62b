// The about panel: title, version, developer, publisher, links, the publisher's other games.
#include "content/menu/Panels.h"
#include "content/menu/Widgets.h"
#include "menu/MenuManager.h"

#include <string>

namespace lj::content::menu {

// Builds the panel under the canvas and hands it, with its four empty texts, to MenuManager
// through the mm fields; nothing here fills those texts. The button lambdas outlive this call and
// keep the plain pointer m, so the MenuManager must stay at the same address for as long as the
// buttons can be tapped.
void buildAbout(MenuManager& mm, Transform* canvas) {
    MenuManager* m = &mm;
    GameObject& about = fullPanel("CanvasAbout", canvas, kClear);
    GameObject& acol = sideColumn("KolomTentang", &about.transform(), 600.f);
    Transform* ac = &acol.transform();
    mm.DataJudul = textAt("DataJudul", ac, "", 46, kGold, {0.f, 1.f}, {520.f, 64.f}, {40.f, -56.f}, TextAnchor::MiddleLeft);
    mm.DataVersi = textAt("DataVersi", ac, "", 22, kSoft, {0.f, 1.f}, {520.f, 32.f}, {42.f, -120.f}, TextAnchor::MiddleLeft);
    textAt("LabelDeveloper", ac, "Pengembang", 18, kSoft, {0.f, 1.f}, {200.f, 28.f}, {42.f, -166.f}, TextAnchor::MiddleLeft);
    mm.Developer = textAt("Developer", ac, "", 24, Color::white(), {0.f, 1.f}, {320.f, 28.f}, {230.f, -166.f},
                          TextAnchor::MiddleLeft);
    textAt("LabelPublisher", ac, "Penerbit", 18, kSoft, {0.f, 1.f}, {200.f, 28.f}, {42.f, -200.f}, TextAnchor::MiddleLeft);
    mm.Publisher = textAt("Publisher", ac, "", 24, Color::white(), {0.f, 1.f}, {320.f, 28.f}, {230.f, -200.f},
                          TextAnchor::MiddleLeft);
    btn("TombolInstagram", ac, "INSTAGRAM", {0.f, 1.f}, {255.f, 56.f}, {40.f, -250.f}, kBlue, [m] { m->TombolInstagram(); }, 20);
    btn("TombolYoutube", ac, "YOUTUBE", {0.f, 1.f}, {255.f, 56.f}, {305.f, -250.f}, kBlue, [m] { m->TombolYoutube(); }, 20);
    btn("TombolMore", ac, "GAME LAIN", {0.f, 1.f}, {255.f, 56.f}, {40.f, -316.f}, kBlue, [m] { m->TombolMore(); }, 20);
    btn("TombolRate", ac, "BERI NILAI", {0.f, 1.f}, {255.f, 56.f}, {305.f, -316.f}, kPlay, [m] { m->TombolRate(); }, 20);
    textAt("LabelPromo", ac, "Dari penerbit yang sama", 18, kSoft, {0.f, 1.f}, {520.f, 28.f}, {42.f, -392.f},
           TextAnchor::MiddleLeft);
    // Captions run from 1 to 8 while TombolPromo receives 0 to 7. Steps of 66 leave a gap of 8
    // between buttons 58 wide: i = 0 sits at x 40, i = 7 at 40 + 7 * 66 = 502.
    for (int i = 0; i < 8; ++i) {
        const std::string name = "TombolPromo" + std::to_string(i + 1);
        // i is captured by value, so each button keeps its own index after the loop has ended.
        btn(name.c_str(), ac, std::to_string(i + 1), {0.f, 1.f}, {58.f, 58.f},
            {40.f + static_cast<float>(i) * 66.f, -426.f}, kGrey, [m, i] { m->TombolPromo(i); }, 22);
    }
    // Anchored to the bottom left, unlike the rows above, so it keeps its distance from the lower
    // edge whatever the column's height.
    btn("TombolKembaliTentang", ac, "KEMBALI", {0.f, 0.f}, {255.f, 60.f}, {40.f, 40.f}, kGrey, [m] { m->TombolHome(); });
    about.SetActive(false);
    mm.CanvasAbout = about;
}

}  // namespace lj::content::menu
