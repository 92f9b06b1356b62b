/*
 * Plays a local video file on a UI image, decoding with FFmpeg on a worker thread. open() sets up
 * the decoders and starts run(), which puts RGBA pictures and stereo sound into Shared under its
 * mutex. Tick() takes the newest picture due by clock() and uploads it, while the audio clip's
 * feed takes sound from the same Shared. With sound, the audio source's position is the clock, so
 * pictures follow what is heard. close() must join the worker before Shared is let go, and
 * opening, stopping, ending and destruction all pass through it.
 */
#include "platform/media/VideoPlayer.h"

#include "platform/audio/AudioDevice.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/media/MediaLoader.h"
#include "platform/render/Gl.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace lj {
namespace video {

// One converted frame: `pts` is its time in seconds, `rgba` its tightly packed pixels.
struct Picture {
    double pts = 0.0;
    std::vector<uint8_t> rgba;
};

// What the worker and the main thread share; the worker owns the FFmpeg objects.
struct Shared {
    // Guards the queues, the spare buffers, `soundRead`, `eof`, `stop` and `error`. The sizes,
    // rate and FFmpeg pointers are set before the worker starts, so the worker reads them without
    // the lock.
    std::mutex m;
    // Used in both directions: the worker waits for room, and Tick() may wait for decoded data.
    // That is why it is signalled with notify_all.
    std::condition_variable cv;
    std::deque<Picture> pictures;
    std::vector<std::vector<uint8_t>> spare;  // picture buffers to reuse
    std::vector<float> sound;                 // interleaved stereo, from soundRead
    // Counts floats, not frames; one stereo frame is two of them.
    size_t soundRead = 0;
    bool eof = false, stop = false;
    std::string error;
    int width = 0, height = 0, rate = 48000;
    bool wantSound = false;

    AVFormatContext* fmt = nullptr;
    AVCodecContext* vdec = nullptr;
    AVCodecContext* adec = nullptr;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    int vIndex = -1, aIndex = -1;
    double vBase = 0.0;
    std::thread worker;

    size_t soundFrames() const { return (sound.size() - soundRead) / 2; }

    // Must run only after the worker has been joined: it frees what the worker uses, and
    // destroying a joinable std::thread ends the program. The FFmpeg free calls accept null, so a
    // half-opened file is released here as well.
    ~Shared() {
        sws_freeContext(sws);
        swr_free(&swr);
        avcodec_free_context(&vdec);
        avcodec_free_context(&adec);
        avformat_close_input(&fmt);
    }
};

namespace {

std::string averr(int e) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(e, buf, sizeof buf);
    return buf;
}

// Returns an opened decoder that the caller owns, or null with the reason in `why`; a context that
// was allocated but could not be set up or opened is freed before returning.
AVCodecContext* openDecoder(AVStream* st, std::string& why) {
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) {
        why = std::string("no decoder for ") + avcodec_get_name(st->codecpar->codec_id);
        return nullptr;
    }
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c || avcodec_parameters_to_context(c, st->codecpar) < 0) {
        avcodec_free_context(&c);
        why = "decoder set-up failed";
        return nullptr;
    }
    c->thread_count = 2;
    if (int e = avcodec_open2(c, codec, nullptr); e < 0) {
        avcodec_free_context(&c);
        why = averr(e);
        return nullptr;
    }
    return c;
}

void pushPicture(Shared& s, AVFrame* f) {
    if (f->width != s.width || f->height != s.height) return;  // a size change mid-stream is dropped
    // The cached context is kept while the frame's format stays the same and rebuilt when it
    // changes, so a stream that switches pixel format keeps playing.
    s.sws = sws_getCachedContext(s.sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), s.width, s.height,
                                 AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.sws) return;
    std::vector<uint8_t> buf;
    {
        // The lock is held only to take a buffer and later to queue the picture; the slow scaling
        // between runs without it, so the main thread is not held up.
        std::lock_guard<std::mutex> lk(s.m);
        if (!s.spare.empty()) {
            buf = std::move(s.spare.back());
            s.spare.pop_back();
        }
    }
    // A reused buffer may come from an earlier video of another size, so it is always resized.
    buf.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4);
    uint8_t* dst[4] = {buf.data(), nullptr, nullptr, nullptr};
    int stride[4] = {s.width * 4, 0, 0, 0};
    sws_scale(s.sws, f->data, f->linesize, 0, f->height, dst, stride);
    // Stream ticks become seconds through vBase: with a time base of 1/90000, a timestamp of
    // 180000 gives 2.0. A frame without any timestamp gets 0 and so is due as soon as it reaches
    // the front.
    const int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    const double pts = ts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(ts) * s.vBase;
    {
        std::lock_guard<std::mutex> lk(s.m);
        s.pictures.push_back({pts, std::move(buf)});
    }
    s.cv.notify_all();
}

