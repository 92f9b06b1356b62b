/*
 * Walks the canvases into flat lists in draw order, then uses those lists to draw, tint and
 * hit-test. The lists hold plain pointers, so updateLayout has to come before they are read: it
 * walks again after a change and otherwise refreshes the tints alone. A press fixes its press,
 * click and drag targets, moves update hover and drag, and release sends the closing events and
 * clears the targets. Each pointer keeps this state in its own slot, with object references that
 * are looked up again before use.
 */
#include "platform/ui/UiSystem.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

#include <algorithm>
#include <cmath>

namespace lj {

// ---------------------------------------------------------------- canvas

float Canvas::scaleFor(const Vector2& screen) const {
    float s = rawScaleFor(screen);
    // The walk divides the screen size by this scale, so zero, tiny and non-finite results become
    // 1.
    return Mathf::IsFinite(s) && s > 1e-4f ? s : 1.f;
}

float Canvas::rawScaleFor(const Vector2& screen) const {
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize)
        return Mathf::IsFinite(scaleFactor) && scaleFactor > 0.f ? scaleFactor : 1.f;
    // Written as negated comparisons so that a NaN size is turned away too.
    if (!(referenceResolution.x > 0.f) || !(referenceResolution.y > 0.f) || !(screen.x > 0.f) || !(screen.y > 0.f))
        return 1.f;
    float sx = screen.x / referenceResolution.x, sy = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        // For a 1600 x 720 screen and a 1280 x 720 reference, sx is 1.25 and sy is 1: Expand gives
        // 1 and Shrink gives 1.25.
        case ScreenMatchMode::Expand: return std::min(sx, sy);
        case ScreenMatchMode::Shrink: return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight: {
            // Blended in log space so that 0.5 treats doubling width and height alike.
            float m = Mathf::IsFinite(matchWidthOrHeight) ? Mathf::Clamp01(matchWidthOrHeight) : 0.5f;
            // With sx 2, sy 0.5 and m 0.5 the logarithms are 1 and -1, their middle is 0 and the
            // scale is 1; a plain average would give 1.25.
            return std::exp2(Mathf::LerpUnclamped(std::log2(sx), std::log2(sy), m));
        }
    }
    return 1.f;
}

void Canvas::Awake() {
    // The walk skips a canvas without a rectangle, so one is added if the builder left it out.
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() { UiSystem::instance().registerCanvas(this); }
void Canvas::OnDisable() { UiSystem::instance().unregisterCanvas(this); }

// ---------------------------------------------------------------- events

GameObject* FindEventHandler(GameObject* start, EventTriggerType type) {
    // The nearest object upwards that handles the event gets it, so a press on a label inside a
    // button finds the button. A destroyed object ends the search.
    for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent()) {
        GameObject& g = t->gameObject();
        if (g.destroyed()) return nullptr;
        for (auto& c : g.components()) {
            auto* ub = UiBehaviour::from(c.get());
            if (ub && ub->isActiveAndEnabled() && ub->handlesEvent(type)) return &g;
        }
    }
    return nullptr;
}

void ExecuteEvent(GameObject* target, EventTriggerType type, PointerEventData& data) {
    // Targets come from references that may have gone empty, and an earlier handler may have
    // switched the object off, so both are checked at each send.
    if (!target || target->destroyed() || !target->activeInHierarchy()) return;
    data.used = false;
    // By index: a handler may add components to its object.
    const auto& cs = target->components();
    for (size_t i = 0; i < cs.size(); ++i) {
        auto* ub = UiBehaviour::from(cs[i].get());
        if (ub && ub->isActiveAndEnabled() && ub->handlesEvent(type)) ub->onEvent(type, data);
    }
}

// ---------------------------------------------------------------- system

UiSystem& UiSystem::instance() {
    static UiSystem s;
    return s;
}

