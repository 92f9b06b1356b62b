/*
 * Checks how anchored widgets turn into rectangles in screen pixels, and when that work is done
 * again. The tests build a small tree under the fixture's canvas, change a rectangle, a transform,
 * a group, a slider or the screen size, and compare what comes out with numbers worked out
 * beforehand. Some call updateLayout() before they read a rectangle; others let a raycast, a tap,
 * a draw list or a frame bring the layout up to date. The last test rebuilds its scene for each
 * case and uses the count of layout walks to tell a needed walk from a wasted one.
 */
#include "UiFixture.h"

#include <cmath>
#include <functional>

namespace lj::test {
namespace {

using LayoutTest = UiTest;

struct Screen {
    int w, h;
};

// Corner-anchored controls of a HUD stay in their corners, at one scale, on a 16:9
// window, a 20:9 phone and a 4:3 tablet.
TEST_F(LayoutTest, AnchoredButtonsLandWhereExpectedAtEveryAspect) {
    // Offsets run from the screen's corner to the widget's matching corner, in canvas units: -20
    // puts the right edge 20 units in from the right side, and the scale turns that into pixels.
    GameObject& topRight = widget("TopRight", nullptr, {1.f, 1.f}, {160.f, 80.f}, {-20.f, -20.f});
    GameObject& bottomLeft = widget("BottomLeft", nullptr, {0.f, 0.f}, {200.f, 100.f}, {30.f, 40.f});
    GameObject& centre = widget("Centre", nullptr, {0.5f, 0.5f}, {100.f, 50.f});
    GameObject& panel = CreateWidget("Panel", &canvasObject->transform());
    panel.GetComponent<RectTransform>()->Stretch();
    // A child stretched over its parent's right half, with a 10-unit margin.
    GameObject& half = CreateWidget("Half", &panel.transform());
    auto* hr = half.GetComponent<RectTransform>();
    hr->anchorMin = {0.5f, 0.f};
    hr->anchorMax = {1.f, 1.f};
    // With separate anchors the size is added to the span between them, so -20 makes the child 20
    // units narrower than the half it covers, split as 10 on each side.
    hr->sizeDelta = {-20.f, -20.f};

    for (Screen s : {Screen{1280, 720}, Screen{2560, 1440}, Screen{2400, 1080}, Screen{1024, 768}}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        ui().setScreenSize(s.w, s.h);
        ui().updateLayout();
        // The smaller ratio wins, so the whole reference area of 1280x720 fits on the screen. The
        // four sizes give 1, 2, 1.5 (height decides, 1.5 against 1.875) and 0.8 (width decides,
        // 0.8 against 1.07).
        float k = std::min(s.w / 1280.f, s.h / 720.f);
        EXPECT_FLOAT_EQ(canvas->computedScale(), k);

        // At 2400x1080 the scale is 1.5, so the right edge is expected at 2400 - 30 = 2370 and the
        // width at 240.
        UiRect tr = screenRectOf(topRight);
        EXPECT_NEAR(tr.xMax(), s.w - 20.f * k, 1e-3);
        EXPECT_NEAR(tr.yMax(), s.h - 20.f * k, 1e-3);
        EXPECT_NEAR(tr.width, 160.f * k, 1e-3);
        EXPECT_NEAR(tr.height, 80.f * k, 1e-3);

        UiRect bl = screenRectOf(bottomLeft);
        EXPECT_NEAR(bl.x, 30.f * k, 1e-3);
        EXPECT_NEAR(bl.y, 40.f * k, 1e-3);

        Vector2 c = centre.GetComponent<RectTransform>()->screenCenter();
        EXPECT_NEAR(c.x, s.w / 2.f, 1e-3);
        EXPECT_NEAR(c.y, s.h / 2.f, 1e-3);

        // A stretched panel follows the real screen and not the reference shape, so it fills the
        // window even where the aspect is not 16:9.
        UiRect p = screenRectOf(panel);
        EXPECT_NEAR(p.width, s.w, 1e-2);
        EXPECT_NEAR(p.height, s.h, 1e-2);

        UiRect h = screenRectOf(half);
        EXPECT_NEAR(h.x, s.w / 2.f + 10.f * k, 1e-2);
        EXPECT_NEAR(h.xMax(), s.w - 10.f * k, 1e-2);
        EXPECT_NEAR(h.y, 10.f * k, 1e-2);

        // The two corner buttons never overlap, whatever the aspect.
        EXPECT_LT(bl.xMax(), tr.x + tr.width);
        // Being apart along one axis is enough, so either a gap in height or a gap in width
        // passes.
        EXPECT_TRUE(bl.yMax() < tr.y || bl.xMax() < tr.x);
    }
}

// The blend is geometric. For 2400x1080 the width ratio is 1.875 and the height ratio 1.5, so a
// match of 0.5 gives sqrt(1.875 * 1.5), about 1.677; a plain average would give 1.6875 and miss
// the tolerance.
TEST_F(LayoutTest, MatchWidthOrHeightBlendsTheTwoScales) {
    struct Case {
        float match;
        float expected;
    } cases[] = {{0.f, 2400.f / 1280.f}, {1.f, 1080.f / 720.f}, {0.5f, std::sqrt(2400.f / 1280.f * 1080.f / 720.f)}};
    canvas->screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    for (const Case& c : cases) {
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFor({2400.f, 1080.f}), c.expected, 1e-4) << c.match;
    }
    // Nonsense settings fall back to a usable scale instead of poisoning the layout.
    canvas->matchWidthOrHeight = std::nanf("");
    // A NaN match only has to give a finite scale, while the two settings below must give exactly
    // 1.
    EXPECT_TRUE(std::isfinite(canvas->scaleFor({2400.f, 1080.f})));
    // A zero reference width would make the width ratio a division by zero. The match is still NaN
    // here, so both bad values are present at once.
    canvas->referenceResolution = {0.f, 720.f};
    EXPECT_EQ(canvas->scaleFor({2400.f, 1080.f}), 1.f);
    canvas->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas->scaleFactor = -2.f;
    EXPECT_EQ(canvas->scaleFor({2400.f, 1080.f}), 1.f);
}

// The picture's position is its pivot in screen pixels, and its rotation and scale come
// from the ordinary transform, as the steering wheel and the press animation need.
TEST_F(LayoutTest, TransformRotationAndScaleActAroundThePivot) {
    // Anchored at a quarter of 1280x720 with no offset, the pivot lands at (320, 180). With the
    // pivot in the middle of the bar, that is also its centre.
    GameObject& wheel = widget("Wheel", nullptr, {0.25f, 0.25f}, {200.f, 20.f});
    wheel.GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    ui().updateLayout();
    Vector3 p = wheel.transform().position();
    EXPECT_NEAR(p.x, 320.f, 1e-3);
    EXPECT_NEAR(p.y, 180.f, 1e-3);

    // A thin bar turned a quarter turn: a point above the centre is on it, one to the side is not.
    wheel.transform().setLocalEulerAngles({0.f, 0.f, -90.f});
    EXPECT_EQ(ui().raycast({320.f, 260.f}), nullptr) << "no graphic yet";
    wheel.AddComponent<Image>();
    EXPECT_EQ(ui().raycast({320.f, 260.f}), &wheel);
    EXPECT_EQ(ui().raycast({400.f, 180.f}), nullptr);

    wheel.transform().setLocalEulerAngles({0.f, 0.f, 0.f});
    // Half the scale makes the 200 wide bar 100 wide. The centre stays at 320 because the pivot
    // lies there.
    wheel.transform().setLocalScale({0.5f, 0.5f, 1.f});
    ui().updateLayout();
    UiRect r = screenRectOf(wheel);
    EXPECT_NEAR(r.width, 100.f, 1e-3);
    EXPECT_NEAR(r.center().x, 320.f, 1e-3);
}

TEST_F(LayoutTest, MovingTheTransformByHandMovesTheAnchoredPosition) {
    GameObject& w = widget("W", nullptr, {0.5f, 0.5f}, {10.f, 10.f}, {5.f, 0.f});
    ui().updateLayout();
    Vector3 lp = w.transform().localPosition();
    // The transform is written directly, behind the anchored position's back. The next layout must
    // carry the move over, 5 + 100 = 105, and not put the widget back at 5.
    w.transform().setLocalPosition({lp.x + 100.f, lp.y, lp.z});
    ui().updateLayout();
    auto* rt = w.GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(rt->anchoredPosition.get().x, 105.f);
    EXPECT_FLOAT_EQ(w.transform().localPosition().x, 105.f);
}

// A component reading its picture's place on its first frame (as the steering wheel
// takes its centre) finds it already laid out.
struct CentreReader : Behaviour {
    // Starts off the screen, so a Start() that never ran cannot pass for a correct position.
    Vector3 seen{-1.f, -1.f, -1.f};
    void Start() override { seen = transform().position(); }
};

TEST_F(LayoutTest, ComponentsSeeTheirWidgetPlacedOnTheirFirstFrame) {
    // No updateLayout() is called in this test: the single frame has to place the widget before
    // Start() runs. The expected pivot is 0.2 * 2400 = 480 and 0.3 * 1080 = 324.
    ui().setScreenSize(2400, 1080);
    GameObject& w = widget("Setir", nullptr, {0.2f, 0.3f}, {200.f, 200.f});
    CentreReader& r = w.AddComponent<CentreReader>();
    frames(1);
    EXPECT_NEAR(r.seen.x, 480.f, 1e-3);
    EXPECT_NEAR(r.seen.y, 324.f, 1e-3);
}

TEST_F(LayoutTest, InactiveBranchesAreNeitherDrawnNorHit) {
    int clicks = 0;
    Button& b = button("B", nullptr, {0.5f, 0.5f}, {100.f, 100.f}, {}, &clicks);
    b.gameObject().SetActive(false);
    tap({640.f, 360.f});
    EXPECT_EQ(clicks, 0);
    // The count covers the whole canvas. The button is the only thing on it that draws, so it goes
    // from 0 quads to 1 when the button is switched back on.
    EXPECT_EQ(ui().buildDrawList().quadCount(), 0u);
    b.gameObject().SetActive(true);
    tap({640.f, 360.f});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui().buildDrawList().quadCount(), 1u);
}

