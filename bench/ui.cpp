// The cost of the user interface per frame: a full trip HUD of 40 widgets (panels,
// buttons with labels, a filled gauge, a radial minimap frame, a turning steering
// wheel under a canvas group) whose 20 texts change every frame, laid out and turned
// into a draw list. Also counts heap allocations per frame once warm; the figure to
// keep is 0. The argument builds that HUD so many times over (the texts of the first
// copy change), to show how the frame grows with the widget count.
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocs{0};
}  // namespace

// Counting replacements of the global allocator; GCC cannot see that they pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace lj;

namespace {

struct Hud {
    std::vector<Text*> live;  // the 20 texts that change every frame
    Image* gauge = nullptr;
    Transform* wheel = nullptr;
    int widgets = 0;
};

Hud buildHud(int copies) {
    Engine::instance().reset();
    UiSystem::instance().setScreenSize(2400, 1080);
    Hud h;
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<Canvas>();
    for (int copy = 0; copy < copies; ++copy) {
        auto add = [&](const char* name, Transform* parent, Vector2 anchor, Vector2 size, Vector2 offset) -> GameObject& {
            GameObject& g = CreateWidget(name, parent ? parent : &root.transform());
            g.GetComponent<RectTransform>()->Anchor(anchor, size, offset);
            ++h.widgets;
            return g;
        };
        // Top bar: a panel with 6 buttons and their labels (13 widgets).
        GameObject& top = add("PanelTopMenu", nullptr, {0.5f, 1.f}, {1280.f, 90.f}, {});
        top.AddComponent<Image>().color = Color(0.f, 0.f, 0.f, 0.4f);
        for (int i = 0; i < 6; ++i) {
            GameObject& b = add("Tombol", &top.transform(), {0.f, 0.5f}, {180.f, 70.f}, {20.f + i * 200.f, 0.f});
            b.AddComponent<Image>();
            b.AddComponent<Button>().onClick.AddListener([] {});
            GameObject& l = add("Label", &b.transform(), {0.5f, 0.5f}, {170.f, 60.f}, {});
            Text& t = l.AddComponent<Text>();
            t.fontSize = 22;
            t.alignment = TextAnchor::MiddleCenter;
            t.text = "Tombol";
        }
        // Driving controls in a canvas group: wheel, pedals, 4 lamp buttons (7 widgets).
        GameObject& controls = add("PanelSembunyi", nullptr, {0.5f, 0.5f}, {1280.f, 720.f}, {});
        controls.GetComponent<RectTransform>()->Stretch();
        controls.AddComponent<CanvasGroup>().setAlpha(0.8f);
        GameObject& wheel = add("Setir", &controls.transform(), {0.15f, 0.25f}, {260.f, 260.f}, {});
        wheel.AddComponent<Image>();
        wheel.AddComponent<EventTrigger>().AddListener(EventTriggerType::Drag, [](PointerEventData& e) { e.Use(); });
        if (copy == 0) h.wheel = &wheel.transform();
        for (int i = 0; i < 5; ++i) add("Pedal", &controls.transform(), {0.9f, 0.2f}, {120.f, 160.f}, {-i * 130.f, 0.f}).AddComponent<Image>();
        // Gauge: a filled dial, a radial minimap frame (2 widgets).
        GameObject& gauge = add("Gauge", nullptr, {0.5f, 0.f}, {300.f, 300.f}, {0.f, 20.f});
        Image& dial = gauge.AddComponent<Image>();
        if (copy == 0) h.gauge = &dial;
        dial.type = ImageType::Filled;
        dial.fillMethod = FillMethod::Radial360;
        Image& mini = add("Minimap", nullptr, {1.f, 1.f}, {260.f, 260.f}, {-20.f, -110.f}).AddComponent<Image>();
        mini.type = ImageType::Filled;
        mini.fillAmount = 0.9f;
        // Readouts: 18 live texts (balance, speed, clock, route, distance ...).
        for (int i = 0; i < 18; ++i) {
            GameObject& r = add("Readout", nullptr, {0.f, 1.f}, {260.f, 36.f}, {20.f, -110.f - i * 34.f});
            Text& t = r.AddComponent<Text>();
            t.fontSize = 24;
            t.color = Color::white();
            if (copy == 0) h.live.push_back(&t);
        }
    }
    // Two of the button labels change too (a clock and the gear).
    for (auto* t : root.GetComponentsInChildren<Text>())
        if (t->gameObject().name() == "Label" && h.live.size() < 20) h.live.push_back(t);
    return h;
}

void setNumber(Text& t, int i, long frame) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "Rp %09ld", (frame * 7919 + i * 104729) % 1000000000L);
    t.text.assign(buf, static_cast<size_t>(n));  // same length: no allocation
}

