#pragma once
// Small builders for the heads-up display: procedural pictures, panels, labels and
// buttons on a 1280 x 720 canvas, and the glue that turns on-screen driving controls
// into the virtual axes the driver input reads.
#include "platform/core/Component.h"
#include "platform/ui/Ui.h"

#include <functional>
#include <string>

class Setir;

namespace lj::content {

// Pictures drawn in code: a soft-edged disc, a steering wheel, a rounded button.
SpriteRef discSprite();
SpriteRef wheelSprite();
SpriteRef roundedSprite();
// A gauge face: an arc from 214 degrees round through the top to -35 degrees, with
// `ticks` marks along it (drawn white; tinted by the image's colour).
SpriteRef dialSprite(int ticks);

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

// Writes the on-screen steering wheel's turn into the rig's "Horizontal" axis while its
// panel is shown, and lets go when hidden.
class SetirFeed : public Behaviour {
public:
    Ref<Setir> wheel;
    unsigned callbacks() const override { return kUpdate; }
    void Update() override;
    void OnDisable() override;
};

// Lets go of the axes an on-screen button panel holds when it is hidden mid-press.
class AxisRelease : public Behaviour {
public:
    unsigned callbacks() const override { return 0; }
    void OnDisable() override;
};

}  // namespace lj::content
