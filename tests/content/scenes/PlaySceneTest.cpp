// The trip scene "Play" built from the world data: every controller field is wired, the
// markers stand where the world puts them, the first chunk arrives, the bus stands on
// its road, and the finish arch ends the trip.
#include "camera/CamMapManager.h"
#include "camera/CameraController.h"
#include "common/Keys.h"
#include "content/Content.h"
#include "content/scenes/PlayScene.h"
#include "content/world/WorldLoader.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/services/Ads.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"
#include "trip/ComboGauge.h"
#include "trip/GameManager.h"
#include "trip/LoadingScene.h"
#include "trip/SpawnManager.h"
#include "trip/Tenggelam.h"
#include "vehicle/Pintu.h"
#include "vehicle/VehicleManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using namespace lj;
using namespace lj::content;
namespace w = lj::content::world;

namespace {

class PlayScene : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Ads::setBackend(std::make_shared<ScriptedAds>());
        UiSystem::instance().setScreenSize(1280, 720);
        registerScenes();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Ads::setBackend(nullptr);
    }
    GameManager* start() {
        SceneManager::LoadScene("Play");
        SceneManager::applyPending();
        auto* gm = GameObject::Find("GameManager") ? GameObject::Find("GameManager")->GetComponent<GameManager>() : nullptr;
        return gm;
    }
};

TEST_F(PlayScene, TheGameOpensOnTheSplashThatLeadsToTheMenu) {
    EXPECT_TRUE(SceneManager::HasScene("Menu"));
    EXPECT_EQ(firstScene(), "LoadingScene");
    EXPECT_TRUE(SceneManager::HasScene("LoadingScene"));
    for (int n = 2; n <= 16; ++n) EXPECT_TRUE(SceneManager::HasScene("Terrain" + std::to_string(n)));
}

TEST_F(PlayScene, EveryControllerFieldIsWired) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->Vehicle.size(), 6u);
    for (const Prefab& p : gm->Vehicle) EXPECT_TRUE(p);
    EXPECT_TRUE(gm->StartPoint);
    EXPECT_TRUE(gm->FinishPoint);
    const std::pair<const char*, const Ref<GameObject>*> objects[] = {
        {"Jakarta", &gm->Jakarta},       {"Bandung", &gm->Bandung},
        {"Semarang", &gm->Semarang},     {"Solo", &gm->Solo},
        {"Yogyakarta", &gm->Yogyakarta}, {"Surabaya", &gm->Surabaya},
        {"Malang", &gm->Malang},         {"Banyuwangi", &gm->Banyuwangi},
        {"CanvasLoading", &gm->CanvasLoading}, {"PanelTopMenu", &gm->PanelTopMenu},
        {"PanelKontrol", &gm->PanelKontrol},   {"PanelFinish", &gm->PanelFinish},
        {"PanelFailed", &gm->PanelFailed},     {"PanelMap", &gm->PanelMap},
        {"Minimap", &gm->Minimap},             {"KontrolSetirKiri", &gm->KontrolSetirKiri},
        {"KontrolTombol", &gm->KontrolTombol}, {"TrafficLow", &gm->TrafficLow},
        {"TrafficMedium", &gm->TrafficMedium}, {"TrafficHight", &gm->TrafficHight},
    };
    for (const auto& [name, ref] : objects) EXPECT_TRUE(*ref) << name;
    EXPECT_TRUE(gm->Rute);
    EXPECT_TRUE(gm->Uang);
    EXPECT_TRUE(gm->loadingBar);
    EXPECT_TRUE(gm->screenFade);
    EXPECT_TRUE(gm->PanelSembunyi);
    EXPECT_TRUE(gm->ParkingTarget);
    EXPECT_TRUE(gm->IndParkir);
    EXPECT_TRUE(gm->IndRetingKiri);
    EXPECT_TRUE(gm->Parking_On && gm->Parking_Off && gm->Parking_On != gm->Parking_Off);
    EXPECT_FALSE(gm->screenFade->raycastTarget);
    for (const w::City& c : w::sharedWorld().cities) {
        GameObject* m = gm->CityMarker(c.name, false);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_LT(Vector3::Distance(m->transform().position(), c.marker.position), 0.01f);
        EXPECT_LT(Vector3::Angle(m->transform().forward(), c.marker.forward()), 0.1f);
    }
    // The camera rig: main camera with the listener, two mirror cameras in "Spion".
    GameObject* spion = GameObject::FindWithTag("Spion");
    ASSERT_NE(spion, nullptr);
    int mirrors = 0;
    for (Camera* c : spion->GetComponentsInChildren<Camera>(true)) mirrors += c->targetTexture ? 1 : 0;
    EXPECT_EQ(mirrors, 2);
    ASSERT_NE(Camera::main(), nullptr);
    auto* cc = Camera::main()->gameObject().GetComponentInParent<CameraController>();
    ASSERT_NE(cc, nullptr);
    EXPECT_TRUE(cc->CameraLooks);
    EXPECT_TRUE(cc->Cinematic.gameManager);
}

