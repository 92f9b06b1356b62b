/*
 * Renders the engine's sound into memory and measures it. LoopbackTest opens the device at kRate
 * in stereo; listen() then steps the engine and collects the samples in a Stereo, whose channels
 * go to rms(), peak() or zeroCrossingHz(). sine() makes tones of known pitch to compare with.
 */
#pragma once
// Listening helpers for audio tests: a loopback device, frames stepped in step with the
// mix, and measurements of what came out.
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace lj::test {

// Runs during static initialisation, ahead of the tests; the final 0 keeps a value already set in
// the environment.
inline const bool kNullSoundDriver = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    return true;
}();

constexpr int kRate = 48000;

struct Stereo {
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
    Stereo slice(double from, double to) const {
        Stereo s;
        // Seconds become sample indexes clamped to the recording: slice(0.5, 1.0) of 0.75 s takes
        // 24000 up to 36000. The start must not lie after the end.
        size_t a = std::min(left.size(), static_cast<size_t>(from * kRate));
        size_t b = std::min(left.size(), static_cast<size_t>(to * kRate));
        s.left.assign(left.begin() + a, left.begin() + b);
        s.right.assign(right.begin() + a, right.begin() + b);
        return s;
    }
};

// Runs engine frames of dt for `seconds`, rendering the mix after each frame.
inline Stereo listen(double seconds, float dt = 1.f / 60.f) {
    Stereo out;
    double t = 0.0;
    int64_t done = 0;
    while (t < seconds - 1e-9) {
        Engine::instance().frame(dt);
        t += dt;
        // Rounds the total time, not each step, so rounding errors don't pile up: at dt = 1/90 the
        // chunks are 533, 534 and 533 frames, 1600 in all.
        int64_t target = std::llround(t * kRate);
        auto chunk = AudioDevice::render(static_cast<int>(target - done));
        done = target;
        for (size_t i = 0; i + 1 < chunk.size(); i += 2) {
            out.left.push_back(chunk[i]);
            out.right.push_back(chunk[i + 1]);
        }
    }
    return out;
}

inline double rms(const std::vector<float>& x) {
    if (x.empty()) return 0.0;
    double s = 0.0;
    for (float v : x) s += static_cast<double>(v) * v;
    return std::sqrt(s / static_cast<double>(x.size()));
}

inline float peak(const std::vector<float>& x) {
    float p = 0.f;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

// Frequency of a tone from its rising zero crossings (interpolated).
inline double zeroCrossingHz(const std::vector<float>& x, int rate = kRate) {
    double first = -1.0, last = -1.0;
    int n = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.f && x[i] >= 0.f) {
            // Draws a straight line between the two samples: -0.25 then 0.75 crosses a quarter of
            // the way along.
            double frac = x[i - 1] / (x[i - 1] - x[i]);
            double t = (static_cast<double>(i - 1) + frac) / rate;
            if (first < 0.0) first = t;
            last = t;
            ++n;
        }
    }
    // n crossings span n - 1 periods: 5 crossings over 0.4 s give 10 Hz, while a single one spans
    // none.
    if (n < 2) return 0.0;
    return (n - 1) / (last - first);
}

inline std::vector<float> sine(double hz, double seconds, float amp = 0.5f, int rate = kRate) {
    std::vector<float> s(static_cast<size_t>(std::llround(seconds * rate)));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amp * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return s;
}

inline std::filesystem::path tempDir(const std::string& name) {
    // The process id keeps test processes running side by side apart.
    auto p = std::filesystem::temp_directory_path() / ("lj_test_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::instance().reset();
        ASSERT_TRUE(AudioDevice::openLoopback(kRate, 2));
    }
    void TearDown() override {
        Engine::instance().reset();
        AudioDevice::close();
    }
};

}  // namespace lj::test
