/*
 * Feeds presses, moves and releases to the UI by pointer id and checks which widget answers,
 * through click counters, listeners, draw list colours and raycasts. A press finds the topmost
 * widget under it, and the button, slider or trigger that takes it keeps the pointer until the
 * release, which decides whether it was a click or the end of a drag. Canvas groups above a widget
 * can fade it, stop its clicks or let pointers through. Unless a test says otherwise, positions
 * are in pixels on a 1280x720 screen, with y counted from the bottom.
 */
#include "UiFixture.h"

#include <string>
#include <vector>

namespace lj::test {
namespace {

using PointerTest = UiTest;

// Two buttons overlapping in the middle of the screen; the later sibling is on top.
TEST_F(PointerTest, AClickOnOverlappingWidgetsGoesToTheTopOne) {
    // The lower button spans x 490 to 690, the upper one 590 to 790, and the child 620 to 660,
    // inside the overlap.
    int below = 0, above = 0, child = 0;
    Button& a = button("Below", nullptr, {0.5f, 0.5f}, {200.f, 200.f}, {-50.f, 0.f}, &below);
    button("Above", nullptr, {0.5f, 0.5f}, {200.f, 200.f}, {50.f, 0.f}, &above);
    // A child of the lower button is still under the later sibling.
    button("BelowChild", &a.transform(), {0.5f, 0.5f}, {40.f, 40.f}, {50.f, 0.f}, &child);

    // The expected counts are running totals over the cases, not clicks per tap, so the order of
    // the rows matters.
    struct Case {
        Vector2 at;
        int below, above, child;
    } cases[] = {
        {{640.f, 360.f}, 0, 1, 0},  // the overlap, where the lower button's child also lies
        {{560.f, 360.f}, 1, 1, 0},  // only the lower button
        {{720.f, 360.f}, 1, 2, 0},  // only the upper one
        {{100.f, 100.f}, 1, 2, 0},  // nothing
    };
    for (const Case& c : cases) {
        tap(c.at);
        EXPECT_EQ(below, c.below) << c.at.x;
        EXPECT_EQ(above, c.above) << c.at.x;
        EXPECT_EQ(child, c.child) << c.at.x;
    }
}

TEST_F(PointerTest, ALabelOnAButtonPassesTheClickToTheButton) {
    int clicks = 0;
    Button& b = button("Play", nullptr, {0.5f, 0.5f}, {200.f, 80.f}, {}, &clicks);
    GameObject& label = CreateWidget("Label", &b.transform());
    label.GetComponent<RectTransform>()->Stretch();
    label.AddComponent<Text>().text = "Main";
    // The text itself is what the raycast hits. The click reaches the button only because it is
    // passed up from the object hit to a parent that handles it.
    EXPECT_EQ(ui().raycast({640.f, 360.f}), &label);
    tap({640.f, 360.f});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, AClickNeedsTheReleaseOnTheSameButton) {
    int a = 0, b = 0;
    button("A", nullptr, {0.25f, 0.5f}, {100.f, 100.f}, {}, &a);
    button("B", nullptr, {0.75f, 0.5f}, {100.f, 100.f}, {}, &b);
    // Pressed on A and released on B: neither gets a click.
    ui().pointerDown(0, {320.f, 360.f});
    ui().pointerUp(0, {960.f, 360.f});
    EXPECT_EQ(a + b, 0);
    ui().pointerDown(0, {320.f, 360.f});
    // Leaving the button during the press does not cancel the click; what counts is where the
    // pointer is when it lifts.
    ui().pointerMove(0, {960.f, 360.f});
    ui().pointerUp(0, {330.f, 360.f});  // back over A
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

// The hide-controls button fades its group to alpha 0: nothing is drawn, but the
// controls still take touches.
TEST_F(PointerTest, ACanvasGroupAtAlphaZeroHidesButStillTakesClicks) {
    GameObject& group = CreateWidget("PanelSembunyi", &canvasObject->transform());
    group.GetComponent<RectTransform>()->Stretch();
    CanvasGroup& cg = group.AddComponent<CanvasGroup>();
    int clicks = 0;
    button("Klakson", &group.transform(), {0.5f, 0.5f}, {100.f, 100.f}, {}, &clicks);

    // Stops the test here if there is no quad, as the next line reads the first vertex.
    ASSERT_EQ(ui().buildDrawList().quadCount(), 1u);
    EXPECT_EQ(UnpackColor(ui().drawList().vertices[0].color).a, 1.f);
    cg.setAlpha(cg.alpha() - 1.f);
    EXPECT_EQ(cg.alpha(), 0.f);
    // At alpha 0 the quad is left out of the list altogether, not added as a transparent one.
    EXPECT_EQ(ui().buildDrawList().quadCount(), 0u);
    tap({640.f, 360.f});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ui().raycast({640.f, 360.f}));

    // The colour is read back from its packed form, so 0.5 is compared with a small tolerance.
    cg.setAlpha(0.5f);
    ui().buildDrawList();
    EXPECT_NEAR(UnpackColor(ui().drawList().vertices[0].color).a, 0.5f, 0.01f);

    // Not blocking: pointers pass through to what lies below (here nothing).
    cg.blocksRaycasts = false;
    // The click count stays at 1 from the earlier tap. The group is half visible by now, which
    // shows that blocking does not depend on alpha.
    tap({640.f, 360.f});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui().raycast({640.f, 360.f}), nullptr);

