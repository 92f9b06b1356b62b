// The strobe bar at night, drawn by the real renderer at 1280 x 720 from in front of the
// bus: switched on (T) it flashes green on its first pass and red on the next, and switched
// off it is dark again. With LJ_PICTURES set to a folder, its brightest frame is written
// there (docs/strobe-night.png is made so).
#include "camera/CameraController.h"
#include "common/Keys.h"
#include "content/Content.h"
#include "platform/core/Core.h"
#include "platform/media/ScreenCapture.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/services/Ads.h"
#include "platform/store/PersistentStore.h"
#include "support/Support.h"
#include "support/TripDisplay.h"
#include "trip/GameManager.h"
#include "vehicle/VehicleManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace lj;

namespace {

struct Lit {
    int green = 0, red = 0;
};

class StrobeBarNightPicture : public test::TripDisplayTest {
protected:
    static constexpr int kW = 1280, kH = 720;
    StrobeBarNightPicture() : TripDisplayTest(kW, kH) {}

    // Vivid green and red pixels in the bar's rectangle on the screen.
    static Lit litPixels(const PixelImage& img, int x0, int y0, int x1, int y1) {
        Lit l;
        for (int y = std::max(0, y0); y <= std::min(img.height - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(img.width - 1, x1); ++x) {
                const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4];
                const int r = p[0], g = p[1], b = p[2];
                l.green += g > 150 && g > r + 60 && g > b + 60;
                l.red += r > 150 && r > g + 60 && r > b + 60;
            }
        return l;
    }
};

TEST_F(StrobeBarNightPicture, TheBarFlashesGreenThenRedAndGoesDarkWhenSwitchedOff) {
    PersistentStore::SetInt(Keys::Hora, 21);
    PersistentStore::SetInt(Keys::Minuto, 0);
    PersistentStore::SetInt(Keys::DayNight, 1);
    PersistentStore::SetInt(Keys::CarID, 2);
    SceneManager::LoadScene("Play");
    SceneManager::applyPending();
    Engine::instance().advance(5.f, 1.f / 20.f);
    GameManager* gm = GameObject::Find("GameManager")->GetComponent<GameManager>();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->player.get(), nullptr);
    if (!GameManager::LampuOn) gm->TombolLampuUtama();
    if (GameObject* canvas = GameObject::Find("Canvas")) canvas->SetActive(false);
    // A camera of our own ahead of the bus, to the kerb side, looking back at its front.
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    if (auto* cc = cam->gameObject().GetComponentInParent<CameraController>()) cc->gameObject().SetActive(false);
    GameObject& eye = GameObject::Create("Kamera strobo");
    eye.setTag("MainCamera");
    eye.AddComponent<Camera>().fieldOfView = 45.f;
    Transform& bus = gm->player->transform();
    eye.transform().setPosition(bus.TransformPoint({-4.5f, 3.3f, 10.5f}));
    eye.transform().LookAt(bus.TransformPoint({0.f, 1.8f, 1.f}));
    Engine::instance().advance(2.f, 1.f / 20.f);  // the light settles after the sky

    auto* vm = gm->player->GetComponent<VehicleManager>();
    ASSERT_NE(vm, nullptr);
    Renderer* bar = vm->StroboLamp.get();
    ASSERT_NE(bar, nullptr);
    // The bar's rectangle on the screen, a few pixels wider for its glow.
    Camera* view = Camera::main();
    ASSERT_EQ(&view->gameObject(), &eye);
    const Bounds bb = bar->bounds();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 8; ++i) {
        const Vector3 c{i & 1 ? bb.max().x : bb.min().x, i & 2 ? bb.max().y : bb.min().y, i & 4 ? bb.max().z : bb.min().z};
        const Vector3 s = view->WorldToScreenPoint(c);
        ASSERT_GT(s.z, 0.f) << "the bar is in front of the camera";
        x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
    ASSERT_GT(x0, 0.f);
    ASSERT_LT(x1, static_cast<float>(kW));
    const auto rect = [&](const PixelImage& img) {
        return litPixels(img, static_cast<int>(x0) - 4, static_cast<int>(y0) - 4, static_cast<int>(x1) + 4, static_cast<int>(y1) + 4);
    };

    const Lit before = rect(ScreenCapture::ReadScreen());
    EXPECT_LT(before.green + before.red, 10) << "the bar is dark while off";

    gm->TombolLampuStrobo();
    // The first pattern's first two passes: green, then red, its frames at 12 a second.
    int firstGreen = -1, firstRed = -1, best = 0;
    PixelImage brightest;
    for (int f = 0; f < 84; ++f) {  // 1.4 s
        Engine::instance().frame(1.f / 60.f);
        PixelImage img = ScreenCapture::ReadScreen();
        const Lit l = rect(img);
        if (l.green > 20 && firstGreen < 0) firstGreen = f;
        if (l.red > 20 && firstRed < 0) firstRed = f;
        if (l.green + l.red > best) {
            best = l.green + l.red;
            brightest = std::move(img);
        }
    }
    EXPECT_GE(firstGreen, 0) << "a green flash";
    EXPECT_GE(firstRed, 0) << "a red flash";
    EXPECT_LT(firstGreen, firstRed) << "green on the first pass, red on the second";

    gm->TombolLampuStrobo();
    int litAfter = 0;
    for (int f = 0; f < 30; ++f) {
        Engine::instance().frame(1.f / 60.f);
        const Lit l = rect(ScreenCapture::ReadScreen());
        litAfter += l.green + l.red > 20;
    }
    EXPECT_EQ(litAfter, 0) << "switched off, the bar stays dark";

    if (const char* out = std::getenv("LJ_PICTURES"); out && *out) {
        EXPECT_TRUE(ScreenCapture::WritePng((std::filesystem::path(out) / "strobe-night.png").string(), brightest));
    }
}

}  // namespace
