/*
 * Turns sound files, bytes in memory or given samples into clips, which hold either all their
 * samples or just what is needed to decode them later. A file decoded whole goes through
 * decodeWhole and then Create, which checks the format and limits the samples; a streamed one
 * keeps its path, bytes or feed, from which openReader makes a fresh reader for playback. Decoded
 * clips get an OpenAL buffer on the first call of buffer() and list themselves in the shared
 * device state, so that closing the device can free it.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioInternal.h"
#include "platform/audio/SoundFile.h"
#include "platform/core/Log.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace lj {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency) {
    if (channels < 1 || channels > 2 || frequency < 1000 || frequency > 384000) {
        Debug::LogError("Audio: clip '{}': unusable format ({} channels, {} Hz)", name, channels, frequency);
        return nullptr;
    }
    // Samples are interleaved, so 7 samples at 2 channels leave half a frame over and are refused,
    // while 88200 give 44100 frames.
    if (samples.empty() || samples.size() % static_cast<size_t>(channels) != 0) {
        Debug::LogError("Audio: clip '{}': {} samples do not make whole frames of {} channels", name,
                        samples.size(), channels);
        return nullptr;
    }
    // The finite test comes first, so an infinity becomes silence like a NaN instead of being
    // clamped to full scale.
    for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
    std::shared_ptr<AudioClip> c(new AudioClip);
    c->name_ = std::move(name);
    c->channels_ = channels;
    c->frequency_ = frequency;
    c->frames_ = static_cast<int64_t>(samples.size()) / channels;
    c->data_ = std::move(samples);
    return c;
}

std::shared_ptr<AudioClip> AudioClip::decodeWhole(audio::SoundFileReader& r, std::string name) {
    std::vector<float> data;
    const int ch = r.channels();
    // The header's count may be wrong for damaged files: read until the decoder stops.
    int64_t expect = std::clamp<int64_t>(r.frames(), 0, kMaxDecodedSamples / ch);
    data.reserve(static_cast<size_t>(expect * ch));
    std::vector<float> chunk(static_cast<size_t>(8192 * ch));
    int64_t total = 0;
    while (true) {
        int64_t n = r.read(chunk.data(), 8192);
        if (n <= 0) break;
        data.insert(data.end(), chunk.begin(), chunk.begin() + n * ch);
        total += n;
        // Tested after the chunk is stored, so a stereo file stops just past 4194304 frames, and
        // what was read so far still becomes the clip.
        if (total * ch > kMaxDecodedSamples * 2) break;  // a header that lied wildly
    }
    if (total == 0) {
        Debug::LogError("Audio: cannot read '{}': no sound in it", name);
        return nullptr;
    }
    return Create(std::move(name), std::move(data), ch, r.rate());
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    auto r = audio::SoundFileReader::open(path);
    if (!r) return nullptr;
    // The limit counts samples over all channels: 60 s of 44.1 kHz stereo is 5292000, above
    // 4194304, and is streamed; 30 s is 2646000 and is decoded here.
    if (r->frames() * r->channels() > kMaxDecodedSamples) return LoadStreamed(path);
    return decodeWhole(*r, path);
}

// Keeps the format and the path but drops the reader. openReader opens the file again for
// playback, so it has to stay in place while the clip is in use.
std::shared_ptr<AudioClip> AudioClip::LoadStreamed(const std::string& path) {
    auto r = audio::SoundFileReader::open(path);
    if (!r) return nullptr;
    std::shared_ptr<AudioClip> c(new AudioClip);
    c->name_ = path;
    c->path_ = path;
    c->channels_ = r->channels();
    c->frequency_ = r->rate();
    c->frames_ = r->frames();
    c->streamed_ = true;
    return c;
}

std::shared_ptr<AudioClip> AudioClip::FromMemory(std::vector<uint8_t> bytes, std::string name, bool streamed) {
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    auto r = audio::SoundFileReader::open(shared, name);
    if (!r) return nullptr;
    if (!streamed && r->frames() * r->channels() <= kMaxDecodedSamples) return decodeWhole(*r, std::move(name));
    std::shared_ptr<AudioClip> c(new AudioClip);
    c->name_ = std::move(name);
    c->bytes_ = std::move(shared);
    c->channels_ = r->channels();
    c->frequency_ = r->rate();
    c->frames_ = r->frames();
    c->streamed_ = true;
    return c;
}

namespace {
class FeedReader final : public audio::SampleReader {
public:
    FeedReader(std::shared_ptr<AudioClip::Feed> f, int ch, int rate, int64_t frames) : feed_(std::move(f)), ch_(ch), rate_(rate), frames_(frames) {}
    int channels() const override { return ch_; }
    int rate() const override { return rate_; }
    int64_t frames() const override { return frames_; }
    // A result of 0 or below is passed on unchanged, since it means wait or end; otherwise just
    // the frames reported as written are limited to -1..1.
    int64_t read(float* out, int64_t frames) override {
        int64_t n = (*feed_)(out, frames);
        if (n > frames) n = frames;  // a feed that claims more than it was given room for
        if (n > 0)
            for (int64_t i = 0; i < n * ch_; ++i) out[i] = std::isfinite(out[i]) ? std::clamp(out[i], -1.f, 1.f) : 0.f;
        return n;
    }
    bool seek(int64_t) override { return false; }
    bool isFeed() const override { return true; }

private:
    std::shared_ptr<AudioClip::Feed> feed_;
    int ch_, rate_;
    int64_t frames_;
};
}  // namespace

std::shared_ptr<AudioClip> AudioClip::CreateFed(std::string name, int channels, int frequency, int64_t frames,
                                                Feed feed) {
    if (channels < 1 || channels > 2 || frequency < 1000 || frequency > 384000 || !feed) {
        Debug::LogError("Audio: fed clip '{}': unusable format ({} channels, {} Hz)", name, channels, frequency);
        return nullptr;
    }
    std::shared_ptr<AudioClip> c(new AudioClip);
    c->name_ = std::move(name);
    c->channels_ = channels;
    c->frequency_ = frequency;
    c->frames_ = std::max<int64_t>(frames, 0);
    c->streamed_ = true;
    // The readers made by openReader share this one function, so two sources playing the clip
    // would each get only part of the sound.
    c->feed_ = std::make_shared<Feed>(std::move(feed));
    return c;
}

std::unique_ptr<audio::SampleReader> AudioClip::openReader() const {
    if (!streamed_) return nullptr;
    if (feed_) return std::make_unique<FeedReader>(feed_, channels_, frequency_, frames_);
    if (bytes_) return audio::SoundFileReader::open(bytes_, name_);
    return audio::SoundFileReader::open(path_);
}

bool AudioClip::SaveWav(const std::string& path) const {
    if (streamed_ || data_.empty()) {
        Debug::LogError("Audio: clip '{}' has no samples to write", name_);
        return false;
    }
    SF_INFO info{};
    info.samplerate = frequency_;
    info.channels = channels_;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        Debug::LogError("Audio: cannot write '{}': {}", path, sf_strerror(nullptr));
        return false;
    }
    // Makes libsndfile hold out-of-range values at full scale when it converts to 16 bits, where
    // they could otherwise wrap round to the opposite sign.
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_count_t n = sf_writef_float(f, data_.data(), frames_);
    bool ok = n == frames_;
    if (sf_close(f) != 0) ok = false;
    if (!ok) Debug::LogError("Audio: cannot write '{}': the write was cut short", path);
    return ok;
}

// A buffer is reused only while its generation matches the open device. On failure nothing is
// stored, so the next call tries again.
unsigned AudioClip::buffer() {
    auto& s = audio::state();
    if (streamed_ || !s.context) return 0;
    if (buffer_ && bufferGen_ == s.generation) return buffer_;
    ALuint b = 0;
    alGetError();
    alGenBuffers(1, &b);
    if (audio::checkError("making a sound buffer")) return 0;
    std::vector<int16_t> scratch;
    audio::bufferData(b, data_.data(), frames_, channels_, frequency_, scratch);
    if (audio::checkError("filling a sound buffer")) {
        alDeleteBuffers(1, &b);
        return 0;
    }
    buffer_ = b;
    bufferGen_ = s.generation;
    s.clipsWithBuffers.push_back(this);
    return buffer_;
}

// Deletes the id only if its device is still the open one; after a reopen the same number may name
// another clip's buffer. The clip leaves the list in either case.
void AudioClip::releaseBuffer() {
    auto& s = audio::state();
    if (buffer_ && audio::live(bufferGen_)) {
        alDeleteBuffers(1, &buffer_);
        alGetError();
    }
    buffer_ = 0;
    auto& v = s.clipsWithBuffers;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

AudioClip::~AudioClip() {
    // The list holds raw pointers, so a clip with a buffer must leave it before its memory goes.
    if (buffer_) releaseBuffer();
}

}  // namespace lj
