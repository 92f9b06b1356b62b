// The scenes' build costs: one terrain chunk (every step of its additive load, meshes and
// colliders together, which must hide inside the 1 s fade), one vehicle template, and the
// trip scene itself.
//
//   bench_scenes                        the benchmark
//   LJ_SCREENSHOT_DIR=docs bench_scenes  also saves the chase, driver's and cinematic views
//                                        of a trip (1280 x 720, offscreen GL)
//   LJ_FERRY_SHOT_DIR=docs bench_scenes  saves the ferry crossing's picture alone
//   LJ_TRAFFIC_SHOT_DIR=docs bench_scenes  makes the two traffic pictures alone: a busy
//                                        junction and the north-coast road (with
//                                        LJ_TRAFFIC_SHOT_EVERY=S a series every S seconds up to
//                                        the chosen moment, to choose another;
//                                        LJ_TRAFFIC_SHOT_COAST_ONLY=1 the coast alone)
#include "app/Autopilot.h"
#include "camera/CameraController.h"
#include "common/Keys.h"
#include "content/Content.h"
#include "content/scenes/ChunkScenes.h"
#include "content/scenes/Traffic.h"
#include "content/scenes/Vehicles.h"
#include "content/world/Junctions.h"
#include "content/world/River.h"
#include "content/world/WorldLoader.h"
#include "content/world/WorldMesh.h"
#include "platform/physics/Physics.h"
#include "platform/core/Core.h"
#include "platform/core/FrameTimes.h"
#include "platform/store/PersistentStore.h"
#include "platform/input/VirtualInput.h"
#include "platform/media/ScreenCapture.h"
#include "platform/render/Display.h"
#include "platform/render/Gl.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/Ads.h"
#include "platform/ui/UiSystem.h"
#include "content/scenes/TrafficCars.h"
#include "platform/core/Random.h"
#include "trip/GameManager.h"
#include "vehicle/Pintu.h"
#include "vehicle/VehicleManager.h"
#include "world/Penyeberangan.h"
#include "world/Perempatan.h"
#include "world/TrafficDensity.h"
#include "world/WaypointMover.h"
#include "world/Ciclo.h"

#include "support/GlClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
        // The colliders go into the physics world at the next step or cast: that is build work too.
        lj::Physics::Raycast({0.f, -10000.f, 0.f}, lj::Vector3::down(), 0.01f);
    }
    state.SetLabel(c.name);
}
BENCHMARK(BM_ChunkBuild)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);

// The world with every chunk's terrain on a finer grid (metres), or as the data has it.
const w::World& worldOnGrid(int grid) {
    if (grid <= 0) return w::sharedWorld();
    static std::map<int, std::unique_ptr<w::World>> worlds;
    auto& slot = worlds[grid];
    if (!slot) {
        slot = std::make_unique<w::World>(w::sharedWorld());
        for (w::Chunk& c : slot->chunks) c.terrain.gridSpacing = static_cast<float>(grid);
    }
    return *slot;
}

bool openWindow() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    lj::DisplayOptions o;
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    o.hidden = true;
    return lj::Display::open(o);
}

// A camera on the chunk's first teleport point, looking down the road, and the sun, in
// place of any before them (taken out of the frame at once: their removal waits for the
// frame's end). They outlive the chunk they stand in, as the bus does.
void standOnTheRoad(const w::Chunk& c) {
    for (const char* name : {"Kamera", "Matahari"})
        if (lj::GameObject* old = lj::GameObject::Find(name)) {
            old->SetActive(false);
            lj::Destroy(old);
        }
    lj::GameObject& sunGo = lj::GameObject::Create("Matahari");
    lj::SceneManager::DontDestroyOnLoad(sunGo);
    sunGo.transform().setEulerAngles({40.f, 250.f, 0.f});
    auto& sun = sunGo.AddComponent<lj::Light>();
    sun.type = lj::LightType::Directional;
    sun.shadows = true;
    lj::RenderSettings::skybox = lj::Skies::Day();
    lj::GameObject& camGo = lj::GameObject::Create("Kamera");
    lj::SceneManager::DontDestroyOnLoad(camGo);
    camGo.setTag("MainCamera");
    w::Pose at;
    at.position = {(c.region.minX + c.region.maxX) * 0.5f, 50.f, (c.region.minZ + c.region.maxZ) * 0.5f};
    if (!c.teleport.empty()) at = c.teleport.front().pose;
    camGo.transform().SetPositionAndRotation(at.position + lj::Vector3(0.f, 3.f, 0.f), at.rotation());
    auto& cam = camGo.AddComponent<lj::Camera>();
    cam.farClipPlane = 1500.f;
}