void pushSound(Shared& s, AVFrame* f) {
    if (!s.swr) return;
    // This is an upper bound used to size the buffer; only the `n` frames that swr_convert reports
    // are kept.
    const int out = swr_get_out_samples(s.swr, f->nb_samples);
    if (out <= 0) return;
    std::vector<float> tmp(static_cast<size_t>(out) * 2);
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(tmp.data())};
    const int n = swr_convert(s.swr, dst, out, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    if (n <= 0) return;
    {
        std::lock_guard<std::mutex> lk(s.m);
        // Played samples are erased only once they make up more than half of the buffer, so the
        // moving of the rest is not repeated for each decoded frame.
        if (s.soundRead > s.sound.size() / 2) {
            s.sound.erase(s.sound.begin(), s.sound.begin() + static_cast<std::ptrdiff_t>(s.soundRead));
            s.soundRead = 0;
        }
        s.sound.insert(s.sound.end(), tmp.begin(), tmp.begin() + n * 2);
    }
    s.cv.notify_all();
}

// Takes frames until the decoder has no more to give. One packet may yield none or several, so the
// picture queue can go slightly over its limit.
void drain(Shared& s, AVCodecContext* dec, AVFrame* f, bool pictures) {
    while (avcodec_receive_frame(dec, f) == 0) {
        pictures ? pushPicture(s, f) : pushSound(s, f);
        av_frame_unref(f);
    }
}

// Reads packets into two queues and decodes from them while the main thread is not far
// behind: a few pictures and about a second of sound ahead, compressed packets beyond.
void run(Shared& s) {
    AVPacket* pkt = av_packet_alloc();
    AVFrame* f = av_frame_alloc();
    std::deque<AVPacket*> vq, aq;
    size_t queuedBytes = 0;
    constexpr size_t kMaxQueued = 48u << 20;
    const size_t soundCap = static_cast<size_t>(VideoPlayer::kSoundAheadSeconds * s.rate);
    bool readAll = false;
    // Draining fully after each packet leaves the decoder ready for the next, so a send is not
    // turned down for want of room. A packet it cannot decode is passed over. The byte count drops
    // by what was added when the packet was queued.
    auto decodeFrom = [&](std::deque<AVPacket*>& q, AVCodecContext* dec, bool pictures) {
        AVPacket* p = q.front();
        q.pop_front();
        queuedBytes -= static_cast<size_t>(std::max(p->size, 0));
        avcodec_send_packet(dec, p);
        av_packet_free(&p);
        drain(s, dec, f, pictures);
    };
    while (true) {
        bool needPicture, needSound;
        {
            std::unique_lock<std::mutex> lk(s.m);
            // The predicate also records which side has room. These flags are used after the lock
            // is released, which is fine because only this thread adds data: the other threads can
            // only make more room meanwhile.
            auto want = [&] {
                needPicture = s.vdec && s.pictures.size() < static_cast<size_t>(VideoPlayer::kFramesAhead);
                needSound = s.adec && s.soundFrames() < soundCap;
                return s.stop || ((needPicture || needSound) && !(readAll && vq.empty() && aq.empty()));
            };
            s.cv.wait(lk, want);
            if (s.stop) break;
        }
        if (needPicture && !vq.empty()) {
            decodeFrom(vq, s.vdec, true);
            continue;
        }
        if (needSound && !aq.empty()) {
            decodeFrom(aq, s.adec, false);
            continue;
        }
        if (readAll || queuedBytes > kMaxQueued) {
            // Nothing more to read for what is wanted: decode what waits so the other side moves.
            if (!vq.empty() && needPicture) decodeFrom(vq, s.vdec, true);
            else if (!aq.empty() && needSound) decodeFrom(aq, s.adec, false);
            else if (readAll) {
                if (s.vdec) avcodec_send_packet(s.vdec, nullptr), drain(s, s.vdec, f, true);
                if (s.adec) avcodec_send_packet(s.adec, nullptr), drain(s, s.adec, f, false);
                {
                    std::lock_guard<std::mutex> lk(s.m);
                    s.eof = true;
                }
                break;
            } else {
                // Queues full of what is not wanted now: wait for the main thread.
                std::unique_lock<std::mutex> lk(s.m);
                // Something is still wanted here, so the wait at the top of the loop would return
                // at once; this short pause keeps the thread from spinning.
                s.cv.wait_for(lk, std::chrono::milliseconds(5));
            }
            continue;
        }
        // Reached when a wanted stream has no packet queued. Packets of the other stream met on
        // the way stay compressed in its queue, which costs far less memory than decoded frames.
        const int r = av_read_frame(s.fmt, pkt);
        if (r < 0) {
            if (r != AVERROR_EOF) {
                std::lock_guard<std::mutex> lk(s.m);
                // Kept for Tick() to report on the main thread; a read error then ends reading
                // just as the end of the file does.
                s.error = "the file is damaged or cut short (" + averr(r) + ")";
            }
            readAll = true;
            if (vq.empty() && aq.empty()) {
                // A null packet tells the decoder that no input follows, so it hands out the
                // frames it was holding back, for example for reordering.
                if (s.vdec) avcodec_send_packet(s.vdec, nullptr), drain(s, s.vdec, f, true);
                if (s.adec) avcodec_send_packet(s.adec, nullptr), drain(s, s.adec, f, false);
                {
                    std::lock_guard<std::mutex> lk(s.m);
                    s.eof = true;
                }
                break;
            }
            continue;
        }
        // Without a sound decoder, audio packets are discarded here; otherwise they would pile up
        // with nobody to take them.
        if (pkt->stream_index == s.vIndex || (s.adec && pkt->stream_index == s.aIndex)) {
            AVPacket* keep = av_packet_clone(pkt);
            if (keep) {
                queuedBytes += static_cast<size_t>(std::max(keep->size, 0));
                (pkt->stream_index == s.vIndex ? vq : aq).push_back(keep);
            }
        }
        av_packet_unref(pkt);
    }
    // Packets may be left over when the loop was stopped early.
    for (AVPacket* p : vq) av_packet_free(&p);
    for (AVPacket* p : aq) av_packet_free(&p);
    av_frame_free(&f);
    av_packet_free(&pkt);
    s.cv.notify_all();
}

}  // namespace
}  // namespace video

