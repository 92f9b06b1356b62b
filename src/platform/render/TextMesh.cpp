#include "platform/render/TextMesh.h"

#include "platform/core/Log.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace lj {

namespace {
constexpr int kAtlasW = 1024, kAtlasH = 512;
struct Range {
    int first, count;
};
// ASCII, Latin-1, and the dashes, quotes, bullet and ellipsis of general punctuation.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2010, 0x17}};

// Decodes UTF-8; malformed bytes read as '?'.
std::vector<uint32_t> decode(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0) {
            out.push_back('?');
            ++i;
            continue;
        }
        uint32_t cp = n == 0 ? c : (c & (0x3Fu >> n));
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            if (i + static_cast<size_t>(k) >= s.size()) {
                ok = false;
                break;
            }
            unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3Fu);
        }
        if (!ok) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(n) + 1;
    }
    return out;
}
}  // namespace

struct Font::Impl {
    std::vector<std::pair<Range, std::vector<stbtt_packedchar>>> ranges;
};

Font::~Font() = default;

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> f = Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return f;
}

std::shared_ptr<Font> Font::Load(const std::string& path, float px) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Font '{}' cannot be opened; 3-D text is not drawn", path);
        return nullptr;
    }
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        Debug::LogError("Font '{}' is not a TrueType font", path);
        return nullptr;
    }
    std::shared_ptr<Font> f(new Font());
    f->impl_ = std::make_unique<Impl>();
    f->pixelHeight_ = px;
    float scale = stbtt_ScaleForPixelHeight(&info, px);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    f->ascent_ = static_cast<float>(asc) * scale;
    f->lineGap_ = static_cast<float>(asc - desc + gap) * scale;

    std::vector<unsigned char> bitmap(static_cast<size_t>(kAtlasW) * kAtlasH);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, bitmap.data(), kAtlasW, kAtlasH, 0, 1, nullptr)) {
        Debug::LogError("Font '{}': atlas cannot be made", path);
        return nullptr;
    }
    stbtt_PackSetOversampling(&pc, 1, 1);
    std::vector<stbtt_pack_range> pr;
    for (const Range& r : kRanges) {
        f->impl_->ranges.push_back({r, std::vector<stbtt_packedchar>(static_cast<size_t>(r.count))});
    }
    for (auto& [r, chars] : f->impl_->ranges) {
        stbtt_pack_range x{};
        x.font_size = px;
        x.first_unicode_codepoint_in_range = r.first;
        x.num_chars = r.count;
        x.chardata_for_range = chars.data();
        pr.push_back(x);
    }
    if (!stbtt_PackFontRanges(&pc, ttf.data(), 0, pr.data(), static_cast<int>(pr.size())))
        Debug::LogWarning("Font '{}': some glyphs did not fit the atlas", path);
    stbtt_PackEnd(&pc);

    auto atlas = std::make_shared<Texture2D>(kAtlasW, kAtlasH);
    atlas->name = "font atlas";
    atlas->wrapMode = TextureWrapMode::Clamp;
    atlas->filterMode = FilterMode::Bilinear;
    auto& px4 = atlas->pixels();
    for (int y = 0; y < kAtlasH; ++y)
        for (int x = 0; x < kAtlasW; ++x) {
            size_t dst = (static_cast<size_t>(kAtlasH - 1 - y) * kAtlasW + static_cast<size_t>(x)) * 4;
            px4[dst] = px4[dst + 1] = px4[dst + 2] = 255;
            px4[dst + 3] = bitmap[static_cast<size_t>(y) * kAtlasW + static_cast<size_t>(x)];
        }
    atlas->Apply();
    f->atlas_ = atlas;
    return f;
}

