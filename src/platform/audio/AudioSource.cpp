/*
 * Plays one main clip per source through an OpenAL voice, or by the clock when there is no device
 * or no free voice. Play binds the clip, takes a voice, attaches a buffer or a stream and starts
 * it; Stop, or disabling the source, gives the voice back. The position is read from the voice,
 * the stream or virtualTime_, depending on whether the voice's generation is still live.
 * One-shots, the mix and the application-wide pause are left to AudioSystem, with which a source
 * is registered from construction to destruction.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioInternal.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace lj {
namespace {
// The latest position within a clip that can be played from: its last sample.
double lastInstant(const AudioClip& c) {
    // A clip of 44100 samples at 44100 Hz gives 44099/44100, about 0.99998 s. A length of 0, as
    // for a fed clip of unknown length, gives 0, so playback begins at the start.
    return c.frequency() > 0 ? std::max(0.0, static_cast<double>(c.samples() - 1) / c.frequency()) : 0.0;
}
// In-place radix-2 FFT; n a power of two.
void fft(std::vector<std::complex<float>>& a) {
    const size_t n = a.size();
    // Puts the elements in bit-reversed order: j counts with its highest bit first, so for n = 8
    // index 1 trades places with 4, and 3 with 6. The test i < j swaps each pair once; a second
    // swap would undo it.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins neighbouring transforms of half the length into ones of length len, with w
    // turning one step round the circle per k. u and v are copies, so the first write does not
    // spoil the second.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<float> wl(static_cast<float>(std::cos(ang)), static_cast<float>(std::sin(ang)));
        for (size_t i = 0; i < n; i += len) {
            std::complex<float> w(1.f, 0.f);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}
}  // namespace

AudioSource::AudioSource() { AudioSystem::instance().add(this); }

AudioSource::~AudioSource() {
    releaseVoice();
    AudioSystem::instance().stopOneShots(this);
    AudioSystem::instance().remove(this);
}

bool AudioSource::ensureVoice() {
    auto& st = audio::state();
    if (!st.context) return false;
    if (voice_ && voiceGen_ == st.generation) return true;
    // An id from an earlier generation went away with its context, so it is dropped without being
    // deleted; in the new context the number may name another source.
    stream_.reset();
    voice_ = 0;
    const ALuint id = audio::newVoice();
    if (!id) {
        // Every voice of the mixer is busy: this source plays silently, by the clock.
        static uint32_t warnedFor = 0;
        if (warnedFor != st.generation) {
            Debug::LogWarning("Audio: the mixer has no free voice; some sounds are silent");
            warnedFor = st.generation;
        }
        return false;
    }
    voice_ = id;
    voiceGen_ = st.generation;
    return true;
}

// The voice is stopped and its buffer detached before the stream and the source go, because OpenAL
// does not delete buffers still attached. A repeated call finds voice_ 0 and leaves the device
// alone.
void AudioSource::releaseVoice() {
    if (voice_ && audio::live(voiceGen_)) {
        alSourceStop(voice_);
        alSourcei(voice_, AL_BUFFER, 0);
        stream_.reset();
        alDeleteSources(1, &voice_);
        alGetError();
    }
    stream_.reset();
    voice_ = 0;
    voiceGen_ = 0;
}

// A caller that plays every frame would repeat this line sixty times a second: one line per
// source says what is wrong, the plays after it are dropped quietly.
void AudioSource::warnDisabled() {
    if (warnedDisabled_) return;
    warnedDisabled_ = true;
    Debug::LogWarning("Audio: cannot play a disabled audio source on '{}' (further plays on it are ignored silently)",
                      destroyed() ? "?" : name());
}

void AudioSource::Play() {
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        warnDisabled();
        return;
    }
    state_ = State::Playing;
    bound_ = clip;
    // startAt_ is the position setTime gave to a stopped source. It serves for one Play and is
    // then cleared, so the next one begins at 0.
    const double start = std::clamp(static_cast<double>(startAt_), 0.0, lastInstant(*clip));
    startAt_ = 0.f;
    virtualTime_ = start;
    pausedByApp_ = false;
    hasLastPosition_ = false;
    // Without a voice the source stays in Playing, and isPlaying and time go by virtualTime_. A
    // clip whose stream or buffer cannot be made, below, stops the source instead.
    if (!ensureVoice()) return;
    alSourceStop(voice_);
    alSourcei(voice_, AL_BUFFER, 0);
    stream_.reset();
    if (clip->streamed()) {
        stream_ = audio::Stream::open(*clip);
        if (!stream_ || !stream_->start(voice_, loop, start)) {
            state_ = State::Stopped;
            bound_.reset();
            releaseVoice();
            return;
        }
    } else {
        ALuint buf = clip->buffer();
        if (!buf) {
            state_ = State::Stopped;
            bound_.reset();
            releaseVoice();
            return;
        }
        alSourcei(voice_, AL_BUFFER, static_cast<ALint>(buf));
        alSourcei(voice_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        if (start > 0.0) alSourcef(voice_, AL_SEC_OFFSET, static_cast<float>(start));
    }
    auto& sys = AudioSystem::instance();
    sys.applyMix(voice_, sys.mixFor(*this), 1.f);
    alSourcePlay(voice_);
    if (sys.paused()) {
        // Started and paused at once, the voice waits at its position, and pausedByApp_ lets
        // isPlaying still report true.
        alSourcePause(voice_);
        pausedByApp_ = true;
    }
    audio::checkError("starting a sound");
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    if (!isActiveAndEnabled()) {
        warnDisabled();
        return;
    }
    if (oneShot->streamed()) {
        Debug::LogWarning("Audio: '{}' is streamed and cannot be played as a one-shot", oneShot->name());
        return;
    }
    if (!std::isfinite(volumeScale)) volumeScale = 1.f;
    AudioSystem::instance().playOneShot(*this, oneShot, std::clamp(volumeScale, 0.f, 8.f));
}

void AudioSource::Pause() {
    AudioSystem::instance().pauseOneShots(this, true);
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    pausedByApp_ = false;
    if (voice_ && audio::live(voiceGen_)) alSourcePause(voice_);
}

void AudioSource::UnPause() {
    AudioSystem::instance().pauseOneShots(this, false);
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    if (voice_ && audio::live(voiceGen_)) {
        if (AudioSystem::instance().paused()) {
            pausedByApp_ = true;
        } else {
            alSourcePlay(voice_);
        }
    }
}

void AudioSource::Stop() {
    AudioSystem::instance().stopOneShots(this);
    state_ = State::Stopped;
    bound_.reset();
    virtualTime_ = 0.0;
    pausedByApp_ = false;
    releaseVoice();  // voices are held only while something plays
}

bool AudioSource::isPlaying() const {
    if (state_ != State::Playing || !bound_) return false;
    if (!voice_ || !audio::live(voiceGen_)) {
        // No device (or it went away): the clip plays by the clock.
        return loop || virtualTime_ < bound_->length();
    }
    // A streamed voice can run dry while its feed has nothing yet, so its OpenAL state does not
    // tell whether the clip is over.
    if (stream_) return true;
    ALint st = 0;
    alGetSourcei(voice_, AL_SOURCE_STATE, &st);
    return st == AL_PLAYING || (st == AL_PAUSED && pausedByApp_);
}

float AudioSource::time() const {
    if (state_ == State::Stopped || !bound_) return startAt_;
    if (!voice_ || !audio::live(voiceGen_)) {
        double len = bound_->length();
        double t = virtualTime_;
        if (loop && len > 0.0) t = std::fmod(t, len);
        return static_cast<float>(std::min(t, len));
    }
    if (stream_) return static_cast<float>(stream_->time(voice_));
    ALfloat t = 0.f;
    alGetSourcef(voice_, AL_SEC_OFFSET, &t);
    return t;
}

void AudioSource::setTime(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.f) seconds = 0.f;
    if (state_ == State::Stopped || !bound_) {
        startAt_ = seconds;
        return;
    }
    seconds = static_cast<float>(std::min(static_cast<double>(seconds), lastInstant(*bound_)));
    virtualTime_ = seconds;
    if (!voice_ || !audio::live(voiceGen_)) return;
    if (stream_) {
        ALint st = 0;
        alGetSourcei(voice_, AL_SOURCE_STATE, &st);
        stream_->start(voice_, loop, seconds);
        if (st == AL_PLAYING) alSourcePlay(voice_);
        else if (st == AL_PAUSED) {
            // OpenAL ignores a pause on a source that is not playing, so the voice is started
            // first and then paused at the new position.
            alSourcePlay(voice_);
            alSourcePause(voice_);
        }
    } else {
        alSourcef(voice_, AL_SEC_OFFSET, seconds);
    }
    audio::checkError("moving a sound's position");
}

void AudioSource::GetOutputData(std::span<float> out) const {
    std::fill(out.begin(), out.end(), 0.f);
    if (!isPlaying() || out.empty()) return;
    const float gain = mute ? 0.f : (std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 1.f);
    const int64_t n = static_cast<int64_t>(out.size());
    if (stream_ && voice_ && audio::live(voiceGen_)) {
        stream_->peek(voice_, out.data(), n);
    } else if (!bound_->streamed()) {
        const auto& d = bound_->data();
        const int ch = bound_->channels();
        const int64_t frames = bound_->samples();
        // At 0.5 s a 44100 Hz clip is read from frame 22050. Channels are averaged to mono; past
        // the end a looping clip wraps to frame 0 and another leaves the rest silent.
        int64_t at = static_cast<int64_t>(static_cast<double>(time()) * bound_->frequency());
        for (int64_t i = 0; i < n; ++i, ++at) {
            if (at >= frames) {
                if (!loop) break;
                at = 0;
            }
            float v = 0.f;
            for (int c = 0; c < ch; ++c) v += d[static_cast<size_t>(at * ch + c)];
            out[static_cast<size_t>(i)] = v / static_cast<float>(ch);
        }
    }
    for (float& v : out) v *= gain;
}

void AudioSource::GetSpectrumData(std::span<float> spectrum) const {
    std::fill(spectrum.begin(), spectrum.end(), 0.f);
    const size_t bands = spectrum.size();
    if (bands < 64 || bands > 8192 || (bands & (bands - 1)) != 0) return;
    // Takes twice as many samples as bands, because the upper half of a real signal's transform
    // mirrors the lower. With 64 bands at 44100 Hz the bands lie 44100 / 128, about 344.5 Hz,
    // apart.
    std::vector<float> x(bands * 2);
    GetOutputData(x);
    std::vector<std::complex<float>> a(x.size());
    double windowSum = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(x.size()));
        windowSum += w;
        a[i] = {static_cast<float>(x[i] * w), 0.f};
    }
    fft(a);
    // Makes up for the window: over 128 samples its weights sum to 64, so the scale is 1/32, and a
    // full-scale sine centred on a band reads about 1.
    const float scale = static_cast<float>(2.0 / windowSum);
    for (size_t k = 0; k < bands; ++k) spectrum[k] = std::abs(a[k]) * scale;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    Stop();
    releaseVoice();
}

int AudioSource::activeOneShots() const { return AudioSystem::instance().oneShotCount(this); }

float AudioSource::durationAt(const AudioClip& c, float p) {
    // A pitch that is not finite counts as 1, and one of 0 as 0.01, so a 3 s clip then gives 300 s
    // and not a division by zero.
    if (!std::isfinite(p)) p = 1.f;
    return c.length() / std::clamp(p, 0.01f, AudioSource::kMaxPitch);
}

GameObject* AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& c, const Vector3& position, float vol,
                                         float p) {
    if (!c) return nullptr;
    if (!std::isfinite(vol) || !std::isfinite(p) || vol < 0.01f || p < 0.01f) return nullptr;
    GameObject& go = GameObject::Create("One shot audio");
    go.transform().setPosition(position);
    auto& s = go.AddComponent<AudioSource>();
    // Cleared before the clip is set, so OnEnable cannot start the sound ahead of the volume and
    // pitch below.
    s.playOnAwake = false;
    s.clip = c;
    s.spatialBlend = 1.f;
    s.volume = vol;
    s.pitch = p;
    s.Play();
    Destroy(&go, durationAt(*c, p));
    return &go;
}

}  // namespace lj