// Chunk changes as the trip makes them, frame by frame: with one chunk live and the
// camera on its road, the next is built over the frames that follow, then the camera moves
// onto the new chunk's road and the one behind is unloaded. Every frame from the start of a load to a few frames after its unload
// counts; the worst is reported, beside the same view's usual frame just before the load
// (in a window the picture itself costs that much on a software GPU) and the worst rise
// of a change's frames over its view's usual frame. Frames are paced at 60 Hz, as the
// screen's refresh paces the game. Arguments: the terrain grid in metres (0: as the data
// has it), and 1 for a window at quality 2 (0: headless, where rendering only culls).
void BM_ChunkChange(benchmark::State& state) {
    lj::Debug::setQuiet(true);
    const int grid = static_cast<int>(state.range(0));
    const bool windowed = state.range(1) != 0;
    const w::World& world = worldOnGrid(grid);
    if (windowed && !openWindow()) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    if (!windowed) {
        lj::DisplayOptions d;
        d.headless = true;
        lj::Display::open(d);
    }
    using Clock = std::chrono::steady_clock;
    auto& e = lj::Engine::instance();
    double worst = 0.0, rise = 0.0;
    std::vector<double> usual;
    int changes = 0;
    std::string worstAt, worstCpuAt;
    // The main thread's own CPU time in the frame too: on a shared machine the wall time
    // also holds the time other programs had the core, which the thread's clock leaves out
    // (and so does a wait for the workers).
    auto threadMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
    };
    double worstCpu = 0.0, lastCpu = 0.0;
    // In a window the software GPU's work in our GL calls is most of every frame (40 ms and
    // more, and llvmpipe's threads crowd the machine): what the chunk change adds is the
    // frame's CPU time on its own thread outside the render system's pass (its GL calls and
    // the culling and lists that feed them), against the usual frame's.
    double worstOutsideGl = 0.0, lastOutsideGl = 0.0, riseOutsideGl = 0.0;
    std::vector<double> usualOutsideGl;
    int frames = 0, over = 0;
    auto frame = [&] {
        const auto t0 = Clock::now();
        const double c0 = threadMs();
        e.frame(0.02f);  // one physics step a frame, so each frame meets the world
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        lastCpu = threadMs() - c0;
        lastOutsideGl = std::max(0.0, lastCpu - lj::RenderSystem::instance().stats().threadCpuMs);
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        return ms;
    };
    for (auto _ : state) {
        state.PauseTiming();
        e.reset();
        lj::QualitySettings::SetQualityLevel(2);
        lj::content::registerChunkScenes(world);
        lj::SceneManager::LoadScene(world.chunks.front().name, lj::LoadSceneMode::Additive);
        lj::SceneManager::applyPending();
        state.ResumeTiming();
        for (size_t i = 1; i < world.chunks.size(); ++i) {
            const std::string& next = world.chunks[i].name;
            const std::string& behind = world.chunks[i - 1].name;
            // The camera stands in the chunk being left, as the bus does.
            standOnTheRoad(world.chunks[i - 1]);
            std::vector<double> before, beforeOutside;
            for (int k = 0; k < 8; ++k) {
                before.push_back(frame());
                beforeOutside.push_back(lastOutsideGl);
            }
            std::sort(before.begin() + 2, before.end());  // the first two draw the new view's first time
            std::sort(beforeOutside.begin() + 2, beforeOutside.end());
            const double median = before[5], medianOutside = beforeOutside[5];
            usual.push_back(median);
            usualOutsideGl.push_back(medianOutside);
            double changeWorst = 0.0, changeWorstOutside = 0.0;
            // Where the worst frame fell: the load's progress before it, or the unload.
            auto count = [&](const std::string& stage) {
                const double ms = frame();
                ++frames;
                if (ms > 16.f) ++over;
                if (lastCpu > worstCpu) {
                    worstCpu = lastCpu;
                    worstCpuAt = next + " (" + stage + ")";
                }
                changeWorst = std::max(changeWorst, ms);
                changeWorstOutside = std::max(changeWorstOutside, lastOutsideGl);
                worstOutsideGl = std::max(worstOutsideGl, lastOutsideGl);
                if (ms > worst) {
                    worst = ms;
                    worstAt = next + " (" + stage + ")";
                }
            };
            auto load = lj::SceneManager::LoadSceneAsync(next, lj::LoadSceneMode::Additive);
            while (!load->isDone()) count("load at " + std::to_string(static_cast<int>(load->progress() * 100.f)) + "%");
            // As soon as the chunk is live the trip puts the bus at its entry: the frames
            // after draw the new chunk for the first time.
            standOnTheRoad(world.chunks[i]);
            auto unload = lj::SceneManager::UnloadSceneAsync(behind);
            while (!unload->isDone()) count("unload");
            for (int k = 0; k < 3; ++k) count("after");
            rise = std::max(rise, changeWorst - median);
            riseOutsideGl = std::max(riseOutsideGl, changeWorstOutside - medianOutside);
            ++changes;
        }
    }
    std::sort(usual.begin(), usual.end());
    state.counters["worst_frame_ms"] = worst;
    state.counters["usual_frame_ms"] = usual.empty() ? 0.0 : usual[usual.size() / 2];
    state.counters["worst_rise_ms"] = rise;
    state.counters["changes"] = changes;
    const std::string what = std::string(windowed ? "window q2" : "headless") +
                             (grid ? ", grid " + std::to_string(grid) + " m" : ", data grid");
    state.SetLabel(what + ", worst in " + worstAt);
    state.counters["worst_frame_cpu_ms"] = worstCpu;
    state.counters["frames_over_16ms"] = over;
    std::printf("%s: worst chunk-change frame %.1f ms (usual frame %.1f ms), in %s; worst thread CPU %.1f ms, in %s; "
                "%d of %d frames over 16 ms\n",
                what.c_str(), worst, usual.empty() ? 0.0 : usual[usual.size() / 2], worstAt.c_str(), worstCpu,
                worstCpuAt.c_str(), over, frames);
    if (windowed) {
        std::sort(usualOutsideGl.begin(), usualOutsideGl.end());
        const double usualOutside = usualOutsideGl.empty() ? 0.0 : usualOutsideGl[usualOutsideGl.size() / 2];
        state.counters["worst_outside_render_cpu_ms"] = worstOutsideGl;
        state.counters["worst_rise_outside_render_cpu_ms"] = riseOutsideGl;
        std::printf("%s: thread CPU outside the render pass: worst chunk-change frame %.1f ms (usual frame %.1f ms), "
                    "worst rise over its view's usual frame %.1f ms\n",
                    what.c_str(), worstOutsideGl, usualOutside, riseOutsideGl);
    }
    e.reset();
    lj::Display::close();
}
BENCHMARK(BM_ChunkChange)
    ->Args({0, 0})
    ->Args({4, 0})
    ->Args({0, 1})
    ->Args({4, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The work a chunk's terrain gives the worker threads, stage by stage (argument 0: the
// terrain grid in metres; 1: 0 builds the mesh, 1 cuts it into tiles, 2 builds its
// collision tree).
void BM_TerrainWork(benchmark::State& state) {
    const w::Chunk& c = worldOnGrid(static_cast<int>(state.range(0))).chunks[0];
    const w::TerrainSampler terrain(c);
    const w::MeshData mesh = w::buildTerrainMesh(terrain);
    for (auto _ : state) {
        switch (state.range(1)) {
            case 0: benchmark::DoNotOptimize(w::buildTerrainMesh(terrain)); break;
            case 1: benchmark::DoNotOptimize(w::splitIntoTiles(mesh, 256.f)); break;
            default: {
                lj::CollisionMesh m;
                m.vertices = mesh.positions;
                m.indices = mesh.indices;
                benchmark::DoNotOptimize(m.Prepare());
            }
        }
    }
    state.counters["triangles"] = static_cast<double>(mesh.triangleCount());
}
BENCHMARK(BM_TerrainWork)->ArgsProduct({{16, 4}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// What the ground costs to draw from the road at each quality level: its draw distance
// (350 m to 1.2 km) decides how many of the chunk's tiles are drawn.
void BM_GroundDrawn(benchmark::State& state) {
    lj::Debug::setQuiet(true);
    if (!openWindow()) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    auto& e = lj::Engine::instance();
    e.reset();
    lj::QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
    lj::content::registerChunkScenes(w::sharedWorld());
    const w::Chunk& c = w::sharedWorld().chunks[static_cast<size_t>(state.range(1))];
    lj::SceneManager::LoadScene(c.name, lj::LoadSceneMode::Additive);
    lj::SceneManager::applyPending();
    standOnTheRoad(c);
    e.frame(0.02f);
    for (auto _ : state) e.frame(0.02f);
    const auto& st = lj::RenderSystem::instance().stats();
    state.counters["triangles"] = st.triangles;
    state.counters["draw_calls"] = st.drawCalls;
    state.SetLabel(c.name + ", draw distance " + std::to_string(static_cast<int>(lj::QualitySettings::current().drawDistance)) + " m");
    e.reset();
    lj::Display::close();
}
BENCHMARK(BM_GroundDrawn)->ArgsProduct({{0, 1, 2, 3}, {0, 8}})->Iterations(5)->Unit(benchmark::kMillisecond);

// The trip's frame in a window at 1280 x 720 at each quality level: the bus driving out of
// Jakarta, the city's densest streets, with the sky, the HUD and the shadows as a player
// sees them (the GPU is this machine's software one). Frames per second, and what the
// last frame drew.
void BM_TripFrame(benchmark::State& state) {
    lj::Debug::setQuiet(true);
    if (!openWindow()) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    auto& e = lj::Engine::instance();
    e.reset();
    lj::Ads::setBackend(std::make_shared<lj::ScriptedAds>());
    lj::content::registerScenes();
    lj::SceneManager::LoadScene("Play");
    lj::SceneManager::applyPending();
    e.advance(5.5f, 1.f / 20.f);  // the first chunk arrives and the screen clears
    // After the trip has read the stored choice of graphics.
    lj::QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
    lj::VirtualInput::SetAxis("Vertical", 0.6f);
    e.advance(3.f, 1.f / 20.f);
    auto& rs = lj::RenderSystem::instance();
    for (auto _ : state) {
        e.frame(1.f / 60.f);
        glFinish();  // the frame is done only when the software GPU has drawn it
    }
    // LJ_SCREENSHOT_DIR=DIR: the last frame as DIR/trip-quality-N.png, to judge the haze.
    if (const char* dir = std::getenv("LJ_SCREENSHOT_DIR"))
        lj::ScreenCapture::WritePng(std::string(dir) + "/trip-quality-" + std::to_string(state.range(0)) + ".png",
                                    lj::ScreenCapture::ReadScreen());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = rs.stats().triangles;
    state.counters["draw_calls"] = rs.stats().drawCalls;
    state.SetLabel("quality " + std::to_string(lj::QualitySettings::GetQualityLevel()) + ", draw distance " +
                   std::to_string(static_cast<int>(lj::QualitySettings::current().drawDistance)) + " m");
    lj::VirtualInput::SetAxis("Vertical", 0.f);
    e.reset();
    lj::Display::close();
}
BENCHMARK(BM_TripFrame)->DenseRange(0, 3)->Iterations(120)->UseRealTime()->Unit(benchmark::kMillisecond);

// The windowed frame in the densest town with High traffic: the bus under the autopilot
// on Jakarta's streets (Terrain2, the chunk with the most objects), 1280 x 720 at quality
// 2, the chase view with the HUD. Reports our CPU side of the drawing step: its wall time
// less the time the main thread spent inside the GL driver's calls (support/GlClock.h
// times each one), less the timer's own cost per call; so culling, sorting, batching,
// the instance and uniform uploads' preparation and the UI's draw list, but not the
// software GPU's vertex work inside a draw call. Beside it: draw calls, instanced runs,
// triangles, frames per second (each frame finished with glFinish), and the headless
// parts of the same frames apart: the components' FixedUpdate (the traffic's brains and
// drives), the physics world's steps, and Update to LateUpdate.
//
//   LJ_SCREENSHOT_DIR=DIR bench_scenes --benchmark_filter=BM_TownFrame  also saves the
//                                        last frame as DIR/town-frame.png
//   LJ_TOWN_FRAMES=N                     times N frames (120 unless told)
void BM_TownFrame(benchmark::State& state) {
    lj::Debug::setQuiet(true);
    if (!openWindow()) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    auto& e = lj::Engine::instance();
    e.reset();
    const std::string dir = (std::filesystem::temp_directory_path() / "lintasjawa-bench-town-frame").string();
    std::filesystem::remove_all(dir);
    lj::PersistentStore::Open(dir);
    lj::Ads::setBackend(std::make_shared<lj::ScriptedAds>());
    lj::content::registerScenes();
    lj::Random::InitState(2026);  // the same traffic every run
    lj::app::AutopilotTrip pilot("Jakarta", "Bandung");
    std::string why;
    if (!pilot.prepare(why, true)) {
        state.SkipWithError(why.c_str());
        return;
    }
    lj::PersistentStore::SetString(Keys::Traffic, "High");  // as the settings menu writes it
    lj::SceneManager::LoadScene("Play");
    lj::SceneManager::applyPending();
    std::ostringstream out, err;
    bool over = false;
    auto drive = [&](float seconds, float dt) {
        for (float t = 0.f; t < seconds && !over; t += dt) {
            e.frame(dt);
            over = pilot.afterFrame(out, err).has_value();
        }
    };
    // The first chunk and the traffic around the bus, drawn small to be quick about it.
    lj::QualitySettings::SetQualityLevel(0);
    drive(8.f, 1.f / 20.f);
    lj::QualitySettings::SetQualityLevel(2);
    drive(1.f, 1.f / 20.f);
    glFinish();
    glclock::install();
    drive(0.25f, 1.f / 60.f);  // every entry point of the frame resolved
    glclock::uninstall();
    glclock::install();
    const double overheadNs = glclock::overheadNsPerCall();
    auto& rs = lj::RenderSystem::instance();
    struct Sample {
        double ours, gl, render, fixed, physics, update, collect, cull, drawList, scene;
        long calls;
    };
    std::vector<Sample> samples;
    std::vector<lj::GameObject*> cars;
    double carsAlive = 0.0;
    lj::RenderSystem::Stats last;
    std::vector<glclock::Entry> lastEntries;  // one frame's calls by entry point
    using Clock = std::chrono::steady_clock;
    Clock::duration wall{};
    // LJ_TOWN_FRAMES=N times N frames instead (a profile wants more).
    const int frames = std::getenv("LJ_TOWN_FRAMES") ? std::max(1, std::atoi(std::getenv("LJ_TOWN_FRAMES"))) : 120;
    for (auto _ : state) {
        for (int i = 0; i < frames && !over; ++i) {
            glclock::clear();
            const auto t0 = Clock::now();
            e.frame(1.f / 60.f);
            glFinish();  // the frame is done only when the software GPU has drawn it
            wall += Clock::now() - t0;
            over = pilot.afterFrame(out, err).has_value();
            const lj::FrameTimes& ft = lj::lastFrameTimes();
            const glclock::Span gl = glclock::between(ft.renderStart, ft.renderEnd);
            const double timer = static_cast<double>(gl.calls) * overheadNs * 1e-6;
            // The 3-D passes alone (the render system's own call), the rest of the step being the UI's.
            const lj::RenderSystem::Stats& st = rs.stats();
            const glclock::Span sceneGl = glclock::between(st.began, st.ended);
            const double sceneMs = std::chrono::duration<double, std::milli>(st.ended - st.began).count();
            const double sceneOurs =
                std::max(0.0, sceneMs - sceneGl.ms - static_cast<double>(sceneGl.calls) * overheadNs * 1e-6);
            samples.push_back({std::max(0.0, ft.renderMs - gl.ms - timer), gl.ms, ft.renderMs, ft.fixedUpdateMs,
                               ft.physicsMs, ft.updateMs, st.collectMs, st.cullMs, st.drawListMs, sceneOurs, gl.calls});
            lj::GameObject::FindGameObjectsWithTag("Car", cars);
            carsAlive += static_cast<double>(cars.size());
            last = rs.stats();
            if (i == 60) lastEntries = glclock::byEntry(ft.renderStart, ft.renderEnd);
        }
    }
    glclock::uninstall();
    if (samples.empty()) {
        state.SkipWithError("the trip ended before any frame was timed");
        return;
    }
    std::string chunk = "?";
    if (lj::GameObject* bus = lj::GameObject::FindWithTag("Player")) {
        const lj::Vector3 p = bus->transform().position();
        for (const w::Chunk& c : w::sharedWorld().chunks)
            if (p.x >= c.region.minX && p.x <= c.region.maxX && p.z >= c.region.minZ && p.z <= c.region.maxZ) chunk = c.name;
    }
    if (const char* shots = std::getenv("LJ_SCREENSHOT_DIR"))
        lj::ScreenCapture::WritePng(std::string(shots) + "/town-frame.png", lj::ScreenCapture::ReadScreen());
    auto median = [&](double Sample::*field, double at = 0.5) {
        std::vector<double> v;
        for (const Sample& s : samples) v.push_back(s.*field);
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(at * static_cast<double>(v.size() - 1)))];
    };
    const double n = static_cast<double>(samples.size());
    long calls = 0;
    for (const Sample& s : samples) calls += s.calls;
    state.counters["ours_ms"] = median(&Sample::ours);
    state.counters["ours_p90_ms"] = median(&Sample::ours, 0.9);
    state.counters["driver_ms"] = median(&Sample::gl);
    state.counters["render_step_ms"] = median(&Sample::render);
    state.counters["scene_ours_ms"] = median(&Sample::scene);
    state.counters["collect_ms"] = median(&Sample::collect);
    state.counters["cull_ms"] = median(&Sample::cull);
    state.counters["draw_list_ms"] = median(&Sample::drawList);
    state.counters["renderers"] = last.renderers;
    state.counters["gl_calls"] = static_cast<double>(calls) / n;
    state.counters["fixed_update_ms"] = median(&Sample::fixed);
    state.counters["physics_ms"] = median(&Sample::physics);
    state.counters["update_ms"] = median(&Sample::update);
    state.counters["fps"] = n / std::chrono::duration<double>(wall).count();
    state.counters["draws"] = last.drawCalls;
    state.counters["instanced_runs"] = last.instancedRuns;
    state.counters["instances"] = last.instances;
    state.counters["triangles"] = last.triangles;
    state.counters["visible"] = last.visibleRenderers;
    state.counters["cars"] = carsAlive / n;
    state.SetLabel("bus in " + chunk + ", High traffic, quality 2, 1280 x 720");
    std::printf("town frame (%s): our CPU side %.2f ms (p90 %.2f), in the driver %.2f ms over %.0f calls "
                "(timer %.0f ns a call taken off ours); %d draws, %d instanced runs of %d renderers, %.1f k "
                "triangles, %.1f fps; FixedUpdate %.2f ms, physics %.2f ms, Update to LateUpdate %.2f ms; %.0f cars\n",
                chunk.c_str(), median(&Sample::ours), median(&Sample::ours, 0.9), median(&Sample::gl),
                static_cast<double>(calls) / n, overheadNs, last.drawCalls, last.instancedRuns, last.instances,
                last.triangles / 1000.0, n / std::chrono::duration<double>(wall).count(), median(&Sample::fixed),
                median(&Sample::physics), median(&Sample::update), carsAlive / n);
    std::printf("of ours: the 3-D passes %.2f ms (%d renderers' matrices and boxes %.2f ms, culls %.2f ms, draw lists "
                "%.2f ms), the UI the rest\n",
                median(&Sample::scene), last.renderers, median(&Sample::collect), median(&Sample::cull),
                median(&Sample::drawList));
    std::printf("one frame's GL calls:");
    for (size_t i = 0; i < lastEntries.size() && i < 10; ++i)
        std::printf(" %s %ld (%.2f ms)", lastEntries[i].name.c_str(), lastEntries[i].span.calls, lastEntries[i].span.ms);
    std::printf("\n");
    e.reset();
    lj::PersistentStore::Close();
    lj::Display::close();
}
BENCHMARK(BM_TownFrame)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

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

// A bus waiting at the red light of Semarang's junction on the coast road, seen from
// behind and above: the poles, lamps, stop lines, zebras and kerb corners.
void junctionShot(const std::string& dir) {
    auto& e = lj::Engine::instance();
    e.reset();
    lj::content::registerScenes();
    auto op = lj::SceneManager::LoadSceneAsync("Terrain5", lj::LoadSceneMode::Additive);
    while (!op->isDone()) e.frame(1.f / 20.f);
    const w::Chunk* c = w::sharedWorld().chunk("Terrain5");
    if (!c) return;
    const auto xs = w::intersectionsOf(*c);
    const auto x = std::find_if(xs.begin(), xs.end(), [](const w::Intersection& i) { return i.id == "Semarang"; });
    if (x == xs.end()) return;
    size_t from = 0;  // the approach from the west
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(x->approaches[i].direction - 90.f) < std::abs(x->approaches[from].direction - 90.f)) from = i;
    const w::Approach& a = x->approaches[from];
    const w::Road* r = c->road(a.road);
    if (!r) return;
    const lj::Vector3 travel = a.travel();
    const lj::Vector3 bus = r->lanePoint(a.s + (a.incomingForward ? -17.f : 17.f), a.incomingForward, r->lanes - 1);
    const auto& cat = lj::content::vehicleCatalogue();
    lj::Instantiate(lj::content::vehiclePrefab(cat[0]), bus + lj::Vector3(0.f, 0.3f, 0.f),
                    lj::Quaternion::Euler(0.f, a.direction, 0.f));
    if (lj::GameObject* j = lj::GameObject::Find("Perempatan Semarang"))
        if (auto* p = j->GetComponent<lj::Perempatan>()) p->timer = 10.f * static_cast<float>((from + 1) % 4) + 1.f;
    lj::GameObject& sunGo = lj::GameObject::Create("Matahari");
    sunGo.transform().setEulerAngles({45.f, 200.f, 0.f});
    auto& sun = sunGo.AddComponent<lj::Light>();
    sun.type = lj::LightType::Directional;
    sun.shadows = true;
    sun.intensity = 1.1f;
    lj::RenderSettings::skybox = lj::Skies::Day();
    lj::GameObject& camGo = lj::GameObject::Create("Kamera");
    camGo.setTag("MainCamera");
    const lj::Vector3 side = lj::Vector3(travel.z, 0.f, -travel.x);  // the driver's right
    camGo.transform().setPosition(bus - travel * 12.f + side * 7.f + lj::Vector3(0.f, 4.5f, 0.f));
    camGo.transform().LookAt(x->centre - travel * 9.f + lj::Vector3(0.f, 2.5f, 0.f));
    camGo.AddComponent<lj::Camera>().fieldOfView = 60.f;
    e.advance(2.f, 1.f / 20.f);
    shot(dir, "junction.png");
}

// Busy traffic in one chunk, seeded: the trip's car pools, the chunk with its "High" group
// on, and a standing bus (the player the traffic sees) at `bus`, facing `busYaw`; the
// traffic runs `settle` seconds, then the camera at `eye` looks at `target`.
struct TrafficView {
    const char* chunk;
    lj::Vector3 bus;
    float busYaw = 0.f;
    bool busShown = true;
    float settle = 25.f;
    lj::Vector3 eye, target;
    float fov = 55.f;
    lj::Vector3 sunEuler{50.f, 200.f, 0.f};
};

void trafficShot(const std::string& dir, const std::string& name, const TrafficView& v) {
    auto& e = lj::Engine::instance();
    e.reset();
    lj::Random::InitState(2026);
    lj::content::registerScenes();
    {
        lj::ConstructionBatch batch;  // the registry reads its pools once they are filled in
        lj::content::buildTrafficPools("High");
    }
    auto op = lj::SceneManager::LoadSceneAsync(v.chunk, lj::LoadSceneMode::Additive);
    while (!op->isDone()) e.frame(1.f / 20.f);
    // The trip's choice, as the settings would have made it: "High".
    lj::GameObject& low = lj::GameObject::Create("TrafficLow");
    lj::GameObject& medium = lj::GameObject::Create("TrafficMedium");
    lj::GameObject& high = lj::GameObject::Create("TrafficHight");
    low.SetActive(false);
    medium.SetActive(false);
    for (auto& go : e.objects())
        if (auto* d = go->GetComponent<lj::TrafficDensity>()) {
            d->tripLow = low;
            d->tripMedium = medium;
            d->tripHigh = high;
        }
    if (v.busShown) {
        const auto& cat = lj::content::vehicleCatalogue();
        lj::GameObject* bus = lj::Instantiate(lj::content::vehiclePrefab(cat[0]), v.bus + lj::Vector3(0.f, 0.3f, 0.f),
                                              lj::Quaternion::Euler(0.f, v.busYaw, 0.f));
        if (bus) bus->setTag("Player");
    } else {
        lj::GameObject& p = lj::GameObject::Create("Penonton");
        p.setTag("Player");
        p.transform().setPosition(v.bus);
    }
    lj::GameObject& sunGo = lj::GameObject::Create("Matahari");
    sunGo.transform().setEulerAngles(v.sunEuler);
    auto& sun = sunGo.AddComponent<lj::Light>();
    sun.type = lj::LightType::Directional;
    sun.shadows = true;
    sun.intensity = 1.1f;
    lj::RenderSettings::skybox = lj::Skies::Day();
    lj::GameObject& camGo = lj::GameObject::Create("Kamera");
    camGo.setTag("MainCamera");
    camGo.transform().setPosition(v.eye);
    camGo.transform().LookAt(v.target);
    camGo.AddComponent<lj::Camera>().fieldOfView = v.fov;
    if (const char* every = std::getenv("LJ_TRAFFIC_SHOT_EVERY")) {  // a series, to choose the moment
        const float step = std::strtof(every, nullptr);
        for (float t = step; t <= v.settle + 1e-3f && step > 0.f; t += step) {
            e.advance(step, 1.f / 25.f);
            shot(dir, std::to_string(static_cast<int>(t)) + "-" + name);
        }
        return;
    }
    e.advance(v.settle, 1.f / 25.f);
    shot(dir, name);
}

int trafficShots(const std::string& dir) {
    const w::Chunk* c = w::sharedWorld().chunk("Terrain5");
    if (!c) return 1;
    const auto xs = w::intersectionsOf(*c);
    const auto x = std::find_if(xs.begin(), xs.end(), [](const w::Intersection& i) { return i.id == "Semarang"; });
    if (x == xs.end()) return 1;
    size_t from = 0;  // the approach from the west, where the bus queues
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(x->approaches[i].direction - 90.f) < std::abs(x->approaches[from].direction - 90.f)) from = i;
    const w::Approach& a = x->approaches[from];
    const w::Road* r = c->road(a.road);
    if (!r) return 1;
    const lj::Vector3 travel = a.travel();
    const lj::Vector3 side = lj::Vector3(travel.z, 0.f, -travel.x);  // the bus driver's right
    TrafficView j;
    j.chunk = "Terrain5";
    j.bus = r->lanePoint(a.s + (a.incomingForward ? -4.f : 4.f), a.incomingForward, r->lanes - 1);
    j.busYaw = a.direction;
    j.settle = 30.f;
    j.eye = x->centre - travel * 40.f + side * 16.f + lj::Vector3(0.f, 13.f, 0.f);
    j.target = x->centre + travel * 6.f - side * 6.f;
    if (!std::getenv("LJ_TRAFFIC_SHOT_COAST_ONLY")) trafficShot(dir, "junction-traffic.png", j);

    // The coast road west of Cirebon, where it bends north-east: two lanes each way, the sea
    // beyond the fields.
    TrafficView coast;
    coast.chunk = "Terrain3";
    coast.busShown = false;
    coast.bus = {2576.f, 5.f, 755.f};
    coast.eye = {2575.5f, 9.f, 755.f};
    coast.target = {2645.f, 2.f, 799.f};
    coast.fov = 60.f;
    coast.settle = 8.f;
    coast.sunEuler = {45.f, 160.f, 0.f};
    trafficShot(dir, "north-coast-traffic.png", coast);
    return 0;
}

