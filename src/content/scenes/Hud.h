#pragma once
// Small builders for the heads-up display: procedural pictures, panels, labels and
// buttons on a 1280 x 720 canvas.
#include "platform/core/GameObject.h"
#include "platform/ui/Ui.h"

#include <functional>
#include <string>

namespace lj::content {

// Pictures drawn in code: a soft-edged disc, a steering wheel, a rounded button.
SpriteRef discSprite();
SpriteRef wheelSprite();
SpriteRef roundedSprite();
// A gauge face: an arc from 214 degrees round through the top to -35 degrees, with
// `ticks` marks along it (drawn white; tinted by the image's colour).
SpriteRef dialSprite(int ticks);
// A white picture of `size` pixels square whose alpha is `alphaAt(u, v)` over the unit
// square (u right, v up); tinted by the image's colour.
SpriteRef pictureOf(int size, const std::function<float(float, float)>& alphaAt);

GameObject& panel(const char* name, Transform* parent, const Color& c);
Text& label(const char* name, Transform* parent, const std::string& text, int size, const Color& c,
            TextAnchor align = TextAnchor::MiddleCenter);
// A rounded button with a label; `onClick` runs on release over it.
GameObject& button(const char* name, Transform* parent, const std::string& text, const Vector2& anchor, const Vector2& size,
                   const Vector2& offset, const Color& c, std::function<void()> onClick);
// A button that holds while pressed: `down` when pressed, `up` when released.
GameObject& holdButton(const char* name, Transform* parent, const std::string& text, const Vector2& anchor,
                       const Vector2& size, const Vector2& offset, const Color& c, std::function<void()> down,
                       std::function<void()> up);

}  // namespace lj::content