UiSystem::UiSystem() {
    Engine::instance().addSystem(this);
    drawList_.screenWidth = static_cast<int>(screen_.x);
    drawList_.screenHeight = static_cast<int>(screen_.y);
}

UiSystem::~UiSystem() { Engine::instance().removeSystem(this); }

void UiSystem::setScreenSize(int width, int height) {
    // The last good size stays in force. A new size needs no further call: the next updateLayout
    // sees that it differs from the size walked with.
    if (width <= 0 || height <= 0) {
        Debug::LogWarning("UI: ignoring a screen size of {} x {}", width, height);
        return;
    }
    screen_ = {static_cast<float>(width), static_cast<float>(height)};
}

void UiSystem::setRenderer(UiRenderer* r) {
    renderer_ = r;
    Engine::instance().removeSystem(this);
    Engine::instance().addSystem(this);
}

void UiSystem::registerCanvas(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) != canvases_.end()) return;
    // Breaks ties between equal sorting orders. A canvas that is disabled and enabled again gets a
    // higher number and so moves on top of its equals.
    c->order_ = ++canvasCounter_;
    canvases_.push_back(c);
}

void UiSystem::unregisterCanvas(Canvas* c) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
}

void UiSystem::onReset() {
    for (PointerState& p : pointers_) p = PointerState{};
    drawItems_.clear();
    rayItems_.clear();
    tints_.clear();
    sliders_.clear();
    canvasesSeen_.clear();
    // Forces a full walk at the next layout, since the lists just emptied no longer describe the
    // scene.
    walked_ = false;
    drawList_.clear();
}

void UiSystem::updateLayout() {
    if (unchangedSinceWalk()) {
        refreshTints();
        return;
    }
    walk();
}

// The order of the tests matters. The structure is compared before the slider loop, which calls
// through stored pointers, and the sliders are updated before the counters are compared, so that a
// moved value is noticed in this same call.
bool UiSystem::unchangedSinceWalk() {
    // Another object, component or parent anywhere: the lists below may hold the gone.
    if (!walked_ || Engine::instance().structureVersion() != seenStructure_) return false;
    // A slider whose value moved moves its fill's anchors, which counts as a setting.
    for (Slider* s : sliders_) s->updateVisuals();
    if (Transform::watchedMoves() != seenMoves_ || g_uiSettingChanges != seenSettings_ || screen_ != glm::vec2(seenScreen_))
        return false;
    // Order and scale are compared by value. The scale sums up the scale mode, reference size and
    // match setting in one number, so a setting that leaves the result alone causes no walk.
    if (canvasesSeen_.size() != canvases_.size()) return false;
    for (size_t i = 0; i < canvases_.size(); ++i)
        if (canvases_[i]->sortingOrder != canvasesSeen_[i].sortingOrder || canvases_[i]->scaleFor(screen_) != canvasesSeen_[i].scale)
            return false;
    return true;
}

// A press or release changes a colour but no rectangle, so this runs on unchanged frames too. The
// target reference is read anew each time; the graphic found by the walk stands in when it is
// empty.
void UiSystem::refreshTints() {
    for (const TintItem& t : tints_) {
        Graphic* tg = t.selectable->targetGraphic.get();
        if (!tg) tg = t.shown;
        if (tg) tg->stateTint = t.selectable->stateColor(t.groupsAllow);
    }
}

