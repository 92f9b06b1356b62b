#include "content/scenes/LiveryTexture.h"

#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>

namespace lj::content {

namespace {

constexpr int kW = 1024, kH = 512;
constexpr float kFace = 0.1f;  // the share of the width the front and rear faces take

Color mix(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.f);
}

float smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

// The paint at a point of a side: `along` 0 front .. 1 rear, `up` 0 bottom .. 1 top.
Color sidePaint(const LiveryLook& l, float along, float up) {
    Color c = l.base;
    const Color dark = mix(l.base, Color(0.05f, 0.05f, 0.06f), 0.75f);
    if (l.style == "city" || l.style == "minibus") {
        // Straight bands, as city fleets paint them: a broad one below the windows, a thin
        // one under it.
        if (std::fabs(up - 0.36f) < 0.05f) c = l.stripe;
        if (std::fabs(up - 0.27f) < 0.015f) c = l.stripe;
    } else {
        // A sweep that rises toward the rear, with a thin echo above it.
        const float mid = 0.22f + 0.2f * smooth(0.15f, 0.95f, along) + 0.03f * std::sin(along * 7.f);
        const float band = 0.045f + 0.04f * along;
        const float d = up - mid;
        if (std::fabs(d) < band) c = l.stripe;
        else if (std::fabs(d - band - 0.035f) < 0.012f) c = mix(l.stripe, l.base, 0.35f);
    }
    if (up < 0.06f) c = dark;                 // the skirt
    if (up > 0.93f) c = l.roof;               // the roof's edge
    return c;
}

struct Canvas {
    Texture2D& t;
    void put(int x, int y, const Color& c, float a = 1.f) {
        if (x < 0 || y < 0 || x >= kW || y >= kH) return;
        const Color o = t.GetPixel(x, y);
        t.SetPixel(x, y, mix(o, c, std::clamp(a, 0.f, 1.f)));
    }
    // Text in the picture's own orientation (rows counted from the bottom), its box's
    // left edge at `x`, its baseline at `y`.
    float textWidth(const FontAtlas& f, const std::string& s) const {
        float w = 0.f;
        for (size_t i = 0; i < s.size();) {
            const uint32_t cp = DecodeUtf8(s.data(), s.size(), i);
            if (const GlyphInfo* g = f.glyph(cp)) w += g->advance;
        }
        return w;
    }
    void text(const FontAtlas& f, const std::string& s, float x, float y, const Color& c) {
        for (size_t i = 0; i < s.size();) {
            const uint32_t cp = DecodeUtf8(s.data(), s.size(), i);
            const GlyphInfo* g = f.glyph(cp);
            if (!g) continue;
            const int gw = static_cast<int>(std::lround((g->u1 - g->u0) * static_cast<float>(f.width)));
            // v1 is the glyph's top, the earlier atlas row.
            const int gh = static_cast<int>(std::lround(std::fabs(g->v0 - g->v1) * static_cast<float>(f.height)));
            const int ax = static_cast<int>(std::lround(g->u0 * static_cast<float>(f.width)));
            const int ay = static_cast<int>(std::lround(std::min(g->v0, g->v1) * static_cast<float>(f.height)));
            for (int row = 0; row < gh; ++row)
                for (int col = 0; col < gw; ++col) {
                    const size_t at = static_cast<size_t>(ay + row) * static_cast<size_t>(f.width) +
                                      static_cast<size_t>(ax + col);
                    if (at >= f.pixels.size()) continue;
                    const float cov = static_cast<float>(f.pixels[at]) / 255.f;
                    if (cov <= 0.f) continue;
                    // Atlas rows run top down, the glyph box's y up.
                    put(static_cast<int>(x + g->x0) + col, static_cast<int>(y + g->y1) - row, c, cov);
                }
            x += g->advance;
        }
    }
    void disc(float cx, float cy, float r, const Color& c) {
        for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
            for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x) {
                const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
                put(x, y, c, std::clamp(r - d + 0.5f, 0.f, 1.f));
            }
    }
};

}  // namespace

Vector2 liveryUvSide(int side, float along, float up) {
    along = std::clamp(along, 0.f, 1.f);
    up = std::clamp(up, 0.f, 1.f);
    if (side < 0) return {kFace + (1.f - 2.f * kFace) * along, 0.5f + 0.5f * up};
    return {1.f - kFace - (1.f - 2.f * kFace) * along, 0.5f * up};
}
Vector2 liveryUvFront(float across, float up) {
    return {kFace * std::clamp(across, 0.f, 1.f), 0.5f + 0.5f * std::clamp(up, 0.f, 1.f)};
}
Vector2 liveryUvRear(float across, float up) {
    return {1.f - kFace + kFace * std::clamp(across, 0.f, 1.f), 0.5f + 0.5f * std::clamp(up, 0.f, 1.f)};
}

std::shared_ptr<Texture2D> makeLiveryTexture(const LiveryLook& look) {
    auto tex = std::make_shared<Texture2D>(kW, kH, look.base);
    tex->name = "Livery " + look.name;
    tex->wrapMode = TextureWrapMode::Clamp;
    Texture2D& t = *tex;
    for (int y = 0; y < kH; ++y) {
        const bool left = y >= kH / 2;
        const float up = (static_cast<float>(y % (kH / 2)) + 0.5f) / static_cast<float>(kH / 2);
        for (int x = 0; x < kW; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(kW);
            float along;
            if (left) {
                if (u < kFace) along = 0.f;            // the front face takes the sides' front paint
                else if (u > 1.f - kFace) along = 1.f;  // the rear face their rear paint
                else along = (u - kFace) / (1.f - 2.f * kFace);
            } else {
                along = std::clamp((1.f - kFace - u) / (1.f - 2.f * kFace), 0.f, 1.f);
            }
            t.SetPixel(x, y, sidePaint(look, along, up));
        }
    }
    Canvas c{t};
    Font& font = Font::Default();
    const FontAtlas* big = font.ok() ? font.atlas(look.style == "minibus" ? 32 : 40) : nullptr;
    const FontAtlas* small = font.ok() ? font.atlas(20) : nullptr;
    const float half = static_cast<float>(kH / 2);
    const Color ink = (look.base.r + look.base.g + look.base.b) > 1.6f ? Color(0.08f, 0.08f, 0.1f) : Color(0.97f, 0.97f, 0.95f);
    for (int side = -1; side <= 1; side += 2) {
        const float y0 = side < 0 ? half : 0.f;
        // The name along the lower panels, in the middle of the side.
        if (big) {
            const float w = c.textWidth(*big, look.name);
            c.text(*big, look.name, static_cast<float>(kW) * 0.5f - w * 0.5f, y0 + half * 0.1f, ink);
        }
        // The operator's logo and name near the front, under the windows.
        const float logoU = side < 0 ? kFace + 0.09f : 1.f - kFace - 0.09f;
        const float lx = logoU * static_cast<float>(kW), ly = y0 + half * std::clamp(look.windowLo - 0.08f, 0.15f, 0.8f);
        c.disc(lx, ly, 15.f, look.stripe);
        c.disc(lx, ly, 11.f, ink);
        c.disc(lx, ly, 6.f, look.stripe);
        if (small) {
            const float w = c.textWidth(*small, look.operatorName);
            const float tx = side < 0 ? lx + 22.f : lx - 22.f - w;
            c.text(*small, look.operatorName, tx, ly - 7.f, ink);
        }
    }
    t.Apply();
    return tex;
}

}  // namespace lj::content
