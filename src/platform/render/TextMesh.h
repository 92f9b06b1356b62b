#pragma once
// Three-dimensional text: a label drawn as a mesh of glyph quads from a font atlas, in the
// object's XY plane, readable from its front (looking along +Z at it). The mesh is rebuilt
// when the text or its layout fields change.
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

#include <memory>
#include <string>

namespace lj {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class TextAlignment { Left, Center, Right };

// A font baked into an atlas for Latin text (ASCII, Latin-1 and common punctuation).
class Font {
public:
    // DejaVu Sans from the system's fonts; nullptr (with a log line) when it is missing.
    static std::shared_ptr<Font> Default();
    static std::shared_ptr<Font> Load(const std::string& path, float pixelHeight = 48.f);
    ~Font();

    const std::shared_ptr<Texture2D>& atlas() const { return atlas_; }
    float pixelHeight() const { return pixelHeight_; }
    float ascent() const { return ascent_; }    // pixels above the baseline
    float lineGap() const { return lineGap_; }  // pixels from one baseline to the next

    struct Glyph {
        float x0, y0, x1, y1;  // quad in pixels from the pen, y down
        float s0, t0, s1, t1;  // atlas coordinates, t down from the top of the picture
        float advance;
    };
    // The glyph of a code point, or of '?' when the font has none.
    const Glyph* glyph(uint32_t codepoint) const;

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<Texture2D> atlas_;
    float pixelHeight_ = 48.f, ascent_ = 0.f, lineGap_ = 0.f;
};

class TextMesh : public Renderer {
public:
    TextMesh();

    std::string text;
    float characterSize = 1.f;
    int fontSize = 0;  // 0: 10; a line is characterSize × fontSize / 10 metres high
    float lineSpacing = 1.f;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    Color color = Color::white();
    std::shared_ptr<Font> font;  // null: Font::Default()

    Mesh* drawMesh() const override;

private:
    void rebuild() const;
    mutable std::shared_ptr<Mesh> mesh_;
    mutable std::string builtText_;
    mutable float builtSize_ = -1.f, builtSpacing_ = -1.f;
    mutable int builtFontSize_ = -1;
    mutable TextAnchor builtAnchor_ = TextAnchor::UpperLeft;
    mutable TextAlignment builtAlign_ = TextAlignment::Left;
    mutable Color builtColor_;
    mutable const Font* builtFont_ = nullptr;
};

}  // namespace lj