TEST_F(PlayScene, TheDefaultTripStartsInJakartaOnTheRoadWithTheFinishInBandung) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    advance(5.f);
    EXPECT_TRUE(SceneManager::IsLoaded("Terrain2"));
    EXPECT_FALSE(gm->CanvasLoading->activeSelf());
    EXPECT_TRUE(gm->TeleportParent);
    EXPECT_TRUE(gm->CinematicParent);
    EXPECT_FALSE(gm->teleportPositions.empty());
    EXPECT_EQ(gm->Rute->text, "Jakarta - Bandung");
    ASSERT_TRUE(gm->player);
    GameObject* bus = gm->player.get();
    const w::City* jakarta = w::sharedWorld().city("Jakarta");
    ASSERT_NE(jakarta, nullptr);
    // It came down onto the road when the chunk arrived and stands there.
    const Vector3 p = bus->transform().position();
    Vector3 flat = p - jakarta->marker.position;
    flat.y = 0.f;
    EXPECT_LT(flat.magnitude(), 0.5f);
    EXPECT_NEAR(p.y, jakarta->marker.position.y, 0.4f);
    auto* vp = bus->GetComponent<VehiclePhysics>();
    ASSERT_NE(vp, nullptr);
    for (int i = 0; i < vp->wheelCount(); ++i) EXPECT_TRUE(vp->wheelGrounded(i));
    EXPECT_LT(std::abs(vp->speed()), 0.1f);
    // The finish arch stands at Bandung with no rotation and a "Finish" volume inside.
    GameObject* finish = GameObject::Find("FinishPoint");
    ASSERT_NE(finish, nullptr);
    EXPECT_LT(Vector3::Distance(finish->transform().position(), w::sharedWorld().city("Bandung")->marker.position), 0.01f);
    EXPECT_LT(Quaternion::Angle(finish->transform().rotation(), Quaternion::identity()), 0.01f);
    bool hasLine = false;
    for (Transform* t : finish->transform().descendants()) hasLine |= t->gameObject().CompareTag("Finish");
    EXPECT_TRUE(hasLine);
}

TEST_F(PlayScene, DrivingIntoTheFinishArchShowsTheFinishPanel) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    advance(4.f);
    // Put a finish arch on the Jakarta road just ahead of the bus.
    const w::City* jakarta = w::sharedWorld().city("Jakarta");
    const Vector3 ahead = jakarta->marker.position + jakarta->marker.forward() * 30.f;
    Instantiate(finishMarkerPrefab(), ahead, Quaternion::identity());
    VirtualInput::SetAxis("Vertical", 1.f);
    bool shown = false;
    for (int i = 0; i < 60 * 20 && !shown; ++i) {
        frames(1);
        shown = gm->PanelFinish->activeSelf();
    }
    VirtualInput::SetAxis("Vertical", 0.f);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(gm->PanelKontrol->activeSelf());
    EXPECT_FALSE(gm->vehicleManager->Laut);
}

TEST_F(PlayScene, TheSplashFillsItsBarAndNamesTheMenu) {
    SceneManager::LoadScene("LoadingScene");
    SceneManager::applyPending();
    GameObject* go = GameObject::Find("LoadingScene");
    ASSERT_NE(go, nullptr);
    auto* ls = go->GetComponent<LoadingScene>();
    ASSERT_NE(ls, nullptr);
    EXPECT_EQ(ls->SceneName, "Menu");
    ASSERT_TRUE(ls->bgProg);
    advance(5.f);
    EXPECT_NEAR(ls->bgProg->fillAmount, 0.5f, 0.05f);
}

}  // namespace