VideoPlayer::VideoPlayer() = default;
// close() can be called repeatedly, so running it from both OnDestroy and the destructor does no
// harm.
VideoPlayer::~VideoPlayer() { close(); }
void VideoPlayer::OnDestroy() { close(); }

bool VideoPlayer::open() {
    close();
    auto fail = [this](const std::string& why) {
        Debug::LogWarning("Video: '{}' cannot be played: {}", url, why);
        if (errorReceived) errorReceived(*this, why);
        shared_.reset();
        return false;
    };
    // FFmpeg's own chatter stays out of the game's log; failures are logged here.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)quiet;
    MediaLoader::Result checked = MediaLoader::CheckVideo(url);
    if (!checked.ok()) return fail(checked.error);
    // Until it is stored in `shared_`, this is the only owner, so each failed return below frees
    // whatever was opened so far.
    auto s = std::make_shared<video::Shared>();
    if (int e = avformat_open_input(&s->fmt, checked.path.c_str(), nullptr, nullptr); e < 0)
        return fail(video::averr(e));
    if (int e = avformat_find_stream_info(s->fmt, nullptr); e < 0) return fail(video::averr(e));
    s->vIndex = av_find_best_stream(s->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s->vIndex < 0) return fail("no picture in the file");
    std::string why;
    AVStream* vs = s->fmt->streams[s->vIndex];
    s->vdec = video::openDecoder(vs, why);
    if (!s->vdec) return fail(why);
    s->width = s->vdec->width;
    s->height = s->vdec->height;
    if (s->width <= 0 || s->height <= 0 || s->width > 8192 || s->height > 8192)
        return fail("a picture of " + std::to_string(s->width) + " x " + std::to_string(s->height));
    s->vBase = av_q2d(vs->time_base);
    // FFmpeg gives the duration in microseconds: 12500000 becomes 12.5 seconds. An unknown
    // duration becomes 0.
    length_ = s->fmt->duration > 0 ? static_cast<double>(s->fmt->duration) / AV_TIME_BASE : 0.0;

    withSound_ = false;
    s->aIndex = av_find_best_stream(s->fmt, AVMEDIA_TYPE_AUDIO, -1, s->vIndex, nullptr, 0);
    // Sound is decoded only if there is a source to play it and an open device; otherwise nothing
    // would empty the sound buffer, and the video runs on the wall clock.
    if (s->aIndex >= 0 && audioTarget && AudioDevice::isOpen()) {
        std::string awhy;
        s->adec = video::openDecoder(s->fmt->streams[s->aIndex], awhy);
        if (s->adec) {
            s->rate = std::clamp(s->adec->sample_rate, 8000, 192000);
            AVChannelLayout stereo;
            av_channel_layout_default(&stereo, 2);
            AVChannelLayout in = s->adec->ch_layout;
            if (in.nb_channels <= 0) av_channel_layout_default(&in, 2);
            if (swr_alloc_set_opts2(&s->swr, &stereo, AV_SAMPLE_FMT_FLT, s->rate, &in, s->adec->sample_fmt,
                                    s->adec->sample_rate, 0, nullptr) < 0 ||
                swr_init(s->swr) < 0) {
                swr_free(&s->swr);
                // This also sets `adec` to null, which makes the worker treat the file as having
                // no sound.
                avcodec_free_context(&s->adec);
                Debug::LogWarning("Video: the sound of '{}' cannot be converted; playing it mute", url);
            } else {
                withSound_ = true;
            }
        } else {
            Debug::LogWarning("Video: the sound of '{}' cannot be decoded ({}); playing it mute", url, awhy);
        }
    }
    width_ = s->width;
    height_ = s->height;
    shared_ = s;
    // The worker gets a plain pointer, not a share: as an owner it could end up destroying Shared,
    // and with it its own thread object. The pointer stays valid because close() joins before
    // releasing.
    video::Shared* raw = s.get();
    s->worker = std::thread([raw] { video::run(*raw); });

    if (withSound_) {
        // The clip may outlive the playback, so its feed holds only a weak reference. It returns
        // -1 once Shared is gone or the sound has ended, 0 when nothing is decoded yet, and
        // otherwise the number of frames copied.
        std::weak_ptr<video::Shared> weak = s;
        clip_ = AudioClip::CreateFed(url, 2, s->rate, 0, [weak](float* out, int64_t frames) -> int64_t {
            auto sp = weak.lock();
            if (!sp) return -1;
            std::lock_guard<std::mutex> lk(sp->m);
            const int64_t have = static_cast<int64_t>(sp->soundFrames());
            const int64_t n = std::min(have, frames);
            if (n > 0) {
                std::copy_n(sp->sound.begin() + static_cast<std::ptrdiff_t>(sp->soundRead), n * 2, out);
                sp->soundRead += static_cast<size_t>(n * 2);
                // Room has been made, so the worker may decode more.
                sp->cv.notify_all();
                return n;
            }
            return sp->eof ? -1 : 0;
        });
        if (AudioSource* a = audioTarget.get(); a && clip_) {
            a->loop = false;
            a->clip = clip_;
            a->Play();
        }
    }
    wall_ = 0.0;
    // Negative means that no picture has been shown yet, which lets Tick() show the first one
    // whatever its time.
    shownPts_ = -1.0;
    return true;
}