// A layout with nothing changed since the last walks nothing; each kind of change that
// moves, hides or stops a widget is seen, and the layout after it shows it.
TEST_F(LayoutTest, ALayoutWalksAgainOnlyAfterAChangeAndSeesEveryKind) {
    // One change to a fresh scene: whether the next layout has to walk because of it, and a check
    // that its effect can be seen.
    struct Case {
        const char* what;
        bool walks;
        // Makes the change on the panel `p` (a group, stretched) or its button `b`.
        std::function<void(GameObject& p, Button& b, Slider& s)> change;
        // True when the layout after it shows the change.
        std::function<bool(GameObject& p, Button& b, Slider& s)> shows;
    };
    // Aims at the button's present centre, so a miss means that the button takes no pointers, not
    // that it has moved.
    auto hitsButton = [this](Button& b) { return ui().raycast(b.GetComponent<RectTransform>()->screenCenter()) == &b.gameObject(); };
    const Vector2 at{640.f + 100.f, 360.f};  // where the button stands before any change
    // Where the numbers come from: an offset of -200 from the centre gives 640 - 200 = 440. A
    // slider at 0.5 whose maximum becomes 2 fills 0.5 / 2 = 0.25 of its track. At 2560x1440 the
    // scale is 2, so the button stands at 1280 + 100 * 2 = 1480.
    const std::vector<Case> cases = {
        {"nothing", false, [](GameObject&, Button&, Slider&) {},
         [&](GameObject&, Button& b, Slider&) { return b.GetComponent<RectTransform>()->screenCenter() == glm::vec2(at); }},
        {"anchored position", true,
         [](GameObject&, Button& b, Slider&) { b.GetComponent<RectTransform>()->anchoredPosition = Vector2{-200.f, 0.f}; },
         [](GameObject&, Button& b, Slider&) { return std::fabs(b.GetComponent<RectTransform>()->screenCenter().x - 440.f) < 1e-3f; }},
        {"moved by hand", true,
         [](GameObject&, Button& b, Slider&) { b.transform().setLocalPosition({100.f, 50.f, 0.f}); },
         [](GameObject&, Button& b, Slider&) { return b.GetComponent<RectTransform>()->anchoredPosition.get() == glm::vec2(100.f, 50.f); }},
        {"switched off", true, [](GameObject&, Button& b, Slider&) { b.gameObject().SetActive(false); },
         [&](GameObject&, Button& b, Slider&) { return !hitsButton(b); }},
        {"group stops raycasts", true, [](GameObject& p, Button&, Slider&) { p.GetComponent<CanvasGroup>()->blocksRaycasts = false; },
         [&](GameObject&, Button& b, Slider&) { return !hitsButton(b); }},
        {"group faded", true, [](GameObject& p, Button&, Slider&) { p.GetComponent<CanvasGroup>()->setAlpha(0.f); },
         [this](GameObject&, Button&, Slider&) { return ui().buildDrawList().quadCount() == 0u; }},
        {"graphic not a target", true, [](GameObject&, Button& b, Slider&) { b.GetComponent<Image>()->raycastTarget = false; },
         [&](GameObject&, Button& b, Slider&) { return !hitsButton(b); }},
        {"disabled by its group", true, [](GameObject& p, Button&, Slider&) { p.GetComponent<CanvasGroup>()->interactable = false; },
         [](GameObject&, Button& b, Slider&) { return b.GetComponent<Image>()->stateTint == b.disabledColor; }},
        {"disabled by its flag (a tint, not a walk)", false, [](GameObject&, Button& b, Slider&) { b.interactable = false; },
         [](GameObject&, Button& b, Slider&) { return b.GetComponent<Image>()->stateTint == b.disabledColor; }},
        {"slider's range (its value stays, its fill moves)", true, [](GameObject&, Button&, Slider& s) { s.maxValue = 2.f; },
         [](GameObject&, Button&, Slider& s) { return s.fillRect->anchorMax.get().x == 0.25f; }},
        {"screen size", true, [this](GameObject&, Button&, Slider&) { ui().setScreenSize(2560, 1440); },
         [](GameObject&, Button& b, Slider&) { return std::fabs(b.GetComponent<RectTransform>()->screenCenter().x - 1480.f) < 1e-3f; }},
        {"canvas in front", true, [this](GameObject&, Button&, Slider&) { canvas->sortingOrder = 5; },
         [&](GameObject&, Button& b, Slider&) { return hitsButton(b); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts over for each case, so that no change leaks into the next one. The screen size is
        // set again for the same reason, as one case alters it.
        Engine::instance().reset();
        ui().setScreenSize(1280, 720);
        canvasObject = &GameObject::Create("Canvas");
        // The changes that touch the canvas read this member when they run, so it must point at
        // the new canvas and not at the one reset() removed.
        canvas = &canvasObject->AddComponent<Canvas>();
        GameObject& panel = CreateWidget("Panel", &canvasObject->transform());
        panel.GetComponent<RectTransform>()->Stretch();
        panel.AddComponent<CanvasGroup>();
        Button& b = button("Tombol", &panel.transform(), {0.5f, 0.5f}, {120.f, 60.f}, {100.f, 0.f}, nullptr);
        GameObject& sliderObject = widget("Slider", &panel.transform(), {0.5f, 0.1f}, {400.f, 30.f});
        Slider& s = sliderObject.AddComponent<Slider>();
        GameObject& fill = CreateWidget("Fill", &sliderObject.transform());
        s.fillRect = fill.GetComponent<RectTransform>();
        s.setValue(0.5f);
        ui().updateLayout();
        // The count is taken only after two layouts, so a walk still owed after the first does not
        // upset the check below.
        ui().updateLayout();
        const uint64_t walks = ui().layoutWalks();
        ui().updateLayout();
        EXPECT_EQ(ui().layoutWalks(), walks) << "a second layout with nothing changed walked again";
        c.change(panel, b, s);
        ui().updateLayout();
        // Only asks whether a walk took place, not how many. The count is read before shows(),
        // whose raycasts and draw lists therefore cannot affect it.
        EXPECT_EQ(ui().layoutWalks() > walks, c.walks);
        EXPECT_TRUE(c.shows(panel, b, s));
    }
}

}  // namespace
}  // namespace lj::test