void UiSystem::walk() {
    ++walks_;
    drawItems_.clear();
    rayItems_.clear();
    tints_.clear();
    sliders_.clear();
    canvasesSeen_.clear();
    // Lower orders come first and so are drawn underneath; hitTest reads the resulting list from
    // its end.
    std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->order_ < b->order_;
    });
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled() || c->destroyed()) continue;
        // A canvas inside another is laid out as part of it.
        if (insideCanvas(c->transform().parent())) continue;
        auto* rt = static_cast<RectTransform*>(firstOfKind(c->gameObject(), UiBehaviour::kRect, true));
        if (!rt) continue;
        float s = c->scaleFor(screen_);
        c->computedScale_ = s;
        // The root is measured in canvas units: 1920 x 1080 pixels at scale 1.5 gives 1280 x 720.
        // Its centre is passed in pixels.
        rt->layoutAsRoot({screen_.x / s, screen_.y / s}, s, screen_ * 0.5f);
        // A canvas may hang under ordinary objects that carry groups, so interaction starts from
        // what those allow, while alpha starts at 1 and blocking at true.
        visit(c->gameObject(), rt, {1.f, true, GroupsAllowInteraction(c->transform().parent()), s});
    }
    refreshTints();
    // Skipped canvases are recorded as well; otherwise the counts would differ and each later
    // layout would walk again.
    for (const Canvas* c : canvases_) canvasesSeen_.push_back({c->sortingOrder, c->scaleFor(screen_)});
    // Counted after the walk: its own writes (positions, a slider's anchors) are not changes.
    walked_ = true;
    seenStructure_ = Engine::instance().structureVersion();
    seenMoves_ = Transform::watchedMoves();
    seenSettings_ = g_uiSettingChanges;
    seenScreen_ = screen_;
}

// Adds one object and then its children, so parents are drawn under their children and have their
// rectangle ready for them. The context is passed by value: a group changes it for its own subtree
// and not for siblings.
void UiSystem::visit(GameObject& go, RectTransform* rt, WalkContext ctx) {
    const auto& comps = go.components();
    // First the groups (which decide this object's alpha, blocking and interaction for
    // it and everything below) and the graphic.
    Graphic* g = nullptr;      // drawn: the first live graphic
    Graphic* shown = nullptr;  // a selectable's default target: the first one not destroyed
    bool groupsAllow = true, ignoreParents = false, hasSelectable = false;
    for (auto& comp : comps) {
        UiBehaviour* ub = UiBehaviour::from(comp.get());
        if (!ub) continue;
        unsigned k = ub->uiKind();
        // Taken before the enabled test below, so a disabled graphic can still be the default
        // target, although it is not drawn.
        if ((k & UiBehaviour::kGraphic) && !shown && !ub->destroyed()) shown = static_cast<Graphic*>(ub);
        if (!k || !ub->isActiveAndEnabled()) continue;
        if (k & UiBehaviour::kGroup) {
            auto* cg = static_cast<CanvasGroup*>(ub);
            if (cg->ignoreParentGroups) {
                // Under an inherited alpha of 0.5, a group with alpha 0.8 gives 0.4, or 0.8 if it
                // ignores its parents.
                ctx.alpha = cg->alpha();
                ctx.blocks = cg->blocksRaycasts;
                ignoreParents = true;
            } else {
                ctx.alpha *= cg->alpha();
                ctx.blocks = ctx.blocks && cg->blocksRaycasts;
            }
            groupsAllow = groupsAllow && cg->interactable;
        }
        if (k & UiBehaviour::kSlider) {
            // Done before the children are laid out further down, so a fill or handle among them
            // is placed by its new anchors in this same walk.
            static_cast<Slider*>(ub)->updateVisuals();
            sliders_.push_back(static_cast<Slider*>(ub));
        }
        if (k & UiBehaviour::kSelectable) hasSelectable = true;
        if ((k & UiBehaviour::kGraphic) && !g) g = static_cast<Graphic*>(ub);
    }
    // Every group on this object counts; one that ignores its parents cuts off the
    // groups above.
    ctx.interactable = groupsAllow && (ignoreParents || ctx.interactable);
    // A second pass, because a group may stand after the selectable in the component list and
    // interaction is settled once all of them are read.
    if (hasSelectable)
        for (auto& comp : comps) {
            UiBehaviour* ub = UiBehaviour::from(comp.get());
            if (!ub || !(ub->uiKind() & UiBehaviour::kSelectable) || !ub->isActiveAndEnabled()) continue;
            tints_.push_back({static_cast<Selectable*>(ub), shown, ctx.interactable});
        }
    if (g && rt) {
        // Text reads this scale when it is drawn, to pick glyphs for the real pixel size.
        g->canvasScale = ctx.scale;
        drawItems_.push_back({g, rt, ctx.alpha});
        if (g->raycastTarget && ctx.blocks) rayItems_.push_back({g, rt});
    }
    // Static, since the reference below may be bound to it. Children of an object without a
    // rectangle are laid out in an empty one.
    static const UiRect kNone{};
    const UiRect& parentRect = rt ? rt->rect() : kNone;
    for (Transform* child : go.transform().children()) {
        GameObject& cgo = child->gameObject();
        // An inactive or destroyed child drops its whole subtree from drawing and hit tests.
        if (!cgo.activeSelf() || cgo.destroyed()) continue;
        auto* crt = static_cast<RectTransform*>(firstOfKind(cgo, UiBehaviour::kRect, false));
        if (crt) crt->layoutIn(parentRect);
        visit(cgo, crt, ctx);
    }
}