void BM_HudFrame(benchmark::State& state) {
    Debug::setQuiet(true);
    Hud h = buildHud(static_cast<int>(state.range(0)));
    UiSystem& ui = UiSystem::instance();
    long frame = 0;
    auto step = [&] {
        ++frame;
        for (size_t i = 0; i < h.live.size(); ++i) setNumber(*h.live[i], static_cast<int>(i), frame);
        h.gauge->fillAmount = static_cast<float>(frame % 100) / 100.f;
        h.wheel->setLocalEulerAngles({0.f, 0.f, static_cast<float>(frame % 360)});
        benchmark::DoNotOptimize(ui.buildDrawList());
    };
    for (int i = 0; i < 200; ++i) step();  // warm: atlases baked, storage grown
    long before = g_allocs.load();
    long frames = 0;
    for (auto _ : state) {
        step();
        ++frames;
    }
    long allocs = g_allocs.load() - before;  // before the counters below allocate
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["widgets"] = h.widgets;
    state.counters["texts_changing"] = static_cast<double>(h.live.size());
    state.counters["quads"] = static_cast<double>(ui.drawList().quadCount());
    Engine::instance().reset();
}
BENCHMARK(BM_HudFrame)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

// The same HUD through the whole engine frame (layout, hover refresh with a touch
// held on the wheel, draw list), as the game runs it.
void BM_HudEngineFrame(benchmark::State& state) {
    Debug::setQuiet(true);
    Hud h = buildHud(static_cast<int>(state.range(0)));
    UiSystem& ui = UiSystem::instance();
    Vector2 w = h.wheel->gameObject().GetComponent<RectTransform>()->screenCenter();
    Engine& e = Engine::instance();
    e.frame(1.f / 60.f);
    ui.pointerDown(0, w);
    long frame = 0;
    auto step = [&] {
        ++frame;
        for (size_t i = 0; i < h.live.size(); ++i) setNumber(*h.live[i], static_cast<int>(i), frame);
        ui.pointerMove(0, w + Vector2(static_cast<float>(frame % 50), 20.f));
        e.frame(1.f / 60.f);
    };
    for (int i = 0; i < 200; ++i) step();
    long before = g_allocs.load();
    const uint64_t walksBefore = ui.layoutWalks();
    long frames = 0;
    for (auto _ : state) {
        step();
        ++frames;
    }
    long allocs = g_allocs.load() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    // Nothing here moves a widget: the layout should stand, walked 0 times a frame.
    state.counters["layout_walks_per_frame"] = static_cast<double>(ui.layoutWalks() - walksBefore) / static_cast<double>(frames);
    state.counters["widgets"] = h.widgets;
    ui.pointerUp(0, w);
    Engine::instance().reset();
}
BENCHMARK(BM_HudEngineFrame)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

// Baking one glyph atlas (the first use of a text size, or a new screen scale).
void BM_BakeAtlas(benchmark::State& state) {
    Debug::setQuiet(true);
    for (auto _ : state) {
        Font f(Font::kDefaultPath);
        benchmark::DoNotOptimize(f.atlas(static_cast<int>(state.range(0))));
    }
}
BENCHMARK(BM_BakeAtlas)->Arg(24)->Arg(48)->Arg(96)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
