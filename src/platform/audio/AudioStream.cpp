/*
 * Plays a clip through a few OpenAL buffers that are decoded as they are needed. start empties the
 * queue, positions the reader and queues the first chunks; after that, service has to run
 * regularly to take back played buffers, refill them through queueFree and fill, and report the
 * end. Each queued buffer has an entry in queued_, in the same order, with its starting frame and
 * a copy of its samples, from which time and peek answer.
 */
#include "platform/audio/AudioStream.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace lj::audio {

std::unique_ptr<Stream> Stream::open(const AudioClip& clip) {
    if (!state().context) return nullptr;
    auto reader = clip.openReader();
    if (!reader) return nullptr;
    std::unique_ptr<Stream> s(new Stream);
    alGetError();
    alGenBuffers(kBuffers, s->buffers_);
    if (checkError("making stream buffers")) return nullptr;
    // Buffer names belong to one device generation; the destructor checks it before deleting them.
    s->gen_ = state().generation;
    s->channels_ = reader->channels();
    s->rate_ = reader->rate();
    // Zero means the length is not known yet; start and time then skip their clamp and wrap.
    s->length_ = std::max<int64_t>(reader->frames(), 0);
    s->reader_ = std::move(reader);
    s->scratch_.resize(static_cast<size_t>(kChunkFrames * s->channels_));
    return s;
}

Stream::~Stream() {
    if (live(gen_)) {
        alDeleteBuffers(kBuffers, buffers_);
        alGetError();
    }
}

// Decodes up to one chunk into scratch_ and returns the frames it got. When looping, one buffer
// can hold the clip's tail and its beginning: with 10000 frames, the second buffer starts at 8192,
// takes 1808 frames, rewinds and adds 6384 from the start.
int64_t Stream::fill(ALuint buffer, bool loop) {
    int64_t got = 0;
    bool rewound = false;
    while (got < kChunkFrames) {
        int64_t n = reader_->read(scratch_.data() + got * channels_, kChunkFrames - got);
        if (n > 0) {
            got += n;
            readPos_ += n;
            rewound = false;
            continue;
        }
        if (n == 0 && reader_->isFeed()) break;  // nothing yet: queue what there is
        // The end: the true length is now known.
        length_ = readPos_;
        if (!loop || rewound || reader_->isFeed() || !reader_->seek(0)) {
            eof_ = true;
            break;
        }
        rewound = true;  // a file that gives nothing after a rewind ends the stream
        readPos_ = 0;
    }
    if (got == 0) return 0;
    bufferData(buffer, scratch_.data(), got, channels_, rate_, convert_);
    checkError("filling a stream buffer");
    return got;
}

void Stream::queueFree(ALuint source, bool loop) {
    while (!free_.empty() && !eof_) {
        // Taken before fill moves readPos_. The buffer leaves free_ only once it has data.
        const int64_t at = readPos_;
        const ALuint b = free_.back();
        const int64_t got = fill(b, loop);
        if (got == 0) break;
        free_.pop_back();
        alSourceQueueBuffers(source, 1, &b);
        std::vector<float> data;
        if (!spare_.empty()) {
            data = std::move(spare_.back());
            spare_.pop_back();
        }
        data.assign(scratch_.begin(), scratch_.begin() + got * channels_);
        queued_.push_back({at, std::move(data)});
    }
}

bool Stream::start(ALuint source, bool loop, double seconds) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    for (auto& q : queued_) spare_.push_back(std::move(q.data));
    queued_.clear();
    // Reversed because queueFree takes from the back, so buffers_[0] is queued first.
    free_.assign(std::rbegin(buffers_), std::rend(buffers_));
    eof_ = false;
    int64_t frame = std::max<int64_t>(0, static_cast<int64_t>(std::llround(std::max(seconds, 0.0) * rate_)));
    if (length_ > 0) frame = std::min(frame, length_ - 1);
    if (frame != readPos_ && !reader_->seek(frame)) frame = readPos_;
    readPos_ = frame;
    queueFree(source, loop);
    checkError("queueing a stream");
    return !queued_.empty() || (reader_->isFeed() && !eof_);
}

bool Stream::service(ALuint source, bool loop) {
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(source, 1, &b);
        if (!queued_.empty()) {
            // OpenAL unqueues the oldest buffer first, so the front entry is its match; the vector
            // goes to spare_ to save an allocation.
            spare_.push_back(std::move(queued_.front().data));
            queued_.pop_front();
        }
        free_.push_back(b);
    }
    // A looping stream that was told to stop looping plays out what it has.
    if (eof_ && loop && !reader_->isFeed()) eof_ = false;
    queueFree(source, loop);
    if (queued_.empty()) return !eof_;  // a feed with nothing yet waits
    ALint st = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &st);
    if (st == AL_STOPPED || st == AL_INITIAL) alSourcePlay(source);  // starved: carry on
    checkError("feeding a stream");
    return true;
}

// The sample offset counts from the head of the queue, so the front entry's start is the base. In
// a 10000-frame loop, start 8192 plus offset 3000 is 11192, which wraps to 1192.
double Stream::time(ALuint source) const {
    if (queued_.empty()) return static_cast<double>(readPos_) / rate_;
    ALint offset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    int64_t f = queued_.front().start + offset;
    if (length_ > 0) f %= length_;
    return static_cast<double>(f) / rate_;
}

void Stream::peek(ALuint source, float* out, int64_t frames) const {
    std::fill(out, out + frames, 0.f);
    if (queued_.empty()) return;
    ALint offset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    int64_t skip = std::max<ALint>(offset, 0), n = 0;
    for (const Queued& q : queued_) {
        const int64_t len = static_cast<int64_t>(q.data.size()) / channels_;
        for (int64_t f = skip; f < len && n < frames; ++f, ++n) {
            float v = 0.f;
            for (int c = 0; c < channels_; ++c) v += q.data[static_cast<size_t>(f * channels_ + c)];
            out[n] = v / static_cast<float>(channels_);
        }
        // An offset beyond this buffer carries into the next: 9000 with 8192-frame buffers starts
        // the second at frame 808.
        skip = std::max<int64_t>(0, skip - len);
        if (n >= frames) break;
    }
}

}  // namespace lj::audio