UiBehaviour* UiSystem::firstOfKind(const GameObject& go, unsigned kind, bool skipDestroyed) {
    for (auto& comp : go.components())
        if (UiBehaviour* ub = UiBehaviour::from(comp.get()); ub && (ub->uiKind() & kind))
            if (!skipDestroyed || !ub->destroyed()) return ub;
    return nullptr;
}

bool UiSystem::insideCanvas(const Transform* t) {
    for (; t; t = t->parent())
        if (firstOfKind(t->gameObject(), UiBehaviour::kCanvas, true)) return true;
    return false;
}

const UiDrawList& UiSystem::buildDrawList() {
    updateLayout();
    drawList_.clear();
    drawList_.screenWidth = static_cast<int>(screen_.x);
    drawList_.screenHeight = static_cast<int>(screen_.y);
    for (const DrawItem& d : drawItems_) {
        Color tint = d.graphic->stateTint;
        // The state colour's alpha and the groups' alpha multiply: 0.5 and 0.5 give 0.25. At zero
        // the graphic is left out of the draw list.
        tint.a *= d.alpha;
        if (tint.a <= 0.f) continue;
        d.graphic->populate(drawList_, *d.rect, tint);
    }
    return drawList_;
}

void UiSystem::render() {
    // Without a renderer (headless) nothing would draw the list: the layout of step 1
    // stands, and buildDrawList() still makes one on demand.
    if (!renderer_) return;
    buildDrawList();
    renderer_->draw(drawList_);
}

void UiSystem::pollInput() {
    // Laid out before the frame's Start and Update, so widgets built since the last
    // frame already stand where they belong when components read their positions.
    updateLayout();
    // Widgets may have moved under a still pointer.
    for (PointerState& p : pointers_)
        if (p.inUse) setHover(p, hitTest(p.data.position));
}

GameObject* UiSystem::hitTest(const Vector2& pos) const {
    // From the end, because what is drawn last lies on top. Graphics are checked again since a
    // handler may have disabled or destroyed one after the walk.
    for (size_t i = rayItems_.size(); i-- > 0;) {
        const RayItem& r = rayItems_[i];
        if (r.graphic->destroyed() || !r.graphic->isActiveAndEnabled()) continue;
        if (r.rect->ContainsScreenPoint(pos)) return &r.graphic->gameObject();
    }
    return nullptr;
}

GameObject* UiSystem::raycast(const Vector2& pos) {
    updateLayout();
    return hitTest(pos);
}

UiSystem::PointerState* UiSystem::find(int id) {
    for (PointerState& p : pointers_)
        if (p.inUse && p.data.pointerId == id) return &p;
    return nullptr;
}

const UiSystem::PointerState* UiSystem::find(int id) const {
    for (const PointerState& p : pointers_)
        if (p.inUse && p.data.pointerId == id) return &p;
    return nullptr;
}

