// How the world looks and what its looks cost: a frame of the densest town's street at
// 1280×720 offscreen (Mesa's software GL when there is no GPU), at quality levels 0, 2 and
// 3, with the surfaces plain and flat-shaded (detail 0, the look before the generated
// pictures) and with their pictures and relief (detail 1), so one run shows both.
//
//   bench_looks                         the benchmark
//   LJ_SCREENSHOT_DIR=docs bench_looks  also saves the town street, the town from afar, a kampung street, a
//                                       direction sign, the rice-terrace valley, the north coast
//                                       and the mountain pass
#include "content/Content.h"
#include "content/scenes/ChunkScenes.h"
#include "content/scenes/Looks.h"
#include "content/scenes/Volcanoes.h"
#include "content/world/RoadGraph.h"
#include "content/world/TownMesh.h"
#include "content/world/WorldLoader.h"
#include "platform/core/Core.h"
#include "platform/media/ScreenCapture.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

namespace w = lj::content::world;

bool openWindow() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    lj::DisplayOptions o;
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    o.hidden = true;
    return lj::Display::open(o);
}

// The chunk whose towns have the most buildings.
const w::Chunk& densestTownChunk() {
    const w::Chunk* best = &w::sharedWorld().chunks.front();
    int most = -1;
    for (const w::Chunk& c : w::sharedWorld().chunks) {
        int n = 0;
        for (const w::Town& t : c.towns) n += t.buildings;
        if (n > most) {
            most = n;
            best = &c;
        }
    }
    return *best;
}

struct View {
    lj::Vector3 eye, target;
};

// On the road nearest to `near`, in the outer lane, at a bus driver's height, looking
// along the road (or at `lookAt` when given).
View onTheRoad(const w::Chunk& c, lj::Vector2 near, float up = 2.6f, const lj::Vector3* lookAt = nullptr) {
    float best = std::numeric_limits<float>::infinity();
    const w::Road* road = nullptr;
    float at = 0.f;
    for (const w::Road& r : c.roads)
        for (float s = 20.f; s + 20.f < r.centre.length(); s += 5.f) {
            const lj::Vector3 p = r.centre.at(s);
            const float d = std::hypot(p.x - near.x, p.z - near.y);
            if (d < best) {
                best = d;
                road = &r;
                at = s;
            }
        }
    View v;
    if (!road) return {{near.x, 50.f, near.y}, {near.x + 10.f, 50.f, near.y}};
    v.eye = road->lanePoint(at, true, road->lanes - 1) + lj::Vector3(0.f, up, 0.f);
    v.target = lookAt ? *lookAt : road->centre.at(std::min(at + 60.f, road->centre.length())) + lj::Vector3(0.f, up * 0.6f, 0.f);
    return v;
}

// The chunk loaded alone, a day's sun, sky, haze and volcanoes, a camera at `v`.
void stage(const w::Chunk& c, const View& v, int quality, bool detail) {
    auto& e = lj::Engine::instance();
    e.reset();
    lj::QualitySettings::SetQualityLevel(quality);
    lj::content::setSurfaceDetail(detail);
    lj::content::registerScenes();
    auto op = lj::SceneManager::LoadSceneAsync(c.name, lj::LoadSceneMode::Additive);
    while (!op->isDone()) e.frame(1.f / 20.f);
    lj::GameObject& sunGo = lj::GameObject::Create("Matahari");
    sunGo.transform().setEulerAngles({50.f, 205.f, 0.f});
    auto& sun = sunGo.AddComponent<lj::Light>();
    sun.type = lj::LightType::Directional;
    sun.shadows = true;
    sun.color = lj::Color(1.f, 0.96f, 0.88f);
    sun.intensity = 1.1f;
    lj::RenderSettings::skybox = lj::Skies::Day();
    lj::RenderSettings::fog = true;
    lj::RenderSettings::fogMode = lj::FogMode::ExponentialSquared;
    lj::RenderSettings::fogDensity = 0.0016f;
    lj::content::showVolcanoesOnTheHorizon();
    lj::GameObject& camGo = lj::GameObject::Create("Kamera");
    camGo.setTag("MainCamera");
    camGo.transform().setPosition(v.eye);
    camGo.transform().LookAt(v.target);
    auto& cam = camGo.AddComponent<lj::Camera>();
    cam.fieldOfView = 60.f;
    cam.farClipPlane = 1500.f;
    e.advance(1.f, 1.f / 20.f);
}