    // Not interactable: hit, but no click.
    cg.blocksRaycasts = true;
    cg.interactable = false;
    tap({640.f, 360.f});
    EXPECT_EQ(clicks, 1);
}

// Canvas groups on three levels above and on a button: its look, its clicks and
// IsInteractable agree in every arrangement.
TEST_F(PointerTest, CanvasGroupsDecideLookClicksAndInteractionAlike) {
    // The arrangements one object can have: no group, a group that allows or forbids interaction,
    // one that allows and cuts off the groups above, a forbidding group that is switched off, and
    // a forbidding group next to a second one that ignores parents.
    enum G { None, On, Off, OnIgnoring, OffDisabled, OffBesideIgnoring };
    struct Case {
        const char* name;
        G top, parent, self;
        bool interactable;
    } cases[] = {
        {"no groups", None, None, None, true},
        {"a group above allows", On, On, On, true},
        {"a group two levels up disables", Off, None, None, false},
        {"the parent's group disables", None, Off, None, false},
        {"a group on the button itself disables", None, None, Off, false},
        {"ignoring parents cuts off the group above", None, Off, OnIgnoring, true},
        {"ignoring parents cuts off every group above", Off, Off, OnIgnoring, true},
        {"ignoring only cuts off what lies above it", Off, OnIgnoring, Off, false},
        {"a group above an ignoring one still has no say", Off, OnIgnoring, None, true},
        {"a disabled group has no say", OffDisabled, None, None, true},
        {"every group of one object counts", None, OffBesideIgnoring, None, false},
    };
    // The rule behind the table: going up from the button, each enabled group must allow
    // interaction, and the search ends after an object with a group that ignores its parents. With
    // Off, OnIgnoring, None the parent allows and ends the search, so the top group's refusal is
    // not heard and the button works.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::instance().reset();
        // Called by hand to build a new canvas after the reset, because the framework runs it only
        // once per test and not per row.
        SetUp();
        auto group = [](GameObject& go, G g) {
            if (g == None) return;
            CanvasGroup& cg = go.AddComponent<CanvasGroup>();
            cg.interactable = g == On || g == OnIgnoring;
            cg.ignoreParentGroups = g == OnIgnoring;
            // The group still says not interactable, so the button works only if a disabled group
            // is passed over.
            if (g == OffDisabled) cg.setEnabled(false);
            // Only the parent cut-off is set on this second group. The refusal comes from the
            // first one, which must count although its neighbour ignores parents.
            if (g == OffBesideIgnoring) go.AddComponent<CanvasGroup>().ignoreParentGroups = true;
        };
        // The two outer widgets carry no graphic, so the button's quad is the only one and its
        // colour can be read from the first vertex.
        GameObject& top = widget("Atas", nullptr, {0.5f, 0.5f}, {600.f, 600.f});
        GameObject& parent = widget("Induk", &top.transform(), {0.5f, 0.5f}, {400.f, 400.f});
        int clicks = 0;
        Button& b = button("Tombol", &parent.transform(), {0.5f, 0.5f}, {100.f, 100.f}, {}, &clicks);
        b.disabledColor = Color(1.f, 0.f, 0.f, 1.f);
        // The groups are added after the button exists, so it has to answer from the groups as
        // they are now and not from what it found when it was created.
        group(top, c.top);
        group(parent, c.parent);
        group(b.gameObject(), c.self);

        // The same answer is checked in three places: the query, the colour drawn and the click. A
        // widget that looked enabled but ignored taps would fail here.
        EXPECT_EQ(b.IsInteractable(), c.interactable);
        ASSERT_EQ(ui().buildDrawList().quadCount(), 1u);
        EXPECT_EQ(UnpackColor(ui().drawList().vertices[0].color), c.interactable ? b.normalColor : b.disabledColor);
        tap({640.f, 360.f});
        EXPECT_EQ(clicks, c.interactable ? 1 : 0);
    }
}

