#pragma once
// The world's surface pictures, made in code so that the game needs no image files and a
// modder can change a recipe: asphalt with worn wheel tracks and patches, road paint,
// concrete, grass, sand, paddy rows with water between, roof tiles and plastered façades.
// Every picture is made from fixed seeds and tiles without a seam; raise kVersion
// whenever a recipe changes so that caches are remade.
//
// The pictures are sRGB colours meant to be multiplied by the meshes' vertex colours, so
// most are near-neutral: the mesh gives the hue (a red or a grey roof), the picture the
// grain. Their mean brightness is kept near kMeanBrightness; materials lift their colour
// by its inverse so that a textured surface keeps the brightness of its vertex colour.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lj::content {

struct SynthTexture {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // RGBA8, bottom row first (as GL reads them)
    bool empty() const { return rgba.empty(); }
};

class TextureSynth {
public:
    static constexpr int kVersion = 1;
    static constexpr int kSize = 256;
    static constexpr float kMeanBrightness = 0.82f;

    // Every picture's name, in a fixed order: "asphalt", "road_paint", "concrete",
    // "grass", "sand", "paddy", "roof_tiles", "facade".
    static const std::vector<std::string>& names();
    // Makes one picture; an unknown name gives an empty one.
    static SynthTexture make(std::string_view name);
};

}  // namespace lj::content
