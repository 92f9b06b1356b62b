/*
 * Builds two full-screen canvases out of plain widgets: the pause menu, with a main page and a
 * settings page, and the loading screen with its drawn map and progress bar. Each builder makes
 * its widgets, puts a controller component on the canvas and stores the widgets that change later
 * in that component's fields. Button presses go straight to the pause controller, while the
 * loading widgets are also handed to the game manager. Nothing here runs per frame; after
 * building, the controllers and the manager hold what they need.
 */
#include "content/scenes/ScreenshotHud.h"
#include "content/scenes/TripPanels.h"

#include "common/Cities.h"
#include "content/scenes/Hud.h"
#include "content/world/Coast.h"
#include "content/world/WorldLoader.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"
#include "trip/GameManager.h"
#include "trip/LoadingPanel.h"
#include "trip/TripPause.h"

#include <cmath>
#include <string>

namespace lj::content {

namespace {

const Color kCard(0.06f, 0.08f, 0.11f, 0.96f);
const Color kBlue(0.12f, 0.4f, 0.75f, 0.9f);
const Color kGrey(0.25f, 0.27f, 0.3f, 0.9f);
const Color kGreen(0.1f, 0.6f, 0.25f, 0.9f);
const Color kRed(0.75f, 0.12f, 0.1f, 0.9f);
const Color kGold(1.f, 0.78f, 0.15f, 1.f);
const Color kSoft(0.8f, 0.85f, 0.9f, 1.f);

// A sprite is set to Sliced so its corners keep their shape at any size; with a null sprite the
// image's own type stays. The image is returned so a caller can override this, as the discs and
// the progress bar do. It ignores raycasts, so it does not take a press meant for a button.
Image& fill(GameObject& g, const SpriteRef& s, const Color& c) {
    Image& i = g.AddComponent<Image>();
    i.sprite = s;
    if (s) i.type = ImageType::Sliced;
    i.color = c;
    i.raycastTarget = false;
    return i;
}

// `at` is an offset from the parent's centre, so {0, 0} centres the box.
GameObject& box(const char* name, Transform* parent, const Vector2& at, const Vector2& size) {
    GameObject& g = CreateWidget(name, parent);
    g.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, size, at);
    return g;
}

}  // namespace

// ---------------------------------------------------------------- pause

void buildPausePanel(GameManager& gm, Transform* topBar) {
    GameObject& canvasGo = GameObject::Create("CanvasPause");
    // Above the fade and the loading panel: a pause during a chunk change still shows.
    canvasGo.AddComponent<Canvas>().sortingOrder = 30;
    auto& pause = canvasGo.AddComponent<TripPause>();
    pause.gameManager = gm;
    // The button callbacks capture this raw pointer, so the component must outlive all of them.
    // That includes the button in the top bar, which is not a child of this canvas; a null topBar
    // just means that button is not made.
    TripPause* p = &pause;

    GameObject& root = panel("PanelPause", &canvasGo.transform(), Color(0.f, 0.f, 0.f, 0.55f));
    GameObject& card = box("Kartu", &root.transform(), {0.f, 0.f}, {620.f, 620.f});
    fill(card, roundedSprite(), kCard);
    Transform* c = &card.transform();
    label("Judul", c, "JEDA", 48, kGold, TextAnchor::MiddleCenter)
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 1.f}, {560.f, 70.f}, {0.f, -20.f});

    // The first page.
    GameObject& main = CreateWidget("HalamanJeda", c);
    main.GetComponent<RectTransform>()->Stretch();
    Transform* m = &main.transform();
    struct Entry {
        const char* name;
        const char* text;
        Color colour;
        std::function<void()> fn;
    };
    const Entry entries[] = {
        {"TombolLanjut", "LANJUTKAN", kGreen, [p] { p->Resume(); }},
        {"TombolPengaturanJeda", "PENGATURAN", kBlue, [p] { p->ShowSettings(); }},
        {"TombolUlang", "ULANG DARI KOTA ASAL", kBlue, [p] { p->Restart(); }},
        {"TombolMenuJeda", "KEMBALI KE MENU", kRed, [p] { p->BackToMenu(); }},
    };
    // The buttons stand at y 150, 66, -18 and -102, which leaves y at -186 for the music buttons.
    // Another entry would push those down by 84 more.
    float y = 150.f;
    for (const Entry& e : entries) {
        button(e.name, m, e.text, {0.5f, 0.5f}, {420.f, 64.f}, {0.f, y}, e.colour, e.fn)
            .GetComponentInChildren<Text>()
            ->fontSize = 24;
        y -= 84.f;
    }
    buildPauseMusicButtons(m, y);
    label("Petunjuk", m, "Esc atau tombol Start: lanjutkan", 18, kSoft)
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 0.f}, {560.f, 30.f}, {0.f, 24.f});

    // The settings page: the menu's rows.
    GameObject& settings = CreateWidget("HalamanPengaturan", c);
    settings.GetComponent<RectTransform>()->Stretch();
    Transform* s = &settings.transform();
    // The choices are one flat list in which neighbours with the same `row` share a line. Entries
    // of a row must stay adjacent: a row name that came back later would get a second heading.
    const auto choices = TripPause::choices();
    std::string_view lastRow;
    float rowY = -96.f;
    std::size_t first = 0;
    // Lays choices first to end - 1 across 540 units with gaps of 10. Three buttons are (540 - 20)
    // / 3 = 173.3 wide, two are 265.
    auto layRow = [&](std::size_t end) {
        const float n = static_cast<float>(end - first);
        const float w = (540.f - 10.f * (n - 1.f)) / n;
        for (std::size_t i = first; i < end; ++i) {
            const float x = 40.f + static_cast<float>(i - first) * (w + 10.f);
            GameObject& b = button(("Pilihan " + std::string(choices[i].label)).c_str(), s, std::string(choices[i].label),
                                   {0.f, 1.f}, {w, 46.f}, {x, rowY - 28.f}, kBlue, [p, i] { p->Choose(i); });
            // Rows are laid in list order without skipping, so choiceButtons[i] is the button of
            // choices[i], the same index its callback passes to Choose.
            pause.choiceButtons.emplace_back(*b.GetComponent<Image>());
        }
    };
    // Runs one step past the end so the last row is laid too. With rows A, A, B: i = 0 writes
    // heading A, i = 1 is skipped, i = 2 lays buttons 0 and 1 and writes heading B 72 lower, i = 3
    // lays button 2 and stops. An empty list lays nothing.
    for (std::size_t i = 0; i <= choices.size(); ++i) {
        if (i < choices.size() && choices[i].row == lastRow) continue;
        if (i > 0) {
            layRow(i);
            rowY -= 72.f;
        }
        if (i == choices.size()) break;
        first = i;
        lastRow = choices[i].row;
        label("JudulBaris", s, std::string(lastRow), 20, kSoft, TextAnchor::MiddleLeft)
            .GetComponent<RectTransform>()
            ->Anchor({0.f, 1.f}, {540.f, 26.f}, {40.f, rowY});
    }
    button("TombolKembaliJeda", s, "KEMBALI", {0.5f, 0.f}, {260.f, 52.f}, {0.f, 22.f}, kGrey, [p] { p->HideSettings(); });
    // Both pages cover the same card, so only one may be active at a time; the menu starts on the
    // first.
    settings.SetActive(false);

    // Only the panel is hidden, not the canvas, so the TripPause component stays on an active
    // object while the menu is closed.
    root.SetActive(false);
    pause.panel = root;
    pause.main = main;
    pause.settings = settings;

    // The top bar's pause button, in the gap left of MENU.
    if (topBar) button("TombolJeda", topBar, "II", {1.f, 0.5f}, {90.f, 48.f}, {-136.f, 0.f}, kGrey, [p] { p->Pause(); });
}