// The walk tells widgets from other components by their object's slot: a slot freed by
// a widget and taken by a plain component must not read as a widget.
TEST_F(PointerTest, AWidgetsSlotTakenByAnotherComponentIsNoWidget) {
    class Plain : public Behaviour {};
    GameObject& go = widget("Gambar", nullptr, {0.5f, 0.5f}, {100.f, 100.f});
    Image& img = go.AddComponent<Image>();
    Plain& before = go.AddComponent<Plain>();
    EXPECT_EQ(UiBehaviour::from(&img), &img);
    EXPECT_EQ(UiBehaviour::from(&before), nullptr);
    EXPECT_EQ(UiBehaviour::from(static_cast<Component*>(nullptr)), nullptr);

    // The cast keeps the low 32 bits of the id, which hold the slot. The rest of the id is
    // dropped, since it may differ when the slot is used again.
    const uint32_t slot = static_cast<uint32_t>(img.instanceId());
    Destroy(&img);
    // Destroy() takes effect with the frame, so the slot is free for the next component only after
    // this.
    frames(1);
    Plain& after = go.AddComponent<Plain>();
    // If the slot were not reused, the checks below would pass without testing anything, so the
    // test stops here in that case.
    ASSERT_EQ(static_cast<uint32_t>(after.instanceId()), slot) << "the freed slot is handed out again";
    EXPECT_EQ(UiBehaviour::from(&after), nullptr);
    EXPECT_EQ(ui().buildDrawList().quadCount(), 0u);
    EXPECT_EQ(ui().raycast({640.f, 360.f}), nullptr);
}

TEST_F(PointerTest, NestedGroupsMultiplyTheirAlpha) {
    GameObject& outer = CreateWidget("Outer", &canvasObject->transform());
    outer.AddComponent<CanvasGroup>().setAlpha(0.5f);
    GameObject& inner = CreateWidget("Inner", &outer.transform());
    inner.AddComponent<CanvasGroup>().setAlpha(0.5f);
    Image& img = inner.AddComponent<Image>();
    img.color = Color(1.f, 1.f, 1.f, 0.8f);
    ui().buildDrawList();
    ASSERT_EQ(ui().drawList().quadCount(), 1u);
    // The factors of both groups and of the image's own colour multiply: 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_NEAR(UnpackColor(ui().drawList().vertices[0].color).a, 0.2f, 0.01f);
}

