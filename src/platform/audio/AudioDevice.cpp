/*
 * Opens and closes the one OpenAL device of the process, either the system output or a loopback
 * device that mixes on request, and keeps its handles in a single DeviceState shared by the audio
 * code. Both ways of opening first close what was open and then go through makeContext, which
 * raises the generation count. Clips and sources store that count beside their OpenAL ids, so that
 * live() can tell a current id from one of an earlier device. The helpers here also make voices,
 * fill buffers and report errors.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioInternal.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace lj {
namespace audio {

DeviceState& state() {
    // Never destroyed: clips held by statics may outlive any exit-time ordering.
    static DeviceState* s = new DeviceState;
    return *s;
}

// alGetError returns the stored error and clears it, so one left by an earlier call would be
// reported under this name. A caller that acts on the result has to clear it first, as
// AudioClip::buffer does.
bool checkError(const char* what) {
    if (!state().context) return false;
    ALenum e = alGetError();
    if (e == AL_NO_ERROR) return false;
    const ALchar* text = alGetString(e);
    Debug::LogWarning("Audio: {} failed: {}", what, text ? text : "unknown error");
    return true;
}

void bufferData(ALuint buffer, const float* samples, int64_t frames, int channels, int rate,
                std::vector<int16_t>& scratch) {
    const int64_t n = frames * channels;
    if (state().floatBuffers) {
        ALenum fmt = channels == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
        alBufferData(buffer, fmt, samples, static_cast<ALsizei>(n * sizeof(float)), rate);
    } else {
        // Without float support each sample is scaled to 16 bits: 0.5 gives 16383.5, rounded to
        // 16384, and -1 gives -32767. alBufferData copies what it is given, so scratch can be
        // reused as soon as this returns.
        scratch.resize(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i)
            scratch[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
        ALenum fmt = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(buffer, fmt, scratch.data(), static_cast<ALsizei>(n * sizeof(int16_t)), rate);
    }
}

ALuint newVoice() {
    if (!state().context) return 0;
    ALuint id = 0;
    alGetError();
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    // OpenAL caps a source's gain at 1 by default, which would hold back louder mixes. Zero
    // rolloff keeps OpenAL from lowering the gain by distance as well.
    alSourcef(id, AL_MAX_GAIN, 8.f);
    alSourcef(id, AL_ROLLOFF_FACTOR, 0.f);
    if (state().resampler >= 0) alSourcei(id, AL_SOURCE_RESAMPLER_SOFT, state().resampler);
    alGetError();
    return id;
}

namespace {

// Pitched engines go up to two and a half times: a sinc resampler keeps them clean where
// the default linear one would alias.
ALint pickResampler() {
    if (!alIsExtensionPresent("AL_SOFT_source_resampler")) return -1;
    auto nameOf = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
    if (!nameOf) return -1;
    const ALint n = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    for (ALint i = 0; i < n; ++i) {
        const ALchar* name = nameOf(AL_RESAMPLER_NAME_SOFT, i);
        // The first match in the library's order wins. With -1, newVoice leaves the source's
        // resampler as it is.
        if (name && std::string_view(name).find("Sinc") != std::string_view::npos) return i;
    }
    return -1;
}

// Takes over dev: on failure it is closed here, so callers must not close it again. The context is
// made current before the extension and resampler queries, which need one.
bool makeContext(ALCdevice* dev, const ALCint* attrs, const char* what) {
    DeviceState& s = state();
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        Debug::LogWarning("Audio: {}: cannot create a mixing context (error {:#x}); the game runs silent",
                          what, static_cast<unsigned>(alcGetError(dev)));
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return false;
    }
    s.device = dev;
    s.context = ctx;
    ++s.generation;
    s.floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    // Distances, gains and Doppler are worked out per source by AudioSystem, so that
    // spatial blend and Doppler level can differ per source; OpenAL only pans.
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.f);
    s.resampler = pickResampler();
    alGetError();
    ALCint rate = 0;
    alcGetIntegerv(dev, ALC_FREQUENCY, 1, &rate);
    if (rate > 0) s.sampleRate = rate;
    AudioSystem::instance();  // joins the frame
    return true;
}

}  // namespace
}  // namespace audio

using audio::state;

bool AudioDevice::openDefault(const char* deviceName) {
    close();
    ALCdevice* dev = alcOpenDevice(deviceName);
    if (!dev) {
        Debug::LogWarning("Audio: no sound device{}{}; the game runs silent", deviceName ? " named " : "",
                          deviceName ? deviceName : "");
        return false;
    }
    const ALCint attrs[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
    state().sampleRate = 0;
    if (!audio::makeContext(dev, attrs, "default device")) return false;
    state().loopback = false;
    state().channels = 2;
    const ALCchar* n = alcGetString(dev, ALC_ALL_DEVICES_SPECIFIER);
    if (!n) n = alcGetString(dev, ALC_DEVICE_SPECIFIER);
    state().name = n ? n : "";
    Debug::Log("Audio: playing through '{}' at {} Hz", state().name, state().sampleRate);
    return true;
}

bool AudioDevice::openLoopback(int sampleRate, int channels) {
    // Runs before the checks, so a refused format also leaves the previous device closed.
    close();
    if (sampleRate < 8000 || sampleRate > 192000 || (channels != 1 && channels != 2)) {
        Debug::LogError("Audio: loopback format {} Hz × {} channels not supported", sampleRate, channels);
        return false;
    }
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        Debug::LogWarning("Audio: the OpenAL library has no loopback device");
        return false;
    }
    auto openLb = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* dev = openLb ? openLb(nullptr) : nullptr;
    const ALCenum chans = channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
    // The tests run left to right, so supported is called only once the device and the functions
    // are known to exist.
    if (!dev || !supported || !render || !supported(dev, sampleRate, chans, ALC_FLOAT_SOFT)) {
        Debug::LogWarning("Audio: cannot open a loopback device");
        if (dev) alcCloseDevice(dev);
        return false;
    }
    // render passes a float vector sized by state().channels, so the sample type and channel
    // layout asked for here have to agree with it.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, chans, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    if (!audio::makeContext(dev, attrs, "loopback device")) return false;
    state().loopback = true;
    state().sampleRate = sampleRate;
    state().channels = channels;
    state().renderSamples = render;
    state().name = "loopback";
    return true;
}

// The order matters: releaseDeviceObjects comes before the clips delete their buffers, because
// OpenAL refuses to delete one still attached to a source, and the context goes last because
// deleting needs it. The generation is left alone, since live() already fails without a context.
void AudioDevice::close() {
    auto& s = state();
    if (!s.device) return;
    AudioSystem::instance().releaseDeviceObjects();
    std::vector<AudioClip*> clips = s.clipsWithBuffers;  // releaseBuffer edits the list
    for (AudioClip* c : clips) c->releaseBuffer();
    s.clipsWithBuffers.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.device = nullptr;
    s.context = nullptr;
    s.loopback = false;
    s.renderSamples = nullptr;
    s.sampleRate = 0;
    s.channels = 0;
    s.name.clear();
}

bool AudioDevice::isOpen() { return state().context != nullptr; }
bool AudioDevice::isLoopback() { return state().loopback; }
int AudioDevice::sampleRate() { return state().sampleRate; }
int AudioDevice::channels() { return state().channels; }
const std::string& AudioDevice::deviceName() { return state().name; }
uint32_t AudioDevice::generation() { return state().generation; }
bool AudioDevice::floatBuffers() { return state().floatBuffers; }

std::vector<float> AudioDevice::render(int frames) {
    auto& s = state();
    frames = std::max(frames, 0);
    // With no device open, channels is 0 and counts as 1, so render(480) gives 480 zeros, against
    // 960 samples from a stereo loopback. A negative count gives an empty vector.
    std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(std::max(s.channels, 1)), 0.f);
    if (!s.loopback || !s.renderSamples || frames == 0) return out;
    s.renderSamples(s.device, out.data(), frames);
    return out;
}

}  // namespace lj