void VideoPlayer::close() {
    if (shared_) {
        {
            // Setting the flag under the mutex keeps it from slipping in between the worker's
            // check and its sleep, where the wake-up would be lost and the join would hang.
            std::lock_guard<std::mutex> lk(shared_->m);
            shared_->stop = true;
        }
        shared_->cv.notify_all();
        if (shared_->worker.joinable()) shared_->worker.join();
        shared_.reset();
    }
    if (withSound_) {
        // The source is touched only while it still holds this video's clip, so another clip put
        // on it meanwhile plays on.
        if (AudioSource* a = audioTarget.get(); a && a->clip == clip_) {
            a->Stop();
            a->clip.reset();
        }
    }
    clip_.reset();
    withSound_ = false;
}

// Resumes a paused video in place, ignores one already playing, and otherwise opens the file from
// the start.
void VideoPlayer::Play() {
    if (state_ == State::Paused && shared_) {
        state_ = State::Playing;
        if (withSound_ && audioTarget) audioTarget->UnPause();
        return;
    }
    if (state_ == State::Playing) return;
    if (!open()) {
        state_ = State::Stopped;
        return;
    }
    state_ = State::Playing;
}

// The worker is not told: it fills its queues to their limits and then sleeps. Tick() returns
// early while paused, so the wall clock stands still too.
void VideoPlayer::Pause() {
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    if (withSound_ && audioTarget) audioTarget->Pause();
}

void VideoPlayer::Stop() {
    close();
    state_ = State::Stopped;
    shownPts_ = -1.0;
}

// `wall_` advances even while the sound leads, so if the source is given another clip the pictures
// carry on from about the same time.
double VideoPlayer::clock() const {
    if (withSound_) {
        if (const AudioSource* a = audioTarget.get(); a && a->clip == clip_) return a->time();
    }
    return wall_;
}

