/*
 * Turns a string into a mesh of textured quads, one for each glyph with an area. Asking for the
 * mesh compares the public fields with the copies kept from the last build and lays the text out
 * again if one differs. Layout splits the text into lines, measures them, then places the block by
 * its anchor and the lines by their alignment. Glyph coverage comes from a font atlas, whose
 * texture is shared by the labels that use it, while the colour is set on the material.
 */
#include "platform/render/TextMesh.h"

#include "platform/core/Log.h"
#include "platform/ui/Font.h"

#include <algorithm>
#include <vector>

namespace lj {

// Looks the atlas up by serial and converts it on a miss. The static cache keeps a reference to
// each texture, so they outlive the labels.
std::shared_ptr<Texture2D> TextMesh::atlasTexture(const FontAtlas& atlas) {
    static std::vector<std::pair<uint64_t, std::shared_ptr<Texture2D>>> cache;
    for (auto& [serial, tex] : cache)
        if (serial == atlas.serial) return tex;
    auto tex = std::make_shared<Texture2D>(atlas.width, atlas.height);
    tex->name = "font atlas";
    tex->wrapMode = TextureWrapMode::Clamp;
    tex->filterMode = FilterMode::Bilinear;
    auto& px = tex->pixels();
    // Row for row: texture row 0 is the atlas's first row, as the glyphs' v expects.
    size_t n = std::min(atlas.pixels.size(), static_cast<size_t>(tex->width()) * static_cast<size_t>(tex->height()));
    for (size_t i = 0; i < n; ++i) {
        // White with the coverage in alpha lets the material's colour tint the glyphs.
        px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = 255;
        px[i * 4 + 3] = atlas.pixels[i];
    }
    tex->Apply();
    cache.push_back({atlas.serial, tex});
    return tex;
}

// ------------------------------------------------------------------ TextMesh

TextMesh::TextMesh() {
    castShadows = false;
    mesh_ = std::make_shared<Mesh>("Text");
}

// The fields are public and have no setters, so changes are found here. The first call does
// rebuild, because builtFont_ starts null and f is not. The mesh object is refilled rather than
// replaced, so the returned pointer stays good for the label's life.
Mesh* TextMesh::drawMesh() const {
    const Font* f = font ? font : &Font::Default();
    if (text != builtText_ || characterSize != builtSize_ || fontSize != builtFontSize_ || lineSpacing != builtSpacing_ ||
        anchor != builtAnchor_ || alignment != builtAlign_ || !(color == builtColor_) || f != builtFont_)
        rebuild();
    return mesh_.get();
}

void TextMesh::rebuild() const {
    Font* f = font ? font : &Font::Default();
    // Recorded before the font is checked, so a font without an atlas gives an empty mesh once
    // instead of a rebuild at every call.
    builtText_ = text;
    builtSize_ = characterSize;
    builtFontSize_ = fontSize;
    builtSpacing_ = lineSpacing;
    builtAnchor_ = anchor;
    builtAlign_ = alignment;
    builtColor_ = color;
    builtFont_ = f;
    Mesh& m = *mesh_;
    m.vertices.clear();
    m.normals.clear();
    m.uv.clear();
    m.colors.clear();
    m.triangles.clear();
    const FontAtlas* atlas = f->ok() ? f->atlas(kAtlasPixels) : nullptr;
    if (!atlas) {
        m.UploadMeshData();
        return;
    }
    // The renderer draws with a transparent unlit material holding the font's atlas.
    auto* self = const_cast<TextMesh*>(this);
    // A material already in the first slot is kept, but its texture and colour are overwritten
    // below.
    if (self->sharedMaterials.empty() || !self->sharedMaterials[0]) {
        auto mat = std::make_shared<Material>("Unlit/Transparent", "Text");
        self->sharedMaterials.assign(1, mat);
    }
    self->sharedMaterials[0]->setMainTexture(atlasTexture(*atlas));
    self->sharedMaterials[0]->setColor(color);

    float lineMetres = characterSize * static_cast<float>(fontSize > 0 ? fontSize : 10) / 10.f;
    float scale = lineMetres / static_cast<float>(atlas->pixelSize);
    float lineStep = atlas->lineHeight() * lineSpacing * scale;
    std::vector<uint32_t> cps;
    // DecodeUtf8 advances i itself.
    for (size_t i = 0; i < text.size();) cps.push_back(DecodeUtf8(text.data(), text.size(), i));
    // Can still be null when the font lacks a question mark, so callers check.
    auto glyph = [&](uint32_t c) {
        const GlyphInfo* g = atlas->glyph(c);
        return g ? g : atlas->glyph('?');
    };
    // Lines, measured first for alignment.
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t c : cps) {
        if (c == '\n') lines.emplace_back();
        else if (c != '\r') lines.back().push_back(c);
    }
    std::vector<float> widths;
    float maxW = 0.f;
    for (auto& l : lines) {
        float w = 0.f;
        for (size_t k = 0; k < l.size(); ++k) {
            if (const GlyphInfo* g = glyph(l[k])) w += g->advance;
            if (k + 1 < l.size()) w += atlas->kerning(l[k], l[k + 1]);
        }
        widths.push_back(w * scale);
        maxW = std::max(maxW, w * scale);
    }
    // The last line adds its own height, not a full step: three lines of height 1 and step 1.2
    // make 3.4.
    float totalH = lineStep * static_cast<float>(lines.size() - 1) + lineMetres;
    // Reads the anchor as a three by three grid numbered row by row: 5 is column 2, row 1, the
    // middle of the right edge.
    int col = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
    float ox = col == 0 ? 0.f : col == 1 ? -maxW * 0.5f : -maxW;
    float oy = row == 0 ? 0.f : row == 1 ? totalH * 0.5f : totalH;  // top of the block
    Vector3 n = Vector3::back();
    for (size_t li = 0; li < lines.size(); ++li) {
        float lx = alignment == TextAlignment::Left ? 0.f : alignment == TextAlignment::Center ? (maxW - widths[li]) * 0.5f
                                                                                                : maxW - widths[li];
        float pen = 0.f;
        float baseline = oy - atlas->ascent * scale - lineStep * static_cast<float>(li);
        const auto& line = lines[li];
        for (size_t k = 0; k < line.size(); ++k) {
            const GlyphInfo* g = glyph(line[k]);
            if (!g) continue;
            float x0 = ox + lx + (pen + g->x0) * scale, x1 = ox + lx + (pen + g->x1) * scale;
            float y0 = baseline + g->y0 * scale, y1 = baseline + g->y1 * scale;  // y up
            // The pen moves before the area check, so a space still takes up its width. The sum
            // must match the measuring loop above, or alignment drifts.
            pen += g->advance + (k + 1 < line.size() ? atlas->kerning(line[k], line[k + 1]) : 0.f);
            if (x1 <= x0 || y1 <= y0) continue;
            // Taken before the four corners are added, so the indices point at this quad.
            // Positions and uv list the corners in the same order.
            uint32_t b = static_cast<uint32_t>(m.vertices.size());
            m.vertices.insert(m.vertices.end(), {{x0, y0, 0.f}, {x0, y1, 0.f}, {x1, y1, 0.f}, {x1, y0, 0.f}});
            m.normals.insert(m.normals.end(), {n, n, n, n});
            m.uv.insert(m.uv.end(), {{g->u0, g->v0}, {g->u0, g->v1}, {g->u1, g->v1}, {g->u1, g->v0}});
            m.triangles.insert(m.triangles.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
    }
    m.UploadMeshData();
}

}  // namespace lj
