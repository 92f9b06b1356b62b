// What lies over every panel: the fade the menu darkens on leaving, and the loading panel
// with its bar over the fade.
#include "content/menu/Panels.h"
#include "content/menu/Widgets.h"
#include "menu/MenuManager.h"

namespace lj::content::menu {

// Makes two canvases of their own, sorted at 10 and 20, so that the loading screen draws above the
// fade. They start hidden in different ways: the fade stays active at zero alpha, while the
// loading canvas is switched off as a whole. The MenuManager receives both, and the bar, to drive
// later.
void buildOverlays(MenuManager& mm) {
    GameObject& fadeCanvas = GameObject::Create("CanvasFade");
    fadeCanvas.AddComponent<Canvas>().sortingOrder = 10;
    // Opaque black is passed because fullPanel adds no Image for a clear colour, and the next line
    // needs one; the alpha drops to zero afterwards.
    GameObject& fade = fullPanel("screenFade", &fadeCanvas.transform(), Color(0.f, 0.f, 0.f, 1.f));
    Image& fadeImg = *fade.GetComponent<Image>();
    fadeImg.color = Color(0.f, 0.f, 0.f, 0.f);
    // The invisible image covers the screen and would otherwise catch the taps meant for the
    // panels.
    fadeImg.raycastTarget = false;
    mm.screenFade = fadeImg;

    GameObject& loading = GameObject::Create("CanvasLoading");
    loading.AddComponent<Canvas>().sortingOrder = 20;
    fullPanel("Latar", &loading.transform(), Color(0.03f, 0.05f, 0.08f, 1.f));
    textAt("Judul", &loading.transform(), "Lintas Jawa", 64, Color::white(), {0.5f, 0.5f}, {800.f, 100.f}, {0.f, 80.f});
    textAt("Memuat", &loading.transform(), "Memuat...", 26, kSoft, {0.5f, 0.5f}, {800.f, 50.f}, {0.f, -10.f});
    GameObject& track = CreateWidget("Jalur", &loading.transform());
    place(track, {0.5f, 0.5f}, {640.f, 18.f}, {0.f, -70.f});
    track.AddComponent<Image>().color = Color(0.2f, 0.22f, 0.25f, 1.f);
    GameObject& barGo = CreateWidget("loadingBar", &track.transform());
    barGo.GetComponent<RectTransform>()->Stretch();
    Image& barImg = barGo.AddComponent<Image>();
    barImg.color = Color(1.f, 0.78f, 0.15f, 1.f);
    // The bar is stretched over the whole track, so fillAmount, not its size, sets how much shows.
    barImg.type = ImageType::Filled;
    barImg.fillAmount = 0.f;
    loading.SetActive(false);
    mm.CanvasLoading = loading;
    mm.loadingBar = barImg;
}

}  // namespace lj::content::menu
