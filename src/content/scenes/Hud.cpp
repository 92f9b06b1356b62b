/*
 * Draws the display's sprites from formulas and builds its basic widgets. Each shape is a function
 * giving opacity at a point of the unit square; picture samples it into a white texture that
 * widgets tint with their own colour. The disc and the rounded box are shared through weak caches,
 * while the wheel, the dial and pictureOf results are made anew on each call. The widget helpers
 * build on each other: holdButton extends button, which uses the rounded sprite and label.
 */
#include "content/scenes/Hud.h"

#include "platform/core/Core.h"
#include "platform/render/Display.h"
#include "platform/ui/GlUiRenderer.h"

#include <cmath>
#include <vector>

namespace lj::content {

namespace {

// A picture from an alpha function over the unit square (centre at 0.5, 0.5).
template <class F>
SpriteRef picture(int size, F alphaAt) {
    std::vector<uint8_t> px(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples at pixel centres, so a shape comes out symmetrical: at size 64 the first
            // column is 0.0078 and the last 0.9922.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const float a = Mathf::Clamp01(alphaAt(u, v));
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
            // Clear pixels are white too, so blending between neighbours at an edge brings in no
            // dark fringe.
            px[i] = px[i + 1] = px[i + 2] = 255;
            px[i + 3] = static_cast<uint8_t>(a * 255.f + 0.5f);
        }
    UiTexture t;
    // Without a GL context (headless) the widgets draw plain rectangles.
    if (Display::hasGl()) t = GlUiRenderer::CreateTexture(size, size, px.data());
    else {
        // The size is still recorded, so the sprite has its proportions without an uploaded
        // texture.
        t.width = size;
        t.height = size;
    }
    return Sprite::Create(t);
}

// Opacity of a disc of radius r at distance d, where soft is the full width of the fade and must
// not be zero. With r = 0.48 and soft = 0.03 it is 1 up to 0.465 and 0 from 0.495.
float edge(float d, float r, float soft) { return Mathf::Clamp01((r - d) / soft + 0.5f); }

}  // namespace

// Shared while a scene's widgets hold them, made afresh after: a picture belongs to the
// GL context it was uploaded to, and a later scene may have another.
template <class Make>
SpriteRef shared(std::weak_ptr<Sprite>& cache, Make make) {
    // Locking tests and takes ownership in one step, so a sprite found here cannot expire before
    // it is returned.
    if (SpriteRef s = cache.lock()) return s;
    SpriteRef s = make();
    cache = s;
    return s;
}

SpriteRef discSprite() {
    static std::weak_ptr<Sprite> cache;
    return shared(cache, [] {
        return picture(64, [](float u, float v) { return edge(std::hypot(u - 0.5f, v - 0.5f), 0.48f, 0.03f); });
    });
}

SpriteRef wheelSprite() {
    return picture(256, [](float u, float v) {
        const float x = u - 0.5f, y = v - 0.5f, d = std::hypot(x, y);
        const float soft = 0.006f;
        // A disc of 0.48 times the inverse of one of 0.40 leaves the ring between them.
        float a = edge(d, 0.48f, soft) * (1.f - edge(d, 0.40f, soft));  // the rim
        a = std::max(a, edge(d, 0.1f, soft));                            // the hub
        // Three spokes: left, right and down (screen y grows upward in the picture).
        if (std::abs(y) < 0.035f && d < 0.42f) a = 1.f;
        if (std::abs(x) < 0.035f && y < 0.f && d < 0.42f) a = 1.f;
        return a;
    });
}

SpriteRef roundedSprite() {
    static std::weak_ptr<Sprite> cache;
    return shared(cache, [] {
        SpriteRef s = picture(64, [](float u, float v) {
            const float r = 0.22f;
            // Distance beyond an inner square reaching 0.28 from the centre; it is zero inside, so
            // straight sides and round corners come from the same hypot.
            const float qx = std::max(std::abs(u - 0.5f) - (0.5f - r), 0.f);
            const float qy = std::max(std::abs(v - 0.5f) - (0.5f - r), 0.f);
            return edge(std::hypot(qx, qy), r - 0.01f, 0.03f);
        });
        // The corners take 0.22 * 64, about 14 pixels, so a border of 20 keeps them whole and a
        // sliced image stretches just the straight parts.
        s->border = Vector4(20.f, 20.f, 20.f, 20.f);
        return s;
    });
}

SpriteRef dialSprite(int ticks) {
    return picture(256, [ticks](float u, float v) {
        const float x = u - 0.5f, y = v - 0.5f, d = std::hypot(x, y);
        const float a = std::atan2(y, x) * 57.2957795f;  // -180..180, 0 to the right, 90 up
        // Leaves the gap at the bottom, between -146 and -35 degrees. The scale's start of 214
        // degrees is the same direction as -146.
        const bool inArc = a >= -35.f || a <= -146.f;
        const float soft = 0.006f;
        float alpha = 0.f;
        if (inArc) alpha = edge(d, 0.47f, soft) * (1.f - edge(d, 0.445f, soft));
        for (int k = 0; k <= ticks; ++k) {
            const float t = 214.f - 249.f * static_cast<float>(k) / static_cast<float>(std::max(ticks, 1));
            // Wraps the difference into -180 to 180. For a = -146 and t = 214 it is fmod(180, 360)
            // - 180 = 0, so the first tick is found across the seam of atan2. Adding 540 keeps the
            // dividend positive, as fmod would otherwise return a negative remainder.
            float diff = std::fmod(a - t + 540.f, 360.f) - 180.f;
            // Angle times radius gives an arc length, so ticks keep the same thickness along their
            // whole length.
            const float along = d * std::fabs(diff) / 57.2957795f;  // distance from the tick's ray
            const float inner = (k % 2 == 0) ? 0.36f : 0.40f;
            if (along < 0.008f && d > inner && d < 0.46f) alpha = 1.f;
        }
        return alpha;
    });
}

SpriteRef pictureOf(int size, const std::function<float(float, float)>& alphaAt) { return picture(size, alphaAt); }

GameObject& panel(const char* name, Transform* parent, const Color& c) {
    GameObject& g = CreateWidget(name, parent);
    g.GetComponent<RectTransform>()->Stretch();
    g.AddComponent<Image>().color = c;
    return g;
}

// Fills the parent until the caller anchors it elsewhere. It takes no pointer hits, so a press on
// a button's text reaches the button.
Text& label(const char* name, Transform* parent, const std::string& text, int size, const Color& c, TextAnchor align) {
    GameObject& g = CreateWidget(name, parent);
    g.GetComponent<RectTransform>()->Stretch();
    Text& t = g.AddComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.color = c;
    t.alignment = align;
    t.raycastTarget = false;
    return t;
}

GameObject& button(const char* name, Transform* parent, const std::string& text, const Vector2& anchor, const Vector2& size,
                   const Vector2& offset, const Color& c, std::function<void()> onClick) {
    GameObject& g = CreateWidget(name, parent);
    g.GetComponent<RectTransform>()->Anchor(anchor, size, offset);
    Image& img = g.AddComponent<Image>();
    img.sprite = roundedSprite();
    img.type = ImageType::Sliced;
    img.color = c;
    if (!text.empty()) label("Label", &g.transform(), text, 20, Color::white());
    // An empty callback adds no Button component, which holdButton relies on to install its own
    // press handling.
    if (onClick) g.AddComponent<Button>().onClick.AddListener(std::move(onClick));
    return g;
}

GameObject& holdButton(const char* name, Transform* parent, const std::string& text, const Vector2& anchor,
                       const Vector2& size, const Vector2& offset, const Color& c, std::function<void()> down,
                       std::function<void()> up) {
    GameObject& g = button(name, parent, text, anchor, size, offset, c, nullptr);
    auto& trig = g.AddComponent<EventTrigger>();
    // The callbacks are copied into the listeners because the parameters end with this call. Both
    // must be set, since calling an empty std::function throws.
    trig.AddListener(EventTriggerType::PointerDown, [down](PointerEventData&) { down(); });
    trig.AddListener(EventTriggerType::PointerUp, [up](PointerEventData&) { up(); });
    return g;
}

}  // namespace lj::content