// ---------------------------------------------------------------- loading

namespace {

// Draws a segment as a thin box: as long as the distance from a to b, centred on their midpoint
// and turned to their angle. From (0, 0) to (30, 40) it is 50 long, centred at (15, 20) and turned
// 53.1 degrees. The pivot must be the centre, or the turn would swing the ends off a and b.
GameObject& line(const char* name, Transform* parent, Vector2 a, Vector2 b, float width, const Color& c) {
    GameObject& g = CreateWidget(name, parent);
    const Vector2 d = b - a;
    g.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {d.magnitude(), width}, (a + b) * 0.5f);
    g.GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    g.transform().setLocalEulerAngles({0.f, 0.f, std::atan2(d.y, d.x) * 57.2957795f});
    fill(g, nullptr, c);
    return g;
}

}  // namespace

// The canvas sorts at 20, below the pause canvas at 30. Unlike the pause panel it is left active,
// with the route and next-place texts still empty.
void buildLoadingPanel(GameManager& gm) {
    GameObject& loading = GameObject::Create("CanvasLoading");
    loading.AddComponent<Canvas>().sortingOrder = 20;
    auto& lp = loading.AddComponent<LoadingPanel>();
    Transform* l = &loading.transform();
    panel("Latar", l, Color(0.03f, 0.05f, 0.08f, 1.f));
    label("Judul", l, "Lintas Jawa", 44, Color::white()).GetComponent<RectTransform>()->Anchor(
        {0.5f, 0.5f}, {800.f, 60.f}, {0.f, 250.f});
    Text& route = label("Rute", l, "", 24, kGold);
    route.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {900.f, 36.f}, {0.f, 200.f});

    // The map: the sea, the island in thin columns, the main roads, the route, the cities, the bus.
    const Vector2 size{900.f, 300.f};
    // The MapPoint calls below use this same size; the panel needs it too, so that points it works
    // out match the drawn map.
    lp.mapSize = size;
    GameObject& sea = box("Peta", l, {0.f, 10.f}, {size.x + 40.f, size.y + 40.f});
    fill(sea, roundedSprite(), Color(0.07f, 0.16f, 0.26f, 1.f));
    GameObject& mapGo = box("Isi", &sea.transform(), {0.f, 0.f}, size);
    // Siblings draw in the order they are made, so land, roads, route, cities and bus must be
    // created in this sequence.
    Transform* map = &mapGo.transform();
    const Color land(0.2f, 0.38f, 0.22f, 1.f);
    // Each pair of neighbouring coast sections becomes four columns, with north and south edges
    // taken at the column's middle. For k = 1 the column runs from 0.25 to 0.5 and samples at
    // 0.375, so a north edge going from -6.0 to -6.4 gives -6.15. Sections must run west to east,
    // or the widths turn negative.
    for (std::size_t i = 0; i + 1 < std::size(world::kJavaCoast); ++i) {
        const world::CoastSection& a = world::kJavaCoast[i];
        const world::CoastSection& b = world::kJavaCoast[i + 1];
        constexpr int kSteps = 4;
        for (int k = 0; k < kSteps; ++k) {
            const float t0 = static_cast<float>(k) / kSteps, t1 = static_cast<float>(k + 1) / kSteps;
            const float tm = 0.5f * (t0 + t1);
            const float lon0 = a.lon + (b.lon - a.lon) * t0, lon1 = a.lon + (b.lon - a.lon) * t1;
            const float north = a.north + (b.north - a.north) * tm, south = a.south + (b.south - a.south) * tm;
            const Vector2 nw = LoadingPanel::MapPoint(lon0, north, size);
            const Vector2 se = LoadingPanel::MapPoint(lon1, south, size);
            // One unit wider than its span, so neighbouring columns overlap and no sea shows
            // through the seams.
            GameObject& strip = box("Daratan", map, (nw + se) * 0.5f, {se.x - nw.x + 1.f, nw.y - se.y});
            fill(strip, nullptr, land);
        }
    }
    const auto cities = Cities::all();
    auto at = [&](std::size_t row) { return LoadingPanel::MapPoint(cities[row].longitude, cities[row].latitude, size); };
    // The road pairs are indices into the same city table that `at` reads.
    for (const auto& [from, to] : Cities::mapRoads()) line("Jalan", map, at(from), at(to), 3.f, Color(0.75f, 0.72f, 0.6f, 0.8f));
    // A one-unit stub that only holds the route's place in the drawing order; the panel receives
    // it below through its routeLine field.
    GameObject& routeLine = line("JalurRute", map, {0.f, 0.f}, {1.f, 0.f}, 6.f, kGold);
    for (std::size_t i = 0; i < cities.size(); ++i) {
        GameObject& dot = box("Kota", map, at(i), {14.f, 14.f});
        // Undoes the Sliced type that fill sets, so the disc scales as a whole.
        fill(dot, discSprite(), Color(0.97f, 0.97f, 0.95f, 1.f)).type = ImageType::Simple;
        Text& name = label("NamaKota", map, std::string(cities[i].name), 17, Color::white());
        name.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {130.f, 22.f}, at(i) + Vector2(cities[i].labelX, cities[i].labelY));
    }
    // A 22-unit disc inside a 30-unit white one leaves a rim of 4. The inner disc and the tag are
    // children, so moving this widget moves all three.
    GameObject& bus = box("Bus", map, {0.f, 0.f}, {30.f, 30.f});
    fill(bus, discSprite(), Color::white()).type = ImageType::Simple;
    GameObject& busIn = box("Isi", &bus.transform(), {0.f, 0.f}, {22.f, 22.f});
    fill(busIn, discSprite(), Color(0.95f, 0.35f, 0.1f, 1.f)).type = ImageType::Simple;
    // Its name to the right, where the cities' names never are.
    label("Tanda", &bus.transform(), "BUS", 15, kGold, TextAnchor::MiddleLeft)
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 0.5f}, {50.f, 18.f}, {44.f, 0.f});

    Text& next = label("Berikutnya", l, "", 28, Color::white());
    next.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {900.f, 40.f}, {0.f, -190.f});
    GameObject& track = box("Jalur", l, {0.f, -235.f}, {640.f, 18.f});
    fill(track, nullptr, Color(0.2f, 0.22f, 0.25f, 1.f));
    // The bar always spans the whole track; progress shows through fillAmount, from 0 for empty,
    // not through its width.
    GameObject& bar = CreateWidget("loadingBar", &track.transform());
    bar.GetComponent<RectTransform>()->Stretch();
    Image& barImg = fill(bar, nullptr, kGold);
    barImg.type = ImageType::Filled;
    barImg.fillMethod = FillMethod::Horizontal;
    barImg.fillAmount = 0.f;
    label("Memuat", l, "Memuat...", 18, kSoft).GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {400.f, 26.f},
                                                                                     {0.f, -262.f});

    // The place each chunk holds: its first town.
    for (const world::Chunk& ch : world::sharedWorld().chunks)
        if (!ch.towns.empty()) lp.placeNames.emplace_back(ch.name, ch.towns.front().name);

    // A chunk without towns has no entry in placeNames, so a lookup there can miss. The bar image
    // goes to both the panel and the manager, which share the one widget.
    lp.bar = barImg;
    lp.bus = bus;
    lp.routeLine = routeLine;
    lp.next = next;
    lp.route = route;
    gm.CanvasLoading = loading;
    gm.loadingBar = barImg;
    gm.loadingPanel = lp;
}

}  // namespace lj::content
