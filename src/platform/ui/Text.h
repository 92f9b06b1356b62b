#pragma once
// A text widget: UTF-8, a font size in canvas units, colour, alignment in its
// rectangle, word wrapping and an optional best fit. It lays out again only when its
// text, size, rectangle or the screen scale change; the layout's storage is reused,
// so a text that changes every frame allocates nothing once its longest form is seen.
#include "platform/ui/Graphic.h"

#include <string>
#include <vector>

namespace lj {

class Font;
class FontAtlas;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
public:
    Text() { color = Color::Bytes(50, 50, 50); }

    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.f;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    Font* font = nullptr;  // nullptr: DejaVu Sans

    void populate(UiDrawList& out, const RectTransform& rt, const Color& tint) override;

    // Lays out now if anything changed (the draw does this by itself).
    void updateLayout(const RectTransform& rt, float screenScale);
    // Results of the last layout.
    int lineCount() const { return lines_; }
    int usedFontSize() const { return usedSize_; }
    float textWidth() const { return maxLineWidth_; }
    int visibleGlyphCount() const { return static_cast<int>(quads_.size()); }
    uint32_t layoutCount() const { return layouts_; }

private:
    struct Quad {
        float x0, y0, x1, y1, u0, v0, u1, v1;
    };
    struct Line {
        uint32_t begin, end;  // into cps_
        float width;
    };
    void fillAdvances(const FontAtlas& atlas);
    bool layoutAt(int size, const FontAtlas& atlas, float k, const UiRect& r, bool commit);

    std::vector<uint32_t> cps_;
    std::vector<float> adv_;
    std::vector<Line> lineInfo_;
    std::vector<Quad> quads_;
    const FontAtlas* atlas_ = nullptr;

    // What the last layout was made from.
    std::string laidText_;
    int laidFontSize_ = -1, laidPx_ = -1, laidMin_ = 0, laidMax_ = 0;
    TextAnchor laidAlign_ = TextAnchor::UpperLeft;
    HorizontalWrapMode laidH_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode laidV_ = VerticalWrapMode::Truncate;
    float laidSpacing_ = 0.f;
    bool laidBest_ = false;
    uint32_t laidRectVersion_ = 0;
    const RectTransform* laidRect_ = nullptr;
    Font* laidFont_ = nullptr;

    int lines_ = 0;
    int usedSize_ = 0;
    float maxLineWidth_ = 0.f;
    uint32_t layouts_ = 0;
};

}  // namespace lj
