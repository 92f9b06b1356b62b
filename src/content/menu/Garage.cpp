// The garage panel (browse, buy, select, free bus and money for a video, reset) and its
// three dialogs: not enough money, reset everything, buy this bus.
#include "content/menu/Panels.h"
#include "content/menu/Widgets.h"
#include "menu/MenuManager.h"
#include "vehicle/Wiper.h"

namespace lj::content::menu {

namespace {

// Makes a hidden dialog: a black backdrop at 0.6 opacity with a centred box holding title and
// body. The caller adds the buttons afterwards through boxOf, which takes the backdrop's first
// child, so nothing may be parented to the backdrop ahead of the box.
GameObject& dialog(Transform* canvas, const char* name, const std::string& title, const std::string& body) {
    GameObject& d = fullPanel(name, canvas, Color(0.f, 0.f, 0.f, 0.6f));
    GameObject& box = card("Kotak", &d.transform(), {0.5f, 0.5f}, {620.f, 320.f}, {0.f, 0.f}, kPanel);
    textAt("Judul", &box.transform(), title, 36, Color::white(), {0.5f, 1.f}, {580.f, 60.f}, {0.f, -24.f});
    textAt("Isi", &box.transform(), body, 22, kSoft, {0.5f, 0.5f}, {560.f, 90.f}, {0.f, 20.f});
    d.SetActive(false);
    return d;
}

// The dialog's box, where its buttons go.
Transform* boxOf(GameObject& d) { return d.transform().GetChild(0); }

}  // namespace

// Builds the browsing panel first, then the three dialogs as its siblings on the canvas, so a
// dialog can be shown or hidden independently of the garage. All four start hidden and are stored
// in mm. The lambdas keep the plain pointer m, so the MenuManager must outlive the buttons.
void buildGarage(MenuManager& mm, Transform* canvas) {
    MenuManager* m = &mm;
    GameObject& garage = fullPanel("CanvasGarage", canvas, kClear);
    Transform* g = &garage.transform();
    GameObject& gcol = sideColumn("KolomGarasi", g, 560.f);
    Transform* gc = &gcol.transform();
    textAt("Judul", gc, "GARASI", 52, kGold, {0.f, 1.f}, {480.f, 70.f}, {40.f, -60.f}, TextAnchor::MiddleLeft);
    textAt("Petunjuk", gc, "Geser bus dengan panah, beli dengan uang dari setiap rute.", 20, kSoft, {0.f, 1.f},
           {480.f, 60.f}, {40.f, -130.f}, TextAnchor::MiddleLeft)
        .horizontalOverflow = HorizontalWrapMode::Wrap;
    // Shares its position and size with the buy button below, so the two are alternatives and
    // would overlap if both were shown. Neither is hidden here; mm.Play and mm.Buy give the menu
    // the means to switch them.
    mm.Play = btn("TombolPilih", gc, "PILIH BUS INI", {0.f, 1.f}, {480.f, 90.f}, {40.f, -210.f}, kGreen,
                  [m] { m->SelectCar(); }, 30);
    // Only asks for confirmation; BuyCar is called from the yes button of the Konfirmasimobil
    // dialog.
    mm.Buy = btn("TombolBeli", gc, "BELI BUS INI", {0.f, 1.f}, {480.f, 90.f}, {40.f, -210.f}, kPlay,
                 [m] { m->KonfirmasiMobil(); }, 30);
    // Their captions are the menu's to write: they say when the next video is offered.
    GameObject& freeBus = btn("TombolBusGratis", gc, "BUS GRATIS (TONTON VIDEO)", {0.f, 1.f}, {480.f, 60.f},
                              {40.f, -320.f}, kBlue, [m] { m->Freemobil(); }, 20);
    GameObject& freeMoney = btn("TombolUangGratis", gc, "UANG +500 (TONTON VIDEO)", {0.f, 1.f}, {480.f, 60.f},
                                {40.f, -392.f}, kBlue, [m] { m->FreeMoney(); }, 20);
    // The bus is looked up at each tap, not captured, so the button acts on whichever object
    // carries the Player tag at that moment. Without such a bus, or without a wiper on it, the tap
    // does nothing.
    btn("TombolCobaWiper", gc, "COBA WIPER", {0.f, 1.f}, {480.f, 60.f}, {40.f, -464.f}, kGrey, [] {
        if (GameObject* bus = GameObject::FindWithTag("Player"))
            if (auto* w = bus->GetComponent<wiper>()) w->TombolWiper();
    }, 20);
    if (Text* t = freeBus.GetComponentInChildren<Text>(true)) mm.freeVehicleText = *t;
    if (Text* t = freeMoney.GetComponentInChildren<Text>(true)) mm.freeMoneyText = *t;
    // Erases nothing by itself: Hapus runs from the yes button of the Konfirmasi dialog.
    btn("TombolHapus", gc, "HAPUS DATA", {0.f, 0.f}, {230.f, 60.f}, {40.f, 40.f}, kRed, [m] { m->konfirmasi(); }, 20);
    btn("TombolKembaliGarasi", gc, "KEMBALI", {0.f, 0.f}, {230.f, 60.f}, {290.f, 40.f}, kGrey, [m] { m->TombolHome(); });
    // The arrows hang on the panel, not on the column: this one starts just right of the panel's
    // centre and the next one sits at the right edge, so they flank the right half.
    btn("TombolPrev", g, "<", {0.5f, 0.5f}, {80.f, 110.f}, {20.f, 30.f}, kGrey, [m] { m->PrevCar(); }, 44);
    btn("TombolNext", g, ">", {1.f, 0.5f}, {80.f, 110.f}, {-30.f, 30.f}, kGrey, [m] { m->NextCar(); }, 44);
    garage.SetActive(false);
    mm.CanvasGarage = garage;

    // The amounts in this text and in the reset dialog are fixed wording, so they must be edited
    // by hand if the real sums change.
    GameObject& shop = dialog(canvas, "Shop", "Uang belum cukup", "Tonton satu video untuk mendapat Rp 500,\natau jalankan rute lagi.");
    // The lambdas outlive this function, so they hold copies of these Refs and test them before
    // each use.
    Ref<GameObject> shopRef = shop, garageRef = garage;
    GameObject& watch = btn("TombolTontonIklan", boxOf(shop), "TONTON +500", {0.5f, 0.f}, {260.f, 64.f},
                            {-140.f, 30.f}, kGreen, [m] { m->FreeMoney(); });
    if (Text* t = watch.GetComponentInChildren<Text>(true)) mm.shopMoneyText = *t;  // the panel starts hidden
    // Closing also brings the garage panel back, whereas the watch button only calls FreeMoney and
    // leaves the dialog's visibility alone.
    btn("TombolTutupShop", boxOf(shop), "TUTUP", {0.5f, 0.f}, {260.f, 64.f}, {140.f, 30.f}, kGrey, [shopRef, garageRef, m] {
        if (shopRef) shopRef->SetActive(false);
        if (garageRef) garageRef->SetActive(true);
        m->PlayAudio();
    });
    mm.Shop = shop;

    GameObject& konf = dialog(canvas, "Konfirmasi", "Hapus semua data?", "Uang kembali ke 1.000 dan semua bus\nyang sudah dibeli hilang.");
    Ref<GameObject> konfRef = konf;
    btn("TombolYaHapus", boxOf(konf), "YA, HAPUS", {0.5f, 0.f}, {260.f, 64.f}, {-140.f, 30.f}, kRed, [m, konfRef] {
        m->Hapus();
        if (konfRef) konfRef->SetActive(false);
    });
    btn("TombolBatalHapus", boxOf(konf), "BATAL", {0.5f, 0.f}, {260.f, 64.f}, {140.f, 30.f}, kGrey, [konfRef] {
        if (konfRef) konfRef->SetActive(false);
    });
    mm.Konfirmasi = konf;

    GameObject& konfm = dialog(canvas, "Konfirmasimobil", "Beli bus ini?", "Harganya dipotong dari uangmu.");
    Ref<GameObject> konfmRef = konfm;
    // The dialog is hidden before BuyCar runs, so it does not cover anything that call may put on
    // screen. The reset dialog works the other way round, calling Hapus first.
    btn("TombolYaBeli", boxOf(konfm), "YA, BELI", {0.5f, 0.f}, {260.f, 64.f}, {-140.f, 30.f}, kPlay, [m, konfmRef] {
        if (konfmRef) konfmRef->SetActive(false);
        m->BuyCar();
    });
    btn("TombolBatalBeli", boxOf(konfm), "BATAL", {0.5f, 0.f}, {260.f, 64.f}, {140.f, 30.f}, kGrey, [konfmRef] {
        if (konfmRef) konfmRef->SetActive(false);
    });
    mm.Konfirmasimobil = konfm;
}

}  // namespace lj::content::menu
