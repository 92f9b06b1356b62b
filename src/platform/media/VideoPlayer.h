#pragma once
// The video player: plays a local file (MP4 with H.264/AAC, and whatever else this FFmpeg
// decodes) onto a screen surface that a raw image shows, its sound through an audio
// source (so that source's volume and the mixer apply), and reports the end of the video.
//
// Decoding runs on a worker thread of its own, a few frames and about a second of sound
// ahead; the game sees only the calls below, made on the main thread. The picture follows
// the sound's clock (the position the mixer has reached), so the two stay together; a
// video without sound follows the frame clock.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lj {

namespace video {
struct Shared;
}

class VideoPlayer : public Behaviour {
public:
    static constexpr int kFramesAhead = 4;          // decoded pictures waiting at most
    static constexpr double kSoundAheadSeconds = 1.0;

    // The address played: a plain path or "file://" followed by one.
    std::string url;
    // Where the sound goes; without one (or without a sound device) the video plays mute.
    Ref<AudioSource> audioTarget;
    // The screen surface: this image shows each new picture.
    Ref<RawImage> targetImage;
    // Runs in step with the decoder: each frame waits until the pictures and sound it needs
    // are decoded. For runs faster than real time (tests, benchmarks, recordings); live
    // play leaves it off and shows what is ready.
    bool waitForDecoder = false;
    // Raised once when a video has played to its end.
    std::function<void(VideoPlayer&)> loopPointReached;
    // Raised when a video cannot be opened or decoded (with the reason).
    std::function<void(VideoPlayer&, const std::string&)> errorReceived;

    VideoPlayer();
    ~VideoPlayer() override;

    void Play();   // from the start, or on from a pause
    void Pause();
    void Stop();   // back to the start; the last picture stays on the surface
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    // Seconds of the video shown.
    double time() const { return shownPts_ < 0.0 ? 0.0 : shownPts_; }
    double length() const { return length_; }

    // The picture shown, RGBA rows from the top (also without a GL context).
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& picture() const { return picture_; }
    int framesShown() const { return framesShown_; }
    // Decoded pictures held now (waiting, and buffers kept for reuse): bounded by the
    // frames kept ahead, whatever the video's length.
    int picturesHeld() const;

    // Main-thread work of one frame (Update calls it; a benchmark may call it directly).
    void Tick(float unscaledDelta);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    enum class State { Stopped, Playing, Paused };
    bool open();
    void close();
    void upload();
    double clock() const;

    State state_ = State::Stopped;
    std::shared_ptr<video::Shared> shared_;
    std::shared_ptr<AudioClip> clip_;
    bool withSound_ = false;
    double wall_ = 0.0;
    double shownPts_ = -1.0;
    double length_ = 0.0;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> picture_;
    int framesShown_ = 0;
    unsigned tex_ = 0;
    unsigned texGen_ = 0;
    int texW_ = 0, texH_ = 0;
    std::shared_ptr<const void> texOwner_;
};

}  // namespace lj