UiSystem::PointerState* UiSystem::acquire(int id) {
    if (PointerState* p = find(id)) return p;
    for (PointerState& p : pointers_)
        if (!p.inUse) {
            // A free slot is reset before use, so no target or flag of an earlier pointer carries
            // over.
            p = PointerState{};
            p.inUse = true;
            p.data.pointerId = id;
            return &p;
        }
    Debug::LogWarning("UI: more than {} pointers at once; pointer {} ignored", kMaxPointers, id);
    return nullptr;
}

float UiSystem::dragThreshold() const {
    const EventSystem* es = EventSystem::current();
    // Without an event system a drag starts after 10 pixels; a negative setting counts as 0.
    return es ? static_cast<float>(std::max(0, es->pixelDragThreshold)) : 10.f;
}

bool UiSystem::isPointerOverGameObject(int id) const {
    const PointerState* p = find(id);
    if (!p) return false;
    GameObject* h = p->data.pointerEnter.get();
    // A press that began on a widget still counts after the pointer slides off it, until it is
    // released.
    return (h && h->activeInHierarchy()) || (p->down && p->pressOnUi);
}

GameObject* UiSystem::hovered(int id) const {
    const PointerState* p = find(id);
    return p ? p->data.pointerEnter.get() : nullptr;
}

void UiSystem::setHover(PointerState& st, GameObject* hit) {
    GameObject* old = st.data.pointerEnter.get();
    if (old == hit) return;
    // Stored before the events go out, so a handler that reads pointerEnter finds the new object.
    st.data.pointerEnter = hit;
    // Exit the objects the pointer left and enter the new ones, up to the shared parent.
    for (Transform* t = old ? &old->transform() : nullptr; t; t = t->parent()) {
        // Going from a label to an icon in the same button, the label gets an exit and the icon an
        // enter, while the button they share gets neither.
        if (hit && hit->transform().IsChildOf(*t)) break;
        ExecuteEvent(&t->gameObject(), EventTriggerType::PointerExit, st.data);
    }
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        if (old && old->transform().IsChildOf(*t)) break;
        ExecuteEvent(&t->gameObject(), EventTriggerType::PointerEnter, st.data);
    }
}

bool UiSystem::pointerDown(int id, const Vector2& pos) {
    if (!Mathf::IsFinite(pos.x) || !Mathf::IsFinite(pos.y)) return false;
    updateLayout();
    PointerState* st = acquire(id);
    if (!st) return false;
    // Ended as cancelled, so the old target gets its release but no click.
    if (st->down) release(*st, true);  // a press without its release: end the old one
    PointerEventData& d = st->data;
    d.delta = st->down ? pos - d.position : Vector2{};
    d.position = pos;
    d.pressPosition = pos;
    d.dragging = false;
    d.eligibleForClick = true;
    GameObject* hit = hitTest(pos);
    // Hover comes before the press: a touch has no earlier move, and a selectable needs its enter
    // event to show as pressed.
    setHover(*st, hit);
    st->down = true;
    st->pressOnUi = hit != nullptr;

    // The three targets are searched separately and may differ: a button inside a draggable panel
    // takes the press and click while the panel takes the drag.
    GameObject* press = FindEventHandler(hit, EventTriggerType::PointerDown);
    GameObject* click = FindEventHandler(hit, EventTriggerType::PointerClick);
    GameObject* drag = FindEventHandler(hit, EventTriggerType::Drag);
    d.pointerPress = press ? press : click;
    d.pointerDrag = drag;
    st->clickTarget = click;
    ExecuteEvent(press, EventTriggerType::PointerDown, d);
    return hit != nullptr;
}

