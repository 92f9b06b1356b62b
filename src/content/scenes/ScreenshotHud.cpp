/*
 * Builds what a trip screenshot needs and wires it together. Three decorative frames are made on a
 * canvas of their own, and a TemplateManager receives each frame with its title text. A ScreenShot
 * component is then given the HUD's group, the frames' group and a thumbnail image, which is why
 * the frames are built first; the FOTO button calls it. A TakeScreenshot on the same object gets
 * the flash as a prefab. Apart from this, two buttons for the pause page look up the music player
 * at each press.
 */
#include "content/scenes/ScreenshotHud.h"

#include "content/scenes/Hud.h"
#include "media/MP3Manager.h"
#include "media/ScreenShot.h"
#include "media/TakeScreenshot.h"
#include "media/TemplateManager.h"
#include "platform/ui/Ui.h"

namespace lj::content {
namespace {

const Color kGoldFrame(1.f, 0.78f, 0.22f, 1.f);
const Color kNight(0.04f, 0.06f, 0.1f, 0.82f);
const Color kBatikRed(0.62f, 0.12f, 0.08f, 0.95f);
const Color kCream(0.98f, 0.93f, 0.8f, 1.f);

// The size is added to the span between the two anchors, so a zero on a stretched axis means the
// full length: {0, 14} between {0, 1} and {1, 1} is a strip as wide as the parent and 14 high.
GameObject& rect(const char* name, Transform* parent, const Vector2& aMin, const Vector2& aMax, const Vector2& size,
                 const Vector2& pos, const Color& c) {
    GameObject& g = CreateWidget(name, parent);
    RectTransform& rt = *g.GetComponent<RectTransform>();
    rt.anchorMin = aMin;
    rt.anchorMax = aMax;
    // The pivot is the middle of the anchors, so a strip on an edge grows inwards from it. Anchors
    // {0, 1} and {1, 1} give the pivot {0.5, 1}: the strip hangs from the top edge and needs no
    // offset.
    rt.pivot = {(aMin.x + aMax.x) * 0.5f, (aMin.y + aMax.y) * 0.5f};
    rt.sizeDelta = size;
    rt.anchoredPosition = pos;
    Image& i = g.AddComponent<Image>();
    i.color = c;
    i.raycastTarget = false;
    return g;
}

// Made empty. Each frame builder passes the text on through its `judul` reference, so that
// TemplateManager holds it.
Text& title(Transform* parent, const Vector2& anchor, const Vector2& size, const Vector2& offset, int fontSize,
            const Color& c, TextAnchor align) {
    Text& t = label("DataJudul", parent, "", fontSize, c, align);
    t.GetComponent<RectTransform>()->Anchor(anchor, size, offset);
    t.raycastTarget = false;
    return t;
}

// 1: a gold border with the title on a dark plate at the bottom left.
GameObject& frameGold(Transform* parent, Ref<Text>& judul) {
    GameObject& f = CreateWidget("Template1", parent);
    f.GetComponent<RectTransform>()->Stretch();
    Transform* t = &f.transform();
    rect("Atas", t, {0.f, 1.f}, {1.f, 1.f}, {0.f, 14.f}, {0.f, 0.f}, kGoldFrame);
    rect("Bawah", t, {0.f, 0.f}, {1.f, 0.f}, {0.f, 14.f}, {0.f, 0.f}, kGoldFrame);
    rect("Kiri", t, {0.f, 0.f}, {0.f, 1.f}, {14.f, 0.f}, {0.f, 0.f}, kGoldFrame);
    rect("Kanan", t, {1.f, 0.f}, {1.f, 1.f}, {14.f, 0.f}, {0.f, 0.f}, kGoldFrame);
    GameObject& plate = rect("Plat", t, {0.f, 0.f}, {0.f, 0.f}, {420.f, 76.f}, {0.f, 0.f}, kNight);
    // Moves the plate in from the corner: the border is 14 thick and the plate starts at 34, which
    // leaves 20 of the picture showing between them.
    plate.GetComponent<RectTransform>()->Anchor({0.f, 0.f}, {420.f, 76.f}, {34.f, 34.f});
    judul = title(&plate.transform(), {0.5f, 0.5f}, {400.f, 60.f}, {0.f, 0.f}, 40, kGoldFrame, TextAnchor::MiddleCenter);
    return f;
}

// 2: a ticket: dark bands above and below, the title above and the line's words below.
GameObject& frameTicket(Transform* parent, Ref<Text>& judul) {
    GameObject& f = CreateWidget("Template2", parent);
    f.GetComponent<RectTransform>()->Stretch();
    Transform* t = &f.transform();
    GameObject& top = rect("PitaAtas", t, {0.f, 1.f}, {1.f, 1.f}, {0.f, 78.f}, {0.f, 0.f}, kNight);
    GameObject& bottom = rect("PitaBawah", t, {0.f, 0.f}, {1.f, 0.f}, {0.f, 64.f}, {0.f, 0.f}, kNight);
    // Offset by the band's own height, so the line starts where the band ends: from 78 to 82 below
    // the top edge. The lower one does the same with 64.
    rect("GarisAtas", t, {0.f, 1.f}, {1.f, 1.f}, {0.f, 4.f}, {0.f, -78.f}, kCream);
    rect("GarisBawah", t, {0.f, 0.f}, {1.f, 0.f}, {0.f, 4.f}, {0.f, 64.f}, kCream);
    judul = title(&top.transform(), {0.5f, 0.5f}, {900.f, 70.f}, {0.f, 0.f}, 46, kCream, TextAnchor::MiddleCenter);
    Text& line = label("Jalur", &bottom.transform(), "BUS ANTAR KOTA  -  PULAU JAWA", 24, kGoldFrame);
    line.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {900.f, 50.f}, {0.f, 0.f});
    return f;
}

// 3: batik corners (stepped squares in red and cream) and the title on a red ribbon.
GameObject& frameBatik(Transform* parent, Ref<Text>& judul) {
    GameObject& f = CreateWidget("Template3", parent);
    f.GetComponent<RectTransform>()->Stretch();
    Transform* t = &f.transform();
    const Vector2 corners[] = {{0.f, 0.f}, {0.f, 1.f}, {1.f, 0.f}, {1.f, 1.f}};
    for (const Vector2& a : corners) {
        const float sx = a.x > 0.5f ? -1.f : 1.f, sy = a.y > 0.5f ? -1.f : 1.f;  // inwards
        for (int i = 0; i < 3; ++i) {
            // Sizes 120, 84 and 48 in red, cream and red. The largest has to come first, as later
            // siblings are drawn over earlier ones and would otherwise be covered.
            const float s = 120.f - static_cast<float>(i) * 36.f;
            rect("Sudut", t, a, a, {s, s}, {0.f, 0.f}, i % 2 ? kCream : kBatikRed);
        }
        // The dot's pivot is in the corner, so 12 inwards makes it cover 12 to 36 on both axes,
        // the middle of the 48 square.
        rect("Titik", t, a, a, {24.f, 24.f}, {sx * 12.f, sy * 12.f}, kGoldFrame);
    }
    GameObject& ribbon = rect("Pita", t, {0.5f, 1.f}, {0.5f, 1.f}, {520.f, 70.f}, {0.f, -20.f}, kBatikRed);
    rect("TepiPita", &ribbon.transform(), {0.f, 0.f}, {1.f, 0.f}, {0.f, 5.f}, {0.f, 0.f}, kGoldFrame);
    judul = title(&ribbon.transform(), {0.5f, 0.5f}, {500.f, 60.f}, {0.f, 0.f}, 42, kCream, TextAnchor::MiddleCenter);
    return f;
}

// Returns the root, so the canvas and its sheet live and die as one object. Order 30 puts it above
// the frames' canvas, and the sheet takes no touches, so buttons below it still work.
GameObject& flash() {
    GameObject& c = GameObject::Create("Kilat");
    c.AddComponent<Canvas>().sortingOrder = 30;
    GameObject& sheet = CreateWidget("Putih", &c.transform());
    sheet.GetComponent<RectTransform>()->Stretch();
    Image& i = sheet.AddComponent<Image>();
    i.color = Color(1.f, 1.f, 1.f, 0.85f);
    i.raycastTarget = false;
    ScreenFlash& f = c.AddComponent<ScreenFlash>();
    f.group = sheet.AddComponent<CanvasGroup>();
    return c;
}

}  // namespace

