#pragma once
// Inside the audio service only: a libsndfile decoder over a file or bytes in memory,
// giving float frames of at most two channels (more are folded to stereo).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

namespace lj::audio {

class SoundFileReader {
public:
    // nullptr with one log line when the data cannot be decoded.
    static std::unique_ptr<SoundFileReader> open(const std::string& path);
    static std::unique_ptr<SoundFileReader> open(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                 const std::string& name);
    ~SoundFileReader();
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    int channels() const { return outChannels_; }  // 1 or 2
    int rate() const { return rate_; }
    int64_t frames() const { return frames_; }      // as the header says
    // Reads up to `frames` frames into out (interleaved); returns frames read, 0 at the end.
    int64_t read(float* out, int64_t frames);
    bool seek(int64_t frame);

    struct Memory {
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        int64_t pos = 0;
    };

private:
    SoundFileReader() = default;
    bool init(const std::string& what);

    sf_private_tag* file_ = nullptr;
    Memory mem_;
    int fileChannels_ = 0;
    int outChannels_ = 0;
    int rate_ = 0;
    int64_t frames_ = 0;
    std::vector<float> fold_;
};

}  // namespace lj::audio