namespace {

// The desktop controls on the real trip: arrow keys and WASD drive, space holds the
// handbrake, C changes the camera, and the on-screen buttons feed the same axes.
class PlayKeys : public PlayScene {};

TEST_F(PlayKeys, KeyboardDrivesSteersBrakesAndChangesTheCamera) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    advance(4.f);
    ASSERT_TRUE(gm->player);
    auto* vp = gm->player->GetComponent<VehiclePhysics>();
    ASSERT_NE(vp, nullptr);
    const std::pair<const char*, const char*> keys[] = {{"up", "left"}, {"w", "a"}};
    for (const auto& [gas, steer] : keys) {
        ScriptedInput::pressKey(gas);
        ScriptedInput::pressKey(steer);
        advance(1.5f);
        EXPECT_GT(vp->throttleInput(), 0.5f) << gas;
        EXPECT_LT(vp->steerInput(), -0.5f) << steer;
        EXPECT_GT(vp->speed(), 0.5f) << gas;
        ScriptedInput::releaseKey(gas);
        ScriptedInput::releaseKey(steer);
        ScriptedInput::pressKey("space");
        advance(0.5f);
        EXPECT_GT(vp->handbrakeInput(), 0.9f);
        ScriptedInput::releaseKey("space");
        advance(2.f);
    }
    auto* cc = Camera::main()->gameObject().GetComponentInParent<CameraController>();
    ASSERT_NE(cc, nullptr);
    const ModeEnum before = cc->mode;
    ScriptedInput::tapKey("c");
    frames(2);
    EXPECT_NE(cc->mode, before);
}

TEST_F(PlayKeys, TheOnScreenPedalsAndButtonsFeedTheDriverInput) {
    PersistentStore::SetString(Keys::Setir, "Tombol");
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    advance(4.f);
    ASSERT_TRUE(gm->KontrolTombol->activeInHierarchy());
    auto* vp = gm->player->GetComponent<VehiclePhysics>();
    auto centre = [](const char* name) {
        GameObject* g = GameObject::Find(name);
        return g ? g->GetComponent<RectTransform>()->screenCenter() : Vector2(-1.f, -1.f);
    };
    ScriptedInput::pointerDown(centre("TombolGas"));
    advance(1.f);
    EXPECT_GT(vp->throttleInput(), 0.5f);
    ScriptedInput::pointerUp();
    frames(3);
    EXPECT_LT(vp->throttleInput(), 0.1f);
    ScriptedInput::pointerDown(centre("TombolKanan"));
    advance(0.5f);
    EXPECT_GT(vp->steerInput(), 0.5f);
    ScriptedInput::pointerUp();
}

}  // namespace

