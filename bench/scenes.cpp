// The scenes' build costs: one terrain chunk (every step of its additive load, meshes and
// colliders together, which must hide inside the 1 s fade), one vehicle template, and the
// trip scene itself.
//
//   bench_scenes                        the benchmark
//   LJ_SCREENSHOT_DIR=docs bench_scenes  also saves the chase, driver's and cinematic views
//                                        of a trip (1280 x 720, offscreen GL)
#include "camera/CameraController.h"
#include "content/Content.h"
#include "content/scenes/ChunkScenes.h"
#include "content/scenes/Vehicles.h"
#include "content/world/WorldLoader.h"
#include "platform/core/Core.h"
#include "platform/input/VirtualInput.h"
#include "platform/media/ScreenCapture.h"
#include "platform/render/Display.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/services/Ads.h"
#include "platform/ui/UiSystem.h"
#include "trip/GameManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

namespace w = lj::content::world;

void BM_ChunkBuild(benchmark::State& state) {
    lj::Debug::setQuiet(true);
    const w::Chunk& c = w::sharedWorld().chunks[static_cast<size_t>(state.range(0))];
    for (auto _ : state) {
        state.PauseTiming();
        lj::Engine::instance().reset();
        lj::content::registerChunkScenes(w::sharedWorld());
        auto op = lj::SceneManager::LoadSceneAsync(c.name, lj::LoadSceneMode::Additive);
        state.ResumeTiming();
        // Only the frames' load work: the frame step applies the queued build.
        while (!op->isDone()) lj::SceneManager::applyPending();
    }
    state.SetLabel(c.name);
}
BENCHMARK(BM_ChunkBuild)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);

