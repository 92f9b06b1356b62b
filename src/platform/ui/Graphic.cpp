/*
 * Turns image widgets into quads for the draw list. Each populate call takes the rectangle from
 * the last layout, in local units, and hands it over with the Transform's world matrix, so layout
 * must have run first. The colour is multiplied by the caller's tint, and fully transparent
 * widgets add nothing. An image then picks its geometry by type: one quad, a cropped quad, a fan
 * around the centre, or up to nine border cells.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <array>

namespace lj {

// The sprite rectangle is in texels, so the full texture runs from 0 to its width and height.
std::shared_ptr<Sprite> Sprite::Create(const UiTexture& t) {
    return Create(t, {0.f, 0.f, static_cast<float>(t.width), static_cast<float>(t.height)});
}

std::shared_ptr<Sprite> Sprite::Create(const UiTexture& t, const UiRect& rect, const Vector2& pivot,
                                       const Vector4& border) {
    auto s = std::make_shared<Sprite>();
    s->texture = t;
    s->rect = rect;
    s->pivot = pivot;
    s->border = border;
    return s;
}

namespace {

// The defaults cover a whole texture and are what an image without a valid sprite gets.
struct UvBox {
    float u0 = 0.f, v0 = 0.f, u1 = 1.f, v1 = 1.f;
};

// The sprite's texture-coordinate box; v flipped for textures stored top row first.
UvBox spriteUv(const Sprite* s) {
    UvBox b;
    if (!s || !s->texture.valid()) return b;
    float tw = static_cast<float>(s->texture.width), th = static_cast<float>(s->texture.height);
    b.u0 = s->rect.x / tw;
    b.u1 = s->rect.xMax() / tw;
    b.v0 = s->rect.y / th;
    b.v1 = s->rect.yMax() / th;
    // With a texture 100 high, a sprite at y 0 to 25 has v 0 to 0.25, which becomes 1 to 0.75. v0
    // is then larger than v1, and later interpolation has to work in either direction.
    if (s->texture.topDown) {
        b.v0 = 1.f - b.v0;
        b.v1 = 1.f - b.v1;
    }
    return b;
}

// fmod keeps the sign of its input, so -90 stays -90 and needs the extra turn to become 270.
float wrap360(float a) {
    a = std::fmod(a, 360.f);
    return a < 0.f ? a + 360.f : a;
}

// Builds a fan of triangles from the centre, with a stop at the start, at each corner swept over
// and at the end. Half a fill clockwise from the bottom sweeps 180 degrees, passes corners at 45
// and 135, and so gives stops 0, 45, 135, 180 and three triangles. Without the corner stops, the
// outer edges would cut across the rectangle's corners.
void radialFill(UiDrawList& out, const glm::mat4& m, const UiRect& r, const UvBox& uv, float amount, int origin,
                bool clockwise, uint32_t col, unsigned tex) {
    // Worked in a square of -1..1 stretched over the rectangle, so the fill sweeps by
    // the picture's own angle whatever the rectangle's aspect.
    static constexpr float kStart[4] = {-90.f, 0.f, 90.f, 180.f};
    float start = kStart[std::clamp(origin, 0, 3)];
    float sweep = amount * 360.f;
    auto at = [&](float sweepDeg) {
        float phi = (clockwise ? start - sweepDeg : start + sweepDeg) * Mathf::Deg2Rad;
        float c = std::cos(phi), s = std::sin(phi);
        // Dividing by the larger component pushes the point from the circle out to the square's
        // edge: 45 degrees becomes (1, 1). That component is never below about 0.707, so the
        // division is well defined.
        float k = std::max(std::fabs(c), std::fabs(s));
        return Vector2(c / k, s / k);
    };
    // Six places suffice: the start, at most four corners and the end.
    std::array<float, 6> stops{};
    int n = 0;
    stops[n++] = 0.f;
    std::array<float, 4> corners{};
    int nc = 0;
    for (float phi : {45.f, 135.f, 225.f, 315.f}) {
        float d = clockwise ? wrap360(start - phi) : wrap360(phi - start);
        // Strict comparisons leave out a corner that coincides with either end, which would add a
        // triangle of no area.
        if (d > 0.f && d < sweep) corners[nc++] = d;
    }
    for (int i = 1; i < nc; ++i)  // at most four: insertion sort
        for (int j = i; j > 0 && corners[j - 1] > corners[j]; --j) std::swap(corners[j - 1], corners[j]);
    for (int i = 0; i < nc; ++i) stops[n++] = corners[i];
    stops[n++] = sweep;
    auto toLocal = [&](const Vector2& q) { return Vector2(r.x + (q.x + 1.f) * 0.5f * r.width, r.y + (q.y + 1.f) * 0.5f * r.height); };
    auto toUv = [&](const Vector2& q) {
        return Vector2(Mathf::LerpUnclamped(uv.u0, uv.u1, (q.x + 1.f) * 0.5f), Mathf::LerpUnclamped(uv.v0, uv.v1, (q.y + 1.f) * 0.5f));
    };
    const Vector2 c = toLocal({0.f, 0.f});
    const Vector2 cu = toUv({0.f, 0.f});
    for (int i = 0; i + 1 < n; ++i) {
        Vector2 a = at(stops[i]), b = at(stops[i + 1]);
        Vector2 pa = toLocal(a), pb = toLocal(b);
        Vector2 ua = toUv(a), ub = toUv(b);
        // A triangle as a quad with its last corner repeated.
        const Vector2 p[4] = {c, pa, pb, pb};
        const Vector2 t[4] = {cu, ua, ub, ub};
        out.addQuad(m, p, t, col, tex, nullptr);
    }
}

}  // namespace

void Image::populate(UiDrawList& out, const RectTransform& rt, const Color& tint) {
    const glm::mat4& m = rt.transform().localToWorldMatrix();
    UiRect r = rt.rect();
    const Sprite* s = sprite.get();
    // Shrinks the longer side around the pivot. A square sprite in a 200 by 100 rectangle gives
    // width 100; with pivot 0.5 the left edge moves from -100 to -50, so the pivot stays at the
    // origin. Sliced images skip this because their middle is meant to stretch.
    if (preserveAspect && type != ImageType::Sliced && s && s->rect.width > 0.f && s->rect.height > 0.f &&
        r.width > 0.f && r.height > 0.f) {
        float want = s->rect.width / s->rect.height;
        const Vector2& pv = rt.pivot.get();
        if (r.width / r.height > want) {
            float w = r.height * want;
            r.x += (r.width - w) * pv.x;
            r.width = w;
        } else {
            float h = r.width / want;
            r.y += (r.height - h) * pv.y;
            r.height = h;
        }
    }
    const unsigned tex = s && s->texture.valid() ? s->texture.glId : 0u;
    const uint32_t col = PackColor(color * tint);
    UvBox uv = spriteUv(s);
    if (((color * tint).a) <= 0.f) return;  // invisible; hit testing does not need quads

    if (type == ImageType::Filled) {
        // A fill amount that is not finite counts as empty, keeping NaN out of the vertices.
        float f = Mathf::IsFinite(fillAmount) ? Mathf::Clamp01(fillAmount) : 0.f;
        if (f <= 0.f) return;
        // A complete radial fill needs no fan and falls through to the full rectangle below.
        if (fillMethod == FillMethod::Radial360 && f < 1.f) {
            radialFill(out, m, r, uv, f, fillOrigin, fillClockwise, col, tex);
            return;
        }
        float x0 = r.x, x1 = r.xMax(), y0 = r.y, y1 = r.yMax();
        if (fillMethod == FillMethod::Horizontal) {
            // The edge at the origin stays put and the other moves, with the texture cropped by
            // the same fraction so the picture is uncovered, not squeezed. At 0.25 from the right,
            // a width of 200 keeps its last 50 units and u runs from 0.75 to 1.
            if (fillOrigin == 1) {
                x0 = x1 - r.width * f;
                uv.u0 = Mathf::LerpUnclamped(uv.u1, uv.u0, f);
            } else {
                x1 = x0 + r.width * f;
                uv.u1 = Mathf::LerpUnclamped(uv.u0, uv.u1, f);
            }
        } else if (fillMethod == FillMethod::Vertical) {
            if (fillOrigin == 1) {
                y0 = y1 - r.height * f;
                uv.v0 = Mathf::LerpUnclamped(uv.v1, uv.v0, f);
            } else {
                y1 = y0 + r.height * f;
                uv.v1 = Mathf::LerpUnclamped(uv.v0, uv.v1, f);
            }
        }
        out.addRect(m, x0, y0, x1, y1, uv.u0, uv.v0, uv.u1, uv.v1, col, tex, nullptr);
        return;
    }

    if (type == ImageType::Sliced && s && s->texture.valid() &&
        (s->border.x > 0.f || s->border.y > 0.f || s->border.z > 0.f || s->border.w > 0.f)) {
        // The border is left, bottom, right, top in texels, and one texel takes one canvas unit
        // unless there is too little room. Borders of 20 and 20 in a width of 20 are scaled by 0.5
        // to 10 each.
        float l = s->border.x, b = s->border.y, rr = s->border.z, t = s->border.w;
        // Borders shrink together when the rectangle is smaller than they are.
        float kx = (l + rr) > r.width && l + rr > 0.f ? r.width / (l + rr) : 1.f;
        float ky = (b + t) > r.height && b + t > 0.f ? r.height / (b + t) : 1.f;
        float tw = static_cast<float>(s->texture.width), th = static_cast<float>(s->texture.height);
        // In a top-down texture v falls as y rises, so steps inward from the edges change sign.
        float vs = s->texture.topDown ? -1.f : 1.f;
        const float xs[4] = {r.x, r.x + l * kx, r.xMax() - rr * kx, r.xMax()};
        const float ys[4] = {r.y, r.y + b * ky, r.yMax() - t * ky, r.yMax()};
        // The texture cuts use the unscaled borders, so a cramped corner shows its whole artwork
        // smaller instead of a part of it.
        const float us[4] = {uv.u0, uv.u0 + l / tw, uv.u1 - rr / tw, uv.u1};
        const float vv[4] = {uv.v0, uv.v0 + vs * b / th, uv.v1 - vs * t / th, uv.v1};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // A missing border, or borders that use up the whole side, leave cells without
                // area; these add no quad.
                if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                out.addRect(m, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vv[j], us[i + 1], vv[j + 1], col, tex, nullptr);
            }
        return;
    }

    // Simple images end here, and so do sliced ones without a usable sprite or border, which
    // simply stretch.
    out.addRect(m, r.x, r.y, r.xMax(), r.yMax(), uv.u0, uv.v0, uv.u1, uv.v1, col, tex, nullptr);
}

// Here uvRect is in fractions of the texture, not texels as in a sprite. Without a valid texture
// the rectangle is drawn in plain colour.
void RawImage::populate(UiDrawList& out, const RectTransform& rt, const Color& tint) {
    Color c = color * tint;
    if (c.a <= 0.f) return;
    const UiRect& r = rt.rect();
    float v0 = uvRect.y, v1 = uvRect.yMax();
    if (texture.topDown) {
        v0 = 1.f - v0;
        v1 = 1.f - v1;
    }
    out.addRect(rt.transform().localToWorldMatrix(), r.x, r.y, r.xMax(), r.yMax(), uvRect.x, v0, uvRect.xMax(), v1,
                PackColor(c), texture.valid() ? texture.glId : 0u, nullptr);
}

}  // namespace lj
