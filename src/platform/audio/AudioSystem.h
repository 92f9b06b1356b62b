#pragma once
// The audio service's part in the frame: after everything has moved (end of frame) it
// carries each playing source's position, velocity and settings to the mixer, keeps
// streamed clips fed, retires finished one-shots, and pauses everything while the
// application is paused.
#include "platform/core/Engine.h"
#include "platform/math/Math.h"

#include <memory>
#include <vector>

namespace lj {

class AudioSource;
class AudioListener;
class AudioClip;

class AudioSystem final : public EngineSystem {
public:
    static AudioSystem& instance();

    static constexpr float kSpeedOfSound = 343.f;
    static constexpr int kMaxOneShots = 64;

    void endOfFrame() override;
    void applicationPause(bool paused) override { setPaused(paused); }
    void onReset() override;

    // Three reasons to hold every sound: the application in the background, the game's own
    // pause, and a full-screen ad. Sounds play again only when none holds.
    void setPaused(bool paused);
    void setGamePaused(bool paused);
    void setAdPaused(bool paused);
    bool paused() const { return paused_; }
    bool gamePaused() const { return gamePaused_; }
    float masterVolume() const { return masterVolume_; }
    void setMasterVolume(float v);

    AudioListener* activeListener() const { return listeners_.empty() ? nullptr : listeners_.back(); }

    // What the mixer is told for one source: gain, pitch (Doppler included) and the
    // direction it is heard from, in the listener's frame (OpenAL axes).
    struct Mix {
        float gain = 1.f;
        float pitch = 1.f;
        float dir[3] = {0.f, 0.f, -1.f};
    };
    Mix mixFor(const AudioSource& s) const;

    // Used by AudioSource and AudioListener.
    void add(AudioSource* s);
    void remove(AudioSource* s);
    void add(AudioListener* l);
    void remove(AudioListener* l);
    void playOneShot(AudioSource& owner, const std::shared_ptr<AudioClip>& clip, float volumeScale);
    void stopOneShots(const AudioSource* owner);
    void pauseOneShots(const AudioSource* owner, bool pause);
    int oneShotCount(const AudioSource* owner) const;
    void applyMix(unsigned voice, const Mix& m, float volumeScale) const;
    // The device is closing: every sound object made on it is let go.
    void releaseDeviceObjects();

private:
    AudioSystem();
    struct Voice {
        unsigned id = 0;
        uint32_t gen = 0;
        AudioSource* owner = nullptr;
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1.f;
        bool pausedByOwner = false;
        bool pausedByApp = false;
        double started = 0.0;
    };
    void applyPaused(bool paused);
    void updateListener(float dt);
    void freeVoice(Voice& v);
    void trackVelocity(AudioSource& s, float dt);

    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::vector<Voice> voices_;  // one-shot voices, in use or idle (owner == nullptr)
    bool paused_ = false;      // the effective state: either reason holds
    bool appPaused_ = false;
    bool gamePaused_ = false;
    bool adPaused_ = false;
    float masterVolume_ = 1.f;
    Vector3 listenerPos_;
    Quaternion listenerInv_;
    Vector3 listenerVel_;
    Vector3 listenerLast_;
    bool listenerHasLast_ = false;
    const AudioListener* lastListener_ = nullptr;
};

}  // namespace lj
