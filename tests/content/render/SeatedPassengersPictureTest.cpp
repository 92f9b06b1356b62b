// The people a stop's board button lets in, seen sitting in the saloon from the driver's
// seat, drawn by the real renderer at 1280 x 720: the intercity coach stands in Jakarta's
// first stop, the button is pressed, everyone walks in and sits, and the driver stands
// up beside the seat to look down the aisle. With LJ_PICTURES set to a folder the picture is written
// there (docs/passengers-seated.png is made so).
#include "camera/CameraController.h"
#include "common/Keys.h"
#include "content/Content.h"
#include "platform/core/Core.h"
#include "platform/media/ScreenCapture.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/store/PersistentStore.h"
#include "support/Support.h"
#include "support/TripDisplay.h"
#include "trip/GameManager.h"
#include "trip/PenumpangManager.h"
#include "vehicle/VehicleManager.h"
#include "world/WaypointMover.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace lj;

namespace {

class SeatedPassengersPicture : public test::TripDisplayTest {
protected:
    static constexpr int kW = 1280, kH = 720;
    SeatedPassengersPicture() : TripDisplayTest(kW, kH) {}
};

TEST_F(SeatedPassengersPicture, TheBoardedPeopleSitInTheSaloonInSightOfTheDriver) {
    PersistentStore::SetInt(Keys::Hora, 10);
    PersistentStore::SetInt(Keys::Minuto, 0);
    PersistentStore::SetInt(Keys::CarID, 2);
    SceneManager::LoadScene("Play");
    SceneManager::applyPending();
    GameObject* sign = nullptr;
    for (int i = 0; i < 400 && !sign; ++i) {
        Engine::instance().frame(1.f / 20.f);
        sign = GameObject::FindWithTag("Penumpang");
    }
    ASSERT_NE(sign, nullptr) << "the first chunk has a stop";
    GameManager* gm = GameObject::Find("GameManager")->GetComponent<GameManager>();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->player.get(), nullptr);
    GameObject& bus = *gm->player;

    // The bus stands in the stop's volume along the kerb, as a driver would stop it.
    const Transform& volume = sign->transform();
    const Vector3 at = volume.position() + Vector3::up() * 0.5f;
    bus.transform().SetPositionAndRotation(at, volume.rotation());
    if (auto* body = bus.GetComponent<Rigidbody>()) {
        body->setVelocity(Vector3::zero());
        body->setAngularVelocity(Vector3::zero());
    }
    auto* pm = bus.GetComponent<PenumpangManager>();
    ASSERT_NE(pm, nullptr);
    for (int f = 0; f < 60 && !pm->Penumpang; ++f) Engine::instance().frame(1.f / 20.f);
    ASSERT_TRUE(pm->Penumpang) << "the bus stands in the stop";
    const size_t waiting = gm->daftarPenumpang.size();
    ASSERT_GE(waiting, 2u);
    std::vector<Ref<GameObject>> people = gm->daftarPenumpang;

    // Nothing is drawn while they walk in, so the walk costs little.
    if (GameObject* canvas = GameObject::Find("Canvas")) canvas->SetActive(false);
    Camera* game = Camera::main();
    ASSERT_NE(game, nullptr);
    if (auto* cc = game->gameObject().GetComponentInParent<CameraController>()) cc->gameObject().SetActive(false);

    gm->AngkutPenumpang();
    auto seated = [&] {
        for (const auto& p : people)
            if (auto* m = p ? p->GetComponent<WaypointMover>() : nullptr; m && m->currentWaypoint >= 0) return false;
        return true;
    };
    for (int f = 0; f < 60 * 40 && !seated(); ++f) Engine::instance().frame(1.f / 60.f);
    ASSERT_TRUE(seated()) << "everyone reached a seat";
    Engine::instance().advance(2.f, 1.f / 20.f);  // the sit clips end

    // The driver's eye, turned round to look down the aisle, past the open door.
    auto* vm = bus.GetComponent<VehicleManager>();
    ASSERT_NE(vm, nullptr);
    ASSERT_NE(vm->driverView.get(), nullptr);
    GameObject& eye = GameObject::Create("Mata sopir");
    eye.setTag("MainCamera");
    Camera& cam = eye.AddComponent<Camera>();
    cam.fieldOfView = 60.f;
    cam.nearClipPlane = 0.05f;
    // Over the aisle beside the seat, a little up and forward, as a driver who stands to
    // look round: the rows run away down the aisle.
    const Transform& b = bus.transform();
    const Vector3 seat = b.InverseTransformPoint(vm->driverView->transform().position());
    eye.transform().setPosition(b.TransformPoint({0.f, seat.y + 0.35f, seat.z + 0.4f}));
    eye.transform().LookAt(b.TransformPoint({0.f, seat.y - 0.9f, seat.z - 7.f}));
    Engine::instance().frame(1.f / 20.f);

    // Every seated passenger is inside the bus, and most are in the picture.
    int inView = 0;
    for (const auto& p : people) {
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->transform().IsChildOf(bus.transform())) << p->name() << " rides along";
        const Vector3 s = cam.WorldToScreenPoint(p->transform().position() + Vector3::up() * 1.1f);
        inView += s.z > 0.f && s.x > 0.f && s.x < kW && s.y > 0.f && s.y < kH;
    }
    EXPECT_GE(inView * 2, static_cast<int>(people.size())) << inView << " of " << people.size() << " in sight";

    if (const char* out = std::getenv("LJ_PICTURES"); out && *out) {
        EXPECT_TRUE(ScreenCapture::WritePng((std::filesystem::path(out) / "passengers-seated.png").string(),
                                            ScreenCapture::ReadScreen()));
    }
}

}  // namespace
