/*
 * Keeps one shared library of textures by name, filled either in bulk by init or one at a time by
 * get. For each picture init tries the cached PNG first and falls back to synthesis, storing the
 * result for later starts. Failures of the cache only cost time, since the pictures are then made
 * in memory.
 */
#include "content/textures/Textures.h"

#include "content/CacheVersions.h"
#include "content/textures/TextureSynth.h"
#include "platform/core/Log.h"
#include "platform/media/ScreenCapture.h"

#include <map>
#include <system_error>

namespace lj::content {
namespace fs = std::filesystem;
namespace {

// Allocated once and never freed, so no texture is destroyed during the program's static teardown.
// The transparent comparator lets a string_view be looked up without building a string.
std::map<std::string, std::shared_ptr<Texture2D>, std::less<>>& library() {
    static auto* m = new std::map<std::string, std::shared_ptr<Texture2D>, std::less<>>;
    return *m;
}

// Takes the pixels out of s, so anything else that needs them must run first. Apply comes after
// the pixels and the colour space are set.
std::shared_ptr<Texture2D> toTexture(SynthTexture&& s) {
    auto t = std::make_shared<Texture2D>(s.width, s.height);
    t->pixels() = std::move(s.rgba);
    t->name = s.name;
    t->sRGB = true;
    t->Apply();
    return t;
}

std::shared_ptr<Texture2D> makeTexture(std::string_view name) {
    SynthTexture s = TextureSynth::make(name);
    if (s.empty()) return nullptr;
    return toTexture(std::move(s));
}

}  // namespace

const std::vector<std::string>& Textures::names() { return TextureSynth::names(); }

fs::path Textures::cacheDir(const fs::path& dataDir) {
    return dataDir / "cache" / "textures" / ("v" + std::to_string(TextureSynth::kVersion));
}

void Textures::init(const fs::path& dataDir) {
    const fs::path dir = cacheDir(dataDir);
    static fs::path* readyFrom = new fs::path;
    // Both tests are needed: after clear the folder still matches but the library is empty, and
    // after a few calls to get it may hold pictures while no folder was prepared.
    if (*readyFrom == dir && library().size() == names().size()) return;  // already prepared
    std::error_code ec;
    fs::create_directories(dir, ec);
    bool canWrite = !ec;
    if (!canWrite) Debug::LogWarning("Textures: cannot make the cache folder '{}': {}; textures stay in memory", dir.string(), ec.message());
    else removeStaleCacheVersions(dir.parent_path(), dir);

    auto& lib = library();
    int made = 0;
    for (const std::string& name : names()) {
        const fs::path file = dir / (name + ".png");
        std::shared_ptr<Texture2D> tex;
        if (canWrite && fs::is_regular_file(file, ec)) {
            tex = Texture2D::LoadFromFile(file.string());
            // A readable picture of the wrong size counts as damaged and is made again.
            if (tex && (tex->width() != TextureSynth::kSize || tex->height() != TextureSynth::kSize)) tex.reset();
            if (!tex) Debug::LogWarning("Textures: cached '{}' is unusable; making it again", file.string());
            else {
                tex->name = name;
                tex->sRGB = true;
            }
        }
        if (!tex) {
            SynthTexture s = TextureSynth::make(name);
            ++made;
            if (canWrite && !s.empty()) {
                // Written aside and renamed, so that a crash never leaves half a file in place.
                const fs::path tmp = dir / (name + ".part.png");
                // Must precede toTexture below, which moves the pixels away.
                if (ScreenCapture::WritePng(tmp.string(), PixelImage{s.width, s.height, s.rgba})) {
                    fs::rename(tmp, file, ec);
                    if (ec) Debug::LogWarning("Textures: cannot store '{}': {}", file.string(), ec.message());
                } else {
                    fs::remove(tmp, ec);
                    // Stops cache reads and writes for the remaining pictures as well, so this
                    // warning appears once.
                    canWrite = false;
                    Debug::LogWarning("Textures: cannot write the cache in '{}'; the textures stay in memory", dir.string());
                }
            }
            if (!s.empty()) tex = toTexture(std::move(s));
        }
        if (tex) lib[name] = std::move(tex);
    }
    if (made > 0 && canWrite) Debug::Log("Textures: made {} textures into '{}'", made, dir.string());
    *readyFrom = dir;
}

std::shared_ptr<Texture2D> Textures::get(std::string_view name) {
    auto& lib = library();
    if (auto it = lib.find(name); it != lib.end()) return it->second;
    auto tex = makeTexture(name);
    if (!tex) {
        Debug::LogWarning("Textures: no texture named '{}'", name);
        return nullptr;
    }
    lib.emplace(std::string(name), tex);
    return tex;
}

// Textures still held elsewhere live on through their shared pointers.
void Textures::clear() { library().clear(); }

}  // namespace lj::content