// People crossing the zebra in front of the traffic waiting at Semarang's red light, seen
// from the junction: a bus, a car and motorbikes at the stop line, walkers on the zebra.
void zebraShot(const std::string& dir) {
    auto& e = lj::Engine::instance();
    e.reset();
    lj::content::registerScenes();
    auto op = lj::SceneManager::LoadSceneAsync("Terrain5", lj::LoadSceneMode::Additive);
    while (!op->isDone()) e.frame(1.f / 20.f);
    const w::Chunk* c = w::sharedWorld().chunk("Terrain5");
    if (!c) return;
    const auto xs = w::intersectionsOf(*c);
    const auto x = std::find_if(xs.begin(), xs.end(), [](const w::Intersection& i) { return i.id == "Semarang"; });
    if (x == xs.end()) return;
    size_t from = 0;  // the approach from the west
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(x->approaches[i].direction - 90.f) < std::abs(x->approaches[from].direction - 90.f)) from = i;
    const w::Approach& a = x->approaches[from];
    const w::Road* r = c->road(a.road);
    if (!r) return;
    const lj::Vector3 travel = a.travel();
    const float back = a.incomingForward ? -1.f : 1.f;  // arc length per metre away from the junction
    const lj::Quaternion facing = lj::Quaternion::Euler(0.f, a.direction, 0.f);
    // The traffic waiting at the line: the bus at the kerb, a car beside it, motorbikes in front.
    const auto& cat = lj::content::vehicleCatalogue();
    const lj::Vector3 bus = r->lanePoint(a.s + back * 9.f, a.incomingForward, r->lanes - 1);
    lj::Instantiate(lj::content::vehiclePrefab(cat[0]), bus + lj::Vector3(0.f, 0.3f, 0.f), facing);
    const auto cars = lj::content::trafficCarTemplates();
    auto kindAt = [&](const char* kind) -> const lj::Prefab* {
        for (const auto& t : cars)
            if (lj::content::trafficCarKind(t.label).find(kind) != std::string::npos) return &t.prefab;
        return cars.empty() ? nullptr : &cars.front().prefab;
    };
    if (const lj::Prefab* p = kindAt("Angkot"))
        lj::Instantiate(*p, r->lanePoint(a.s + back * 4.f, a.incomingForward, 0) + lj::Vector3(0.f, 0.3f, 0.f), facing);
    if (const lj::Prefab* p = kindAt("Motor"))
        for (float k : {-0.6f, 0.6f})
            lj::Instantiate(*p, r->lanePoint(a.s + back * 1.5f, a.incomingForward, 0) + lj::Vector3(travel.z * k, 0.3f, -travel.x * k),
                            facing);
    // The lights: this approach's red has just begun, with time for the walkers.
    lj::Perempatan* lights = nullptr;
    if (lj::GameObject* j = lj::GameObject::Find("Perempatan Semarang")) lights = j->GetComponent<lj::Perempatan>();
    if (lights) lights->timer = from == 3 ? 0.2f : 10.f * static_cast<float>(from + 1) + 0.2f;
    lj::GameObject& sunGo = lj::GameObject::Create("Matahari");
    sunGo.transform().setEulerAngles({50.f, 160.f, 0.f});
    auto& sun = sunGo.AddComponent<lj::Light>();
    sun.type = lj::LightType::Directional;
    sun.shadows = true;
    sun.intensity = 1.1f;
    lj::RenderSettings::skybox = lj::Skies::Day();
    // Until most of the arm's walkers are out on the zebra.
    lj::Penyeberangan* zebra = nullptr;
    for (auto& go : e.objects())
        if (auto* z = go->GetComponent<lj::Penyeberangan>(); z && z->lampu.get() == lights && z->jalur == static_cast<int>(from) + 1)
            zebra = z;
    for (int i = 0; i < 20 * 25 && zebra; ++i) {
        e.frame(1.f / 20.f);
        int out = 0;
        for (const auto& m : zebra->walkers) {
            const float along = m ? zebra->Along(m->transform().position()) : -1.f;
            if (along > 3.f && along < lj::Vector3::Distance(zebra->kerbA, zebra->kerbB) - 3.f) ++out;
        }
        if (out >= 3) break;
    }
    lj::GameObject& camGo = lj::GameObject::Create("Kamera");
    camGo.setTag("MainCamera");
    const lj::Vector3 side(travel.z, 0.f, -travel.x);  // the incoming driver's right
    camGo.transform().setPosition(x->centre + travel * 2.f + side * 6.f + lj::Vector3(0.f, 4.5f, 0.f));
    camGo.transform().LookAt(x->centre - travel * 15.f - side * 2.f + lj::Vector3(0.f, 0.5f, 0.f));
    camGo.AddComponent<lj::Camera>().fieldOfView = 55.f;
    e.frame(1.f / 20.f);
    shot(dir, "zebra-crossing.png");
}

