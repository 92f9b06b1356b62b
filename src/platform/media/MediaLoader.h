#pragma once
// The loader for local files the player names ("file://" addresses and plain paths):
// a picture as a texture, or a sound file as a clip decoded while it plays. Each refuses
// what it cannot take (no such file, not a regular file, too large, not decodable) with
// one log line and an empty result, and says why in `error`.
#include "platform/audio/AudioClip.h"
#include "platform/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lj {

class MediaLoader {
public:
    // Pictures are read whole; a picture file beyond this is refused before it is read
    // (its sides are limited by Texture2D::kMaxSize too).
    static constexpr std::uint64_t kMaxPictureBytes = 64ull << 20;
    // Sound files are streamed, but a file beyond this is not a song.
    static constexpr std::uint64_t kMaxAudioBytes = 512ull << 20;
    // Videos are read while they play.
    static constexpr std::uint64_t kMaxVideoBytes = 4ull << 30;

    // The local path an address names: "file://" taken off; "" for a web address.
    static std::string LocalPath(std::string_view url);

    struct Result {
        std::shared_ptr<Texture2D> texture;
        std::shared_ptr<AudioClip> clip;
        std::string path;   // the local path read
        std::string error;  // empty on success
        bool ok() const { return error.empty(); }
    };
    static Result LoadTexture(std::string_view url);
    static Result LoadAudioStreamed(std::string_view url);
    // Checks that a file can be opened as a video: regular, within the limit.
    static Result CheckVideo(std::string_view url);
};

}  // namespace lj