TEST_F(PointerTest, AButtonLooksPressedOnlyWhileHeldOverIt) {
    Button& b = button("B", nullptr, {0.5f, 0.5f}, {100.f, 100.f}, {}, nullptr);
    // Builds the draw list anew on each call, so the tint belongs to the button's state at that
    // moment and not to an earlier list.
    auto tintOf = [&] {
        ui().buildDrawList();
        return UnpackColor(ui().drawList().vertices[0].color);
    };
    EXPECT_EQ(tintOf(), b.normalColor);
    ui().pointerDown(0, {640.f, 360.f});
    EXPECT_TRUE(b.isPressed());
    EXPECT_EQ(tintOf(), b.pressedColor);
    // Still held, but off the button: the pressed look goes, and it comes back when the pointer
    // returns without a new press.
    ui().pointerMove(0, {100.f, 100.f});
    EXPECT_FALSE(b.isPressed());
    ui().pointerMove(0, {640.f, 360.f});
    EXPECT_TRUE(b.isPressed());
    ui().pointerUp(0, {640.f, 360.f});
    EXPECT_EQ(tintOf(), b.normalColor);
    b.interactable = false;
    EXPECT_EQ(tintOf(), b.disabledColor);
}

// The steering wheel: pointer down, drags with positions, end of drag; a tap alone
// gives a pointer down and nothing else.
TEST_F(PointerTest, EventTriggerDragSequencesDeliverPositions) {
    GameObject& wheel = widget("Setir", nullptr, {0.2f, 0.3f}, {200.f, 200.f});
    wheel.GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    wheel.AddComponent<Image>();
    EventTrigger& et = wheel.AddComponent<EventTrigger>();
    struct Seen {
        EventTriggerType type;
        Vector2 pos;
        int id;
    };
    // Collects the events in the order they arrive, so the order is tested along with the
    // positions and the pointer id.
    std::vector<Seen> seen;
    for (EventTriggerType t : {EventTriggerType::PointerDown, EventTriggerType::Drag, EventTriggerType::EndDrag})
        et.AddListener(t, [&seen, t](PointerEventData& e) {
            // The listener marks each event as used, so this also checks that the mark does not
            // carry over to the next event.
            EXPECT_FALSE(e.used);
            e.Use();
            seen.push_back({t, e.position, e.pointerId});
        });

    // The wheel's centre, 0.2 * 1280 and 0.3 * 720. The wheel reaches 100 pixels to each side of
    // it, so the move by 300 below is well outside.
    const Vector2 c{256.f, 216.f};
    ui().pointerDown(1, c);
    ui().pointerMove(1, c + Vector2(4.f, 0.f));  // inside the drag threshold
    ui().pointerMove(1, c + Vector2(30.f, 10.f));
    ui().pointerMove(1, c + Vector2(300.f, 10.f));  // off the wheel: the drag goes on
    // The release is at a new place, 10 pixels above the last move, so it gives one more Drag to
    // that place before the EndDrag.
    ui().pointerUp(1, c + Vector2(300.f, 20.f));
    // The small first move gives no event, which leaves five. The loop below indexes the expected
    // list by this size, so a longer sequence must stop here.
    ASSERT_EQ(seen.size(), 5u);
    const std::pair<EventTriggerType, Vector2> want[] = {
        {EventTriggerType::PointerDown, c},
        {EventTriggerType::Drag, c + Vector2(30.f, 10.f)},
        {EventTriggerType::Drag, c + Vector2(300.f, 10.f)},
        {EventTriggerType::Drag, c + Vector2(300.f, 20.f)},
        {EventTriggerType::EndDrag, c + Vector2(300.f, 20.f)},
    };
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].type, want[i].first) << i;
        EXPECT_EQ(seen[i].pos, want[i].second) << i;
        EXPECT_EQ(seen[i].id, 1) << i;
    }

    seen.clear();
    tap(c, 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, EventTriggerType::PointerDown);
}

