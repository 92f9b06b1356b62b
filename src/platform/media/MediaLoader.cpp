/*
 * Turns an address or plain path into a local path, tests or reads the file there, and returns a
 * Result holding either what was loaded or the reason for refusal. LoadTexture reads the bytes
 * itself, while the sound and video calls first probe the file through check(), because their data
 * is not read whole here. Refusals go through fail(), which logs once and fills `error`.
 */
#include "platform/media/MediaLoader.h"

#include "platform/core/Log.h"
#include "platform/core/UserFile.h"

#include <filesystem>
#include <unistd.h>

namespace lj {
namespace {

// Needs `r.path` filled in beforehand, since the log line names it; the loaders therefore set it
// before any step that can fail.
MediaLoader::Result fail(MediaLoader::Result r, const char* what, const std::string& why) {
    r.error = why;
    Debug::LogWarning("Loader: {} '{}' cannot be loaded: {}", what, r.path, why);
    return r;
}

// Opens and closes the file to test it: regular, readable, not too large.
bool check(const std::string& path, std::uint64_t limit, std::string& why) {
    if (path.empty()) {
        why = "no local file named (a web address or nothing)";
        return false;
    }
    int fd = UserFile::openRegular(path, limit, why);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

std::string MediaLoader::LocalPath(std::string_view url) {
    if (url.rfind("file://", 0) == 0) url.remove_prefix(7);
    else if (url.find("://") != std::string_view::npos) return {};
    return std::string(url);
}

MediaLoader::Result MediaLoader::LoadTexture(std::string_view url) {
    Result r;
    r.path = LocalPath(url);
    std::string why;
    if (r.path.empty()) return fail(std::move(r), "picture", "no local file named (a web address or nothing)");
    auto bytes = UserFile::readRegular(r.path, kMaxPictureBytes, why);
    if (!bytes) return fail(std::move(r), "picture", why);
    auto tex = std::make_shared<Texture2D>(2, 2);
    tex->name = std::filesystem::path(r.path).filename().string();
    if (!tex->LoadImage({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}))
        return fail(std::move(r), "picture", "not a picture that can be decoded (or larger than " +
                                                  std::to_string(Texture2D::kMaxSize) + " pixels a side)");
    r.texture = std::move(tex);
    return r;
}

MediaLoader::Result MediaLoader::LoadAudioStreamed(std::string_view url) {
    Result r;
    r.path = LocalPath(url);
    std::string why;
    if (!check(r.path, kMaxAudioBytes, why)) return fail(std::move(r), "sound", why);
    r.clip = AudioClip::LoadStreamed(r.path);
    if (!r.clip || r.clip->samples() <= 0) {
        // A clip without samples counts as a failure too, and is dropped so that no clip is
        // returned beside an error.
        r.clip.reset();
        return fail(std::move(r), "sound", "not a sound file that can be decoded");
    }
    return r;
}

MediaLoader::Result MediaLoader::CheckVideo(std::string_view url) {
    Result r;
    r.path = LocalPath(url);
    std::string why;
    if (!check(r.path, kMaxVideoBytes, why)) return fail(std::move(r), "video", why);
    return r;
}

}  // namespace lj
