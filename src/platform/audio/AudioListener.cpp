/*
 * Passes the listener's enabling and disabling, and the global volume and pause, on to
 * AudioSystem; the static calls need no listener to exist.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"

namespace lj {

AudioListener::AudioListener() = default;
// Also runs after OnDisable has removed the listener, so remove must accept one it no longer
// holds.
AudioListener::~AudioListener() { AudioSystem::instance().remove(this); }

float AudioListener::volume() { return AudioSystem::instance().masterVolume(); }
void AudioListener::setVolume(float v) { AudioSystem::instance().setMasterVolume(v); }
bool AudioListener::pause() { return AudioSystem::instance().paused(); }
void AudioListener::setPause(bool p) { AudioSystem::instance().setPaused(p); }

void AudioListener::OnEnable() { AudioSystem::instance().add(this); }
void AudioListener::OnDisable() { AudioSystem::instance().remove(this); }

}  // namespace lj
