// Playing a 720p video in the menu: the main thread's CPU time per frame for the video
// (taking the due picture and uploading it to its texture), and the pictures held.
#include "../tests/media/VideoFiles.h"
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"
#include "platform/media/VideoPlayer.h"
#include "platform/render/Display.h"
#include "platform/ui/Ui.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>

namespace {

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void BM_Video720pMainThread(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    lj::Debug::setQuiet(true);
    lj::DisplayOptions o;
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    o.hidden = true;
    const bool gl = lj::Display::open(o);
    lj::AudioDevice::openLoopback(48000, 2);
    lj::Engine::instance().reset();
    const std::string file = (std::filesystem::temp_directory_path() / "lj-bench-720p.mp4").string();
    if (!std::filesystem::exists(file) && !lj::test::writeMp4(file, 12.0, 1280, 720, 30, true)) {
        state.SkipWithError("could not write the video");
        return;
    }
    lj::GameObject& go = lj::GameObject::Create("Video");
    lj::AudioSource& a = go.AddComponent<lj::AudioSource>();
    a.playOnAwake = false;
    lj::RawImage& screen = lj::CreateWidget("Layar", nullptr).AddComponent<lj::RawImage>();
    lj::VideoPlayer& v = lj::GameObject::Create("Pemutar").AddComponent<lj::VideoPlayer>();
    v.setEnabled(false);  // ticked by hand below, so only its work is timed
    v.audioTarget = a;
    v.targetImage = screen;
    v.waitForDecoder = true;  // the worst case: a new picture whenever one is due
    v.url = file;
    double cpu = 0.0, worst = 0.0;
    int held = 0, frames = 0;
    for (auto _ : state) {
        if (!v.isPlaying()) v.Play();
        const double t0 = threadMs();
        v.Tick(1.f / 60.f);
        const double dt = threadMs() - t0;
        cpu += dt;
        worst = std::max(worst, dt);
        held = std::max(held, v.picturesHeld());
        ++frames;
        lj::Engine::instance().frame(1.f / 60.f);  // the mixer takes the sound
        lj::AudioDevice::render(800);
    }
    state.counters["main_cpu_ms_per_frame"] = cpu / frames;
    state.counters["worst_frame_ms"] = worst;
    state.counters["pictures_held_max"] = held;
    state.counters["pictures_shown"] = v.framesShown();
    state.counters["gl"] = gl ? 1 : 0;
    v.Stop();
    lj::Engine::instance().reset();
    lj::AudioDevice::close();
    lj::Display::close();
}
BENCHMARK(BM_Video720pMainThread)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
