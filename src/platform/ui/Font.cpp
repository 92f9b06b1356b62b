/*
 * Loads a TrueType font and bakes it into one coverage atlas per pixel size, on demand. The
 * constructor reads the file and fills a kerning table that the atlases share; atlas() then
 * returns a baked size or calls bake(), which packs the glyphs and converts their boxes to y-up
 * offsets and texture coordinates. The kRanges table fixes the glyph order for both bake() and
 * FontAtlas::glyph(), so the two must walk it alike. After a failed load the font data is empty.
 */
#include "platform/ui/Font.h"

#include "platform/core/Log.h"

#if __has_include(<stb/stb_truetype.h>)
#include <stb/stb_truetype.h>
#else
#include <stb_truetype.h>
#endif

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace lj {
namespace {

struct Range {
    uint32_t first;
    uint32_t count;
};
// Printable ASCII, Latin-1, general punctuation (dashes, quotes, ellipsis), currency signs.
constexpr Range kRanges[] = {{0x20, 0x5F}, {0xA0, 0x60}, {0x2010, 0x50}, {0x20A0, 0x20}};
constexpr int kMaxBakedSize = 160;
constexpr int kMaxAtlases = 32;
uint64_t g_serial = 0;

}  // namespace

// Decodes one code point and moves i past it. The caller must ensure i < n, as the first byte is
// read unchecked. For the bytes C3 A9 the lead gives 3, and 3 << 6 | 0x29 is 0xE9.
uint32_t DecodeUtf8(const char* s, size_t n, size_t& i) {
    constexpr uint32_t kBad = 0xFFFD;
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i++);
    if (c < 0x80) return c;
    int extra;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return kBad;
    }
    for (int k = 0; k < extra; ++k) {
        // i stays on the byte that broke the sequence, so the next call starts there and a valid
        // character after a truncated one is not lost.
        if (i >= n || (b(i) & 0xC0) != 0x80) return kBad;
        cp = (cp << 6) | (b(i++) & 0x3F);
    }
    // Smallest code point that needs each number of extra bytes. Anything lower is an overlong
    // form, such as C0 80 for 0.
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kBad;
    return cp;
}

const GlyphInfo* FontAtlas::glyph(uint32_t cp) const {
    size_t base = 0;
    for (const Range& r : kRanges) {
        if (cp >= r.first && cp < r.first + r.count) {
            // Glyphs lie range after range without gaps: 0xA1 is 1 into the second range, after
            // the 95 of the first, so its index is 96.
            size_t k = base + (cp - r.first);
            return k < glyphs_.size() ? &glyphs_[k] : nullptr;
        }
        base += r.count;
    }
    return nullptr;
}

Font& Font::Default() {
    static Font f(kDefaultPath);
    return f;
}

Font::Font(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Font: cannot read '{}'; texts will not be drawn", path);
        return;
    }
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data_.empty() || stbtt_GetFontOffsetForIndex(data_.data(), 0) < 0 ||
        !stbtt_InitFont(&info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0))) {
        Debug::LogError("Font: '{}' is not a font stb_truetype can read; texts will not be drawn", path);
        data_.clear();
        return;
    }
    // Kerning of the printable ASCII pairs, looked up once for every size.
    kern_.resize(95 * 95);
    for (int a = 0; a < 95; ++a)
        for (int b = 0; b < 95; ++b) {
            // Indexed by first character, then second, each minus 32. Values stay in unscaled font
            // units, which is why one table serves every size; each atlas carries its own scale.
            int k = stbtt_GetCodepointKernAdvance(&info, a + 32, b + 32);
            kern_[static_cast<size_t>(a * 95 + b)] = static_cast<int16_t>(std::clamp(k, -32768, 32767));
        }
}

Font::~Font() = default;

