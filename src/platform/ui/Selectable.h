#pragma once
// Widgets the player works: buttons and sliders. Both are disabled by their own
// `interactable` flag or by a canvas group above them.
#include "platform/core/Object.h"
#include "platform/ui/UiBehaviour.h"

namespace lj {

class Graphic;
class RectTransform;

// No canvas group from `from` up through its parents disables interaction (a group
// that ignores its parent groups ends the search).
bool GroupsAllowInteraction(const Transform* from);

class Selectable : public UiBehaviour {
public:
    bool interactable = true;
    // The graphic that shows the state; empty: the graphic on this object.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color pressedColor = Color::Bytes(200, 200, 200);
    Color disabledColor = Color::Bytes(200, 200, 200, 128);

    // Its own flag and every canvas group above it allow interaction.
    bool IsInteractable() const;
    // Held down with the pointer still over it.
    bool isPressed() const { return pointerDown_ && pointerInside_ && IsInteractable(); }
    // The tint its target graphic shows now.
    Color stateColor() const;
    // The same, told whether the canvas groups above allow interaction (the UI's walk
    // knows it already).
    Color stateColor(bool groupsAllow) const;
    Graphic* graphic() const;

    bool handlesEvent(EventTriggerType t) const override;
    void onEvent(EventTriggerType t, PointerEventData& e) override;
    void OnDisable() override;
    unsigned uiKind() const override { return kSelectable; }

protected:
    bool pointerDown_ = false;
    bool pointerInside_ = false;
};

class Button : public Selectable {
public:
    UiEvent<> onClick;

    bool handlesEvent(EventTriggerType t) const override;
    void onEvent(EventTriggerType t, PointerEventData& e) override;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue (0..1 by default), set by pressing or dragging
// along its track. The fill rectangle's anchors and the handle follow the value.
class Slider : public Selectable {
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamps (and rounds with wholeNumbers); listeners hear of a change.
    void setValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);

    // Moves the fill and handle anchors to the value (the layout calls this).
    void updateVisuals();

    bool handlesEvent(EventTriggerType t) const override;
    void onEvent(EventTriggerType t, PointerEventData& e) override;
    bool usesDragThreshold() const override { return false; }
    unsigned uiKind() const override { return kSelectable | kSlider; }

private:
    float clampValue(float v) const;
    void setFromPointer(const Vector2& screen);
    float value_ = 0.f;
};

}  // namespace lj