void BM_TownStreetFrame(benchmark::State& state) {
    lj::Debug::setQuiet(true);
    if (!openWindow()) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    const w::Chunk& c = densestTownChunk();
    stage(c, onTheRoad(c, c.towns.front().centre), static_cast<int>(state.range(0)), state.range(1) != 0);
    auto& e = lj::Engine::instance();
    for (int i = 0; i < 5; ++i) e.frame(1.f / 60.f);
    int frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        e.frame(1.f / 60.f);
        ++frames;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto& st = lj::RenderSystem::instance().stats();
    state.counters["fps"] = s > 0.0 ? frames / s : 0.0;
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["triangles"] = st.triangles;
    state.SetLabel(c.name + (state.range(1) ? ", pictures and relief" : ", plain (flat-shaded)"));
    e.reset();
    lj::content::setSurfaceDetail(true);
    lj::Display::close();
}
BENCHMARK(BM_TownStreetFrame)
    ->ArgsProduct({{0, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void shot(const std::string& dir, const std::string& name) {
    lj::Engine::instance().frame(1.f / 30.f);
    lj::ScreenCapture::WritePng(dir + "/" + name, lj::ScreenCapture::ReadScreen());
}

// The road point nearest `near`, with its road: for views that turn from the road.
struct RoadSpot {
    const w::Road* road = nullptr;
    float s = 0.f;
};
RoadSpot nearestSpot(const w::Chunk& c, lj::Vector2 near) {
    RoadSpot best;
    float d = std::numeric_limits<float>::infinity();
    for (const w::Road& r : c.roads)
        for (float s = 20.f; s + 20.f < r.centre.length(); s += 5.f) {
            const lj::Vector3 p = r.centre.at(s);
            if (const float e = std::hypot(p.x - near.x, p.z - near.y); e < d) {
                d = e;
                best = {&r, s};
            }
        }
    return best;
}

int screenshots(const std::string& dir) {
    if (!openWindow()) return 1;
    const w::World& world = w::sharedWorld();
    // The densest town's street, turned towards its mosque.
    const w::Chunk& town = densestTownChunk();
    {
        const w::TerrainSampler t(town);
        const w::TownDetail detail = w::buildTownDetail(t);
        View v = onTheRoad(town, town.towns.front().centre);
        if (!detail.solids.empty()) {
            const lj::Vector3 mosque = detail.solids.front().centre;
            const RoadSpot sp = nearestSpot(town, {mosque.x, mosque.z});
            if (sp.road) {
                const lj::Vector3 p = sp.road->centre.at(std::max(0.f, sp.s - 45.f));
                v.eye = p + lj::Vector3(0.f, 3.f, 0.f);
                v.target = lj::Vector3::Lerp(sp.road->centre.at(sp.s + 40.f), mosque, 0.35f) + lj::Vector3(0.f, 5.f, 0.f);
            }
        }
        stage(town, v, 3, true);
        shot(dir, "town-street.png");
    }
    // The same town from a road outside it, 300 m and more from its middle: the houses in
    // their far version beyond the trees' detail distance, the nearer ones detailed.
    {
        const w::Town& tw = town.towns.front();
        View v;
        float best = std::numeric_limits<float>::infinity();
        for (const w::Road& r : town.roads)
            for (float s = 0.f; s <= r.centre.length(); s += 10.f) {
                const lj::Vector3 p = r.centre.at(s);
                const float d = std::hypot(p.x - tw.centre.x, p.z - tw.centre.y);
                const float off = std::fabs(d - (tw.radius + 160.f));
                if (d < 300.f || off >= best || !town.region.contains(p.x, p.z, -50.f)) continue;
                best = off;
                v.eye = p + lj::Vector3(0.f, 14.f, 0.f);
                v.target = lj::Vector3(tw.centre.x, p.y, tw.centre.y);
            }
        if (std::isfinite(best)) {
            stage(town, v, 3, true);
            shot(dir, "town-afar.png");
        }
    }
    // A kampung: the busiest town without tall buildings, along its street at a driver's
    // height, turned a little towards the houses on the left.
    {
        const w::Chunk* kampung = nullptr;
        const w::Town* kt = nullptr;
        for (const w::Chunk& c : world.chunks)
            for (const w::Town& t : c.towns)
                if (t.storeys <= 3 && (!kt || t.buildings > kt->buildings)) {
                    kampung = &c;
                    kt = &t;
                }
        if (kampung) {
            const RoadSpot sp = nearestSpot(*kampung, {kt->centre.x + kt->radius * 0.4f, kt->centre.y});
            if (sp.road) {
                View v;
                const lj::Vector3 tan = sp.road->centre.tangentAt(sp.s);
                v.eye = sp.road->lanePoint(sp.s, true, sp.road->lanes - 1) + lj::Vector3(0.f, 2.8f, 0.f);
                v.target = v.eye + tan * 40.f - w::rightOf(tan) * 14.f - lj::Vector3(0.f, 1.f, 0.f);
                stage(*kampung, v, 3, true);
                shot(dir, "kampung-street.png");
            }
        }
    }
    // A green direction sign by the road, seen as a driver comes up to it, in the sun.
    {
        const w::Chunk* at = nullptr;
        const w::Sign* sign = nullptr;
        for (const w::Chunk& c : world.chunks) {
            for (const w::Sign& sg : c.signs)
                // Two lines or more, its face towards the day's sun (whose light travels towards yaw 205).
                if (sg.kind == "arah" && std::count(sg.text.begin(), sg.text.end(), '\n') >= 1 &&
                    lj::Vector3::Dot(w::headingOf(sg.pose.yaw), w::headingOf(205.f)) < -0.3f) {
                    at = &c;
                    sign = &sg;
                    break;
                }
            if (sign) break;
        }
        if (sign) {
            // The reader comes towards the board's face.
            const lj::Vector3 face = w::headingOf(sign->pose.yaw), p = sign->pose.position;
            // From the road beside it, at a bus driver's height.
            const w::RoadHit road = w::closestPointOnRoad(*at, p);
            const lj::Vector3 kerb = road ? lj::Vector3::Lerp(road.point, p, 0.3f) : p;
            View v;
            v.eye = kerb + face * 30.f + lj::Vector3(0.f, 2.8f, 0.f);
            v.target = p + lj::Vector3(0.f, 2.6f, 0.f) - face * 8.f;
            stage(*at, v, 3, true);
            shot(dir, "direction-sign.png");
        }
    }
    // The rice field on the steepest ground, its terraces seen from above its upper edge,
    // over the farmer's hut nearest that edge.
    {
        const w::Chunk* rice = nullptr;
        View v;
        float bestRange = -1.f;
        for (const w::Chunk& c : world.chunks) {
            const w::TerrainSampler t(c);
            for (const w::RiceField& f : c.riceFields) {
                const lj::Vector3 fwd = w::headingOf(f.yaw), right = w::rightOf(fwd);
                float lo = std::numeric_limits<float>::infinity(), hi = -lo;
                lj::Vector3 top, bottom;
                for (int i = 0; i <= 8; ++i)
                    for (int j = 0; j <= 8; ++j) {
                        const lj::Vector3 p = lj::Vector3(f.centre.x, 0.f, f.centre.y) + right * (f.size.x * (i / 8.f - 0.5f)) +
                                              fwd * (f.size.y * (j / 8.f - 0.5f));
                        const float y = t.heightAt(p.x, p.z);
                        if (y > hi) hi = y, top = {p.x, y, p.z};
                        if (y < lo) lo = y, bottom = {p.x, y, p.z};
                    }
                if (hi - lo > bestRange) {
                    bestRange = hi - lo;
                    rice = &c;
                    // Down the slope and a little across it, towards the middle of the chunk, so
                    // the terraces' banks show in profile and the view stays on loaded ground.
                    const lj::Vector3 down = lj::Vector3(bottom.x - top.x, 0.f, bottom.z - top.z).normalized();
                    lj::Vector3 across = w::rightOf(down);
                    const lj::Vector3 mid((c.region.minX + c.region.maxX) * 0.5f, 0.f, (c.region.minZ + c.region.maxZ) * 0.5f);
                    if (lj::Vector3::Dot(across, mid - top) < 0.f) across = -across;
                    v.eye = top - down * 10.f + lj::Vector3(0.f, 18.f, 0.f);
                    v.target = top + (down * 0.85f + across * 0.35f) * 120.f + lj::Vector3(0.f, (lo - hi) * 0.6f, 0.f);
                    const lj::Vector3 fc(f.centre.x, 0.f, f.centre.y);
                    float nearest = std::numeric_limits<float>::infinity();
                    for (const w::Solid& hut : w::buildFarmHuts(t).solids) {
                        const lj::Vector3 q = hut.centre - fc;
                        if (std::fabs(lj::Vector3::Dot(q, right)) > f.size.x * 0.5f || std::fabs(lj::Vector3::Dot(q, fwd)) > f.size.y * 0.5f)
                            continue;  // another field's
                        const float d = std::hypot(hut.centre.x - top.x, hut.centre.z - top.z);
                        if (d >= nearest) continue;
                        nearest = d;
                        // A little up the slope and to the side of it, the hut in the foreground.
                        const lj::Vector3 eye = hut.centre - down * 17.f - across * 8.f;
                        v.eye = {eye.x, std::max(t.heightAt(eye.x, eye.z), hut.centre.y) + 7.f, eye.z};
                        v.target = hut.centre + (down * 0.9f + across * 0.3f) * 70.f + lj::Vector3(0.f, (lo - hi) * 0.35f - 6.f, 0.f);
                    }
                }
            }
        }
        if (rice) {
            stage(*rice, v, 3, true);
            shot(dir, "rice-valley.png");
        }
    }
    // The coast road out of town, looking out to sea.
    {
        const w::Chunk* coast = nullptr;
        RoadSpot at;
        float nearest = std::numeric_limits<float>::infinity();
        for (const w::Chunk& c : world.chunks) {
            if (!c.terrain.hasWater) continue;
            for (const w::Road& r : c.roads)
                for (float s = 30.f; s + 30.f < r.centre.length(); s += 10.f) {
                    const lj::Vector3 p = r.centre.at(s);
                    bool inTown = false;
                    for (const w::Town& t : c.towns) inTown = inTown || std::hypot(p.x - t.centre.x, p.z - t.centre.y) < t.radius + 80.f;
                    if (inTown) continue;
                    const float shore = c.terrain.waterZAt(p.x, c.region) - p.z;
                    if (shore > 0.f && shore < nearest) {
                        nearest = shore;
                        coast = &c;
                        at = {&r, s};
                    }
                }
        }
        if (coast) {
            View v;
            v.eye = at.road->centre.at(at.s) + lj::Vector3(0.f, 5.f, 0.f);
            v.target = v.eye + lj::Vector3(40.f, -5.f, 100.f);
            stage(*coast, v, 3, true);
            shot(dir, "north-coast.png");
        }
    }
    // The mountain pass, along the road where it heads most nearly at a volcano.
    if (const w::Chunk* pass = world.chunk("Terrain10")) {
        float bestDot = -2.f;
        View v;
        for (const w::Road& r : pass->roads)
            for (float s = 30.f; s + 80.f < r.centre.length(); s += 10.f) {
                const lj::Vector3 p = r.centre.at(s);
                for (const auto& vol : lj::content::javaVolcanoes()) {
                    lj::Vector3 to(vol.summit.x - p.x, 0.f, vol.summit.y - p.z);
                    if (to.magnitude() > 9000.f) continue;
                    to = to.normalized();
                    for (const float way : {1.f, -1.f}) {
                        lj::Vector3 tan = r.centre.tangentAt(s) * way;
                        tan.y = 0.f;
                        const float d = lj::Vector3::Dot(tan.normalized(), to);
                        if (d > bestDot) {
                            bestDot = d;
                            v.eye = r.lanePoint(s, way > 0.f, r.lanes - 1) + lj::Vector3(0.f, 3.f, 0.f);
                            v.target = v.eye + (tan.normalized() + to) * 50.f + lj::Vector3(0.f, 3.f, 0.f);
                        }
                    }
                }
            }
        stage(*pass, v, 3, true);
        shot(dir, "mountain-pass.png");
    }
    lj::Engine::instance().reset();
    lj::Display::close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* dir = std::getenv("LJ_SCREENSHOT_DIR")) return screenshots(dir);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