namespace {

// A house of the town the trip starts in, and a place in front of one of its walls where
// the bus can stand with nothing between it and the wall: the wall's collider, where the
// bus stands, and the way it faces.
struct Approach {
    BoxCollider* house = nullptr;
    Vector3 start, toward;
};

Approach aHouseToDriveAt(const Vector3& near, float run) {
    std::vector<BoxCollider*> houses;
    if (GameObject* holder = GameObject::Find("Padat building"))
        for (Transform* t : holder->transform().descendants())
            if (auto* b = t->gameObject().GetComponent<BoxCollider>()) houses.push_back(b);
    std::sort(houses.begin(), houses.end(), [&](BoxCollider* a, BoxCollider* b) {
        return Vector3::Distance(a->transform().position(), near) < Vector3::Distance(b->transform().position(), near);
    });
    for (BoxCollider* h : houses) {
        const Transform& t = h->transform();
        for (const Vector3 face : {t.forward(), -t.forward(), t.right(), -t.right()}) {
            const float half = 0.5f * (std::fabs(Vector3::Dot(face, t.forward())) > 0.5f ? h->size.z : h->size.x);
            const Vector3 wall = t.position() + face * half;
            Vector3 start = wall + face * run;
            RaycastHit ground;
            CastOptions o;
            o.hitTriggers = false;
            if (!Physics::Raycast(start + Vector3(0.f, 30.f, 0.f), Vector3::down(), ground, 60.f, o)) continue;
            const float baseY = t.position().y - h->size.y * 0.5f;
            if (ground.collider->GetComponent<MeshCollider>() == nullptr || std::fabs(ground.point.y - baseY) > 1.5f) continue;
            start.y = ground.point.y + 0.6f;
            // The way in is clear at bumper and roof height, and the first thing met is this wall.
            bool clear = true;
            for (float up : {0.8f, 2.5f}) {
                RaycastHit hit;
                const Vector3 from = start + Vector3(0.f, up, 0.f);
                Vector3 to = wall + face * -0.5f;
                to.y = from.y;
                clear = clear && Physics::Linecast(from, to, hit, o) && hit.collider == h;
                for (float side : {-1.5f, 1.5f}) {
                    const Vector3 off = Vector3::Cross(Vector3::up(), face).normalized() * side;
                    clear = clear && Physics::Linecast(from + off, to + off, hit, o) && hit.collider == h;
                }
            }
            if (clear) return {h, start, -face};
        }
    }
    return {};
}

TEST_F(PlayScene, ABusDrivenAtAHouseStopsAgainstItWithACrash) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    advance(4.f);
    VehiclePhysics* vp = gm->m_vehicle.get();
    ASSERT_NE(vp, nullptr);
    const Approach a = aHouseToDriveAt(gm->player->transform().position(), 18.f);
    ASSERT_NE(a.house, nullptr) << "no house with a clear way to one of its walls";
    gm->player->transform().SetPositionAndRotation(a.start, Quaternion::LookRotation(a.toward));
    vp->body()->setVelocity(Vector3::zero());
    vp->body()->setAngularVelocity(Vector3::zero());
    std::vector<VehicleImpact> impacts;
    const int listener = vp->addImpactListener([&](const VehicleImpact& i) { impacts.push_back(i); });
    advance(1.f);
    // The wall's plane: how far the bus's centre stays in front of it.
    const Vector3 face = -a.toward;
    const Vector3 wall = a.house->transform().position() +
                         face * (0.5f * (std::fabs(Vector3::Dot(face, a.house->transform().forward())) > 0.5f
                                             ? a.house->size.z
                                             : a.house->size.x));
    VehicleManager* vm = gm->vehicleManager.get();
    ASSERT_NE(vm, nullptr);
    ASSERT_TRUE(vm->impacts.hardImpactAudioClip);
    auto crashHeard = [&] {
        for (Transform* t : gm->player->transform().descendants())
            if (auto* src = t->gameObject().GetComponent<AudioSource>())
                if (src->clip == vm->impacts.hardImpactAudioClip && src->isPlaying()) return true;
        return false;
    };
    float nearest = 1e9f, fastest = 0.f;
    bool heard = false;
    VirtualInput::SetAxis("Vertical", 1.f);
    for (int i = 0; i < 8 * 60; ++i) {
        frames(1);
        nearest = std::min(nearest, Vector3::Dot(gm->player->transform().position() - wall, face));
        fastest = std::max(fastest, vp->speed());
        heard = heard || crashHeard();
    }
    VirtualInput::SetAxis("Vertical", 0.f);
    vp->removeImpactListener(listener);
    EXPECT_GT(fastest, 3.f) << "the bus got going";
    // Its nose against the wall: the centre stays most of half a bus in front of it.
    EXPECT_GT(nearest, 2.5f);
    EXPECT_LT(vp->speed(), 1.f);
    ASSERT_FALSE(impacts.empty());
    EXPECT_TRUE(impacts.front().hard) << "a wall crashes, it does not thud";
    EXPECT_TRUE(heard) << "the crash is heard: a one-shot of the hard impact on the bus";
}

TEST_F(PlayScene, ABusInTheSeaSinksWithASplashAndBubblesBeforeTheFailurePanel) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    advance(4.f);
    const w::Chunk* c = w::sharedWorld().chunk("Terrain2");
    ASSERT_NE(c, nullptr);
    ASSERT_FALSE(c->sea.empty());
    const w::SeaVolume& sea = c->sea.front();
    Vector3 in = (sea.min + sea.max) * 0.5f;
    in.y = sea.max.y;  // dropped in from just above the surface
    gm->player->transform().setPosition(in);
    Tenggelam* sink = gm->tenggelam.get();
    ASSERT_NE(sink, nullptr);
    // The sea takes it: a splash, foam, and down it goes, with the panel not yet up.
    for (int i = 0; i < 60 && !sink->started(); ++i) frames(1);
    ASSERT_TRUE(sink->started());
    const float top = gm->player->transform().position().y;
    frames(30);
    EXPECT_FALSE(gm->PanelFailed->activeSelf());
    EXPECT_FALSE(gm->PanelKontrol->activeSelf());
    EXPECT_GT(sink->splash->particleCount(), 20);
    EXPECT_TRUE(sink->bubbles->isPlaying());
    EXPECT_TRUE(sink->sound->isPlaying());
    EXPECT_LT(gm->player->transform().position().y, top - 0.4f);
    // Under the surface, roof and all, before the failure panel.
    bool failed = false;
    for (int i = 0; i < 6 * 60 && !failed; ++i) {
        frames(1);
        failed = gm->PanelFailed->activeSelf();
    }
    EXPECT_TRUE(failed);
    EXPECT_LT(gm->player->transform().position().y + sink->roofHeight, w::sharedWorld().seaLevel);
    EXPECT_FALSE(gm->PanelFinish->activeSelf());
}

}  // namespace

