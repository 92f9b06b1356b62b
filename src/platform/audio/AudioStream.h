#pragma once
// Inside the audio service only: a clip decoded in chunks into a few queued buffers
// while it plays, refilled every frame.
#include "platform/audio/AudioInternal.h"
#include "platform/audio/SoundFile.h"

#include <deque>
#include <memory>

namespace lj {
class AudioClip;
}

namespace lj::audio {

class Stream {
public:
    static constexpr int kBuffers = 4;
    static constexpr int kChunkFrames = 8192;  // ~0.19 s at 44.1 kHz; ~0.7 s queued

    // nullptr (with a log line) when the clip's data cannot be decoded any more.
    static std::unique_ptr<Stream> open(const AudioClip& clip);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Detaches whatever `source` holds, decodes from `seconds` and queues the first chunks.
    bool start(ALuint source, bool loop, double seconds);
    // Refills played buffers; restarts the source after a starvation (a long frame, or a
    // feed with nothing yet). False once the clip has played to its end (never while looping).
    bool service(ALuint source, bool loop);
    double time(ALuint source) const;
    // The samples from the playing position on, mixed to mono, as far as they are queued;
    // the rest of `out` is zeroed.
    void peek(ALuint source, float* out, int64_t frames) const;

private:
    Stream() = default;
    int64_t fill(ALuint buffer, bool loop);
    void queueFree(ALuint source, bool loop);

    std::unique_ptr<SampleReader> reader_;
    ALuint buffers_[kBuffers] = {};
    std::vector<ALuint> free_;  // buffers not queued
    uint32_t gen_ = 0;
    int channels_ = 1;
    int rate_ = 1;
    int64_t length_ = 0;
    int64_t readPos_ = 0;
    bool eof_ = false;
    struct Queued {
        int64_t start;            // frame of the clip where the buffer begins
        std::vector<float> data;  // its samples, kept for peek
    };
    std::deque<Queued> queued_;
    std::vector<std::vector<float>> spare_;
    std::vector<float> scratch_;
    std::vector<int16_t> convert_;
};

}  // namespace lj::audio
