/*
 * Builds the trip's dashboard out of widgets and hands references to the live parts to the
 * components that drive them. The lamp symbols are computed per pixel by lampAlpha, while panel,
 * face and dial sprites come from the Hud helpers. buildDashboard works from back to front: click
 * sound, panel, gauge, lamps, buttons, help overlay, then the key and touch components, which need
 * the overlay, button block and panel to exist already. Buttons and help text are both generated
 * from dashKeys(), so a table entry drives the two together. The callbacks keep raw pointers to
 * the game manager, the overlay and the touch component, which must therefore outlive the widgets.
 */
#include "content/scenes/Dashboard.h"

#include "content/audio/Sounds.h"
#include "content/scenes/Hud.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"
#include "trip/ComboGauge.h"
#include "trip/DashboardKeys.h"
#include "trip/GameManager.h"
#include "trip/TouchControls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace lj::content {

namespace {

const Color kFace(0.06f, 0.07f, 0.09f, 0.92f);
const Color kKey(0.2f, 0.22f, 0.26f, 0.92f);
const Color kIdle(0.35f, 0.4f, 0.35f, 1.f);  // the icons' idle colour
// Each button block takes 10 + 3 * 50 + 46 = 206 from its side, leaving 280 - 206 = 74 either side
// of the centre; the gauge's disc has a radius of 0.48 * 150 = 72 and fits between.
constexpr float kOpenWidth = 560.f;    // the panel with its buttons
constexpr float kFoldedWidth = 520.f;  // the gauge and the lamp row, whose icons reach 250 out

// Works byte by byte, so multi-byte characters are not converted as letters. The cast to unsigned
// char is needed because toupper is undefined for negative values.
std::string upper(std::string_view s) {
    std::string o(s);
    for (char& c : o) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return o;
}

// Distance from (u, v) to the segment a-b.
float segment(float u, float v, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    // Projects the point onto the line and clamps to the ends, which gives strokes round caps. The
    // two ends must differ, since their squared distance is the divisor.
    const float t = std::clamp(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy), 0.f, 1.f);
    return std::hypot(u - ax - t * dx, v - ay - t * dy);
}
float soft(float d, float r) { return std::clamp((r - d) / 0.025f + 0.5f, 0.f, 1.f); }

// The usual dashboard symbols, white on clear.
enum class Lamp { Left, Right, Low, High, Parking };

// Gives the opacity at (u, v) in the unit square, with v growing upward. Overlapping parts are
// joined with max, so a seam never gets brighter or darker than its parts.
float lampAlpha(Lamp lamp, float u, float v) {
    switch (lamp) {
    // Mirrors the point and falls into the left arrow's case, so both arrows share one shape.
    case Lamp::Right: u = 1.f - u; [[fallthrough]];
    case Lamp::Left: {
        // An arrow: a head from the tip at the left, a shaft to the right.
        const float head = (u >= 0.08f && u <= 0.5f && std::fabs(v - 0.5f) <= (u - 0.08f) * 0.95f) ? 1.f : 0.f;
        // The shaft starts at 0.45, inside the head that ends at 0.5, so no gap shows between
        // them.
        const float shaft = (u >= 0.45f && u <= 0.9f && std::fabs(v - 0.5f) <= 0.13f) ? 1.f : 0.f;
        return std::max(head, shaft);
    }
    case Lamp::Low:
    case Lamp::High: {
        // The lamp's "D" on the right, its beams to the left: dipped or straight ahead.
        const float d = std::hypot((u - 0.56f) * 1.1f, v - 0.5f);
        // The 1.1 factor narrows the half disc to 0.3 / 1.1, about 0.27 wide, against a height of
        // 0.3 each way. The bar on the next line squares off its flat side.
        float a = (u >= 0.54f) ? soft(d, 0.3f) : 0.f;
        a = std::max(a, (u >= 0.52f && u <= 0.58f && std::fabs(v - 0.5f) <= 0.3f) ? 1.f : 0.f);
        // Lowers just the outer end of each beam: the middle one runs from 0.36 up to 0.5 when
        // dipped, and level at 0.5 for high beam.
        const float drop = lamp == Lamp::Low ? 0.14f : 0.f;
        for (float y : {0.3f, 0.5f, 0.7f}) a = std::max(a, soft(segment(u, v, 0.08f, y - drop, 0.44f, y), 0.035f));
        return a;
    }
    case Lamp::Parking: {
        // A ring with a P inside and the brake's arcs either side.
        const float d = std::hypot(u - 0.5f, v - 0.5f);
        float a = soft(std::fabs(d - 0.3f), 0.035f);
        if (std::fabs(u - 0.5f) > 0.3f) a = std::max(a, soft(std::fabs(d - 0.44f), 0.035f));
        a = std::max(a, soft(segment(u, v, 0.43f, 0.33f, 0.43f, 0.67f), 0.035f));
        // The bowl's centre is 0.585 and its radius 0.085, so it spans 0.5 to 0.67 and its top
        // meets the top of the stem. The cut at u = 0.45 drops the part left of the stem.
        const float bowl = std::hypot(u - 0.5f, v - 0.585f);
        if (u >= 0.45f) a = std::max(a, soft(std::fabs(bowl - 0.085f), 0.03f));
        return a;
    }
    }
    return 0.f;
}

