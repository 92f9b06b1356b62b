// A town street drawn by the real renderer offscreen: with the generated pictures and
// relief its frame has more distinct colours and more edges than the same street with
// plain flat-shaded surfaces.
#include "content/Content.h"
#include "content/scenes/Looks.h"
#include "content/world/WorldLoader.h"
#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "support/Support.h"
#include "support/TripDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

using namespace lj;
namespace w = lj::content::world;

namespace {

struct Measure {
    size_t colours = 0;  // distinct colours at 5 bits a channel
    double edges = 0.0;  // share of pixels whose brightness steps by more than 4 %
};

class TownLook : public test::TripDisplayTest {
protected:
    static constexpr int kW = 320, kH = 180;
    TownLook() : TripDisplayTest(kW, kH) {}
    void TearDown() override {
        content::setSurfaceDetail(true);
        TripDisplayTest::TearDown();
    }

    // The chunk of Jakarta, a camera in the outer lane of the street nearest the town's
    // middle, looking along it, in the day's light.
    Measure street(bool detail) {
        Engine::instance().reset();
        content::setSurfaceDetail(detail);
        content::registerScenes();
        const w::Chunk* c = w::sharedWorld().chunk("Terrain2");
        EXPECT_TRUE(c);
        if (!c || c->towns.empty()) return {};
        auto op = SceneManager::LoadSceneAsync(c->name, LoadSceneMode::Additive);
        while (!op->isDone()) Engine::instance().frame(1.f / 20.f);
        const Vector2 mid = c->towns.front().centre;
        const w::Road* road = nullptr;
        float at = 0.f, best = std::numeric_limits<float>::infinity();
        for (const w::Road& r : c->roads)
            for (float s = 20.f; s + 80.f < r.centre.length(); s += 5.f) {
                const Vector3 p = r.centre.at(s);
                if (const float d = std::hypot(p.x - mid.x, p.z - mid.y); d < best) {
                    best = d;
                    road = &r;
                    at = s;
                }
            }
        EXPECT_TRUE(road);
        if (!road) return {};
        GameObject& sunGo = GameObject::Create("Matahari");
        sunGo.transform().setEulerAngles({50.f, 205.f, 0.f});
        auto& sun = sunGo.AddComponent<Light>();
        sun.type = LightType::Directional;
        sun.shadows = true;
        RenderSettings::skybox = Skies::Day();
        GameObject& camGo = GameObject::Create("Kamera");
        camGo.setTag("MainCamera");
        camGo.transform().setPosition(road->lanePoint(at, true, road->lanes - 1) + Vector3(0.f, 2.6f, 0.f));
        camGo.transform().LookAt(road->centre.at(at + 60.f) + Vector3(0.f, 1.5f, 0.f));
        camGo.AddComponent<Camera>().farClipPlane = 1500.f;
        Engine::instance().advance(0.5f, 1.f / 20.f);
        int w = 0, h = 0;
        const std::vector<uint8_t> px = RenderSystem::instance().readScreen(w, h);
        EXPECT_EQ(w, kW);
        if (w != kW || h != kH) return {};
        auto lum = [&](int x, int y) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4];
            return (0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]) / 255.0;
        };
        Measure m;
        std::set<uint32_t> colours;
        int stepped = 0;
        for (int y = 1; y < kH; ++y)
            for (int x = 1; x < kW; ++x) {
                const uint8_t* p = &px[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4];
                colours.insert((uint32_t(p[0]) >> 3) << 10 | (uint32_t(p[1]) >> 3) << 5 | (uint32_t(p[2]) >> 3));
                const double g = std::max(std::fabs(lum(x, y) - lum(x - 1, y)), std::fabs(lum(x, y) - lum(x, y - 1)));
                if (g > 0.04) ++stepped;
            }
        m.colours = colours.size();
        m.edges = static_cast<double>(stepped) / ((kW - 1) * (kH - 1));
        return m;
    }
};

TEST_F(TownLook, PicturesAndReliefGiveTheStreetMoreColoursAndEdgesThanFlatShading) {
    const Measure flat = street(false);
    const Measure detailed = street(true);
    ASSERT_GT(flat.colours, 0u);
    // A measure of the picture as a whole, not of one pixel: a third more colours and a
    // quarter more edges is far beyond what a moved shadow or a lamp could make.
    EXPECT_GT(static_cast<double>(detailed.colours), 1.33 * static_cast<double>(flat.colours))
        << flat.colours << " flat, " << detailed.colours << " with pictures";
    EXPECT_GT(detailed.edges, 1.25 * flat.edges) << flat.edges << " flat, " << detailed.edges << " with pictures";
}

}  // namespace
