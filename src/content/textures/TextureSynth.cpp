#include "content/textures/TextureSynth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lj::content {
namespace {

constexpr int N = TextureSynth::kSize;

struct Rgb {
    float r, g, b;
};
Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}
float unit(uint32_t h) { return static_cast<float>(h >> 8) / static_cast<float>(1u << 24); }

// Value noise on a lattice of `period` cells across the picture, so it wraps seamlessly.
float noise(float u, float v, int period, uint32_t seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const float sx = fx * fx * (3.f - 2.f * fx), sy = fy * fy * (3.f - 2.f * fy);
    auto at = [&](int i, int j) {
        const auto wrap = [period](int k) { return static_cast<uint32_t>(((k % period) + period) % period); };
        return unit(hash(wrap(i), wrap(j), seed));
    };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * sx) * (1.f - sy) + (c + (d - c) * sx) * sy;
}

// Octaves of noise from `period` up, 0..1 around 0.5.
float fbm(float u, float v, int period, int octaves, uint32_t seed) {
    float sum = 0.f, amp = 0.5f, norm = 0.f;
    for (int o = 0; o < octaves; ++o) {
        sum += noise(u, v, period << o, seed + static_cast<uint32_t>(o) * 101u) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

float smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

// Distance to a wrapped coordinate's nearest band centre, 0..0.5.
float wrapDist(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 1.f - d);
}

template <class F>
SynthTexture paintWith(std::string_view name, F&& pixel) {
    SynthTexture t;
    t.name = std::string(name);
    t.width = t.height = N;
    t.rgba.resize(static_cast<size_t>(N) * N * 4);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const Rgb c = pixel((static_cast<float>(x) + 0.5f) / N, (static_cast<float>(y) + 0.5f) / N, x, y);
            uint8_t* p = &t.rgba[(static_cast<size_t>(y) * N + static_cast<size_t>(x)) * 4];
            p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.f, 1.f) * 255.f + 0.5f);
            p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.f, 1.f) * 255.f + 0.5f);
            p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.f, 1.f) * 255.f + 0.5f);
            p[3] = 255;
        }
    return t;
}

// Across the road (u) the wheels of both directions polish four tracks; along it (v, the
// picture covering 32 m) patches of newer and older tar break the grey.
SynthTexture asphalt() {
    return paintWith("asphalt", [](float u, float v, int, int) {
        float k = 0.80f + 0.22f * (fbm(u, v, 64, 2, 3) - 0.5f) + 0.14f * (unit(hash(static_cast<uint32_t>(u * N), static_cast<uint32_t>(v * N), 5)) - 0.5f);
        k += 0.10f * (fbm(u, v, 4, 3, 7) - 0.5f);
        for (const float track : {0.14f, 0.36f, 0.64f, 0.86f}) k -= 0.09f * (1.f - smooth(0.f, 0.07f, std::fabs(u - track)));
        // Patches: a few rectangles per picture, each its own shade with a dark seam.
        for (uint32_t i = 0; i < 3; ++i) {
            const float cu = 0.1f + 0.8f * unit(hash(i, 1, 11)), cv = unit(hash(i, 2, 11));
            const float hu = 0.05f + 0.12f * unit(hash(i, 3, 11)), hv = 0.03f + 0.08f * unit(hash(i, 4, 11));
            const float du = std::fabs(u - cu), dv = wrapDist(v, cv);
            if (du < hu && dv < hv) {
                const bool fresh = (i & 1u) == 0;
                k = fresh ? 0.70f + 0.08f * fbm(u, v, 128, 1, 13 + i) : k + 0.08f;
                if (hu - du < 0.006f || hv - dv < 0.006f) k = 0.6f;
            }
        }
        // Cracks: thin dark lines where a ridged noise crosses its middle.
        const float crack = std::fabs(fbm(u, v, 8, 3, 17) - 0.5f);
        if (crack < 0.008f) k -= 0.18f;
        return Rgb{k, k, k * 1.02f};
    });
}

SynthTexture roadPaint() {
    return paintWith("road_paint", [](float u, float v, int, int) {
        const float wear = fbm(u, v, 16, 3, 21);
        float k = 0.96f - 0.08f * fbm(u, v, 64, 2, 23);
        if (wear < 0.38f) k = 0.45f + 0.5f * smooth(0.30f, 0.38f, wear);  // worn through to the tar
        return Rgb{k, k, k * 0.97f};
    });
}

SynthTexture concrete() {
    return paintWith("concrete", [](float u, float v, int x, int y) {
        float k = 0.84f + 0.12f * (fbm(u, v, 8, 4, 31) - 0.5f) + 0.08f * (unit(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 33)) - 0.5f);
        if (x % 128 < 2 || y % 128 < 2) k -= 0.22f;  // slab joints
        return Rgb{k, k * 0.99f, k * 0.96f};
    });
}

// Clumps of darker and lighter blades, a little yellow in the dry patches.
SynthTexture grass() {
    return paintWith("grass", [](float u, float v, int x, int y) {
        const float clump = fbm(u, v, 8, 3, 41);
        const float blade = 0.5f * (unit(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 43)) + noise(u, v, 128, 44));
        float k = 0.80f + 0.30f * (clump - 0.5f) + 0.16f * (blade - 0.5f);
        const float dry = smooth(0.55f, 0.75f, fbm(u, v, 4, 2, 47));
        return mix(Rgb{k * 0.96f, k, k * 0.92f}, Rgb{k * 1.08f, k * 1.02f, k * 0.80f}, dry * 0.6f);
    });
}