namespace {

TEST_F(PlayScene, TurningTheOnScreenWheelSteersTheBus) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    advance(4.f);
    ASSERT_TRUE(gm->KontrolSetirKiri->activeInHierarchy());
    auto* vp = gm->player->GetComponent<VehiclePhysics>();
    GameObject* wheel = GameObject::Find("Setir");
    ASSERT_NE(wheel, nullptr);
    const Vector2 c = wheel->GetComponent<RectTransform>()->screenCenter();
    // A finger on the rim's top drawn a quarter turn clockwise, then held there.
    ScriptedInput::pointerDown(c + Vector2(0.f, 100.f));
    for (int i = 1; i <= 20; ++i) {
        const float a = Mathf::PI * 0.5f * static_cast<float>(i) / 20.f;
        ScriptedInput::pointerMove(c + Vector2(100.f * std::sin(a), 100.f * std::cos(a)));
        frames(1);
    }
    advance(0.5f);
    EXPECT_GT(vp->steerInput(), 0.1f);
    ScriptedInput::pointerUp();
    advance(2.f);
    EXPECT_NEAR(vp->steerInput(), 0.f, 0.02f);
}

}  // namespace

namespace {

// The dashboard of the real trip: its keys work the controller's operations, the help
// overlay comes and goes with F1, the indicators flash the bus's own lamps, and the
// gauge follows the engine.
TEST_F(PlayKeys, DashboardKeysHelpOverlayFlashersAndGauge) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    advance(4.f);
    ScriptedInput::tapKey("l");
    frames(2);
    EXPECT_TRUE(GameManager::LampuOn);
    EXPECT_TRUE(gm->LampuNyalaDepan->activeSelf());
    EXPECT_EQ(gm->IndLampu->color, gm->activeColor);
    ScriptedInput::pressKey("k");
    frames(2);
    EXPECT_TRUE(gm->LampuJauh->activeSelf());
    ScriptedInput::releaseKey("k");
    frames(2);
    EXPECT_FALSE(gm->LampuJauh->activeSelf());

    // Left indicator: only the left side's flasher runs, on and off every 0.2 s.
    ScriptedInput::tapKey("q");
    frames(2);
    EXPECT_TRUE(gm->isKiri);
    GameObject* kiri = nullptr;
    GameObject* kanan = nullptr;
    gm->Reting->transform().forEachDescendant([&](Transform& t) {
        if (t.gameObject().name() == "Reting kiri") kiri = &t.gameObject();
        if (t.gameObject().name() == "Reting kanan") kanan = &t.gameObject();
    });
    ASSERT_TRUE(kiri && kanan);
    // side → its gate → the flashing lamp faces and lights
    auto lit = [](GameObject* side) { return side->transform().GetChild(0)->GetChild(0)->gameObject().activeInHierarchy(); };
    int changes = 0;
    bool was = lit(kiri);
    for (int i = 0; i < 120; ++i) {
        frames(1);
        EXPECT_FALSE(lit(kanan));
        if (lit(kiri) != was) ++changes;
        was = lit(kiri);
    }
    EXPECT_GE(changes, 9);  // 2 s of 0.2 s halves
    EXPECT_LE(changes, 11);

    ScriptedInput::tapKey("f1");
    frames(2);
    GameObject* help = GameObject::Find("Bantuan");
    ASSERT_NE(help, nullptr);
    ScriptedInput::tapKey("f1");
    frames(2);
    EXPECT_EQ(GameObject::Find("Bantuan"), nullptr);

