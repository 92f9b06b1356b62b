// The trip as a player sees it, drawn by the real renderer on an offscreen GL context:
// sky above, road below, the bus in the chase view, and live pictures in the mirrors
// of the driver's view.
#include "camera/CameraController.h"
#include "content/Content.h"
#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/services/Ads.h"
#include "support/Support.h"
#include "support/TripDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace lj;

namespace {

struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // bottom row first
    Color at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return Color::Bytes(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
    }
};

class TripPicture : public test::TripDisplayTest {
protected:
    static constexpr int kW = 320, kH = 180;
    TripPicture() : TripDisplayTest(kW, kH) {}
    Shot frame() {
        Engine::instance().frame(1.f / 20.f);
        Shot s;
        s.rgba = RenderSystem::instance().readScreen(s.w, s.h);
        return s;
    }
};

TEST_F(TripPicture, ChaseViewShowsSkyRoadAndTheBusAndTheMirrorsShowTheRoadBehind) {
    SceneManager::LoadScene("Play");
    SceneManager::applyPending();
    Engine::instance().advance(5.f, 1.f / 20.f);  // the first chunk, then the screen clears
    Shot s = frame();
    ASSERT_EQ(s.w, kW);
    // Above the horizon (under the top bar) the sky: blue over red.
    const Color sky = s.at(kW / 2, kH * 3 / 4);
    EXPECT_GT(sky.b, sky.r + 0.1f);
    // The bus is in the middle of the lower half: not the grass green nor the sky.
    const Color bus = s.at(kW / 2, kH * 3 / 10);
    EXPECT_FALSE(bus.g > bus.r + 0.15f && bus.g > bus.b + 0.15f) << "grass where the bus should be";
    EXPECT_FALSE(bus.b > bus.r + 0.1f) << "sky where the bus should be";

    // Driver's view: the mirror cameras draw the road behind into their textures.
    auto* cc = Camera::main()->gameObject().GetComponentInParent<CameraController>();
    ASSERT_NE(cc, nullptr);
    for (int i = 0; i < 3; ++i) cc->NextCameraMode();
    frame();
    frame();
    GameObject* spion = GameObject::FindWithTag("Spion");
    ASSERT_NE(spion, nullptr);
    ASSERT_TRUE(spion->activeInHierarchy());
    int mirrors = 0;
    for (Camera* c : spion->GetComponentsInChildren<Camera>()) {
        ASSERT_TRUE(c->targetTexture);
        const std::vector<uint8_t> px = c->targetTexture->ReadPixels();
        ASSERT_FALSE(px.empty());
        // A picture, not a cleared texture: its pixels differ widely.
        int lo = 255, hi = 0;
        for (size_t i = 0; i + 3 < px.size(); i += 4 * 17) {
            const int l = (px[i] + px[i + 1] + px[i + 2]) / 3;
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
        EXPECT_GT(hi - lo, 60) << c->gameObject().name();
        ++mirrors;
    }
    EXPECT_EQ(mirrors, 2);
}

}  // namespace