TEST_F(PointerTest, DragDeltasFollowThePointer) {
    GameObject& pad = widget("Pad", nullptr, {0.5f, 0.5f}, {400.f, 400.f});
    pad.AddComponent<Image>();
    std::vector<Vector2> deltas;
    pad.AddComponent<EventTrigger>().AddListener(EventTriggerType::Drag,
                                                 [&](PointerEventData& e) { deltas.push_back(e.delta); });
    ui().pointerDown(0, {640.f, 360.f});
    // The first delta is counted from the press, 660 - 640 = 20, so the distance used up by the
    // drag threshold is not lost.
    ui().pointerMove(0, {660.f, 360.f});
    ui().pointerMove(0, {665.f, 350.f});
    // Lifting where the last move ended adds no further drag, so there are two deltas and not
    // three.
    ui().pointerUp(0, {665.f, 350.f});
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(deltas[0], Vector2(20.f, 0.f));
    EXPECT_EQ(deltas[1], Vector2(5.f, -10.f));
}

// The orbit camera asks, for the mouse and touches 0, 1 and 2, whether each is over
// a widget; a touch that went down on a widget keeps counting until it lifts.
TEST_F(PointerTest, PointerOverUiIsAnsweredPerPointer) {
    GameObject& es = GameObject::Create("EventSystem");
    EventSystem& events = es.AddComponent<EventSystem>();
    ASSERT_EQ(EventSystem::current(), &events);
    button("Gas", nullptr, {0.9f, 0.2f}, {150.f, 150.f}, {}, nullptr);
    // The button's anchor in pixels, 0.9 * 1280 and 0.2 * 720, and a point with no widget under
    // it.
    const Vector2 onButton{1152.f, 144.f}, empty{400.f, 400.f};

    ui().pointerDown(0, onButton);
    ui().pointerDown(1, empty);
    ui().pointerMove(-1, onButton);  // the mouse hovering
    EXPECT_TRUE(events.IsPointerOverGameObject(0));
    EXPECT_FALSE(events.IsPointerOverGameObject(1));
    // Touch 2 never went down, so it is over nothing.
    EXPECT_FALSE(events.IsPointerOverGameObject(2));
    EXPECT_TRUE(events.IsPointerOverGameObject(-1));
    // Without an argument the answer is the same here as for the mouse, whose id is -1.
    EXPECT_TRUE(events.IsPointerOverGameObject());

    // Touch 0 slides off the button: still the UI's. Touch 1 slides onto it: over it now.
    ui().pointerMove(0, empty);
    ui().pointerMove(1, onButton);
    EXPECT_TRUE(events.IsPointerOverGameObject(0));
    EXPECT_TRUE(events.IsPointerOverGameObject(1));

    ui().pointerUp(0, empty);
    // Touch 1 lifts right on top of the button, yet once lifted it no longer counts as over the
    // UI.
    ui().pointerUp(1, onButton);
    EXPECT_FALSE(events.IsPointerOverGameObject(0));
    EXPECT_FALSE(events.IsPointerOverGameObject(1));
    // The mouse was only hovering and not pressed, so nothing holds it to the button and the
    // answer changes with the move.
    ui().pointerMove(-1, empty);
    EXPECT_FALSE(events.IsPointerOverGameObject(-1));

    // A widget that appears under a still mouse is seen on the next frame.
    GameObject& popup = widget("Popup", nullptr, {0.5f, 0.5f}, {1280.f, 720.f});
    popup.AddComponent<Image>();
    frames(1);
    EXPECT_TRUE(events.IsPointerOverGameObject(-1));
    popup.SetActive(false);
    frames(1);
    EXPECT_FALSE(events.IsPointerOverGameObject(-1));

    // An event system on an inactive object is no longer the current one.
    es.SetActive(false);
    EXPECT_EQ(EventSystem::current(), nullptr);
}