    // Under way the gauge shows a gear and a speed, its needle off the rest angle.
    VirtualInput::SetAxis("Vertical", 1.f);
    advance(4.f);
    auto* gauge = GameObject::Find("ComboGauge")->GetComponent<ComboGauge>();
    EXPECT_GE(gm->vehicleManager->simulatedGear(), 1);
    EXPECT_NE(gauge->Speed->text, "0");
    EXPECT_LT(gauge->angle, 574.f - 10.f);
    VirtualInput::SetAxis("Vertical", 0.f);
}

}  // namespace

namespace {

// The head-lamp flag belongs to the whole program: the next trip shows the lamps whole as
// the flag says (front and rear together, the toggle lit), and one press turns them off.
TEST_F(PlayScene, HeadLampFlagOutlivesTheTripScene) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    advance(4.f);
    gm->TombolLampuUtama();
    ASSERT_TRUE(GameManager::LampuOn);
    gm = start();
    ASSERT_NE(gm, nullptr);
    advance(4.f);
    EXPECT_TRUE(gm->isShowing);
    EXPECT_TRUE(GameManager::LampuOn);
    EXPECT_TRUE(gm->vehicleManager->LampuOn);
    EXPECT_EQ(gm->vehicleManager->LampuDepan->sharedMaterial(), gm->LampuPutih);
    EXPECT_TRUE(gm->LampuNyalaDepan->activeSelf());
    EXPECT_EQ(gm->vehicleManager->LampuBelakang->sharedMaterial(), gm->LampuMerah);
    EXPECT_EQ(gm->IndLampu->color, gm->activeColor);
    gm->TombolLampuUtama();
    EXPECT_FALSE(GameManager::LampuOn);
    EXPECT_EQ(gm->vehicleManager->LampuDepan->sharedMaterial(), gm->LampuMati);
    frames(2);
    EXPECT_EQ(gm->vehicleManager->LampuBelakang->sharedMaterial(), gm->LampuMati);
}

// The full map's camera draws only while its panel shows and glides to the destination;
// the minimap draws all the time; the GPS and 360 screens each bring their camera and the
// screen's own close button takes both away.
TEST_F(PlayScene, TheMapPanelAndTheDashboardScreensDrawOnlyWhileShown) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    advance(4.f);
    auto* manager = GameObject::Find("KameraPeta")->GetComponent<CamMapManager>();
    ASSERT_NE(manager, nullptr);
    GameObject* mapCam = manager->MapCam.get();
    ASSERT_NE(mapCam, nullptr);
    EXPECT_FALSE(mapCam->activeSelf());
    ASSERT_NE(GameObject::Find("KameraMinimap"), nullptr);
    EXPECT_TRUE(GameObject::Find("KameraMinimap")->GetComponent<Camera>()->isActiveAndEnabled());
    // A real tap, pressed and let go over the widget.
    auto tapOn = [this](GameObject& g) {
        ScriptedInput::pointerDown(g.GetComponent<RectTransform>()->screenCenter());
        frames(1);
        ScriptedInput::pointerUp();
        frames(1);
    };
    gm->TampilMap();
    frames(1);
    EXPECT_TRUE(mapCam->activeSelf());
    tapOn(*GameObject::Find("TombolTujuan"));
    advance(1.2f);
    EXPECT_EQ(manager->transform().position(), manager->tujuanPosition);
    EXPECT_NEAR(manager->tujuanPosition.x, manager->Bandung->transform().position().x, 0.01f);
    gm->TutupMap();
    EXPECT_FALSE(mapCam->activeSelf());

    struct Screen {
        void (GameManager::*button)();
        Ref<GameObject> GameManager::*screen;
        Ref<GameObject> GameManager::*camera;
    };
    const Screen screens[] = {{&GameManager::TombolGPS, &GameManager::LayarGPS, &GameManager::CameraGPS},
                              {&GameManager::Tombol360, &GameManager::Layar360, &GameManager::Camera360}};
    for (const Screen& sc : screens) {
        GameObject* screen = (gm->*sc.screen).get();
        GameObject* camera = (gm->*sc.camera).get();
        ASSERT_TRUE(screen && camera);
        EXPECT_FALSE(screen->activeSelf());
        EXPECT_FALSE(camera->activeSelf());
        (gm->*sc.button)();
        frames(2);
        EXPECT_TRUE(screen->activeSelf() && camera->activeSelf());
        GameObject* close = nullptr;
        screen->transform().forEachDescendant([&](Transform& t) {
            if (t.gameObject().name() == "Tutup") close = &t.gameObject();
        });
        ASSERT_NE(close, nullptr);
        tapOn(*close);
        frames(1);
        EXPECT_FALSE(screen->activeSelf() || camera->activeSelf());
    }
    gm->TombolGPS();
    frames(2);
    Text* left = GameObject::Find("Sisa")->GetComponent<Text>();
    EXPECT_NE(left->text.find("km ke Bandung"), std::string::npos) << left->text;
}