void UiSystem::pointerMove(int id, const Vector2& pos) {
    if (!Mathf::IsFinite(pos.x) || !Mathf::IsFinite(pos.y)) return;
    PointerState* st = find(id);
    if (!st) {
        if (id != kMousePointer) return;  // a touch only exists while it is down
        st = acquire(id);
        if (!st) return;
        // Makes the first delta zero instead of a jump from the default position.
        st->data.position = pos;
    }
    updateLayout();
    move(*st, pos);
}

void UiSystem::move(PointerState& st, const Vector2& pos) {
    PointerEventData& d = st.data;
    d.delta = pos - d.position;
    d.position = pos;
    setHover(st, hitTest(pos));
    if (!st.down) return;
    GameObject* drag = d.pointerDrag.get();
    if (!drag) return;
    if (!d.dragging) {
        bool threshold = true;
        for (auto& c : drag->components())
            if (auto* ub = UiBehaviour::from(c.get()); ub && ub->handlesEvent(EventTriggerType::Drag))
                threshold = threshold && ub->usesDragThreshold();
        float dist = Vector2::Distance(pos, d.pressPosition);
        // With a threshold of 10, a move of 6 across and 8 up is a distance of 10 and starts the
        // drag.
        if (threshold ? dist < dragThreshold() : dist <= 0.f) return;
        d.dragging = true;
        ExecuteEvent(drag, EventTriggerType::BeginDrag, d);
        // A drag that began on another object ends that object's press.
        if (d.pointerPress.get() != drag) {
            ExecuteEvent(d.pointerPress.get(), EventTriggerType::PointerUp, d);
            d.eligibleForClick = false;
            d.pointerPress = nullptr;
            st.clickTarget = nullptr;
        }
    }
    // Read again because the BeginDrag handler may have destroyed the object. The movement that
    // starts a drag also sends its first Drag.
    ExecuteEvent(d.pointerDrag.get(), EventTriggerType::Drag, d);
}

void UiSystem::pointerUp(int id, const Vector2& pos) {
    PointerState* st = find(id);
    if (!st || !st->down) return;
    updateLayout();
    // The last stretch is played as a move first, so hover, drag and click are judged at the place
    // of release. An unchanged position sends no extra Drag.
    if (Mathf::IsFinite(pos.x) && Mathf::IsFinite(pos.y) && pos != glm::vec2(st->data.position)) move(*st, pos);
    release(*st, false);
    // A lifted finger is gone, so it leaves its widgets and frees its slot; the mouse keeps both
    // slot and hover.
    if (id != kMousePointer) {
        setHover(*st, nullptr);
        *st = PointerState{};
    }
}

void UiSystem::pointerCancel(int id) {
    PointerState* st = find(id);
    if (!st) return;
    // Cancelling sends the release and any EndDrag but no click, then the exits, and frees the
    // slot for the mouse as well.
    if (st->down) release(*st, true);
    setHover(*st, nullptr);
    *st = PointerState{};
}

void UiSystem::release(PointerState& st, bool cancelled) {
    PointerEventData& d = st.data;
    // What lies under the pointer is decided before any handler can change the scene.
    Ref<GameObject> under = cancelled ? nullptr : FindEventHandler(hitTest(d.position), EventTriggerType::PointerClick);
    ExecuteEvent(d.pointerPress.get(), EventTriggerType::PointerUp, d);
    if (!cancelled && d.eligibleForClick) {
        GameObject* click = st.clickTarget.get();
        // Press and release must lead to the same click handler: sliding off a button before
        // letting go gives no click.
        if (click && click == under.get()) ExecuteEvent(click, EventTriggerType::PointerClick, d);
    }
    if (d.dragging) ExecuteEvent(d.pointerDrag.get(), EventTriggerType::EndDrag, d);
    // Cleared after the events, so the release, click and EndDrag handlers can still read the
    // targets and the dragging flag.
    d.pointerPress = nullptr;
    d.pointerDrag = nullptr;
    d.dragging = false;
    d.eligibleForClick = false;
    st.clickTarget = nullptr;
    st.down = false;
    st.pressOnUi = false;
}

}  // namespace lj
