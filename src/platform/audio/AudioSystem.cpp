/*
 * Turns the state of sources and the active listener into OpenAL gain, pitch and direction once
 * per frame, and runs a shared pool of voices for one-shots. endOfFrame updates the listener
 * first, then each source's velocity, then the mix, because each step reads the one before. Main
 * voices belong to their sources, while one-shot voices live in voices_ and point back to an
 * owner. Pausing marks the voices it stopped, so that resuming wakes only those. Without a device,
 * playing sources advance on a clock instead.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioInternal.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioStream.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

namespace lj {
namespace {

// The finite test comes first because clamp would let NaN through; infinities also give the
// fallback, not the nearer limit.
float sane(float v, float fallback, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }

// Faster than this between two frames is a teleport, not motion: no Doppler from it.
constexpr float kMaxPlausibleSpeed = 250.f;

}  // namespace

AudioSystem& AudioSystem::instance() {
    // Never destroyed: components held by statics may unregister at exit.
    static AudioSystem* s = [] {
        auto* sys = new AudioSystem;
        Engine::instance().addSystem(sys);
        return sys;
    }();
    return *s;
}

AudioSystem::AudioSystem() = default;

void AudioSystem::add(AudioSource* s) {
    // A second entry would make endOfFrame service the source twice and run its clock at double
    // speed.
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void AudioSystem::remove(AudioSource* s) { sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end()); }
void AudioSystem::add(AudioListener* l) {
    // Adding again moves the listener to the back, and the back of the list is the active one.
    remove(l);
    listeners_.push_back(l);
}
void AudioSystem::remove(AudioListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
    // Forgetting the pointer keeps a later listener at the same address from inheriting this one's
    // motion.
    if (lastListener_ == l) lastListener_ = nullptr;
}

void AudioSystem::setMasterVolume(float v) {
    masterVolume_ = sane(v, 1.f, 0.f, 1.f);
    if (audio::state().context) alListenerf(AL_GAIN, masterVolume_);
}

// ---------------------------------------------------------------- mixing

void AudioSystem::updateListener(float dt) {
    const AudioListener* l = activeListener();
    Vector3 pos = l ? l->transform().position() : Vector3::zero();
    Quaternion rot = l ? l->transform().rotation() : Quaternion::identity();
    if (l != lastListener_) listenerHasLast_ = false;  // switching cameras is no motion
    lastListener_ = l;
    Vector3 vel = Vector3::zero();
    if (listenerHasLast_ && dt > 0.f) {
        vel = (pos - listenerLast_) / dt;
        // Written as a negated less-than so that a NaN speed also becomes zero. A move of 5 units
        // in 0.016 s is about 312 per second and is dropped.
        if (!(vel.magnitude() < kMaxPlausibleSpeed)) vel = Vector3::zero();
    }
    listenerPos_ = pos;
    listenerInv_ = Quaternion::Inverse(rot);
    listenerVel_ = vel;
    listenerLast_ = pos;
    listenerHasLast_ = true;
}

// The same estimate as for the listener, with the history kept on the source. The first call after
// a silence has no previous position and gives zero.
void AudioSystem::trackVelocity(AudioSource& s, float dt) {
    Vector3 pos = s.transform().position();
    Vector3 vel = Vector3::zero();
    if (s.hasLastPosition_ && dt > 0.f) {
        vel = (pos - s.lastPosition_) / dt;
        if (!(vel.magnitude() < kMaxPlausibleSpeed)) vel = Vector3::zero();
    }
    s.velocity_ = vel;
    s.lastPosition_ = pos;
    s.hasLastPosition_ = true;
}

// Reads the listener state left by updateListener and the velocity left by trackVelocity, so both
// are as fresh as the last frame's end.
AudioSystem::Mix AudioSystem::mixFor(const AudioSource& s) const {
    Mix m;
    const float vol = s.mute ? 0.f : sane(s.volume, 1.f, 0.f, 1.f);
    m.pitch = sane(s.pitch, 1.f, 0.f, AudioSource::kMaxPitch);
    const float blend = sane(s.spatialBlend, 0.f, 0.f, 1.f);
    // A flat sound keeps Mix's default direction, straight ahead, and skips distance and Doppler.
    if (blend <= 0.f) {
        m.gain = vol;
        return m;
    }
    const Vector3 pos = s.transform().position();
    const Vector3 rel = pos - listenerPos_;
    const float d = rel.magnitude();
    // The listener's frame: X right, Y up, Z forward.
    Vector3 local = listenerInv_ * rel;
    Vector3 dir = d > 1e-4f ? local / d : Vector3::forward();
    const float minD = sane(s.minDistance, 1.f, 0.01f, 1e6f);
    // Never below minD, since clamp needs ordered bounds.
    const float maxD = std::max(minD, sane(s.maxDistance, 500.f, 0.01f, 1e6f));
    // Inverse distance: with minDistance 1, a source 4 away gets 0.25, and at blend 0.5 the gain
    // factor is 0.5 + 0.5 * 0.25 = 0.625.
    const float atten = minD / std::clamp(d, minD, maxD);
    m.gain = vol * ((1.f - blend) + blend * atten);

    // A partial blend pulls the direction toward straight ahead. A source directly behind at blend
    // 0.5 cancels to zero length, which falls back to forward.
    Vector3 heard = dir * blend + Vector3::forward() * (1.f - blend);
    float hl = heard.magnitude();
    heard = hl > 1e-3f ? heard / hl : Vector3::forward();
    // OpenAL is right-handed with the listener looking down -Z: flip Z only.
    m.dir[0] = heard.x;
    m.dir[1] = heard.y;
    m.dir[2] = -heard.z;

    const float doppler = sane(s.dopplerLevel, 1.f, 0.f, 5.f) * blend;
    if (doppler > 0.f && d > 1e-3f) {
        const Vector3 toListener = (listenerPos_ - pos) / d;
        const float c = kSpeedOfSound;
        // Both speeds are measured along the line from source to listener, so an approaching
        // source raises the pitch and a retreating listener lowers it. A source closing at 34.3
        // with the listener still gives 343 / 308.7, about 1.11. The clamp to half the speed of
        // sound keeps the divisor positive and the factor between 1/3 and 3.
        float vs = std::clamp(Vector3::Dot(s.velocity_, toListener) * doppler, -0.5f * c, 0.5f * c);
        float vl = std::clamp(Vector3::Dot(listenerVel_, toListener) * doppler, -0.5f * c, 0.5f * c);
        m.pitch *= (c - vl) / (c - vs);
        m.pitch = std::min(m.pitch, AudioSource::kMaxPitch);
    }
    return m;
}

void AudioSystem::applyMix(unsigned voice, const Mix& m, float volumeScale) const {
    if (!audio::state().context || !voice) return;
    alSourcef(voice, AL_GAIN, m.gain * volumeScale);
    alSourcef(voice, AL_PITCH, m.pitch);
    alSource3f(voice, AL_POSITION, m.dir[0], m.dir[1], m.dir[2]);
}

// ---------------------------------------------------------------- one-shots

void AudioSystem::freeVoice(Voice& v) {
    // Returns a voice to the idle pool but keeps its OpenAL source for reuse. It may be called on
    // an idle voice. The owner's count must drop here, since endOfFrame uses it to decide whether
    // a source is still active.
    if (v.owner) --v.owner->oneShots_;
    if (v.id && audio::live(v.gen)) {
        alSourceStop(v.id);
        alSourcei(v.id, AL_BUFFER, 0);
    }
    v.owner = nullptr;
    v.clip.reset();
    v.pausedByOwner = v.pausedByApp = false;
}

// Looks for an idle voice of the current device generation, then makes a new one up to
// kMaxOneShots, then takes over the oldest. Expects a non-null clip; one without a buffer plays
// nothing.
void AudioSystem::playOneShot(AudioSource& owner, const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    auto& st = audio::state();
    if (!st.context) return;
    ALuint buf = clip->buffer();
    if (!buf) return;
    Voice* v = nullptr;
    for (auto& cand : voices_)
        if (!cand.owner && cand.id && cand.gen == st.generation) {
            v = &cand;
            break;
        }
    if (!v && static_cast<int>(voices_.size()) < kMaxOneShots) {
        if (const ALuint id = audio::newVoice()) {
            voices_.push_back({});
            v = &voices_.back();
            v->id = id;
            v->gen = st.generation;
        }
    }
    if (!v) {
        // Every voice busy: the oldest one-shot gives way.
        auto oldest = std::min_element(voices_.begin(), voices_.end(),
                                       [](const Voice& a, const Voice& b) { return a.started < b.started; });
        if (oldest == voices_.end()) return;  // the mixer has no voice at all: silent
        // Freed before reuse so that the previous owner's count goes down.
        freeVoice(*oldest);
        v = &*oldest;
    }
    v->owner = &owner;
    ++owner.oneShots_;
    v->clip = clip;
    v->volumeScale = volumeScale;
    v->started = Time::unscaledTime();
    alSourcei(v->id, AL_BUFFER, static_cast<ALint>(buf));
    alSourcei(v->id, AL_LOOPING, AL_FALSE);
    applyMix(v->id, mixFor(owner), volumeScale);
    alSourcePlay(v->id);
    // Started and then paused, so the voice is in AL_PAUSED, the state from which applyPaused
    // resumes it.
    if (paused_) {
        alSourcePause(v->id);
        v->pausedByApp = true;
    }
    audio::checkError("starting a one-shot");
}

// Voices hold raw owner pointers that endOfFrame follows, so a source's one-shots must be stopped
// before it is destroyed.
void AudioSystem::stopOneShots(const AudioSource* owner) {
    for (auto& v : voices_)
        if (v.owner == owner) freeVoice(v);
}

void AudioSystem::pauseOneShots(const AudioSource* owner, bool pause) {
    if (!audio::state().context) return;
    for (auto& v : voices_) {
        if (v.owner != owner || !audio::live(v.gen)) continue;
        if (pause && !v.pausedByOwner) {
            v.pausedByOwner = true;
            alSourcePause(v.id);
        } else if (!pause && v.pausedByOwner) {
            v.pausedByOwner = false;
            // While everything is held, the voice passes from the owner's pause to the general one
            // and starts when that ends.
            if (paused_) v.pausedByApp = true;
            else alSourcePlay(v.id);
        }
    }
}

int AudioSystem::oneShotCount(const AudioSource* owner) const {
    int n = 0;
    for (auto& v : voices_)
        if (v.owner == owner) ++n;
    return n;
}

// ---------------------------------------------------------------- pause, reset, device

void AudioSystem::setPaused(bool p) {
    appPaused_ = p;
    applyPaused(appPaused_ || gamePaused_ || adPaused_);
}

void AudioSystem::setGamePaused(bool p) {
    gamePaused_ = p;
    applyPaused(appPaused_ || gamePaused_ || adPaused_);
}

void AudioSystem::setAdPaused(bool p) {
    adPaused_ = p;
    applyPaused(appPaused_ || gamePaused_ || adPaused_);
}

void AudioSystem::applyPaused(bool p) {
    if (p == paused_) return;
    // Set even without a device, because the clock in endOfFrame also stops on it.
    paused_ = p;
    if (!audio::state().context) return;
    auto pauseVoice = [&](unsigned id, bool& flag) {
        ALint st = 0;
        alGetSourcei(id, AL_SOURCE_STATE, &st);
        // A stream that has run dry is not playing and gets no flag; its next service call
        // restarts it after the pause.
        if (p && st == AL_PLAYING) {
            alSourcePause(id);
            flag = true;
        } else if (!p && flag) {
            if (st == AL_PAUSED) alSourcePlay(id);
            flag = false;
        }
    };
    for (AudioSource* s : sources_)
        if (s->voice_ && audio::live(s->voiceGen_)) {
            // A source paused or stopped by the game during the hold loses its flag, so it stays
            // silent on resume.
            if (!p && s->state_ != AudioSource::State::Playing) s->pausedByApp_ = false;
            pauseVoice(s->voice_, s->pausedByApp_);
        }
    for (auto& v : voices_)
        if (v.owner && audio::live(v.gen)) {
            if (!p && v.pausedByOwner) v.pausedByApp = false;
            pauseVoice(v.id, v.pausedByApp);
        }
    audio::checkError(p ? "pausing sound" : "resuming sound");
}

void AudioSystem::onReset() {
    // The voices become idle and stay in the pool for the next one-shot.
    for (auto& v : voices_) freeVoice(v);
    paused_ = appPaused_ = gamePaused_ = adPaused_ = false;
    setMasterVolume(1.f);
    listeners_.clear();
    lastListener_ = nullptr;
    listenerHasLast_ = false;
}

void AudioSystem::releaseDeviceObjects() {
    for (AudioSource* s : sources_) s->releaseVoice();
    for (auto& v : voices_) {
        // Detaches and stops the voice before its source is deleted. Clearing the list afterwards
        // keeps old names from being reused on another device.
        freeVoice(v);
        if (v.id && audio::live(v.gen)) alDeleteSources(1, &v.id);
    }
    voices_.clear();
    if (audio::state().context) alGetError();
}

// ---------------------------------------------------------------- the frame

void AudioSystem::endOfFrame() {
    const float dt = Time::deltaTime();
    const float udt = Time::unscaledDeltaTime();
    updateListener(dt);
    const bool device = audio::state().context != nullptr;
    if (device) alListenerf(AL_GAIN, masterVolume_);

    for (AudioSource* s : sources_) {
        if (s->state_ != AudioSource::State::Stopped && s->clip != s->bound_) s->Stop();
        if (s->state_ == AudioSource::State::Stopped && s->oneShots_ == 0) {
            // Movement while silent must not count as velocity when the source next plays.
            s->hasLastPosition_ = false;
            continue;
        }
        // Done before the voice test, since a source with only one-shots needs its velocity for
        // their Doppler too.
        trackVelocity(*s, dt);
        const bool hasVoice = s->voice_ && audio::live(s->voiceGen_);
        if (!hasVoice) {
            if (s->state_ == AudioSource::State::Playing && !paused_ && s->bound_) {
                // Real time scaled by pitch: 0.016 s at pitch 2 advances the clip by 0.032 s. Time
                // scale has no part in it, just as a device would ignore it.
                s->virtualTime_ += static_cast<double>(udt) * sane(s->pitch, 1.f, 0.f, AudioSource::kMaxPitch);
                if (!s->loop && s->virtualTime_ >= s->bound_->length()) {
                    s->state_ = AudioSource::State::Stopped;
                    s->bound_.reset();
                    s->virtualTime_ = 0.0;
                }
            }
            continue;
        }
        applyMix(s->voice_, mixFor(*s), 1.f);
        // The mix above still follows changes during a pause, but servicing a dry stream here
        // would start it while sound is held.
        if (s->state_ != AudioSource::State::Playing || paused_) continue;
        bool ended = false;
        if (s->stream_) {
            ended = !s->stream_->service(s->voice_, s->loop);
        } else {
            // Set each frame so that changing loop takes effect during play. Streams loop in their
            // reader instead, as AL_LOOPING would repeat the queued buffers.
            alSourcei(s->voice_, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
            ALint st = 0;
            alGetSourcei(s->voice_, AL_SOURCE_STATE, &st);
            ended = st == AL_STOPPED;
        }
        if (ended) {
            s->state_ = AudioSource::State::Stopped;
            s->bound_.reset();
            s->releaseVoice();
        }
    }

    if (!device) return;
    for (auto& v : voices_) {
        if (!v.owner) continue;
        if (!audio::live(v.gen)) {
            freeVoice(v);
            continue;
        }
        ALint st = 0;
        alGetSourcei(v.id, AL_SOURCE_STATE, &st);
        // A paused voice reports AL_PAUSED, so it survives until it has really played out.
        if (st == AL_STOPPED) {
            freeVoice(v);
            continue;
        }
        applyMix(v.id, mixFor(*v.owner), v.volumeScale);
    }
    audio::checkError("updating sounds");
}

}  // namespace lj
