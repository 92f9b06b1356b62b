// A rainy night from the driver's seat, drawn by the real renderer at 1280 x 720: the drops
// gather on the windscreen in the rain and the wipers clear most of them. With LJ_PICTURES
// set to a folder, the frame is written there (docs/night-rain-driver.png is made so).
#include "camera/CameraController.h"
#include "common/Keys.h"
#include "content/Content.h"
#include "platform/core/Core.h"
#include "platform/media/ScreenCapture.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Screen.h"
#include "platform/services/Ads.h"
#include "platform/store/PersistentStore.h"
#include "support/Support.h"
#include "support/TripDisplay.h"
#include "trip/GameManager.h"
#include "world/RainController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace lj;

namespace {

class RainyNightPicture : public test::TripDisplayTest {
protected:
    RainyNightPicture() : TripDisplayTest(1280, 720) {}
};

TEST_F(RainyNightPicture, DropsGatherOnTheWindscreenAndTheWipersClearThem) {
    PersistentStore::SetInt(Keys::Hora, 21);
    PersistentStore::SetInt(Keys::Minuto, 0);
    PersistentStore::SetInt(Keys::DayNight, 1);
    SceneManager::LoadScene("Play");
    SceneManager::applyPending();
    Engine::instance().advance(5.f, 1.f / 20.f);
    GameManager* gm = GameObject::Find("GameManager")->GetComponent<GameManager>();
    ASSERT_NE(gm, nullptr);
    if (!GameManager::LampuOn) gm->TombolLampuUtama();
    auto* cc = Camera::main()->gameObject().GetComponentInParent<CameraController>();
    ASSERT_NE(cc, nullptr);
    for (int i = 0; i < 3; ++i) cc->NextCameraMode();  // the driver's seat
    auto* rain = GameObject::Find("Hujan")->GetComponent<RainController>();
    ASSERT_NE(rain, nullptr);
    rain->TriggerRain();
    GameObject* glass = GameObject::Find("Tetes di kaca");
    ASSERT_NE(glass, nullptr);
    auto* drops = glass->GetComponent<KacaHujan>();
    ASSERT_NE(drops, nullptr);
    Engine::instance().advance(10.f, 1.f / 20.f);
    EXPECT_GT(drops->cover, 0.9f);
    gm->TombolWiper();
    Engine::instance().advance(0.9f, 1.f / 20.f);
    EXPECT_LT(drops->cover, 0.5f);  // one sweep took most of them
    Engine::instance().advance(1.1f, 1.f / 20.f);
    EXPECT_LT(drops->cover, 0.5f);  // and the sweeps keep the glass clear in the rain
    if (const char* out = std::getenv("LJ_PICTURES"); out && *out) {
        gm->TombolWiper();  // still for the picture, with the drops gathering again
        Engine::instance().advance(2.f, 1.f / 20.f);
        gm->TombolWiper();
        Engine::instance().advance(0.35f, 1.f / 20.f);
        Engine::instance().frame(1.f / 20.f);
        EXPECT_TRUE(ScreenCapture::WritePng((std::filesystem::path(out) / "night-rain-driver.png").string(),
                                            ScreenCapture::ReadScreen()));
    }
}

}  // namespace
