// The traffic cars' costs: making their engine sounds, building one copy of each template
// (the pools make one a frame), a frame of seventy cars driving with their lamps, tyres and
// engine choice, with the heap allocations such a warm frame makes, and the draws of
// seventy cars in view.
//
//   bench_traffic_cars                          the benchmarks
//   LJ_SCREENSHOT_DIR=docs bench_traffic_cars   also saves traffic-cars.png: the twenty
//                                               templates parked side by side (offscreen GL)
#include "content/audio/SoundSynth.h"
#include "content/scenes/Looks.h"
#include "content/scenes/TrafficCars.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Core.h"
#include "platform/media/ScreenCapture.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "world/CarEngineSound.h"
#include "world/CarLamps.h"
#include "world/CarLivery.h"
#include "world/CarMove.h"
#include "world/Ciclo.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>

// Every malloc of the main thread counts, so a frame's allocations can be read (headless:
// there is no driver with threads of its own).
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}
namespace {
std::atomic<long> gAllocs{0};
}
extern "C" {
__attribute__((noinline)) void* malloc(size_t n) {
    gAllocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
__attribute__((noinline)) void* calloc(size_t n, size_t s) {
    gAllocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, s);
}
__attribute__((noinline)) void* realloc(void* p, size_t n) {
    gAllocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}

namespace {

using lj::content::trafficCarTemplates;

void flatGround(float half) {
    auto mesh = std::make_shared<lj::CollisionMesh>();
    mesh->vertices = {{-half, 0.f, -half}, {-half, 0.f, half}, {half, 0.f, half}, {half, 0.f, -half}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    lj::GameObject& g = lj::GameObject::Create("Jalan");
    auto& mc = g.AddComponent<lj::MeshCollider>();
    mc.mesh = mesh;
    mc.sharedMaterial = lj::content::hardGround();
}

void BM_TrafficCarBuild(benchmark::State& state) {
    lj::Debug::setQuiet(true);
    const auto all = trafficCarTemplates();
    const auto& t = all[static_cast<size_t>(state.range(0))];
    int triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lj::Engine::instance().reset();
        state.ResumeTiming();
        lj::GameObject* car = lj::Instantiate(t.prefab, lj::Vector3::zero(), lj::Quaternion::identity());
        benchmark::DoNotOptimize(car);
        state.PauseTiming();
        triangles = 0;
        for (const lj::MeshFilter* f : car->GetComponentsInChildren<lj::MeshFilter>())
            triangles += f->sharedMesh->triangleCount();
        state.ResumeTiming();
    }
    state.SetLabel(t.label + " " + lj::content::trafficCarKind(t.label));
    state.counters["triangles"] = triangles;
    lj::Engine::instance().reset();
}
BENCHMARK(BM_TrafficCarBuild)->DenseRange(0, 19)->Unit(benchmark::kMicrosecond);

// The traffic's engine loops, made in memory when the sound library starts.
void BM_MakeTrafficEngine(benchmark::State& state) {
    const std::string& name = lj::content::SoundSynth::trafficEngineNames()[static_cast<size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(lj::content::SoundSynth::make(name).samples.data());
    state.SetLabel(name);
}
BENCHMARK(BM_MakeTrafficEngine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Seventy cars, three or four of each template, in rows on a flat road, driven as the
// brain drives them (full throttle under a speed limit), a listener in their midst.
// Argument 1: one car is also sent back to its pool and out again every sixth frame, as
// the traffic does (deactivated and activated: bodies, colliders and renderers leave
// their worlds and come back).
void BM_SeventyCarsFrame(benchmark::State& state) {
    lj::Debug::setQuiet(true);
    lj::Engine::instance().reset();
    flatGround(3000.f);
    const auto all = trafficCarTemplates();
    std::vector<lj::GameObject*> cars;
    for (int i = 0; i < 70; ++i) {
        const lj::Vector3 at(static_cast<float>(i % 10) * 6.f - 27.f, 0.05f, static_cast<float>(i / 10) * 16.f);
        cars.push_back(lj::Instantiate(all[static_cast<size_t>(i) % all.size()].prefab, at, lj::Quaternion::identity()));
    }
    lj::GameObject& ear = lj::GameObject::Create("Telinga");
    ear.AddComponent<lj::AudioListener>();
    auto& e = lj::Engine::instance();
    long frame = 0;
    auto step = [&] {
        for (lj::GameObject* c : cars) {
            auto* rb = c->GetComponent<lj::Rigidbody>();
            if (auto* cm = c->GetComponent<lj::CarMove>(); cm && c->GetComponentsInChildren<lj::WheelCollider>().size() >= 3)
                cm->Move(1.f, 0.f, 0.f, 0.f);
            else
                rb->setVelocity(c->transform().forward() * 15.f + lj::Vector3(0.f, rb->velocity().y, 0.f));
            if (rb->velocity().magnitude() > 15.f) rb->setVelocity(rb->velocity().normalized() * 15.f);
        }
        if (++frame % 6 == 0 && state.range(0) != 0) {
            lj::GameObject* c = cars[static_cast<size_t>(frame / 6) % cars.size()];
            c->SetActive(false);
            c->SetActive(true);
        }
        ear.transform().setPosition(cars[35]->transform().position());
        e.frame(0.02f);
    };
    for (int i = 0; i < 100; ++i) step();  // warm: every list has its room
    long frames = 0;
    const long before = gAllocs.load();
    for (auto _ : state) {
        state.PauseTiming();
        state.ResumeTiming();
        step();
        ++frames;
    }
    // GetComponentsInChildren in the driving loop above is the benchmark's own; count only
    // what the engine and the cars make by subtracting a frame of that loop alone.
    const long loopOnly = [&] {
        const long a = gAllocs.load();
        for (lj::GameObject* c : cars) benchmark::DoNotOptimize(c->GetComponentsInChildren<lj::WheelCollider>());
        return gAllocs.load() - a;
    }();
    state.counters["allocs_per_frame"] =
        static_cast<double>(gAllocs.load() - before - loopOnly * frames) / static_cast<double>(std::max(frames, 1L));
    state.counters["engines_playing"] = lj::CarEngineSound::playingCount();
    lj::Engine::instance().reset();
}
BENCHMARK(BM_SeventyCarsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same seventy standing in the view of a camera in a window (offscreen GL, quality 2):
// copies share their meshes and materials, so the draws stay far fewer than the renderers.
void BM_SeventyCarsDrawn(benchmark::State& state) {
    lj::Debug::setQuiet(true);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    lj::DisplayOptions o;
    o.vsync = false;
    o.hidden = true;
    if (!lj::Display::open(o)) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    lj::Engine::instance().reset();
    lj::QualitySettings::SetQualityLevel(2);
    flatGround(400.f);
    lj::RenderSettings::skybox = lj::Skies::Day();
    lj::GameObject& sunGo = lj::GameObject::Create("Matahari");
    sunGo.transform().setEulerAngles({50.f, 120.f, 0.f});
    auto& sun = sunGo.AddComponent<lj::Light>();
    sun.type = lj::LightType::Directional;
    sun.shadows = true;
    const auto all = trafficCarTemplates();
    for (int i = 0; i < 70; ++i) {
        const lj::Vector3 at(static_cast<float>(i % 10) * 4.f - 18.f, 0.05f, static_cast<float>(i / 10) * 14.f);
        lj::Instantiate(all[static_cast<size_t>(i) % all.size()].prefab, at, lj::Quaternion::identity());
    }
    lj::GameObject& camGo = lj::GameObject::Create("Kamera");
    camGo.setTag("MainCamera");
    camGo.transform().setPosition({0.f, 25.f, -30.f});
    camGo.transform().LookAt({0.f, 0.f, 40.f});
    camGo.AddComponent<lj::Camera>().farClipPlane = 500.f;
    auto& e = lj::Engine::instance();
    for (int i = 0; i < 30; ++i) e.frame(1.f / 60.f);
    for (auto _ : state) e.frame(1.f / 60.f);
    const auto& st = lj::RenderSystem::instance().stats();
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["visible_renderers"] = st.visibleRenderers;
    state.counters["triangles"] = st.triangles;
    lj::Engine::instance().reset();
    lj::Display::close();
}
BENCHMARK(BM_SeventyCarsDrawn)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the picture

lj::GameObject& flat(const char* name, const lj::Vector3& at, float w, float l, const lj::Color& c, float gloss = 0.1f) {
    lj::GameObject& g = lj::GameObject::Create(name);
    g.transform().setPosition(at);
    g.AddComponent<lj::MeshFilter>().sharedMesh = lj::MeshBuilder::Plane(w, l);
    g.AddComponent<lj::MeshRenderer>().setSharedMaterial(lj::content::paint(name, c, gloss));
    return g;
}

int picture(const std::string& dir) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    lj::DisplayOptions o;
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    o.hidden = true;
    if (!lj::Display::open(o)) return 1;
    lj::Engine::instance().reset();
    lj::Random::InitState(3);
    lj::QualitySettings::SetQualityLevel(3);
    flatGround(400.f);
    // A wide road with parking bays, grass beyond.
    flat("Rumput", {0.f, -0.02f, 0.f}, 600.f, 600.f, lj::Color(0.33f, 0.52f, 0.22f), 0.02f);
    flat("Aspal", {0.f, 0.f, 2.f}, 90.f, 36.f, lj::Color(0.24f, 0.24f, 0.26f), 0.15f);
    lj::RenderSettings::skybox = lj::Skies::Day();
    lj::GameObject& sunGo = lj::GameObject::Create("Matahari");
    sunGo.transform().setEulerAngles({50.f, 120.f, 0.f});
    auto& sun = sunGo.AddComponent<lj::Light>();
    sun.type = lj::LightType::Directional;
    sun.shadows = true;
    sun.intensity = 1.1f;

    // Three rows parked at a slant, nose out: the cars in front, then the angkot, the
    // pickups and the motorbikes, the trucks and buses behind; each with its name.
    const auto all = trafficCarTemplates();
    const float yaw = 212.f, slant = 1.f / std::cos((yaw - 180.f) * lj::Mathf::Deg2Rad);
    auto row = [&](const std::vector<size_t>& which, float z, float gap, float labelAhead, float textSize) {
        std::vector<float> widths;
        float total = 0.f;
        for (size_t i : which) {
            lj::GameObject* probe = lj::Instantiate(all[i].prefab, {0.f, -50.f, 0.f}, lj::Quaternion::identity());
            widths.push_back((probe->GetComponent<lj::BoxCollider>()->size.x + gap) * slant);
            lj::Destroy(probe);
            total += widths.back();
        }
        float x = -total * 0.5f;
        for (size_t k = 0; k < which.size(); ++k) {
            const size_t i = which[k];
            const float w = widths[k];
            x += w * 0.5f;
            lj::GameObject* car = lj::Instantiate(all[i].prefab, {x, 0.05f, z}, lj::Quaternion::Euler(0.f, yaw, 0.f));
            // Colours picked so that neighbours differ and the palettes show.
            static const int kColour[20] = {4, 1, 2, 0, 5, 6, 0, 0, 0, 1, 0, 3, 0, 1, 0, 0, 1, 0, 1, 2};
            auto* livery = car->GetComponent<lj::CarLivery>();
            livery->Paint(kColour[i] % static_cast<int>(livery->palette.size()));
            lj::GameObject& bay = flat("Garis", {x + w * 0.5f, 0.005f, z}, 0.12f, 5.5f, lj::Color::white(), 0.3f);
            bay.transform().setEulerAngles({0.f, yaw - 180.f, 0.f});
            lj::GameObject& label = lj::GameObject::Create("Nama");
            label.transform().setPosition({x - 0.6f, 0.03f, z - labelAhead});
            label.transform().setEulerAngles({66.f, 0.f, 0.f});
            auto& t = label.AddComponent<lj::TextMesh>();
            t.text = all[i].label + "\n" + lj::content::trafficCarKind(all[i].label);
            t.characterSize = textSize;
            t.fontSize = 8;
            t.anchor = lj::TextAnchor::LowerCenter;
            t.alignment = lj::TextAlignment::Center;
            x += w * 0.5f;
        }
    };
    row({0, 1, 2, 3, 4, 5, 6, 7}, -4.f, 0.9f, 3.4f, 0.55f);
    row({8, 9, 10, 11, 18, 19}, 7.f, 1.9f, 3.7f, 0.55f);
    row({12, 13, 14, 15, 16, 17}, 19.5f, 1.9f, 6.8f, 0.6f);
    auto& e = lj::Engine::instance();
    e.frame(0.02f);
    lj::GameObject& camGo = lj::GameObject::Create("Kamera");
    camGo.setTag("MainCamera");
    // From far off with a long lens, so the back rows are not much smaller than the front.
    camGo.transform().setPosition({0.f, 27.f, -36.f});
    camGo.transform().LookAt({0.f, 0.f, 7.5f});
    auto& cam = camGo.AddComponent<lj::Camera>();
    cam.fieldOfView = 27.f;
    cam.farClipPlane = 1000.f;
    e.advance(2.f, 1.f / 50.f);  // settled on their springs
    e.frame(1.f / 30.f);
    lj::ScreenCapture::WritePng(dir + "/traffic-cars.png", lj::ScreenCapture::ReadScreen());
    // The same at dusk from behind the rows: the head lamps on, and the rear lamps of the
    // standing cars showing their brake light.
    // A running clock lights them, as on a trip; it keeps its hour and leaves the sky alone.
    lj::GameObject::Create("Ciclo").AddComponent<lj::Ciclo>().VelocidadeDoRelogio = 0.f;
    e.frame(1.f / 30.f);
    lj::RenderSettings::skybox = lj::Skies::Dusk();
    lj::RenderSettings::ambientIntensity = 0.45f;
    sun.intensity = 0.25f;
    camGo.transform().setPosition({0.f, 31.f, 66.f});
    camGo.transform().LookAt({0.f, 0.f, 6.f});
    e.frame(1.f / 30.f);
    lj::ScreenCapture::WritePng(dir + "/traffic-cars-dusk.png", lj::ScreenCapture::ReadScreen());
    lj::RenderSettings::ambientIntensity = 1.f;
    lj::Engine::instance().reset();
    lj::Display::close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* dir = std::getenv("LJ_SCREENSHOT_DIR"))
        if (picture(dir) != 0) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    lj::Engine::instance().reset();
    return 0;
}