// A lamp of the row: its symbol (tinted by the trip's lamp colours) and its name under it.
Image& icon(const char* name, Transform* parent, float x, Lamp lamp, const char* caption) {
    GameObject& g = CreateWidget(name, parent);
    g.GetComponent<RectTransform>()->Anchor({0.5f, 1.f}, {32.f, 32.f}, {x, -6.f});
    Image& i = g.AddComponent<Image>();
    // Each lamp gets its own picture. It is white, so the image's colour alone decides how the
    // lamp looks.
    i.sprite = pictureOf(64, [lamp](float u, float v) { return lampAlpha(lamp, u, v); });
    i.color = kIdle;
    i.raycastTarget = false;
    // label() first stretches the text over its parent, so Anchor has to follow to give it a box.
    // The outer captions end at 225 + 35 = 260, half of kFoldedWidth.
    label("Nama", parent, caption, 10, Color(0.82f, 0.85f, 0.9f))
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 1.f}, {70.f, 14.f}, {x, -39.f});
    return i;
}

}  // namespace

TouchControls& buildDashboard(GameManager& gm, Transform* parent, Transform* canvas) {
    GameManager* g = &gm;

    // The click of every dashboard button.
    auto& click = gm.gameObject().AddComponent<AudioSource>();
    click.playOnAwake = false;
    click.spatialBlend = 0.f;
    click.volume = 0.6f;
    gm.source = click;
    gm.sound = Sounds::get("dashboard_click");

    GameObject& dash = CreateWidget("Dasbor", parent);
    dash.GetComponent<RectTransform>()->Anchor({0.5f, 0.f}, {kOpenWidth, 196.f}, {0.f, 8.f});
    Image& bg = dash.AddComponent<Image>();
    bg.sprite = roundedSprite();
    bg.type = ImageType::Sliced;
    bg.color = Color(0.08f, 0.1f, 0.14f, 0.75f);
    bg.raycastTarget = false;
    Transform* d = &dash.transform();

    // The gauge in the middle.
    GameObject& gaugeGo = CreateWidget("ComboGauge", d);
    gaugeGo.GetComponent<RectTransform>()->Anchor({0.5f, 0.f}, {150.f, 150.f}, {0.f, 8.f});
    Image& face = gaugeGo.AddComponent<Image>();
    face.sprite = discSprite();
    face.color = kFace;
    face.raycastTarget = false;
    GameObject& dial = CreateWidget("Skala", &gaugeGo.transform());
    dial.GetComponent<RectTransform>()->Stretch();
    Image& dialImg = dial.AddComponent<Image>();
    // Eight steps over 4000 rpm put a tick every 500, with the long ticks on the thousands.
    dialImg.sprite = dialSprite(8);
    dialImg.color = Color(0.85f, 0.88f, 0.92f, 1.f);
    dialImg.raycastTarget = false;
    auto& gauge = gaugeGo.AddComponent<ComboGauge>();
    gauge.maxValue = 4000.f;
    // Thousands of rpm round the scale.
    for (int k = 0; k <= 4; ++k) {
        // Uses the same 214 degree start and 249 degree sweep as dialSprite, so number k stands at
        // long tick 2k: 0 at 214 degrees, 2 at 89.5, near the top, and 4 at -35. The divisor turns
        // degrees into radians. Change the angles in both places or the numbers leave their ticks.
        const float a = (214.f - 249.f * static_cast<float>(k) / 4.f) / 57.2957795f;
        Text& n = label("Angka", &gaugeGo.transform(), std::to_string(k), 14, Color(0.8f, 0.82f, 0.86f));
        n.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {24.f, 18.f}, {std::cos(a) * 50.f, std::sin(a) * 50.f});
    }
    label("Rpm", &gaugeGo.transform(), "x1000 rpm", 10, Color(0.6f, 0.62f, 0.66f))
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 0.5f}, {80.f, 14.f}, {0.f, 28.f});
    GameObject& needle = CreateWidget("Jarum", &gaugeGo.transform());
    auto* nr = needle.GetComponent<RectTransform>();
    nr->Anchor({0.5f, 0.5f}, {62.f, 4.f});
    nr->pivot = {0.05f, 0.5f};  // turns about the hub; drawn pointing right at 0 degrees
    Image& ni = needle.AddComponent<Image>();
    ni.color = Color(1.f, 0.3f, 0.15f, 1.f);
    ni.raycastTarget = false;
    GameObject& hub = CreateWidget("Poros", &gaugeGo.transform());
    hub.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {14.f, 14.f});
    Image& hi = hub.AddComponent<Image>();
    hi.sprite = discSprite();
    hi.color = Color(0.7f, 0.7f, 0.72f, 1.f);
    hi.raycastTarget = false;
    Text& speed = label("Speed", &gaugeGo.transform(), "0", 26, Color::white());
    speed.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {90.f, 30.f}, {0.f, -30.f});
    label("Kmh", &gaugeGo.transform(), "km/j", 11, Color(0.6f, 0.62f, 0.66f))
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 0.5f}, {60.f, 14.f}, {0.f, -50.f});
    Text& gear = label("Gear", &gaugeGo.transform(), "0", 18, Color(1.f, 0.85f, 0.3f));
    gear.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {30.f, 22.f}, {34.f, -8.f});
    gauge.needle = needle;
    gauge.Speed = speed;
    gauge.Gear = gear;

    // Lamp icons along the top, over the button blocks and clear of the gauge.
    gm.IndRetingKiri = icon("IndRetingKiri", d, -225.f, Lamp::Left, "SEIN KIRI");
    gm.IndLampu = icon("IndLampu", d, -155.f, Lamp::Low, "LAMPU");
    gm.IndLampuJauh = icon("IndLampuJauh", d, -88.f, Lamp::High, "LAMPU JAUH");
    gm.IndParkir = icon("IndParkir", d, 155.f, Lamp::Parking, "REM PARKIR");
    gm.IndRetingKanan = icon("IndRetingKanan", d, 225.f, Lamp::Right, "SEIN KANAN");

    // Buttons: a block of four columns either side of the gauge, folded away with the
    // touch controls (the keys still work).
    GameObject& block = CreateWidget("TombolDasbor", d);
    block.GetComponent<RectTransform>()->Stretch();
    Transform* blockT = &block.transform();
    const std::span<const DashKey> keyTable = dashKeys();
    const size_t n = keyTable.size();
    for (size_t i = 0; i < n; ++i) {
        const DashKey& k = keyTable[i];
        // Positions come from the table index, so skipping an entry leaves its slot empty and does
        // not shift the others.
        if (k.down == &GameManager::ToggleParking) continue;  // the big P button has it
        // The table's order is the layout: the first eight entries go left, the rest right.
        // Sixteen fit; index 16 would give row 2 and a vertical offset of -44, below the panel.
        const bool leftSide = i < 8;
        const size_t j = leftSide ? i : i - 8;
        const float col = static_cast<float>(j % 4), row = static_cast<float>(j / 4);
        const Vector2 anchor{leftSide ? 0.f : 1.f, 0.f};
        // Row 0 is the upper one. Index 5 is column 1, row 1 on the left, at (60, 10); index 8 is
        // column 0, row 0 on the right, at (-160, 64).
        const Vector2 off{leftSide ? 10.f + col * 50.f : -10.f - (3.f - col) * 50.f, 10.f + (1.f - row) * 54.f};
        auto down = k.down;
        auto up = k.up;
        GameObject* b = nullptr;
        // An entry with an up operation acts while held, clicking on the press but not on the
        // release; the others act once per click. Both branches call down without a test, so every
        // entry shown as a button must have one.
        if (up) {
            b = &holdButton(std::string("Tombol ").append(k.label).c_str(), blockT, "", anchor, {46.f, 48.f}, off, kKey,
                            [g, down] {
                                (g->*down)();
                                g->PlaySound();
                            },
                            [g, up] { (g->*up)(); });
        } else {
            b = &button(std::string("Tombol ").append(k.label).c_str(), blockT, "", anchor, {46.f, 48.f}, off, kKey, [g, down] {
                (g->*down)();
                g->PlaySound();
            });
        }
        // The button was made with empty text, which leaves room for two labels: the name, in
        // smaller type beyond five characters, and the key beneath it.
        label("Label", &b->transform(), std::string(k.label), k.label.size() > 5 ? 9 : 11, Color::white())
            .GetComponent<RectTransform>()
            ->Anchor({0.5f, 0.5f}, {46.f, 20.f}, {0.f, 6.f});
        label("Kunci", &b->transform(), upper(k.key), 10, Color(1.f, 0.85f, 0.3f))
            .GetComponent<RectTransform>()
            ->Anchor({0.5f, 0.5f}, {46.f, 14.f}, {0.f, -13.f});
    }

    // The help overlay.
    GameObject& help = panel("Bantuan", canvas, Color(0.02f, 0.03f, 0.05f, 0.88f));
    std::string lines = "Kemudi: panah atau W A S D, Spasi rem tangan, C kamera\n\n";
    // Runs over the full table, so the parking entry skipped among the buttons is still listed
    // here.
    for (const DashKey& k : keyTable) lines += upper(k.key) + "   " + std::string(k.help) + "\n";
    lines += "\nF1   tutup bantuan";
    label("Judul", &help.transform(), "Tombol Papan Kendali", 34, Color::white(), TextAnchor::UpperCenter)
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 1.f}, {800.f, 60.f}, {0.f, -30.f});
    label("Isi", &help.transform(), lines, 20, Color(0.9f, 0.92f, 0.95f), TextAnchor::UpperLeft)
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 1.f}, {520.f, 600.f}, {0.f, -100.f});
    GameObject* helpPtr = &help;
    button("TombolTutupBantuan", &help.transform(), "TUTUP", {1.f, 1.f}, {140.f, 56.f}, {-20.f, -20.f},
           Color(0.75f, 0.12f, 0.1f, 0.9f), [helpPtr] { helpPtr->SetActive(false); });
    help.SetActive(false);
    // Sits outside the overlay, so it remains usable while the overlay is inactive. It reads the
    // current state at each press and so stays right after the close button was used.
    button("TombolBantuan", parent, "?", {0.f, 1.f}, {56.f, 48.f}, {16.f, -80.f}, kKey,
           [helpPtr] { helpPtr->SetActive(!helpPtr->activeSelf()); });

    auto& keys = gm.gameObject().AddComponent<DashboardKeys>();
    keys.gameManager = gm;
    keys.help = help;

    auto& touch = gm.gameObject().AddComponent<TouchControls>();
    touch.dashButtons = block;
    touch.dashPanel = *dash.GetComponent<RectTransform>();
    touch.openWidth = kOpenWidth;
    touch.foldedWidth = kFoldedWidth;
    // The fold button, in the lamp row's gap right of the gauge (open or folded), where no
    // icon or label lies.
    TouchControls* t = &touch;
    // Spans 71 to 105 right of the centre, short of the parking caption, which begins at 155 - 35
    // = 120. Its text is empty because the label is made separately, to be handed to the touch
    // component.
    GameObject& fold = button("TombolLipatDasbor", d, "", {0.5f, 1.f}, {34.f, 26.f}, {88.f, -10.f}, kKey, [t] { t->ToggleFold(); });
    touch.foldLabel = label("Label", &fold.transform(), "-", 18, Color::white());
    return touch;
}

}  // namespace lj::content
