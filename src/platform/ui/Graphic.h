#pragma once
// Widgets that draw: plain and filled images (panels are images without a sprite),
// and raw images showing a whole texture.
#include "platform/ui/UiBehaviour.h"
#include "platform/ui/UiTypes.h"

#include <glm/mat4x4.hpp>

namespace lj {

class UiDrawList;
class RectTransform;

class Graphic : public UiBehaviour {
public:
    Color color = Color::white();
    // Takes pointers when true (and no canvas group above says otherwise).
    LayoutValue<bool> raycastTarget{true};

    // Appends this graphic's quads; `tint` carries the canvas groups' alpha and the
    // pressed look of a button.
    virtual void populate(UiDrawList& out, const RectTransform& rt, const Color& tint) = 0;
    unsigned uiKind() const override { return kGraphic; }

    // The colour a selectable on this graphic asks for (pressed, disabled).
    Color stateTint = Color::white();
    // Screen pixels per canvas unit of the canvas it was last drawn in (set by the UI system).
    float canvasScale = 1.f;
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// fillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial360 0 bottom, 1 right, 2 top, 3 left.

class Image : public Graphic {
public:
    SpriteRef sprite;  // none: a plain rectangle of `color` (a panel)
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1.f;
    // Simple and filled images: the sprite keeps its shape inside the rectangle,
    // placed by the rectangle's pivot.
    bool preserveAspect = false;

    void populate(UiDrawList& out, const RectTransform& rt, const Color& tint) override;
};

class RawImage : public Graphic {
public:
    UiTexture texture;
    UiRect uvRect{0.f, 0.f, 1.f, 1.f};

    void populate(UiDrawList& out, const RectTransform& rt, const Color& tint) override;
};

}  // namespace lj
