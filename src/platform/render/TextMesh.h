#pragma once
// Three-dimensional text: a label drawn as a mesh of glyph quads from a font atlas (the
// same fonts as the user interface), in the object's XY plane, readable from its front
// (looking along +Z at it). The mesh is rebuilt when the text or its layout fields change.
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Text.h"  // TextAnchor, shared with the widgets

#include <memory>
#include <string>

namespace lj {

enum class TextAlignment { Left, Center, Right };

class Font;
class FontAtlas;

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
    Font* font = nullptr;  // null: Font::Default() (the user interface's fonts, platform/ui/Font.h)
    // Pixel size of the atlas the glyphs come from.
    static constexpr int kAtlasPixels = 48;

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
    // The atlas as a texture, made once per atlas.
    static std::shared_ptr<Texture2D> atlasTexture(const FontAtlas& atlas);
};

}  // namespace lj