SynthTexture sand() {
    return paintWith("sand", [](float u, float v, int x, int y) {
        const float ripple = 0.5f + 0.5f * std::sin((v * 24.f + 1.5f * fbm(u, v, 4, 2, 51)) * 6.2831853f);
        float k = 0.80f + 0.07f * (ripple - 0.5f) + 0.14f * (unit(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 53)) - 0.5f);
        return Rgb{k * 1.03f, k, k * 0.93f};
    });
}

// Rows of young rice across the picture with the field's water showing between them.
SynthTexture paddy() {
    return paintWith("paddy", [](float u, float v, int x, int) {
        const float rows = 16.f;
        const float across = std::fabs(std::fmod(v * rows, 1.f) - 0.5f);  // 0 on a row
        const float tuft = unit(hash(static_cast<uint32_t>(x / 4), static_cast<uint32_t>(v * rows), 61));
        const float plant = (1.f - smooth(0.12f, 0.30f, across)) * (0.7f + 0.3f * tuft);
        const float sky = 0.5f + 0.5f * fbm(u, v, 4, 2, 63);
        const Rgb water{0.46f + 0.12f * sky, 0.56f + 0.12f * sky, 0.68f + 0.14f * sky};
        const Rgb leaf = Rgb{0.98f, 1.f, 0.86f} * (0.86f + 0.2f * (fbm(u, v, 32, 2, 65) - 0.5f));
        return mix(water, leaf, plant);
    });
}

// Clay roof tiles: eight rows of twelve, each row's lower edge shadowed, joints
// staggered, every tile its own shade.
SynthTexture roofTiles() {
    // Rows are stacked along u (up the slope), so v runs along each row.
    return paintWith("roof_tiles", [](float v, float u, int, int) {
        const float rows = 8.f, cols = 12.f;
        const float ry = v * rows;
        const int row = static_cast<int>(ry);
        const float fy = ry - static_cast<float>(row);
        const float rx = u * cols + (row % 2 ? 0.5f : 0.f);
        const int col = static_cast<int>(std::floor(rx));
        const float fx = rx - std::floor(rx);
        const float own = unit(hash(static_cast<uint32_t>(col % static_cast<int>(cols)), static_cast<uint32_t>(row), 71));
        // The tile's curve: lighter along its crown, darker at its sides.
        float k = 0.78f + 0.16f * (own - 0.5f) + 0.10f * std::cos((fx - 0.5f) * 3.1415926f);
        k *= 0.62f + 0.38f * smooth(0.f, 0.18f, 1.f - fy);           // shadow of the row above
        if (fx < 0.04f || fx > 0.96f) k *= 0.7f;                      // joint
        k += 0.08f * (fbm(u, v, 16, 2, 73) - 0.5f);                   // weathering
        return Rgb{k, k * 0.98f, k * 0.96f};
    });
}

// One bay of one storey of a plastered house: a window with a frame and a sill, a band
// under the eaves, and the plaster's grime, darker near the ground.
SynthTexture facade() {
    return paintWith("facade", [](float u, float v, int x, int y) {
        float k = 0.90f + 0.08f * (fbm(u, v, 8, 3, 81) - 0.5f) + 0.04f * (unit(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 83)) - 0.5f);
        k -= 0.14f * (1.f - smooth(0.f, 0.22f, v)) * fbm(u, v, 16, 2, 85);  // splashes from the rain
        Rgb c{k, k, k};
        if (v > 0.93f) c = Rgb{k * 0.78f, k * 0.78f, k * 0.78f};           // band under the eaves
        const float wx0 = 0.28f, wx1 = 0.72f, wy0 = 0.36f, wy1 = 0.82f, f = 0.035f;
        if (u > wx0 - f && u < wx1 + f && v > wy0 - f && v < wy1 + f) {
            c = Rgb{0.95f, 0.94f, 0.90f};                                 // frame
            if (u > wx0 && u < wx1 && v > wy0 && v < wy1) {
                // Glass with the room dark behind it, crossed by the frame's bars.
                const float g = 0.22f + 0.16f * v + 0.06f * fbm(u, v, 4, 1, 87);
                c = Rgb{g * 0.9f, g, g * 1.1f};
                if (std::fabs(u - 0.5f) < 0.012f || std::fabs(v - 0.62f) < 0.012f) c = Rgb{0.9f, 0.9f, 0.86f};
            }
        }
        if (u > wx0 - 0.06f && u < wx1 + 0.06f && v > wy0 - 0.07f && v < wy0 - f) c = Rgb{0.74f, 0.74f, 0.72f};  // sill
        return c;
    });
}

}  // namespace

const std::vector<std::string>& TextureSynth::names() {
    static const std::vector<std::string> n = {"asphalt", "road_paint", "concrete", "grass", "sand", "paddy", "roof_tiles", "facade"};
    return n;
}

SynthTexture TextureSynth::make(std::string_view name) {
    if (name == "asphalt") return asphalt();
    if (name == "road_paint") return roadPaint();
    if (name == "concrete") return concrete();
    if (name == "grass") return grass();
    if (name == "sand") return sand();
    if (name == "paddy") return paddy();
    if (name == "roof_tiles") return roofTiles();
    if (name == "facade") return facade();
    return {};
}

}  // namespace lj::content
