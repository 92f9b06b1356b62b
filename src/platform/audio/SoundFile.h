#pragma once
// Inside the audio service only: a libsndfile decoder over a file or bytes in memory,
// giving float frames of at most two channels (more are folded to stereo).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

namespace lj::audio {

// Where a stream's samples come from: a file being decoded or a feed the game fills.
class SampleReader {
public:
    virtual ~SampleReader() = default;
    virtual int channels() const = 0;  // 1 or 2
    virtual int rate() const = 0;
    virtual int64_t frames() const = 0;  // as far as known; 0 when not known
    // Frames read into out (interleaved). 0: the end of a file, or no samples yet from a
    // feed (see isFeed); negative: the end of a feed.
    virtual int64_t read(float* out, int64_t frames) = 0;
    virtual bool seek(int64_t frame) = 0;
    virtual bool isFeed() const { return false; }
};

class SoundFileReader final : public SampleReader {
public:
    // nullptr with one log line when the data cannot be decoded.
    static std::unique_ptr<SoundFileReader> open(const std::string& path);
    static std::unique_ptr<SoundFileReader> open(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                 const std::string& name);
    ~SoundFileReader() override;
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    int channels() const override { return outChannels_; }
    int rate() const override { return rate_; }
    int64_t frames() const override { return frames_; }  // as the header says
    int64_t read(float* out, int64_t frames) override;
    bool seek(int64_t frame) override;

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
