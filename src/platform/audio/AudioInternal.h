#pragma once
// Inside the audio service only: OpenAL and the device state. Nothing outside
// platform/audio includes this.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lj {
class AudioClip;
namespace audio {

struct DeviceState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool floatBuffers = false;
    int sampleRate = 0;
    int channels = 0;
    uint32_t generation = 0;
    std::string name;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    ALint resampler = -1;  // the resampler voices use; -1: the library's default
    std::vector<AudioClip*> clipsWithBuffers;  // so that closing frees their buffers
};

DeviceState& state();

inline bool live(uint32_t gen) { return state().context && gen == state().generation; }

// Makes a voice heard relative to the listener, gains and distances being ours; 0 when
// the mixer has none left.
ALuint newVoice();

// Logs an OpenAL error raised since the last check, naming what was being done.
bool checkError(const char* what);

// Hands interleaved float samples to an OpenAL buffer in the best format the device takes.
void bufferData(ALuint buffer, const float* samples, int64_t frames, int channels, int rate,
                std::vector<int16_t>& scratch);

}  // namespace audio
}  // namespace lj