// The minibus (the first bus) opens its angkot pair of leaves from the dashboard's left-door
// button, and its strobe bar plays flash patterns on its own copy of the lit look.
TEST_F(PlayScene, TheMinibusKerbDoorAndTheStrobeBarWorkFromTheDashboard) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    advance(4.f);
    ASSERT_TRUE(gm->pintuAngkot) << "the first bus of the garage is the minibus";
    PintuAngkot& door = *gm->pintuAngkot;
    ASSERT_TRUE(door.Pintu1 && door.Pintu2);
    const Quaternion shut1 = door.Pintu1->transform().localRotation();
    gm->BukaPintuKiri();
    advance(3.f);
    EXPECT_FALSE(door.kiri);
    EXPECT_GT(Quaternion::Angle(shut1, door.Pintu1->transform().localRotation()), 85.f);
    gm->BukaPintuKiri();
    advance(4.f);
    EXPECT_TRUE(door.kiri);
    EXPECT_LT(Quaternion::Angle(shut1, door.Pintu1->transform().localRotation()), 1.f);

    VehicleManager* vm = gm->vehicleManager.get();
    ASSERT_NE(vm, nullptr);
    Renderer& bar = *vm->StroboLamp;
    gm->TombolLampuStrobo();
    std::set<float> offsets;
    for (int i = 0; i < 30; ++i) {
        frames(1, 0.05f);
        offsets.insert(bar.sharedMaterial()->GetVector("_EmissionMapScaleOffset").z);
    }
    EXPECT_GE(offsets.size(), 3u) << "the pattern walks its atlas";
    EXPECT_NE(bar.sharedMaterial(), vm->LampuStroboOn) << "on a copy of its own";
    gm->TombolLampuStrobo();
    frames(2);
    EXPECT_EQ(bar.sharedMaterial(), vm->LampuStroboOff);
}

// The rear lamps show the brightest request of the frame: the dashboard's held B and R
// are not undone by the vehicle's own rule on the next frame, and each falls back when let go.
TEST_F(PlayScene, HeldBrakeAndReversingLampButtonsStayLitAcrossFrames) {
    GameManager* gm = start();
    ASSERT_NE(gm, nullptr);
    advance(4.f);
    VehicleManager* vm = gm->vehicleManager.get();
    ASSERT_NE(vm, nullptr);
    if (gm->RemStatus) gm->ToggleParking();  // the handbrake off, so only the buttons ask for light
    frames(10);
    auto rear = [&] { return vm->LampuBelakang->sharedMaterial(); };
    auto rearG = [&] { return vm->LampuBelakangG->sharedMaterial(); };
    ASSERT_EQ(rear(), gm->LampuMati);
    struct Case {
        void (GameManager::*press)();
        void (GameManager::*release)();
        std::shared_ptr<Material> first, second;
        bool rearLight;
    };
    const Case cases[] = {
        {&GameManager::TombolLampuRem, &GameManager::TombolLampuRemMati, gm->LampuMerah, gm->LampuMerah, true},
        {&GameManager::TombolLampuMundur, &GameManager::TombolLampuMundurMati, gm->LampuPutih, gm->LampuMati, false},
    };
    for (const Case& c : cases) {
        (gm->*c.press)();
        frames(10);
        EXPECT_EQ(rear(), c.first);
        EXPECT_EQ(rearG(), c.second);
        EXPECT_EQ(vm->LampuNyalaBelakang->activeSelf(), c.rearLight);
        (gm->*c.release)();
        frames(2);
        EXPECT_EQ(rear(), gm->LampuMati);
        EXPECT_EQ(rearG(), gm->LampuMati);
    }
    // Reversing white wins over braking red on the first body; the second stays red.
    gm->TombolLampuRem();
    gm->TombolLampuMundur();
    frames(3);
    EXPECT_EQ(rear(), gm->LampuPutih);
    EXPECT_EQ(rearG(), gm->LampuMerah);
    gm->TombolLampuRemMati();
    gm->TombolLampuMundurMati();
}

}  // namespace