// A bus riding the ferry across the river east of Cirebon, seen from over the water on
// the sea's side: the ferry half way, the shut bridge and the other ferry behind.
void ferryShot(const std::string& dir) {
    auto& e = lj::Engine::instance();
    e.reset();
    lj::content::registerScenes();
    auto op = lj::SceneManager::LoadSceneAsync("Terrain3", lj::LoadSceneMode::Additive);
    while (!op->isDone()) e.frame(1.f / 20.f);
    const w::Chunk* c = w::sharedWorld().chunk("Terrain3");
    if (!c || w::riversOf(*c).empty()) return;
    const w::River r = w::riversOf(*c).front();
    lj::GameObject* ferry = lj::GameObject::Find("Kapal Terrain3/kapal0");
    if (!ferry) return;
    const lj::Vector3 fwd = ferry->transform().forward();
    const auto& cat = lj::content::vehicleCatalogue();
    lj::GameObject* bus = lj::Instantiate(lj::content::vehiclePrefab(cat[0]), ferry->transform().position() + fwd * 3.f +
                                                                                  lj::Vector3(0.f, 0.3f, 0.f),
                                          ferry->transform().rotation());
    if (!bus) return;
    e.advance(1.f, 1.f / 20.f);  // settled on the deck
    // As the go button does: the bus rides with the ferry, carried.
    bus->transform().SetParent(&ferry->transform(), true);
    if (auto* body = bus->GetComponent<lj::Rigidbody>()) body->setIsKinematic(true);
    if (auto* m = ferry->GetComponent<lj::WaypointMover>()) m->setEnabled(true);
    lj::GameObject& sunGo = lj::GameObject::Create("Matahari");
    sunGo.transform().setEulerAngles({40.f, 160.f, 0.f});
    auto& sun = sunGo.AddComponent<lj::Light>();
    sun.type = lj::LightType::Directional;
    sun.shadows = true;
    sun.intensity = 1.1f;
    lj::RenderSettings::skybox = lj::Skies::Day();
    lj::GameObject& camGo = lj::GameObject::Create("Kamera");
    camGo.setTag("MainCamera");
    camGo.AddComponent<lj::Camera>().fieldOfView = 55.f;
    e.advance(9.f, 1.f / 20.f);  // out on the water
    const lj::Vector3 at = ferry->transform().position();
    camGo.transform().setPosition(r.at(r.acrossOf(at.x, at.z) - 30.f, r.ferrySide + 34.f, r.centre.y + 15.f));
    camGo.transform().LookAt(at + lj::Vector3(0.f, 1.f, 0.f) - r.left * 3.f);
    shot(dir, "ferry-crossing.png");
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
    // dashboard on the screen, the bus lighting the road) and the driver's seat. The trip's
    // clock owns the sky and the light each step, so the night comes from turning the clock
    // to 21:00: a sky set by hand would be put back to the day's at the next step, and the
    // street lamps light only when the clock says it is dark.
    if (lj::GameObject* c = lj::GameObject::Find("Ciclo")) {
        if (auto* ciclo = c->GetComponent<lj::Ciclo>()) {
            ciclo->HoraAtual = 21;
            ciclo->MinutoAtual = 0;
        }
    }
    e.advance(0.1f, 1.f / 20.f);  // the clock's next step puts up the night sky
    if (lj::GameObject* sun = lj::GameObject::Find("Matahari")) {
        if (auto* sl = sun->GetComponent<lj::SkyLight>()) sl->Settle();  // no easing in over the shot
    }
    auto* gm = lj::GameObject::Find("GameManager")->GetComponent<GameManager>();
    gm->TombolLampuUtama();
    gm->TombolLampuHazard();
    cc->CameraFollow();
    e.advance(1.25f, 1.f / 20.f);  // into a lit half of the blink
    shot(dir, "dashboard-night.png");
    // Drop back from the slow truck ahead, which would fill the windscreen otherwise.
    lj::VirtualInput::SetAxis("Vertical", -1.f);
    e.advance(1.5f, 1.f / 20.f);
    lj::VirtualInput::SetAxis("Vertical", 0.f);
    cc->CameraSopir();
    e.advance(0.4f, 1.f / 20.f);
    shot(dir, "dashboard-night-driver.png");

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

    // The minibus at the kerb with its angkot door open and the strobe bar flashing.
    lj::Engine::instance().reset();
    lj::content::registerScenes();
    auto op2 = lj::SceneManager::LoadSceneAsync("Terrain2", lj::LoadSceneMode::Additive);
    while (!op2->isDone()) e.frame(1.f / 20.f);
    lj::GameObject* mini = lj::Instantiate(lj::content::vehiclePrefab(cat[0]), m + lj::Vector3(0.f, 0.3f, 0.f),
                                           lj::Quaternion::Euler(0.f, 180.f, 0.f));
    lj::GameObject& sun2 = lj::GameObject::Create("Matahari");
    sun2.transform().setEulerAngles({40.f, 250.f, 0.f});
    auto& s2 = sun2.AddComponent<lj::Light>();
    s2.type = lj::LightType::Directional;
    s2.shadows = true;
    s2.intensity = 1.1f;
    lj::RenderSettings::skybox = lj::Skies::Day();
    lj::GameObject& cam2 = lj::GameObject::Create("Kamera");
    cam2.setTag("MainCamera");
    cam2.transform().setPosition(m + lj::Vector3(7.5f, 3.2f, -7.5f));
    cam2.transform().LookAt(m + lj::Vector3(0.f, 1.3f, -1.5f));
    cam2.AddComponent<lj::Camera>().fieldOfView = 55.f;
    e.advance(1.f, 1.f / 20.f);
    if (auto* door = mini->GetComponentInChildren<PintuAngkot>()) door->BukaPintu1();
    if (auto* vm = mini->GetComponent<VehicleManager>()) vm->Strobe(true);
    e.advance(2.5f, 1.f / 20.f);
    shot(dir, "minibus-doors.png");
    junctionShot(dir);
    lj::Engine::instance().reset();
    lj::Display::close();
    return 0;
}

}  // namespace