const FontAtlas* Font::atlas(int pixelSize) {
    if (!ok()) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, kMaxBakedSize);
    for (auto& a : atlases_)
        if (a->pixelSize == pixelSize) return a.get();
    if (static_cast<int>(atlases_.size()) >= kMaxAtlases) {
        // Many sizes (a window resized again and again): reuse the nearest baked one
        // rather than growing without bound.
        FontAtlas* best = atlases_.front().get();
        for (auto& a : atlases_)
            if (std::abs(a->pixelSize - pixelSize) < std::abs(best->pixelSize - pixelSize)) best = a.get();
        // Its pixelSize may differ from the one asked for. On a tie the atlas baked earlier wins,
        // because the comparison is strict.
        return best;
    }
    auto a = bake(pixelSize);
    if (!a) return atlases_.empty() ? nullptr : atlases_.front().get();
    atlases_.push_back(std::move(a));
    // The vector holds owning pointers, so atlases handed out earlier stay where they are when it
    // grows.
    return atlases_.back().get();
}

std::unique_ptr<FontAtlas> Font::bake(int px) const {
    int offset = stbtt_GetFontOffsetForIndex(data_.data(), 0);
    stbtt_fontinfo info;
    stbtt_InitFont(&info, data_.data(), offset);

    size_t total = 0;
    for (const Range& r : kRanges) total += r.count;
    std::vector<stbtt_packedchar> packed(total);

    // Start from an estimate of the area and double until everything fits.
    int side = 64;
    while (static_cast<double>(side) * side < static_cast<double>(total) * (px + 2) * (px + 2) * 0.45) side *= 2;
    // For 303 glyphs at 32 px the estimate is about 157,600 pixels, so the first try is 512 a
    // side. A failed packing starts over with a blank image twice as wide and high, up to 4096.
    for (; side <= 4096; side *= 2) {
        auto a = std::make_unique<FontAtlas>();
        a->width = a->height = side;
        a->pixels.assign(static_cast<size_t>(side) * side, 0);
        stbtt_pack_context pc;
        // The padding of 1 leaves a pixel between glyphs, so filtered sampling at an edge does not
        // pick up a neighbour.
        if (!stbtt_PackBegin(&pc, a->pixels.data(), side, side, 0, 1, nullptr)) break;
        stbtt_pack_range ranges[std::size(kRanges)];
        size_t base = 0;
        for (size_t i = 0; i < std::size(kRanges); ++i) {
            ranges[i] = {};
            ranges[i].font_size = static_cast<float>(px);
            ranges[i].first_unicode_codepoint_in_range = static_cast<int>(kRanges[i].first);
            ranges[i].num_chars = static_cast<int>(kRanges[i].count);
            ranges[i].chardata_for_range = packed.data() + base;
            base += kRanges[i].count;
        }
        int ok = stbtt_PackFontRanges(&pc, data_.data(), 0, ranges, static_cast<int>(std::size(kRanges)));
        stbtt_PackEnd(&pc);
        if (!ok) continue;

        float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(px));
        int asc, desc, gap;
        stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
        a->pixelSize = px;
        a->ascent = asc * scale;
        a->descent = desc * scale;
        a->lineGap = gap * scale;
        // The counter is shared by all fonts, so no two atlases get the same serial.
        a->serial = ++g_serial;
        // Points into the Font, so an atlas must not be used after its font is gone.
        a->kern_ = &kern_;
        a->unitScale_ = scale;
        a->glyphs_.resize(total);
        float iw = 1.f / static_cast<float>(side);
        size_t k = 0;
        for (const Range& r : kRanges)
            for (uint32_t cp = r.first; cp < r.first + r.count; ++cp, ++k) {
            const stbtt_packedchar& p = packed[k];
            GlyphInfo& g = a->glyphs_[k];
            // Code points the font lacks stay empty, so texts show their fallback.
            if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0) {
                g = GlyphInfo{};
                continue;
            }
            // stb_truetype's boxes are y-down from the baseline.
            g.x0 = p.xoff;
            g.x1 = p.xoff2;
            // Negating swaps the roles of top and bottom: yoff -20 and yoff2 4 become y1 20 and y0
            // -4, a glyph reaching 4 pixels below the baseline.
            g.y0 = -p.yoff2;
            g.y1 = -p.yoff;
            g.u0 = p.x0 * iw;
            g.u1 = p.x1 * iw;
            g.v0 = p.y1 * iw;  // bottom of the glyph: the later atlas row
            g.v1 = p.y0 * iw;
            g.advance = p.xadvance;
            }
        return a;
    }
    Debug::LogError("Font: could not bake a {} px atlas", px);
    return nullptr;
}

}  // namespace lj
