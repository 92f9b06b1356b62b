#pragma once
// Fonts baked into glyph atlases with stb_truetype's packed ranges: printable ASCII,
// Latin-1, general punctuation and currency signs, one atlas per pixel size.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lj {

struct GlyphInfo {
    // Box relative to the pen on the baseline, pixels, y up.
    float x0, y0, x1, y1;
    // Atlas texture coordinates (v = 0 is the atlas's first row).
    float u0, v0, u1, v1;
    float advance;
};

class FontAtlas {
public:
    int pixelSize = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // coverage, one byte per texel, first row first
    float ascent = 0.f, descent = 0.f, lineGap = 0.f;  // pixels; descent is negative
    uint64_t serial = 0;                                // unique per atlas, for renderers' caches

    float lineHeight() const { return ascent - descent + lineGap; }
    // The glyph of a code point, or nullptr when the atlas has none.
    const GlyphInfo* glyph(uint32_t codepoint) const;
    // Extra advance in pixels between two printable ASCII characters (kerning pairs).
    float kerning(uint32_t a, uint32_t b) const {
        if (!kern_ || a < 32 || a > 126 || b < 32 || b > 126) return 0.f;
        return static_cast<float>((*kern_)[(a - 32) * 95 + (b - 32)]) * unitScale_;
    }

private:
    friend class Font;
    std::vector<GlyphInfo> glyphs_;
    const std::vector<int16_t>* kern_ = nullptr;
    float unitScale_ = 0.f;
};

class Font {
public:
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // DejaVu Sans, loaded on first use.
    static Font& Default();

    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool ok() const { return !data_.empty(); }
    // The atlas for a pixel size (clamped to 4..160, larger sizes are drawn scaled);
    // baked on first request. nullptr when the font could not be read.
    const FontAtlas* atlas(int pixelSize);
    int atlasCount() const { return static_cast<int>(atlases_.size()); }

private:
    std::unique_ptr<FontAtlas> bake(int pixelSize) const;
    std::vector<unsigned char> data_;
    std::vector<int16_t> kern_;  // font units, printable ASCII pairs
    std::vector<std::unique_ptr<FontAtlas>> atlases_;
};

// Decodes one UTF-8 sequence at s[i], advancing i; malformed bytes give U+FFFD.
uint32_t DecodeUtf8(const char* s, size_t n, size_t& i);

}  // namespace lj