void BM_VehicleTemplate(benchmark::State& state) {
    lj::Debug::setQuiet(true);
    lj::Engine::instance().reset();
    const auto prefab = lj::content::vehiclePrefab(lj::content::vehicleCatalogue()[static_cast<size_t>(state.range(0))]);
    for (auto _ : state) {
        lj::GameObject* g = lj::Instantiate(prefab, lj::Vector3::zero(), lj::Quaternion::identity());
        benchmark::DoNotOptimize(g);
        state.PauseTiming();
        lj::Engine::instance().reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VehicleTemplate)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void shot(const std::string& dir, const std::string& name) {
    lj::Engine::instance().frame(1.f / 30.f);
    lj::ScreenCapture::WritePng(dir + "/" + name, lj::ScreenCapture::ReadScreen());
}

// The trip's views at one screen size; `full` adds the night, trackside and garage pictures
// (made at 1280 x 720 only). Other sizes get their size in the file names.
int screenshots(const std::string& dir, int width = 1280, int height = 720, bool full = true) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string suffix = full ? "" : "-" + std::to_string(width) + "x" + std::to_string(height);
    lj::DisplayOptions o;
    o.width = width;
    o.height = height;
    o.vsync = false;
    o.hidden = true;
    if (!lj::Display::open(o)) return 1;
    lj::Engine::instance().reset();
    lj::Ads::setBackend(std::make_shared<lj::ScriptedAds>());
    lj::QualitySettings::SetQualityLevel(3);
    lj::content::registerScenes();
    lj::SceneManager::LoadScene("Play");
    lj::SceneManager::applyPending();
    auto& e = lj::Engine::instance();
    e.advance(5.5f, 1.f / 20.f);  // the first chunk arrives and the screen clears
    lj::VirtualInput::SetAxis("Vertical", 1.f);
    e.advance(5.f, 1.f / 20.f);
    lj::VirtualInput::SetAxis("Vertical", 0.f);
    e.advance(1.f, 1.f / 20.f);
    auto* cc = lj::Camera::main()->gameObject().GetComponentInParent<CameraController>();
    shot(dir, "chase-view" + suffix + ".png");
    if (!full) {
        for (int i = 0; i < 3; ++i) cc->NextCameraMode();  // orbit, trackside, the driver's seat with mirrors
        e.advance(1.f, 1.f / 20.f);
        shot(dir, "driver-view" + suffix + ".png");
        lj::Engine::instance().reset();
        lj::Display::close();
        return 0;
    }
    cc->NextCameraMode();  // orbit
    cc->NextCameraMode();  // trackside, while the bus drives on toward the next point
    lj::VirtualInput::SetAxis("Vertical", 1.f);
    e.advance(4.f, 1.f / 20.f);
    shot(dir, "cinematic-view.png");
    cc->NextCameraMode();  // the driver's seat, mirrors shown
    lj::VirtualInput::SetAxis("Vertical", 0.f);
    e.advance(1.f, 1.f / 20.f);
    shot(dir, "driver-view.png");

    // Night: head lamps on and the hazard lights blinking, from the chase view (the
    // dashboard on the screen, the bus lighting the road) and the driver's seat.
    lj::RenderSettings::skybox = lj::Skies::Night();
    lj::RenderSettings::ambientIntensity = 0.15f;
    lj::RenderSettings::fogColor = lj::Color(0.02f, 0.03f, 0.06f, 1.f);
    if (lj::GameObject* sun = lj::GameObject::Find("Matahari")) sun->GetComponent<lj::Light>()->intensity = 0.04f;
    auto* gm = lj::GameObject::Find("GameManager")->GetComponent<GameManager>();
    gm->TombolLampuUtama();
    gm->TombolLampuHazard();
    cc->CameraFollow();
    e.advance(1.25f, 1.f / 20.f);  // into a lit half of the blink
    shot(dir, "dashboard-night.png");
    cc->CameraSopir();
    e.advance(0.4f, 1.f / 20.f);
    shot(dir, "dashboard-night-driver.png");
    lj::RenderSettings::ambientIntensity = 1.f;

    // The six buses side by side on Jakarta's street, seen from the kerb.
    lj::Engine::instance().reset();
    lj::content::registerScenes();
    auto op = lj::SceneManager::LoadSceneAsync("Terrain2", lj::LoadSceneMode::Additive);
    while (!op->isDone()) e.frame(1.f / 20.f);
    const w::City* jakarta = w::sharedWorld().city("Jakarta");
    const lj::Vector3 m = jakarta->marker.position;
    const auto& cat = lj::content::vehicleCatalogue();
    for (size_t i = 0; i < cat.size(); ++i) {
        const float along = -36.f + 14.5f * static_cast<float>(i);
        lj::Instantiate(lj::content::vehiclePrefab(cat[i]), m + lj::Vector3(0.f, 0.3f, along),
                        lj::Quaternion::Euler(0.f, 180.f, 0.f));
    }
    lj::GameObject& sunGo = lj::GameObject::Create("Matahari");
    sunGo.transform().setEulerAngles({40.f, 250.f, 0.f});
    auto& sun = sunGo.AddComponent<lj::Light>();
    sun.type = lj::LightType::Directional;
    sun.shadows = true;
    sun.intensity = 1.1f;
    lj::RenderSettings::skybox = lj::Skies::Day();
    lj::GameObject& camGo = lj::GameObject::Create("Kamera");
    camGo.setTag("MainCamera");
    camGo.transform().setPosition(m + lj::Vector3(-34.f, 13.f, -2.5f));
    camGo.transform().LookAt(m + lj::Vector3(0.f, 1.8f, -2.5f));
    camGo.AddComponent<lj::Camera>().fieldOfView = 62.f;
    e.advance(2.f, 1.f / 20.f);
    shot(dir, "vehicles.png");
    lj::Engine::instance().reset();
    lj::Display::close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* dir = std::getenv("LJ_SCREENSHOT_DIR"))
        if (screenshots(dir) != 0 || screenshots(dir, 2400, 1080, false) != 0) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    lj::Engine::instance().reset();
    return 0;
}
