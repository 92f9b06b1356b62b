// The liveries of the garage: the buttons under the garage's own (the device's pictures,
// the web search, back to the standard paint), the thumbnails panel and the web panel.
// Both panels take the garage column's place and leave the bus on the stand in view, so
// the player sees the picture go on.
#include "content/menu/Panels.h"
#include "content/menu/Widgets.h"
#include "menu/GalleryAndroid.h"
#include "menu/MenuManager.h"
#include "menu/WebView.h"
#include "platform/render/Display.h"

namespace lj::content::menu {

namespace {

// One thumbnail: a pressable picture in a frame.
Prefab thumbnailItem() {
    // The prefab holds a function that builds a new thumbnail under the given parent. It captures
    // nothing, so it can still be run long after the panel builder has returned.
    return Prefab{"Kuda", [](Transform* parent) -> GameObject& {
                      GameObject& g = CreateWidget("Kuda", parent);
                      RectTransform& rt = place(g, {0.f, 1.f}, {136.f, 136.f}, {0.f, 0.f});
                      // Set after place(), so the centre is the pivot that stands: whoever moves a
                      // thumbnail moves its middle, not its corner.
                      rt.pivot = {0.5f, 0.5f};
                      Image& frame = g.AddComponent<Image>();
                      frame.color = kCard;
                      g.AddComponent<Button>();
                      GameObject& pic = CreateWidget("Gambar", &g.transform());
                      place(pic, {0.5f, 0.5f}, {128.f, 128.f}, {0.f, 0.f});
                      RawImage& raw = pic.AddComponent<RawImage>();
                      raw.color = Color(1.f, 1.f, 1.f, 0.15f);  // a faint square until the picture arrives
                      // The button sits on the frame, so the picture lets taps through to it. The
                      // picture is 128 in a frame of 136, which leaves a border of 4 on each side.
                      raw.raycastTarget = false;
                      return g;
                  }};
}

}  // namespace

// mm.CanvasGarage has to be set before this runs, with its column already in it, because the
// buttons that open both panels are added there. Without it the panels are still built, but
// nothing here opens them.
void buildLiveryPanels(MenuManager& mm, Transform* canvas) {
    MenuManager* m = &mm;
    Ref<GameObject> garage = mm.CanvasGarage;

    // ---- the device's pictures
    GameObject& gal = fullPanel("CanvasLivery", canvas, kClear);
    GameObject& gcol = sideColumn("KolomLivery", &gal.transform(), 560.f);
    Transform* g = &gcol.transform();
    textAt("Judul", g, "LIVERY", 52, kGold, {0.f, 1.f}, {480.f, 70.f}, {40.f, -60.f}, TextAnchor::MiddleLeft);
    Text& count = textAt("JumlahGambar", g, "", 20, kSoft, {0.f, 1.f}, {480.f, 30.f}, {40.f, -112.f}, TextAnchor::MiddleLeft);
    textAt("Petunjuk", g, "Pilih gambar dari folder Gambar untuk dicat di bus.", 18, kSoft, {0.f, 1.f}, {480.f, 30.f},
           {40.f, -142.f}, TextAnchor::MiddleLeft);
    GameObject& holder = CreateWidget("Konten", g);
    place(holder, {0.f, 1.f}, {450.f, 450.f}, {55.f, -172.f});
    GalleryAndroid& ga = gal.AddComponent<GalleryAndroid>();
    GalleryAndroid* gp = &ga;
    ga.contentHolder = holder;
    ga.jumlahGambar = count;
    ga.Kuda = thumbnailItem();
    ga.menu = mm;
    // Three cells of 150 fill the 450 by 450 holder exactly, and a frame of 136 leaves 14 between
    // neighbours. Changing the cell size or the counts means resizing the holder too.
    ga.columns = 3;
    ga.rows = 3;
    ga.cellSize = 150.f;
    btn("TombolHalamanSebelum", g, "<", {0.f, 0.f}, {110.f, 60.f}, {40.f, 40.f}, kGrey, [gp] { gp->Halaman(-1); }, 30);
    btn("TombolHalamanBerikut", g, ">", {0.f, 0.f}, {110.f, 60.f}, {160.f, 40.f}, kGrey, [gp] { gp->Halaman(1); }, 30);
    Ref<GameObject> galRef = gal;
    // Closing is the reverse of the garage's opening buttons: this panel goes off and the garage
    // comes back on. Each reference is tested at the click, so one that no longer holds an object
    // is skipped.
    btn("TombolTutupLivery", g, "KEMBALI", {0.f, 0.f}, {230.f, 60.f}, {290.f, 40.f}, kGrey, [m, galRef, garage] {
        if (galRef) galRef->SetActive(false);
        if (garage) garage->SetActive(true);
        m->PlayAudio();
    });
    gal.SetActive(false);

    // ---- the web search
    GameObject& web = fullPanel("CanvasWebView", canvas, kClear);
    GameObject& wcol = sideColumn("KolomWeb", &web.transform(), 560.f);
    Transform* w = &wcol.transform();
    textAt("Judul", w, "LIVERY DARI WEB", 44, kGold, {0.f, 1.f}, {480.f, 70.f}, {40.f, -60.f}, TextAnchor::MiddleLeft);
    // The numbered steps can be wider than the 480 column, so wrapping is set on the text that
    // textAt returns.
    textAt("Petunjuk", w,
           "1. Tekan CARI: pencarian gambar terbuka di browser.\n2. Salin alamat gambar yang kamu suka.\n"
           "3. Tekan TEMPEL ALAMAT: gambar dicat di bus.",
           18, kSoft, {0.f, 1.f}, {480.f, 90.f}, {40.f, -130.f}, TextAnchor::MiddleLeft)
        .horizontalOverflow = HorizontalWrapMode::Wrap;
    WebView& wv = web.AddComponent<WebView>();
    WebView* wp = &wv;
    // The function is handed over, not its result, so the clipboard is read when the web view
    // calls it and not while the menu is being built.
    wv.clipboard = [] { return Display::GetClipboardText(); };
    btn("TombolCariWeb", w, "CARI DI BROWSER", {0.f, 1.f}, {480.f, 70.f}, {40.f, -240.f}, kBlue, [wp, m] {
        wp->BrowseWeb();
        m->PlayAudio();
    }, 24);
    GameObject& field = card("KolomAlamat", w, {0.f, 1.f}, {480.f, 70.f}, {40.f, -330.f}, kCard);
    Text& address = textAt("AlamatGambar", &field.transform(), "Alamat gambar tampil di sini", 16, kSoft, {0.5f, 0.5f}, {460.f, 60.f},
                           {0.f, 0.f}, TextAnchor::MiddleLeft);
    address.horizontalOverflow = HorizontalWrapMode::Wrap;
    wv.inputcurrent = address;
    // The field opens with a hint in the soft colour. White is the colour for a pasted address, so
    // the two can be told apart.
    wv.pastedColor = Color::white();
    btn("TombolTempelAlamat", w, "TEMPEL ALAMAT", {0.f, 1.f}, {480.f, 70.f}, {40.f, -420.f}, kGreen, [wp, m] {
        wp->TempelAlamat();
        m->PlayAudio();
    }, 24);
    Ref<GameObject> webRef = web;
    btn("TombolTutupWeb", w, "KEMBALI", {0.f, 0.f}, {230.f, 60.f}, {290.f, 40.f}, kGrey, [m, webRef, garage] {
        if (webRef) webRef->SetActive(false);
        if (garage) garage->SetActive(true);
        m->PlayAudio();
    });
    web.SetActive(false);
    // Stored before the early return below, so the manager has the web view even when the garage
    // column isn't found.
    mm.webView = wv;

    // ---- the garage's livery buttons
    Transform* gc = garage ? garage->transform().Find("KolomGarasi") : nullptr;
    if (!gc) return;
    // Makes a click handler for the panel it is given: open(galRef) returns a function that hides
    // the garage, shows the picture panel and plays the sound. The handler holds its own copies,
    // so it stays usable after this builder returns.
    auto open = [m, garage](Ref<GameObject> panel) {
        return [m, garage, panel] {
            if (garage) garage->SetActive(false);
            if (panel) panel->SetActive(true);
            m->PlayAudio();
        };
    };
    btn("TombolGaleriLivery", gc, "GALERI", {0.f, 1.f}, {150.f, 60.f}, {40.f, -536.f}, kBlue, open(galRef), 20);
    btn("TombolWebLivery", gc, "WEB", {0.f, 1.f}, {150.f, 60.f}, {205.f, -536.f}, kBlue, open(webRef), 20);
    // Going back to the standard paint needs no panel, so the garage stays up. The three buttons
    // of 150 stand 165 apart, at 40, 205 and 370, which leaves gaps of 15.
    btn("TombolResetLivery", gc, "STANDAR", {0.f, 1.f}, {150.f, 60.f}, {370.f, -536.f}, kGrey, [m] {
        m->ResetLivery();
        m->PlayAudio();
    }, 20);
}

}  // namespace lj::content::menu
