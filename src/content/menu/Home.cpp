// The home panel: the title, the next route's card, the main buttons, the balance, and the
// caption under the bus on the stand.
#include "content/menu/Panels.h"
#include "content/menu/Widgets.h"
#include "menu/MenuManager.h"

namespace lj::content::menu {

// Builds the panel under the canvas and leaves the texts that change later in two places: the
// balance and the bus caption in mm, the route card's two texts in the returned HomePanel as plain
// pointers. The button handlers keep a copy of the manager's address, so it has to outlive them.
HomePanel buildHome(MenuManager& mm, Transform* canvas) {
    MenuManager* m = &mm;
    GameObject& home = fullPanel("CanvasHome", canvas, kClear);
    Transform* h = &home.transform();
    GameObject& shade = CreateWidget("Bayang", h);
    {
        RectTransform& rt = *shade.GetComponent<RectTransform>();
        // Both x anchors sit on the left edge, so sizeDelta.x is a true width of 560. The y
        // anchors span the parent, so a sizeDelta.y of 0 means full height at every screen size.
        rt.anchorMin = {0.f, 0.f};
        rt.anchorMax = {0.f, 1.f};
        rt.pivot = {0.f, 0.5f};
        rt.sizeDelta = {560.f, 0.f};
        Image& i = shade.AddComponent<Image>();
        i.color = Color(0.02f, 0.03f, 0.05f, 0.55f);
        // The shade is only a backdrop for the column and must not catch taps.
        i.raycastTarget = false;
    }
    mm.Judul = textAt("Judul", h, "", 66, kGold, {0.f, 1.f}, {520.f, 84.f}, {40.f, -60.f}, TextAnchor::MiddleLeft);
    textAt("Slogan", h, "Bus antar kota di Pulau Jawa", 24, kSoft, {0.f, 1.f}, {520.f, 36.f}, {42.f, -140.f},
           TextAnchor::MiddleLeft);

    HomePanel out;
    GameObject& rute = card("KartuRute", h, {0.f, 1.f}, {470.f, 120.f}, {40.f, -196.f}, kCard);
    textAt("Keterangan", &rute.transform(), "RUTE BERIKUTNYA", 16, kSoft, {0.f, 1.f}, {430.f, 26.f}, {20.f, -10.f},
           TextAnchor::MiddleLeft);
    out.rute = &textAt("TeksRute", &rute.transform(), "", 32, Color::white(), {0.f, 1.f}, {440.f, 44.f}, {20.f, -38.f},
                       TextAnchor::MiddleLeft);
    out.bus = &textAt("TeksBus", &rute.transform(), "", 20, kGold, {0.f, 1.f}, {440.f, 30.f}, {20.f, -82.f},
                      TextAnchor::MiddleLeft);

    // The rows share the route card's 470 width: two buttons of 230 with a gap of 10 start at 40
    // and 280, three of 150 start at 40, 200 and 360, and both rows end at 510, inside the 560
    // shade.
    btn("TombolPlay", h, "MAIN", {0.f, 1.f}, {470.f, 112.f}, {40.f, -334.f}, kPlay, [m] { m->TombolPlay(); }, 52);
    btn("TombolGarage", h, "GARASI", {0.f, 1.f}, {230.f, 64.f}, {40.f, -464.f}, kBlue, [m] { m->TombolGarage(); });
    btn("TombolMap", h, "PETA", {0.f, 1.f}, {230.f, 64.f}, {280.f, -464.f}, kBlue, [m] { m->TombolMap(); });
    btn("TombolSettings", h, "PENGATURAN", {0.f, 1.f}, {230.f, 64.f}, {40.f, -538.f}, kGrey, [m] { m->TombolSettings(); });
    btn("TombolAbout", h, "TENTANG", {0.f, 1.f}, {230.f, 64.f}, {280.f, -538.f}, kGrey, [m] { m->TombolAbout(); });
    btn("TombolMP3", h, "MUSIK", {0.f, 1.f}, {150.f, 56.f}, {40.f, -612.f}, kGrey, [m] { m->TombolMP3(); }, 20);
    btn("TombolVideo", h, "VIDEO", {0.f, 1.f}, {150.f, 56.f}, {200.f, -612.f}, kGrey, [m] { m->TombolVideo(); }, 20);
    btn("TombolGallery", h, "GALERI", {0.f, 1.f}, {150.f, 56.f}, {360.f, -612.f}, kGrey, [m] { m->TombolGallery(); }, 20);

    GameObject& uang = card("KartuUang", h, {1.f, 1.f}, {280.f, 60.f}, {-24.f, -56.f}, kCard);
    textAt("Rp", &uang.transform(), "Rp", 24, kSoft, {0.f, 0.5f}, {60.f, 50.f}, {16.f, 0.f}, TextAnchor::MiddleLeft);
    // Right-aligned against the card's right side, so a longer amount grows leftwards, towards the
    // fixed "Rp".
    mm.Uang = textAt("Uang", &uang.transform(), "0", 30, kGold, {1.f, 0.5f}, {200.f, 50.f}, {-16.f, 0.f},
                     TextAnchor::MiddleRight);

    // The stand's caption: the bus's name and price under it.
    GameObject& caption = CreateWidget("KeteranganBus", h);
    place(caption, {0.68f, 0.f}, {560.f, 110.f}, {0.f, 28.f});
    mm.vehicleNameText = textAt("NamaBus", &caption.transform(), "", 38, Color::white(), {0.5f, 1.f}, {560.f, 56.f},
                                {0.f, 0.f});
    // The label is right-aligned and the amount after it left-aligned, so they meet near the
    // caption's middle and an amount of any length starts right after "Rp".
    mm.vehiclePriceLabel = textAt("HargaLabel", &caption.transform(), "Harga  Rp", 22, kSoft, {0.5f, 0.f},
                                  {200.f, 44.f}, {-104.f, 6.f}, TextAnchor::MiddleRight);
    mm.vehiclePriceText = textAt("HargaBus", &caption.transform(), "", 28, kGold, {0.5f, 0.f}, {220.f, 44.f},
                                 {120.f, 6.f}, TextAnchor::MiddleLeft);
    mm.vehicleOwnedText = textAt("DimilikiBus", &caption.transform(), "Dimiliki", 28, kGold, {0.5f, 0.f},
                                 {400.f, 44.f}, {0.f, 6.f});
    // The owned text lies on the same strip as the price label and amount, so showing it together
    // with them would overprint. It starts hidden.
    mm.vehicleOwnedText->gameObject().SetActive(false);
    mm.CanvasHome = home;
    return out;
}

}  // namespace lj::content::menu
