// Sound costs: making the synthesised library, and the audio part of a frame with many
// playing 3-D sources (loopback device, so the mix itself is timed too when asked).
#include "content/audio/SoundSynth.h"
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace lj;
using namespace lj::content;

static void BM_MakeEverySound(benchmark::State& state) {
    for (auto _ : state) {
        size_t samples = 0;
        for (const std::string& n : SoundSynth::names()) samples += SoundSynth::make(n).samples.size();
        benchmark::DoNotOptimize(samples);
    }
}
BENCHMARK(BM_MakeEverySound)->Unit(benchmark::kMillisecond);

static void BM_MakeSound(benchmark::State& state) {
    const std::string& name = SoundSynth::names()[static_cast<size_t>(state.range(0))];
    state.SetLabel(name);
    for (auto _ : state) benchmark::DoNotOptimize(SoundSynth::make(name).samples.data());
}
BENCHMARK(BM_MakeSound)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

// One frame of 1/60 s: the engine's end-of-frame audio update for N moving 3-D sources,
// then the mix of that frame at 48 kHz.
static void BM_AudioFrame(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    Debug::setQuiet(true);
    Engine::instance().reset();
    if (!AudioDevice::openLoopback(48000, 2)) {
        state.SkipWithError("no loopback device");
        return;
    }
    auto clip = AudioClip::Create("engine", SoundSynth::engineDiesel().samples, 1, SoundSynth::kRate);
    GameObject::Create("Camera").AddComponent<AudioListener>();
    std::vector<AudioSource*> sources;
    for (int i = 0; i < state.range(0); ++i) {
        auto& s = GameObject::Create("Car").AddComponent<AudioSource>();
        s.transform().setPosition({static_cast<float>(i % 10) * 5.f, 0.f, static_cast<float>(i / 10) * 5.f});
        s.clip = clip;
        s.loop = true;
        s.spatialBlend = 1.f;
        s.Play();
        sources.push_back(&s);
    }
    const bool mixToo = state.range(1) != 0;
    for (auto _ : state) {
        for (auto* s : sources) s->transform().Translate({0.f, 0.f, 0.2f});
        Engine::instance().frame(1.f / 60.f);
        if (mixToo) benchmark::DoNotOptimize(AudioDevice::render(800).data());
    }
    state.SetLabel(mixToo ? "update and mix" : "update only");
    Engine::instance().reset();
    AudioDevice::close();
}
BENCHMARK(BM_AudioFrame)->Args({32, 0})->Args({32, 1})->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