TEST_F(PointerTest, SlidersFollowPressAndDragAlongTheirTrack) {
    GameObject& s = widget("Volume", nullptr, {0.5f, 0.5f}, {400.f, 40.f});
    s.GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    // The slider's own object has no graphic. Presses land on the background or the fill and are
    // passed up to it.
    Slider& slider = s.AddComponent<Slider>();
    GameObject& bg = CreateWidget("Background", &s.transform());
    bg.GetComponent<RectTransform>()->Stretch();
    bg.AddComponent<Image>();
    GameObject& fillArea = CreateWidget("Fill Area", &s.transform());
    fillArea.GetComponent<RectTransform>()->Stretch();
    GameObject& fill = CreateWidget("Fill", &fillArea.transform());
    fill.GetComponent<RectTransform>()->Stretch();
    fill.AddComponent<Image>();
    slider.fillRect = fill.GetComponent<RectTransform>();
    std::vector<float> heard;
    slider.onValueChanged.AddListener([&](float v) { heard.push_back(v); });

    // The track runs from 440 to 840, so x = 740 gives (740 - 440) / 400 = 0.75. The press alone
    // sets the value, without a drag.
    ui().pointerDown(0, {640.f + 100.f, 360.f});  // three quarters along
    EXPECT_NEAR(slider.value(), 0.75f, 1e-4);
    // x = 390 is 50 pixels before the track begins, and the value stops at the minimum.
    ui().pointerMove(0, {640.f - 200.f - 50.f, 360.f});  // past the left end
    EXPECT_EQ(slider.value(), 0.f);
    ui().pointerUp(0, {640.f - 250.f, 360.f});
    // One call for the press and one for the move. The release is at the same place and changes
    // nothing, so it is not reported.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[0], 0.75f, 1e-4);

    // The fill starts at the left end of the track, 440, and half of 400 is 200 wide. The layout
    // has to run before its rectangle can be read.
    slider.setValue(0.5f);
    ui().updateLayout();
    UiRect f = screenRectOf(fill);
    EXPECT_NEAR(f.x, 440.f, 1e-3);
    EXPECT_NEAR(f.width, 200.f, 1e-3);
    slider.setValue(7.f);
    EXPECT_EQ(slider.value(), 1.f);
    // NaN compares false with both limits, so an ordinary clamp would let it through. It has to
    // end up at the minimum.
    slider.setValue(std::nanf(""));
    EXPECT_EQ(slider.value(), 0.f);
}

// A listener that destroys its own button, or deactivates the panel, is safe.
TEST_F(PointerTest, HandlersMayDestroyOrHideTheirWidgets) {
    Button& b = button("Tutup", nullptr, {0.5f, 0.5f}, {100.f, 100.f}, {}, nullptr);
    int clicks = 0;
    // Both calls hit the button while its click is still being delivered: the list that is being
    // run is emptied, and the object that owns it is marked for destruction.
    b.onClick.AddListener([&] {
        ++clicks;
        b.onClick.RemoveAllListeners();
        Destroy(&b.gameObject());
    });
    tap({640.f, 360.f});
    frames(1);
    tap({640.f, 360.f});
    EXPECT_EQ(clicks, 1);
    // The click count alone would not show that the button is gone, since its listener was removed
    // as well.
    EXPECT_EQ(GameObject::Find("Tutup"), nullptr);
}

TEST_F(PointerTest, MalformedPointerInputIsIgnored) {
    int clicks = 0;
    button("B", nullptr, {0.5f, 0.5f}, {100.f, 100.f}, {}, &clicks);
    ui().pointerUp(5, {640.f, 360.f});   // never went down
    ui().pointerMove(5, {640.f, 360.f});  // a touch that does not exist
    ui().pointerDown(0, {std::nanf(""), 1.f});
    EXPECT_EQ(clicks, 0);
    // All the presses land at (10, 10), away from the button, so none of them can add a click.
    for (int id = 0; id < 40; ++id) ui().pointerDown(id, {10.f, 10.f});  // more than the slots
    for (int id = 0; id < 40; ++id) ui().pointerUp(id, {10.f, 10.f});
    // An ordinary tap must still work after all this, which it would not if the bad input or the
    // surplus presses had left pointers held.
    tap({640.f, 360.f});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace lj::test
