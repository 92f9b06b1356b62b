#pragma once
// A sound emitter on a game object. Its settings are public fields, read every frame
// (and at Play); values out of range or NaN are clamped where they are used.
//
// spatialBlend 0 plays the clip flat (2-D: centred, no distance, no Doppler); 1 places it
// at the object (3-D: panned by direction from the listener, quieter with distance,
// Doppler from the objects' velocities scaled by dopplerLevel). Between, it mixes.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"

#include <memory>
#include <span>

namespace lj {

namespace audio {
class Stream;
}
class GameObject;

class AudioSource : public Behaviour {
public:
    static constexpr float kMaxPitch = 10.f;

    std::shared_ptr<AudioClip> clip;  // changing it while playing stops the source
    bool playOnAwake = true;  // plays `clip` whenever the component becomes enabled and active
    bool loop = false;
    bool mute = false;
    float volume = 1.f;        // 0..1
    float pitch = 1.f;         // 0..10; speeds and lowers/raises the clip together
    float spatialBlend = 0.f;  // 0..1
    float dopplerLevel = 1.f;  // 0..5
    float minDistance = 1.f;   // full volume up to here
    float maxDistance = 500.f; // no further attenuation beyond

    AudioSource();
    ~AudioSource() override;

    // Plays `clip` from the start (from `time` when that was set while stopped).
    void Play();
    // Plays a clip once over whatever this source is playing; repeated calls overlap.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.f);
    void Pause();
    void UnPause();
    // Stops the clip and every one-shot of this source.
    void Stop();
    // True while the clip plays (not while paused, not for one-shots).
    bool isPlaying() const;
    // Playback position in seconds within the clip.
    float time() const;
    void setTime(float seconds);

    // What a visualiser shows: the clip's samples from the playing position on, mixed to
    // mono and scaled by the volume; zeros while nothing plays.
    void GetOutputData(std::span<float> samples) const;
    // Magnitudes of the spectrum of those samples (Hann window) in spectrum.size() equal
    // bands from 0 to half the clip's rate; a sine of amplitude a peaks near a. The size
    // is a power of two from 64 to 8192; other sizes give zeros.
    void GetSpectrumData(std::span<float> spectrum) const;

    // Plays a clip once at a point in the world from a new object "One shot audio", fully
    // 3-D; the object is destroyed after the clip's length ÷ pitch. Returns the object
    // (nullptr for no clip or a pitch or volume too low to hear).
    static GameObject* PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, const Vector3& position,
                                       float volume = 1.f, float pitch = 1.f);
    // Seconds a clip lasts at a pitch (length ÷ pitch, pitch kept above 0.01).
    static float durationAt(const AudioClip& clip, float pitch);

    // Engine side.
    unsigned callbacks() const override { return 0; }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    int activeOneShots() const;

private:
    friend class AudioSystem;
    enum class State { Stopped, Playing, Paused };
    void releaseVoice();
    bool ensureVoice();
    void warnDisabled();

    State state_ = State::Stopped;
    std::shared_ptr<AudioClip> bound_;  // the clip the voice was started with
    unsigned voice_ = 0;
    uint32_t voiceGen_ = 0;
    std::unique_ptr<audio::Stream> stream_;
    double virtualTime_ = 0.0;  // position kept by the clock when there is no device
    float startAt_ = 0.f;
    bool pausedByApp_ = false;
    Vector3 lastPosition_;
    Vector3 velocity_;
    bool hasLastPosition_ = false;
    int oneShots_ = 0;
    bool warnedDisabled_ = false;
};

}  // namespace lj
