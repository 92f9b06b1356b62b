#pragma once
// The sound device: one per process. The game opens the default output; tests open
// OpenAL Soft's loopback device and render the mix into memory. With no device every
// audio operation is a silent no-op and sources keep time by the game clock.
#include <cstdint>
#include <string>
#include <vector>

namespace lj {

class AudioDevice {
public:
    // Opens the system's default output (or the named one). On failure logs one line,
    // leaves no device open and returns false: the game then runs silent.
    static bool openDefault(const char* deviceName = nullptr);
    // Opens a device that mixes only when asked (render). channels: 1 or 2.
    static bool openLoopback(int sampleRate = 48000, int channels = 2);
    // Closes the device; clips and sources keep their settings and rebuild their
    // sound objects if a device is opened again.
    static void close();

    static bool isOpen();
    static bool isLoopback();
    static int sampleRate();
    static int channels();
    static const std::string& deviceName();

    // Loopback only: mixes `frames` frames and returns them interleaved (frames × channels).
    // Without a loopback device returns silence of that size.
    static std::vector<float> render(int frames);

    // Changes every time a device is opened; sound objects made for an older device are
    // stale and are made again.
    static uint32_t generation();
    // True when float sample buffers can be handed to the device.
    static bool floatBuffers();
};

}  // namespace lj