// Counts queued and spare buffers, not the picture on show or the one being converted.
int VideoPlayer::picturesHeld() const {
    if (!shared_) return 0;
    std::lock_guard<std::mutex> lk(shared_->m);
    return static_cast<int>(shared_->pictures.size() + shared_->spare.size());
}

void VideoPlayer::Update() { Tick(Time::unscaledDeltaTime()); }

void VideoPlayer::Tick(float dt) {
    if (state_ != State::Playing || !shared_) return;
    wall_ += std::max(0.f, dt);
    const double now = clock();
    bool fresh = false, ended = false;
    std::string error;
    {
        std::unique_lock<std::mutex> lk(shared_->m);
        auto& q = shared_->pictures;
        if (waitForDecoder) {
            // Enough decoded for this frame: a picture past the clock (or a full queue), and
            // half a second of sound; or the end. Never longer than a couple of seconds.
            video::Shared& sh = *shared_;
            const size_t soundWanted = static_cast<size_t>(0.5 * sh.rate);
            sh.cv.wait_for(lk, std::chrono::seconds(2), [&] {
                const bool pictures = q.size() >= static_cast<size_t>(kFramesAhead) || (!q.empty() && q.back().pts > now);
                const bool sound = !sh.adec || sh.soundFrames() >= soundWanted;
                return sh.eof || !sh.error.empty() || (pictures && sound);
            });
        }
        // The newest picture due; the ones it passes are recycled unshown. The first one
        // shows at once, so the surface is never empty while the sound starts.
        while (!q.empty() && (q.front().pts <= now + 1e-3 || shownPts_ < 0.0)) {
            // Buffers go round: the replaced picture becomes a spare that pushPicture() fills
            // again. With pictures at 0.00, 0.04 and 0.08 and the clock at 0.05, the first is
            // passed over, 0.04 is shown and 0.08 stays queued.
            if (!picture_.empty()) shared_->spare.push_back(std::move(picture_));
            picture_ = std::move(q.front().rgba);
            shownPts_ = q.front().pts;
            q.pop_front();
            fresh = true;
        }
        if (fresh) shared_->cv.notify_all();
        // The sound is done when its source has played the last of the feed.
        const bool soundDone = !withSound_ || !audioTarget || !audioTarget->isPlaying();
        ended = shared_->eof && q.empty() && soundDone;
        // Swapping leaves the shared text empty, so an error is reported once.
        error.swap(shared_->error);
    }
    // Callbacks run after the lock is released, because one that calls Stop() leads to close(),
    // which takes the same mutex.
    if (!error.empty()) {
        Debug::LogWarning("Video: '{}': {}", url, error);
        if (errorReceived) errorReceived(*this, error);
    }
    if (fresh) {
        ++framesShown_;
        upload();
    }
    if (ended) {
        // Everything is closed and the state is Stopped before the callback, so it can call Play()
        // to start again.
        close();
        state_ = State::Stopped;
        if (loopPointReached) loopPointReached(*this);
    }
}

void VideoPlayer::upload() {
    RawImage* img = targetImage.get();
    if (!img || picture_.empty()) return;
    if (!gl::available()) {
        // Without a graphics context the image still learns the video's size, with texture id 0.
        img->texture = UiTexture{0, width_, height_, true, nullptr};
        return;
    }
    if (tex_ && texGen_ != gl::generation()) tex_ = 0, texOwner_.reset();  // made in a context now gone
    if (!tex_ || texW_ != width_ || texH_ != height_) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        // Allocates storage only; the pixels are copied in below for each picture, and the texture
        // is made anew only when the size or the context changes.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // GL's default minifying filter expects mipmaps, and without them the texture would be
        // incomplete, so a plain filter has to be set.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        tex_ = id;
        texGen_ = gl::generation();
        texW_ = width_;
        texH_ = height_;
        const unsigned gen = texGen_;
        // Holds no object, only a deleter, which runs when the last copy goes. The image keeps a
        // copy, so the texture lives as long as either uses it. In a newer context the same id
        // could belong to another texture, hence the generation check.
        texOwner_ = std::shared_ptr<const void>(nullptr, [id, gen](const void*) {
            if (!gl::available() || gl::generation() != gen) return;
            GLuint n = id;
            glDeleteTextures(1, &n);
        });
    }
    glBindTexture(GL_TEXTURE_2D, tex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, picture_.data());
    img->texture = UiTexture{tex_, width_, height_, true, texOwner_};
}

}  // namespace lj
