#pragma once
// The rectangle of a widget, beside the object's Transform.
//
// The rectangle is placed in its parent's rectangle by anchors (fractions of the parent,
// min and max), the pivot (a fraction of its own size), sizeDelta (size beyond the
// anchors' span) and anchoredPosition (offset of the pivot from the anchors' reference
// point). The layout writes the result into the Transform's local position, so the
// ordinary Transform carries scale and z-rotation (a pressed button shrinking, the
// steering wheel turning) and `transform().position()` is the pivot in screen pixels.
// Moving the Transform by hand moves anchoredPosition along with it.
#include "platform/ui/UiBehaviour.h"
#include "platform/ui/UiTypes.h"

namespace lj {

class RectTransform final : public UiBehaviour {
public:
    // Assigned whole (`sizeDelta = {w, h}`); `.get()` reads the parts.
    LayoutValue<Vector2> anchorMin{Vector2{0.5f, 0.5f}};
    LayoutValue<Vector2> anchorMax{Vector2{0.5f, 0.5f}};
    LayoutValue<Vector2> pivot{Vector2{0.5f, 0.5f}};
    LayoutValue<Vector2> sizeDelta{Vector2{100.f, 100.f}};
    LayoutValue<Vector2> anchoredPosition{Vector2{0.f, 0.f}};

    unsigned uiKind() const override { return kRect; }

    // Fills the parent: anchors 0..1, no size beyond them, centred.
    void Stretch();
    // Anchors and pivot at one point of the parent (0..1 each), with a size and offset.
    void Anchor(const Vector2& anchorAndPivot, const Vector2& size, const Vector2& offset = {0.f, 0.f});
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in its own local space (pivot at the origin), as of the last layout.
    const UiRect& rect() const { return rect_; }
    // Its four corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;
    // Axis-aligned screen bounds and centre of the rectangle.
    UiRect screenRect() const;
    Vector2 screenCenter() const;
    // A screen point in this rectangle's local space; false when the transform is
    // degenerate (a zero scale).
    bool ScreenToLocal(const Vector2& screen, Vector2& local) const;
    bool ContainsScreenPoint(const Vector2& screen) const;

    // Layout, called by the UI system (parentRect in the parent's local space).
    void layoutIn(const UiRect& parentRect);
    // The canvas root: a rectangle of `size` units, scaled to the screen.
    void layoutAsRoot(const Vector2& size, float scale, const Vector2& screenCenter);
    // Changed when the rectangle's size changes (texts lay out again then).
    uint32_t sizeVersion() const { return sizeVersion_; }

private:
    void setRect(const UiRect& r);
    UiRect rect_;
    Vector2 written_{0.f, 0.f};
    bool hasWritten_ = false;
    uint32_t sizeVersion_ = 1;
};

// Creates an object with a RectTransform under `parent` (or at the root).
GameObject& CreateWidget(std::string name, Transform* parent);

}  // namespace lj