const Font::Glyph* Font::glyph(uint32_t cp) const {
    thread_local Glyph g;
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& [r, chars] : impl_->ranges) {
            if (cp < static_cast<uint32_t>(r.first) || cp >= static_cast<uint32_t>(r.first + r.count)) continue;
            const stbtt_packedchar& c = chars[cp - static_cast<uint32_t>(r.first)];
            g = {static_cast<float>(c.xoff), static_cast<float>(c.yoff), static_cast<float>(c.xoff2), static_cast<float>(c.yoff2),
                 static_cast<float>(c.x0) / kAtlasW, static_cast<float>(c.y0) / kAtlasH,
                 static_cast<float>(c.x1) / kAtlasW, static_cast<float>(c.y1) / kAtlasH, c.xadvance};
            return &g;
        }
        cp = '?';
    }
    return nullptr;
}

// ------------------------------------------------------------------ TextMesh

TextMesh::TextMesh() {
    castShadows = false;
    mesh_ = std::make_shared<Mesh>("Text");
}

Mesh* TextMesh::drawMesh() const {
    const Font* f = font ? font.get() : Font::Default().get();
    if (text != builtText_ || characterSize != builtSize_ || fontSize != builtFontSize_ || lineSpacing != builtSpacing_ ||
        anchor != builtAnchor_ || alignment != builtAlign_ || !(color == builtColor_) || f != builtFont_)
        rebuild();
    return mesh_.get();
}

void TextMesh::rebuild() const {
    const Font* f = font ? font.get() : Font::Default().get();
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
    if (!f) {
        m.UploadMeshData();
        return;
    }
    // The renderer draws with a transparent unlit material holding the font's atlas.
    auto* self = const_cast<TextMesh*>(this);
    if (self->sharedMaterials.empty() || !self->sharedMaterials[0]) {
        auto mat = std::make_shared<Material>("Unlit/Transparent", "Text");
        self->sharedMaterials.assign(1, mat);
    }
    self->sharedMaterials[0]->setMainTexture(f->atlas());
    self->sharedMaterials[0]->setColor(color);

    float lineMetres = characterSize * static_cast<float>(fontSize > 0 ? fontSize : 10) / 10.f;
    float scale = lineMetres / f->pixelHeight();
    float lineStep = f->lineGap() * lineSpacing * scale;
    std::vector<uint32_t> cps = decode(text);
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
        for (uint32_t c : l)
            if (const Font::Glyph* g = f->glyph(c)) w += g->advance;
        widths.push_back(w * scale);
        maxW = std::max(maxW, w * scale);
    }
    float totalH = lineStep * static_cast<float>(lines.size() - 1) + lineMetres;
    int col = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
    float ox = col == 0 ? 0.f : col == 1 ? -maxW * 0.5f : -maxW;
    float oy = row == 0 ? 0.f : row == 1 ? totalH * 0.5f : totalH;  // top of the block
    Vector3 n = Vector3::back();
    for (size_t li = 0; li < lines.size(); ++li) {
        float lx = alignment == TextAlignment::Left ? 0.f : alignment == TextAlignment::Center ? (maxW - widths[li]) * 0.5f
                                                                                                : maxW - widths[li];
        float pen = 0.f;
        float baseline = oy - f->ascent() * scale - lineStep * static_cast<float>(li);
        for (uint32_t c : lines[li]) {
            const Font::Glyph* g = f->glyph(c);
            if (!g) continue;
            float x0 = ox + lx + (pen + g->x0) * scale, x1 = ox + lx + (pen + g->x1) * scale;
            float y0 = baseline - g->y1 * scale, y1 = baseline - g->y0 * scale;  // bottom, top
            pen += g->advance;
            if (x1 <= x0 || y1 <= y0) continue;
            uint32_t b = static_cast<uint32_t>(m.vertices.size());
            m.vertices.insert(m.vertices.end(), {{x0, y0, 0.f}, {x0, y1, 0.f}, {x1, y1, 0.f}, {x1, y0, 0.f}});
            m.normals.insert(m.normals.end(), {n, n, n, n});
            m.uv.insert(m.uv.end(), {{g->s0, 1.f - g->t1}, {g->s0, 1.f - g->t0}, {g->s1, 1.f - g->t0}, {g->s1, 1.f - g->t1}});
            m.triangles.insert(m.triangles.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
    }
    m.UploadMeshData();
}

}  // namespace lj
