/*
 * Breaks a text into lines and turns its glyphs into quads in the rectangle's local space.
 * updateLayout compares its inputs with those of the last layout, decodes the text, picks a size
 * and calls layoutAt, which either just tests a fit or also writes quads. The code points,
 * advances and lines are shared scratch storage: fillAdvances has to run for an atlas before
 * layoutAt measures with it. populate brings the layout up to date and sends the quads through the
 * object's matrix, so moving or recolouring a text needs no new layout.
 */
#include "platform/ui/Text.h"

#include "platform/core/GameObject.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lj {
namespace {
constexpr float kEps = 1e-3f;
// Longer texts are cut: no screen shows more, and it bounds the draw list.
constexpr size_t kMaxCodepoints = 20000;
const GlyphInfo* glyphOrFallback(const FontAtlas& a, uint32_t cp) {
    const GlyphInfo* g = a.glyph(cp);
    // A space has an advance but no shape, so either one is enough to count as a real glyph.
    if (g && (g->advance > 0.f || g->x1 > g->x0)) return g;
    return a.glyph('?');
}
// Room for n, with some to spare once it has to grow: a HUD text that gets a character
// longer than ever before (a clock, a distance, a notice) must not allocate in that
// frame, nor at each such step after it.
template <class V>
void roomFor(V& v, size_t n) {
    // Asking for 5 reserves 32, for 100 reserves 200, and for 1000 reserves 1256.
    if (v.capacity() < n) v.reserve(std::max<size_t>(n + std::min<size_t>(n, 256), 32));
}
}  // namespace

void Text::updateLayout(const RectTransform& rt, float screenScale) {
    Font* f = font ? font : &Font::Default();
    if (!Mathf::IsFinite(screenScale) || screenScale <= 0.f) screenScale = 1.f;
    int maxSize = std::max(1, resizeTextForBestFit ? std::max(resizeTextMinSize, resizeTextMaxSize) : fontSize);
    int px = std::max(1, Mathf::RoundToInt(static_cast<float>(maxSize) * screenScale));
    // Each input that shapes the layout has to be compared here and stored below; one left out
    // would keep old quads on screen after it changed.
    if (laidText_ == text && laidFontSize_ == fontSize && laidPx_ == px && laidAlign_ == alignment &&
        laidH_ == horizontalOverflow && laidV_ == verticalOverflow && laidSpacing_ == lineSpacing &&
        laidBest_ == resizeTextForBestFit && laidMin_ == resizeTextMinSize && laidMax_ == resizeTextMaxSize &&
        laidRect_ == &rt && laidRectVersion_ == rt.sizeVersion() && laidFont_ == f)
        return;
    roomFor(laidText_, text.size());
    laidText_ = text;  // within its room: no allocation
    laidFontSize_ = fontSize;
    laidPx_ = px;
    laidAlign_ = alignment;
    laidH_ = horizontalOverflow;
    laidV_ = verticalOverflow;
    laidSpacing_ = lineSpacing;
    laidBest_ = resizeTextForBestFit;
    laidMin_ = resizeTextMinSize;
    laidMax_ = resizeTextMaxSize;
    laidRect_ = &rt;
    laidRectVersion_ = rt.sizeVersion();
    laidFont_ = f;
    ++layouts_;

    // Results are emptied before the early returns, so a layout that cannot be made shows nothing
    // instead of the previous text.
    quads_.clear();
    lineInfo_.clear();
    lines_ = 0;
    maxLineWidth_ = 0.f;
    usedSize_ = 0;
    const FontAtlas* ref = f->atlas(px);
    atlas_ = nullptr;
    if (!ref || (fontSize <= 0 && !resizeTextForBestFit)) return;

    cps_.clear();
    adv_.clear();
    // A code point takes at least a byte, and gives at most one quad.
    const size_t most = std::min(text.size(), kMaxCodepoints);
    roomFor(cps_, most);
    roomFor(adv_, most);
    roomFor(quads_, most);
    roomFor(lineInfo_, 1);
    // DecodeUtf8 moves i forward. Dropping the carriage return makes a CR LF pair one line break.
    for (size_t i = 0; i < text.size() && cps_.size() < kMaxCodepoints;) {
        uint32_t cp = DecodeUtf8(text.data(), text.size(), i);
        if (cp == '\r') continue;
        if (cp == '\t') cp = ' ';
        cps_.push_back(cp);
    }
    fillAdvances(*ref);
    const UiRect& r = rt.rect();
    int size = std::max(1, fontSize);
    if (resizeTextForBestFit) {
        // Advances scale linearly with size, so the fit is tested on one atlas's metrics.
        int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize)), hi = maxSize;
        size = lo;
        // Binary search for the largest size that fits. With 10..40 it tries 25; if that fits, 33
        // is next, otherwise 17. If nothing fits, size stays at the smallest.
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (layoutAt(mid, *ref, static_cast<float>(mid) / static_cast<float>(ref->pixelSize), r, false)) {
                size = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    const FontAtlas* atlas = f->atlas(std::max(1, Mathf::RoundToInt(static_cast<float>(size) * screenScale)));
    if (!atlas) return;
    // Advances belong to one atlas, so those measured on the reference atlas must be replaced
    // before the final layout.
    if (atlas != ref) fillAdvances(*atlas);
    atlas_ = atlas;
    usedSize_ = size;
    layoutAt(size, *atlas, static_cast<float>(size) / static_cast<float>(atlas->pixelSize), r, true);
}

