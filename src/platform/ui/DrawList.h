#pragma once
// What the user interface draws in a frame: textured, coloured quads in screen pixels,
// in draw order, grouped into batches that share a texture and a font atlas (plain
// quads, pictures and glyphs mix in one batch, so a HUD of panels and labels is a few
// draws rather than one per change of kind). Built on the CPU each
// frame into reused storage; the renderer uploads and draws it.
#include "platform/math/Math.h"
#include "platform/ui/UiTypes.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <vector>

namespace lj {

class FontAtlas;

// Colour as bytes r, g, b, a in memory order.
inline uint32_t PackColor(const Color& c) {
    auto b = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.f + 0.5f); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}
inline Color UnpackColor(uint32_t v) {
    return Color::Bytes(v & 255, (v >> 8) & 255, (v >> 16) & 255, (v >> 24) & 255);
}

struct UiVertex {
    float x, y;  // screen pixels
    float u, v;
    uint32_t color;
    // What the quad shows: its colour alone, the batch's texture tinted, or the batch's
    // font atlas's coverage as alpha.
    float kind;
    static constexpr float kPlain = 0.f, kPicture = 1.f, kGlyph = 2.f;
};

struct UiBatch {
    unsigned texture = 0;              // GL texture name of its pictures; 0: it has none
    const FontAtlas* atlas = nullptr;  // the font atlas of its glyphs (coverage in one channel)
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
};

class UiDrawList {
public:
    // Four vertices per quad, counter-clockwise from the bottom-left.
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;
    int screenWidth = 0;
    int screenHeight = 0;

    void clear() {
        vertices.clear();
        batches.clear();
    }
    size_t quadCount() const { return vertices.size() / 4; }

    // A quad given by four local corners (and their texture coordinates), placed by `m`.
    void addQuad(const glm::mat4& m, const Vector2 (&p)[4], const Vector2 (&uv)[4], uint32_t color, unsigned texture,
                 const FontAtlas* atlas) {
        beginBatch(texture, atlas);
        const float kind = atlas ? UiVertex::kGlyph : texture ? UiVertex::kPicture : UiVertex::kPlain;
        for (int i = 0; i < 4; ++i) {
            float x = m[0].x * p[i].x + m[1].x * p[i].y + m[3].x;
            float y = m[0].y * p[i].x + m[1].y * p[i].y + m[3].y;
            vertices.push_back({x, y, uv[i].x, uv[i].y, color, kind});
        }
        ++batches.back().quadCount;
    }
    // An axis-aligned local rectangle with a texture-coordinate rectangle.
    void addRect(const glm::mat4& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                 uint32_t color, unsigned texture, const FontAtlas* atlas) {
        const Vector2 p[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        const Vector2 uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
        addQuad(m, p, uv, color, texture, atlas);
    }

private:
    // A new batch only when the last one already uses another texture or atlas.
    void beginBatch(unsigned texture, const FontAtlas* atlas) {
        if (!batches.empty()) {
            UiBatch& b = batches.back();
            if ((!texture || !b.texture || b.texture == texture) && (!atlas || !b.atlas || b.atlas == atlas)) {
                if (texture) b.texture = texture;
                if (atlas) b.atlas = atlas;
                return;
            }
        }
        batches.push_back({texture, atlas, static_cast<uint32_t>(vertices.size() / 4), 0});
    }
};

}  // namespace lj