// One picture alone, on an offscreen 1280 x 720 display at the highest quality.
template <class Shot>
int aloneOnADisplay(Shot&& make) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    lj::DisplayOptions o;
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    o.hidden = true;
    if (!lj::Display::open(o)) return 1;
    lj::QualitySettings::SetQualityLevel(3);
    const int rc = make();
    lj::Engine::instance().reset();
    lj::Display::close();
    return rc;
}

int main(int argc, char** argv) {
    // LJ_JUNCTION_SHOT_DIR, LJ_FERRY_SHOT_DIR, LJ_ZEBRA_SHOT_DIR, LJ_TRAFFIC_SHOT_DIR=docs
    // bench_scenes  makes that picture (or the traffic's two) alone.
    const struct {
        const char* env;
        void (*shot)(const std::string&);
    } alone[] = {{"LJ_FERRY_SHOT_DIR", ferryShot}, {"LJ_JUNCTION_SHOT_DIR", junctionShot}, {"LJ_ZEBRA_SHOT_DIR", zebraShot}};
    for (const auto& a : alone)
        if (const char* dir = std::getenv(a.env))
            return aloneOnADisplay([&] {
                a.shot(dir);
                return 0;
            });
    if (const char* dir = std::getenv("LJ_TRAFFIC_SHOT_DIR")) return aloneOnADisplay([&] { return trafficShots(dir); });
    if (const char* dir = std::getenv("LJ_SCREENSHOT_DIR"))
        if (screenshots(dir) != 0 || screenshots(dir, 2400, 1080, false) != 0) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    lj::Engine::instance().reset();
    return 0;
}