void Text::fillAdvances(const FontAtlas& atlas) {
    adv_.resize(cps_.size());
    for (size_t i = 0; i < cps_.size(); ++i) {
        uint32_t cp = cps_[i];
        if (cp == '\n') {
            adv_[i] = 0.f;
            continue;
        }
        adv_[i] = glyphOrFallback(atlas, cp)->advance;
        // Kerning towards the next character is folded into the advance, so measuring and placing
        // both get it from one number.
        if (i + 1 < cps_.size()) adv_[i] += atlas.kerning(cp, cps_[i + 1]);
    }
}

bool Text::layoutAt(int size, const FontAtlas& atlas, float k, const UiRect& r, bool commit) {
    (void)size;
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    const float wrapWidth = wrap ? r.width : std::numeric_limits<float>::infinity();
    const float spacing = Mathf::IsFinite(lineSpacing) ? lineSpacing : 1.f;
    const float lineH = atlas.lineHeight() * k * spacing;
    lineInfo_.clear();
    const uint32_t n = static_cast<uint32_t>(cps_.size());
    uint32_t begin = 0;
    float w = 0.f;
    // Index of the last space in the current line, or -1. wAtBrk is the width before that space,
    // so the space does not count in the line's width.
    int64_t brk = -1;
    float wAtBrk = 0.f;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t cp = cps_[i];
        if (cp == '\n') {
            lineInfo_.push_back({begin, i, w});
            begin = i + 1;
            w = 0.f;
            brk = -1;
            continue;
        }
        float a = adv_[i] * k;
        // A space does not force a wrap, and a line keeps at least one character, so even a
        // rectangle of zero width makes progress.
        if (wrap && cp != ' ' && w + a > wrapWidth + kEps && i > begin) {
            if (brk >= 0) {
                lineInfo_.push_back({begin, static_cast<uint32_t>(brk), wAtBrk});
                begin = static_cast<uint32_t>(brk) + 1;
                w = 0.f;
                // The part after the space moves down and is measured anew. With advances of 10
                // and a width of 45, "ab cd" overflows at d: the first line is "ab" with width 20,
                // and the next starts at c with w 10.
                for (uint32_t j = begin; j < i; ++j) w += adv_[j] * k;
                brk = -1;
            }
            if (w + a > wrapWidth + kEps && i > begin) {  // a word longer than the line
                lineInfo_.push_back({begin, i, w});
                begin = i;
                w = 0.f;
            }
        }
        if (cp == ' ') {
            brk = i;
            wAtBrk = w;
        }
        w += a;
    }
    // The last line has no newline to close it; an empty text also gets one line here, of width 0.
    lineInfo_.push_back({begin, n, w});

    float widest = 0.f;
    for (const Line& l : lineInfo_) widest = std::max(widest, l.width);
    int total = static_cast<int>(lineInfo_.size());
    bool fits = total * lineH <= r.height + kEps && (wrap || widest <= r.width + kEps);
    if (!commit) return fits;

    int shown = total;
    // Lines that do not fit whole are dropped: a height of 50 with lines of 20 shows two.
    if (verticalOverflow == VerticalWrapMode::Truncate && lineH > 0.f)
        shown = std::min(total, static_cast<int>(std::floor((r.height + kEps) / lineH)));
    lines_ = shown;
    maxLineWidth_ = 0.f;
    const float blockH = shown * lineH;
    // The anchors are numbered in rows of three: MiddleRight is 5, which gives column 2 and row 1.
    const int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    // y points up, so this is the block's upper edge. For the middle row, a block of 40 in a
    // rectangle from 0 to 100 starts at 70 and ends at 30.
    float top = row == 0 ? r.yMax() : row == 1 ? r.y + (r.height + blockH) * 0.5f : r.y + blockH;
    for (int j = 0; j < shown; ++j) {
        const Line& l = lineInfo_[static_cast<size_t>(j)];
        maxLineWidth_ = std::max(maxLineWidth_, l.width);
        float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - l.width) * 0.5f : r.xMax() - l.width;
        float baseline = top - j * lineH - atlas.ascent * k;
        for (uint32_t i = l.begin; i < l.end; ++i) {
            const GlyphInfo* g = glyphOrFallback(atlas, cps_[i]);
            if (g->x1 > g->x0 && g->y1 > g->y0)
                quads_.push_back({x + g->x0 * k, baseline + g->y0 * k, x + g->x1 * k, baseline + g->y1 * k, g->u0, g->v0,
                                  g->u1, g->v1});
            x += adv_[i] * k;
        }
    }
    return fits;
}

void Text::populate(UiDrawList& out, const RectTransform& rt, const Color& tint) {
    updateLayout(rt, canvasScale);
    Color c = color * tint;
    if (!atlas_ || quads_.empty() || c.a <= 0.f) return;
    const glm::mat4& m = rt.transform().localToWorldMatrix();
    uint32_t col = PackColor(c);
    for (const Quad& q : quads_) out.addRect(m, q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, col, 0, atlas_);
}

}  // namespace lj
