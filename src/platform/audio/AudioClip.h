#pragma once
// Sound clips: decoded samples in memory, or a file that is decoded in chunks while it
// plays (music). Files are read with libsndfile: WAV, OGG, FLAC, MP3 and the like.
// A missing, corrupt or empty file gives one log line and no clip.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lj {

namespace audio {
class SampleReader;
class SoundFileReader;
}

class AudioClip {
public:
    // Files that decode to more samples than this are streamed even when asked to load
    // whole (about 45 s of 44.1 kHz stereo).
    static constexpr int64_t kMaxDecodedSamples = 4 * 1024 * 1024;

    // A clip of interleaved samples in -1..1. channels 1 or 2; NaNs become silence.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency);
    // Decodes a file whole (a very long one is streamed instead).
    static std::shared_ptr<AudioClip> Load(const std::string& path);
    // Opens a file to be decoded while it plays; only its header is read now.
    static std::shared_ptr<AudioClip> LoadStreamed(const std::string& path);
    // The same from the bytes of a file already in memory.
    static std::shared_ptr<AudioClip> FromMemory(std::vector<uint8_t> bytes, std::string name, bool streamed);

    // A streamed clip fed by the game (a video's sound track): `feed` writes up to the asked
    // number of interleaved frames and returns how many it wrote, 0 when it has none yet
    // (the source waits, silent) or -1 at the end. `frames` is the length when known, else 0.
    // One source at a time plays a fed clip; it cannot loop or seek.
    using Feed = std::function<int64_t(float* out, int64_t frames)>;
    static std::shared_ptr<AudioClip> CreateFed(std::string name, int channels, int frequency, int64_t frames,
                                                Feed feed);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one sample per channel each).
    int64_t samples() const { return frames_; }
    // Duration in seconds at pitch 1.
    float length() const { return frequency_ > 0 ? static_cast<float>(static_cast<double>(frames_) / frequency_) : 0.f; }
    bool streamed() const { return streamed_; }
    // Interleaved samples; empty for a streamed clip.
    const std::vector<float>& data() const { return data_; }

    // Writes the samples as 16-bit PCM WAV. False (with a log line) on failure.
    bool SaveWav(const std::string& path) const;

    // Engine side: the device buffer holding the samples, made on first use (0 without a device).
    unsigned buffer();
    void releaseBuffer();
    // Engine side: a new decoder positioned at the start, for a streamed clip.
    std::unique_ptr<audio::SampleReader> openReader() const;

private:
    AudioClip() = default;
    static std::shared_ptr<AudioClip> decodeWhole(audio::SoundFileReader& r, std::string name);

    std::string name_;
    std::string path_;                                 // streamed from a file
    std::shared_ptr<const std::vector<uint8_t>> bytes_;  // streamed from memory
    std::shared_ptr<Feed> feed_;                       // streamed from the game
    std::vector<float> data_;
    int channels_ = 0;
    int frequency_ = 0;
    int64_t frames_ = 0;
    bool streamed_ = false;
    unsigned buffer_ = 0;
    uint32_t bufferGen_ = 0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace lj
