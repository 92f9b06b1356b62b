#pragma once
// The world's surface pictures as textures, by name (Textures::get("asphalt")). init()
// makes them once into the data folder's cache (<data dir>/cache/textures/v<version>/
// <name>.png) and later starts read them back; without init() they are made in memory on
// first use. The textures are sRGB: the renderer decodes them to linear light.
#include "platform/render/Texture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lj::content {

class Textures {
public:
    // Prepares every picture, from the cache when it holds this version's files, else by
    // making them and writing the cache. Damaged files are made again; caches of other
    // versions are removed. A cache that cannot be written is logged once and the
    // pictures are kept in memory only.
    static void init(const std::filesystem::path& dataDir);
    // The texture of that name, or nullptr (with a warning) for a name the library lacks.
    static std::shared_ptr<Texture2D> get(std::string_view name);
    static const std::vector<std::string>& names();
    static std::filesystem::path cacheDir(const std::filesystem::path& dataDir);
    // Forgets every texture (tests; a next get or init makes them again).
    static void clear();
};

}  // namespace lj::content
