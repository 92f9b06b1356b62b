/*
 * Turns pointer events into widget state and, for sliders, into values. Events set two flags, and
 * colours are worked out from those flags, the widget's own switch and the groups above whenever
 * they are asked for, so no stored colour goes stale. A slider press or drag runs from a screen
 * point to a 0..1 fraction along the track and on to setValue, which clamps, moves the anchors and
 * then tells listeners.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace lj {

bool Selectable::IsInteractable() const { return interactable && GroupsAllowInteraction(&transform()); }

bool GroupsAllowInteraction(const Transform* from) {
    for (const Transform* t = from; t; t = t->parent()) {
        // Acted on after all components of the object are looked at, so a second group beside the
        // one that ignores its parents can still forbid interaction.
        bool stop = false;
        for (auto& c : t->gameObject().components()) {
            const UiBehaviour* ub = UiBehaviour::from(c.get());
            if (!ub || !(ub->uiKind() & UiBehaviour::kGroup) || !ub->isActiveAndEnabled()) continue;
            auto* g = static_cast<const CanvasGroup*>(ub);
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return true;
}

Color Selectable::stateColor() const { return stateColor(GroupsAllowInteraction(&transform())); }

Color Selectable::stateColor(bool groupsAllow) const {
    // Disabled wins over pressed: a widget switched off while held shows the disabled colour at
    // once.
    if (!interactable || !groupsAllow) return disabledColor;
    if (pointerDown_ && pointerInside_) return pressedColor;
    return normalColor;
}

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

bool Selectable::handlesEvent(EventTriggerType t) const {
    return t == EventTriggerType::PointerDown || t == EventTriggerType::PointerUp ||
           t == EventTriggerType::PointerEnter || t == EventTriggerType::PointerExit;
}

void Selectable::onEvent(EventTriggerType t, PointerEventData&) {
    switch (t) {
        // A press on a widget that is off is not remembered, so switching it on under a held
        // pointer does not make it look pressed.
        case EventTriggerType::PointerDown: pointerDown_ = IsInteractable(); break;
        case EventTriggerType::PointerUp: pointerDown_ = false; break;
        case EventTriggerType::PointerEnter: pointerInside_ = true; break;
        case EventTriggerType::PointerExit: pointerInside_ = false; break;
        default: break;
    }
}

// A disabled component gets no events, so the release or exit would be missed and the widget would
// come back looking pressed.
void Selectable::OnDisable() {
    pointerDown_ = false;
    pointerInside_ = false;
}

bool Button::handlesEvent(EventTriggerType t) const {
    return t == EventTriggerType::PointerClick || Selectable::handlesEvent(t);
}

void Button::onEvent(EventTriggerType t, PointerEventData& e) {
    if (t != EventTriggerType::PointerClick) {
        Selectable::onEvent(t, e);
        return;
    }
    // Asked again at the click, because the button may have been switched off between press and
    // release.
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

// ---------------------------------------------------------------- slider

float Slider::clampValue(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN and both infinities go to the lower limit, since the clamp cannot order a NaN.
    if (!Mathf::IsFinite(v)) v = lo;
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValue(float v) {
    v = clampValue(v);
    // An unchanged value ends here, so a listener that sets the same value again does not call
    // itself forever.
    if (v == value_) return;
    value_ = v;
    updateVisuals();
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = clampValue(v);
    updateVisuals();
}

float Slider::normalizedValue() const {
    if (minValue == maxValue) return 0.f;
    return Mathf::InverseLerp(minValue, maxValue, value_);
}

void Slider::setNormalizedValue(float t) { setValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(t))); }

void Slider::updateVisuals() {
    float t = normalizedValue();
    // A reversed slider fills from the far end: at t 0.25, RightToLeft puts the fill at 0.75..1
    // and the handle at 0.75.
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    auto set = [](LayoutValue<Vector2>& field, int a, float x) {
        Vector2 v = field;
        (a == 0 ? v.x : v.y) = x;
        field = v;
    };
    if (RectTransform* f = fillRect.get()) {
        set(f->anchorMin, axis, reverse ? 1.f - t : 0.f);
        set(f->anchorMax, axis, reverse ? 1.f : t);
    }
    if (RectTransform* h = handleRect.get()) {
        float p = reverse ? 1.f - t : t;
        set(h->anchorMin, axis, p);
        set(h->anchorMax, axis, p);
    }
}

void Slider::setFromPointer(const Vector2& screen) {
    // The track is the area the handle (or else the fill) moves in.
    const RectTransform* track = nullptr;
    // The handle's parent is tried first, then the fill's; with no rectangle on either, the
    // slider's own serves as the track.
    for (const RectTransform* part : {handleRect.get(), fillRect.get()})
        if (part && !track)
            if (Transform* p = part->transform().parent()) track = p->gameObject().GetComponent<RectTransform>();
    if (!track) track = GetComponent<RectTransform>();
    if (!track) return;
    Vector2 local;
    if (!track->ScreenToLocal(screen, local)) return;
    const UiRect& r = track->rect();
    bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    // The rectangle's own origin is taken off first: local x -50 in a track from -100, 200 wide,
    // gives 0.25. An empty track gives 0 instead of dividing by zero.
    float t = horizontal ? (r.width > 0.f ? (local.x - r.x) / r.width : 0.f)
                         : (r.height > 0.f ? (local.y - r.y) / r.height : 0.f);
    t = Mathf::Clamp01(t);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1.f - t;
    setNormalizedValue(t);
}

bool Slider::handlesEvent(EventTriggerType t) const {
    return t == EventTriggerType::Drag || t == EventTriggerType::BeginDrag || t == EventTriggerType::EndDrag ||
           Selectable::handlesEvent(t);
}

void Slider::onEvent(EventTriggerType t, PointerEventData& e) {
    Selectable::onEvent(t, e);
    if (!IsInteractable()) return;
    if (t == EventTriggerType::PointerDown || t == EventTriggerType::Drag) setFromPointer(e.position);
}

}  // namespace lj