void buildScreenshotHud(GameObject& hud, float topBar) {
    // The frames on a canvas of their own over the HUD, seen only while a capture is made.
    GameObject& frames = GameObject::Create("CanvasBingkai");
    frames.AddComponent<Canvas>().sortingOrder = 5;
    GameObject& group = CreateWidget("Bingkai", &frames.transform());
    group.GetComponent<RectTransform>()->Stretch();
    CanvasGroup& frameGroup = group.AddComponent<CanvasGroup>();
    // Two separate switches: the active template says which frame is chosen, this alpha whether it
    // is seen. Choosing a frame therefore shows nothing on the screen by itself.
    frameGroup.setAlpha(0.f);
    // Also covers the ticket's "Jalur" text, which does not turn off its own raycast target.
    frameGroup.blocksRaycasts = false;
    TemplateManager& tm = group.AddComponent<TemplateManager>();
    tm.Template1 = frameGold(&group.transform(), tm.DataJudul1);
    tm.Template2 = frameTicket(&group.transform(), tm.DataJudul2);
    tm.Template3 = frameBatik(&group.transform(), tm.DataJudul3);
    // As built no frame is chosen; the stored choice switches one on.
    tm.Template1->SetActive(false);
    tm.Template2->SetActive(false);
    tm.Template3->SetActive(false);

    // The HUD may already have a group; a second one would split the control of its alpha.
    CanvasGroup* ui = hud.GetComponent<CanvasGroup>();
    if (!ui) ui = &hud.AddComponent<CanvasGroup>();
    Transform* h = &hud.transform();
    GameObject& thumb = CreateWidget("FotoTerakhir", h);
    // The button below starts at 16 under the bar and is 48 high, so 70 leaves a gap of 6. Change
    // the two together.
    thumb.GetComponent<RectTransform>()->Anchor({0.f, 1.f}, {160.f, 90.f}, {12.f, -(topBar + 70.f)});
    Image& ti = thumb.AddComponent<Image>();
    // A screen that is not 16:9 keeps its shape inside the 160 by 90 area.
    ti.preserveAspect = true;
    ti.color = Color(1.f, 1.f, 1.f, 0.f);  // until the first picture
    ti.raycastTarget = false;

    GameObject& shotGo = GameObject::Create("ScreenShot");
    ScreenShot& shot = shotGo.AddComponent<ScreenShot>();
    shot.hideGUI = true;
    shot.ui = *ui;
    shot.template_ = frameGroup;
    shot.screenshot = ti;
    // The button keeps this plain pointer, so the ScreenShot object must live as long as the HUD's
    // button.
    ScreenShot* sp = &shot;
    button("TombolScreenshot", h, "FOTO", {0.f, 1.f}, {100.f, 48.f}, {84.f, -(topBar + 16.f)}, Color(0.14f, 0.42f, 0.78f, 0.95f),
           [sp] { sp->OnSaveScreenshotPress(); });

    TakeScreenshot& quick = shotGo.AddComponent<TakeScreenshot>();
    // The parent passed in is ignored: the flash is a root object with its own canvas.
    quick.blink = Prefab{"Kilat", [](Transform*) -> GameObject& { return flash(); }};
}

void buildPauseMusicButtons(Transform* page, float y) {
    // The player is found when pressed: it exists only once the menu made it.
    auto player = []() -> MP3Manager* {
        // Found by name, so renaming that object makes both buttons do nothing, without an error.
        GameObject* g = GameObject::Find("PemutarMusik");
        return g ? g->GetComponent<MP3Manager>() : nullptr;
    };
    // Centres 214 apart and widths of 205 leave 9 between the two buttons.
    button("TombolMusikJeda", page, "MUSIK  II / >", {0.5f, 0.5f}, {205.f, 56.f}, {-107.f, y}, Color(0.28f, 0.3f, 0.35f, 0.95f),
           [player] {
               MP3Manager* m = player();
               if (!m) return;
               // Whatever state is not Playing leads to Play, not just a pause.
               if (m->state() == MP3Manager::State::Playing) m->Pause();
               else m->Play();
           });
    button("TombolMusikBerikut", page, "LAGU  >|", {0.5f, 0.5f}, {205.f, 56.f}, {107.f, y}, Color(0.28f, 0.3f, 0.35f, 0.95f),
           [player] {
               if (MP3Manager* m = player()) m->NextSong();
           });
}

}  // namespace lj::content
