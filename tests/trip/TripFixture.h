#pragma once
// A small trip for the tests: eight city markers in a row, a heads-up display with every
// panel the controller touches, vehicle templates with the real physics body and the
// chunk-exit sensor, and terrain chunks that are a few objects each (teleport and
// cinematic groups, one exit trigger and its entry point).
#include "common/Keys.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderSettings.h"
#include "platform/services/Ads.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"
#include "trip/GameManager.h"
#include "trip/SceneLoader.h"
#include "trip/SpawnManager.h"
#include "vehicle/VehicleManager.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lj::test {

inline const char* kCityNames[] = {"Jakarta", "Bandung", "Semarang", "Solo", "Yogyakarta", "Surabaya", "Malang", "Banyuwangi"};

class TripTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ads = std::make_shared<ScriptedAds>();
        Ads::setBackend(ads);
        UiSystem::instance().setScreenSize(1280, 720);
        SceneManager::RegisterScene("Menu", [this](Scene&) {
            ++menuLoads;
            GameObject::Create("MenuRoot");
        });
        // Chunks: each 100 m of z from its base; the exit near the far end leads on.
        for (int n = 2; n <= 17; ++n)
            chunk("Terrain" + std::to_string(n), "Terrain" + std::to_string(n + 1), {1000.f * n, 0.f, 0.f});
    }
    void TearDown() override {
        EngineTest::TearDown();
        Ads::setBackend(nullptr);
    }

    // A chunk whose exit trigger lies 80 m along z from `base` and whose entry point (the
    // second child of the exit's parent) is the next chunk's base, turned 90°.
    void chunk(const std::string& name, const std::string& next, Vector3 base) {
        Vector3 nextBase = base + Vector3(1000.f, 0.f, 0.f);
        SceneManager::RegisterScene(name, [=](Scene&) {
            auto& tp = GameObject::Create("Teleport");
            tp.setTag("Teleport");
            auto& a = GameObject::Create(name + "/T0", &tp.transform());
            a.transform().setPosition(base + Vector3(0.f, 0.f, 20.f));
            auto& b = GameObject::Create(name + "/T1", &tp.transform());
            b.transform().setPosition(base + Vector3(0.f, 0.f, 40.f));
            auto& b1 = GameObject::Create(name + "/T1a", &b.transform());
            b1.transform().setPosition(base + Vector3(5.f, 0.f, 40.f));
            auto& off = GameObject::Create(name + "/Off", &tp.transform());
            off.SetActive(false);
            auto& cin = GameObject::Create("Cinematic");
            cin.setTag("Cinematic");
            GameObject::Create(name + "/C0", &cin.transform());
            auto& exit = GameObject::Create(name + "/Exit");
            auto& trig = GameObject::Create("Trigger", &exit.transform());
            trig.setTag("SpawnPoint");
            trig.transform().setPosition(base + Vector3(0.f, 0.f, 80.f));
            auto& box = trig.AddComponent<BoxCollider>();
            box.size = {20.f, 10.f, 2.f};
            box.isTrigger = true;
            trig.AddComponent<SceneLoader>().nextScene = next;
            auto& entry = GameObject::Create("Entry", &exit.transform());
            entry.transform().SetPositionAndRotation(nextBase, Quaternion::Euler(0.f, 90.f, 0.f));
        });
    }
    Vector3 exitOf(int n) const { return {1000.f * n, 0.f, 80.f}; }
    Vector3 baseOf(int n) const { return {1000.f * n, 0.f, 0.f}; }

    // A vehicle template: a body (kinematic unless asked), one box, the chunk sensor and the parts.
    Prefab vehicle(const std::string& name, bool dynamic = false) {
        return Prefab{name, [name, dynamic](Transform* parent) -> GameObject& {
                          auto& g = GameObject::Create(name, parent);
                          g.setTag("Player");
                          auto& body = g.AddComponent<Rigidbody>();
                          body.setMass(1000.f);
                          body.setIsKinematic(!dynamic);
                          body.setUseGravity(false);
                          g.AddComponent<BoxCollider>().size = {2.f, 2.f, 4.f};
                          g.AddComponent<SpawnManager>();
                          auto& vm = g.AddComponent<VehicleManager>();
                          auto& door = GameObject::Create("PintuKiri", &g.transform());
                          door.transform().setLocalRotation(Quaternion::Euler(0.f, 10.f, 0.f));
                          vm.PintuKiri = &door;
                          return g;
                      }};
    }

    static Prefab marker(const std::string& name, const char* volumeTag = nullptr) {
        return Prefab{name, [name, volumeTag](Transform* parent) -> GameObject& {
                          auto& g = GameObject::Create(name, parent);
                          if (volumeTag) {
                              auto& v = GameObject::Create("Volume", &g.transform());
                              v.setTag(volumeTag);
                              auto& box = v.AddComponent<BoxCollider>();
                              box.size = {20.f, 10.f, 4.f};
                              box.isTrigger = true;
                          }
                          return g;
                      }};
    }

    struct Options {
        bool hud = true;
        bool markers = true;
        bool dynamicVehicle = false;
        int vehicles = 2;
        // Last changes to the scene before it wakes (markers, templates).
        std::function<void(GameManager&)> edit;
    };

    // Builds the trip's objects as the scene would, then wakes them together.
    GameManager& trip(const Options& o) {
        ConstructionBatch batch;
        auto& root = GameObject::Create("GameManager");
        gm = &root.AddComponent<GameManager>();
        if (o.markers)
            for (int i = 0; i < 8; ++i) {
                auto& m = GameObject::Create(std::string("Kota") + kCityNames[i]);
                m.transform().SetPositionAndRotation({0.f, 0.f, 10000.f + 500.f * i}, Quaternion::Euler(0.f, 30.f * i, 0.f));
                markers[kCityNames[i]] = &m;
            }
        if (o.markers) {
            gm->Jakarta = markers["Jakarta"];
            gm->Bandung = markers["Bandung"];
            gm->Semarang = markers["Semarang"];
            gm->Solo = markers["Solo"];
            gm->Yogyakarta = markers["Yogyakarta"];
            gm->Surabaya = markers["Surabaya"];
            gm->Malang = markers["Malang"];
            gm->Banyuwangi = markers["Banyuwangi"];
        }
        for (int i = 0; i < o.vehicles; ++i) gm->Vehicle.push_back(vehicle("Bus" + std::to_string(i), o.dynamicVehicle));
        gm->StartPoint = marker("StartMarker");
        gm->FinishPoint = marker("FinishMarker", "Finish");
        if (o.hud) hudFor(*gm);
        traffic[0] = &GameObject::Create("TrafficLow");
        traffic[1] = &GameObject::Create("TrafficMedium");
        traffic[2] = &GameObject::Create("TrafficHight");
        for (auto* t : traffic) t->SetActive(false);
        gm->TrafficLow = traffic[0];
        gm->TrafficMedium = traffic[1];
        gm->TrafficHight = traffic[2];
        if (o.edit) o.edit(*gm);
        return *gm;
    }
    GameManager& trip() { return trip(Options{}); }

    GameObject& panel(const char* name, Transform* parent, bool active = true) {
        auto& g = CreateWidget(name, parent);
        g.GetComponent<RectTransform>()->Stretch();
        g.SetActive(active);
        return g;
    }

    void hudFor(GameManager& m) {
        auto& canvasObj = GameObject::Create("Canvas");
        canvasObj.AddComponent<Canvas>();
        Transform* c = &canvasObj.transform();
        auto& top = panel("PanelTopMenu", c);
        auto& kontrol = panel("PanelKontrol", c);
        auto& sembunyi = panel("PanelSembunyi", &kontrol.transform());
        hideGroup = &sembunyi.AddComponent<CanvasGroup>();
        auto& gas = CreateWidget("TombolGas", &sembunyi.transform());
        gas.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {200.f, 200.f});
        gas.AddComponent<Image>();
        gas.AddComponent<Button>().onClick.AddListener([this] { ++gasClicks; });
        auto& setir = panel("KontrolSetirKiri", &kontrol.transform());
        auto& tombol = panel("KontrolTombol", &kontrol.transform());
        auto& finish = panel("PanelFinish", c, false);
        auto& failed = panel("PanelFailed", c, false);
        auto& map = panel("PanelMap", c, false);
        auto& mini = panel("Minimap", c);
        auto& loading = panel("CanvasLoading", c);
        auto& bar = CreateWidget("LoadingBar", &loading.transform());
        auto& barImg = bar.AddComponent<Image>();
        barImg.type = ImageType::Filled;
        barImg.fillAmount = 0.f;
        auto& fade = panel("ScreenFade", c);
        auto& fadeImg = fade.AddComponent<Image>();
        fadeImg.color = Color(0.f, 0.f, 0.f, 1.f);
        fadeImg.raycastTarget = false;
        auto& rute = CreateWidget("Rute", c).AddComponent<Text>();
        auto& uang = CreateWidget("Uang", c).AddComponent<Text>();
        auto& parking = CreateWidget("TombolParkir", c).AddComponent<Image>();
        auto& indParkir = CreateWidget("IndParkir", c).AddComponent<Image>();
        auto& indKiri = CreateWidget("IndRetingKiri", c).AddComponent<Image>();
        indKiri.color = Color(0.4f, 0.4f, 0.4f, 1.f);
        // Small widgets in the middle of the screen; only the controls take touches here.
        for (Graphic* g : std::initializer_list<Graphic*>{&rute, &uang, &parking, &indParkir, &indKiri}) g->raycastTarget = false;
        m.PanelTopMenu = &top;
        m.PanelKontrol = &kontrol;
        m.PanelSembunyi = hideGroup;
        m.KontrolSetirKiri = &setir;
        m.KontrolTombol = &tombol;
        m.PanelFinish = &finish;
        m.PanelFailed = &failed;
        m.PanelMap = &map;
        m.Minimap = &mini;
        m.CanvasLoading = &loading;
        m.loadingBar = &barImg;
        m.screenFade = &fadeImg;
        m.Rute = &rute;
        m.Uang = &uang;
        m.ParkingTarget = &parking;
        m.IndParkir = &indParkir;
        m.IndRetingKiri = &indKiri;
        m.Parking_On = std::make_shared<Sprite>();
        m.Parking_Off = std::make_shared<Sprite>();
        parking.sprite = m.Parking_Off;
    }

    GameObject* player() const { return GameObject::FindWithTag("Player"); }
    float fade() const { return gm->screenFade ? gm->screenFade->color.a : -1.f; }
    static bool shown(const Ref<GameObject>& g) { return g && g->activeSelf(); }
    // Moves a kinematic vehicle; the trigger sees it in the next physics step.
    void moveTo(const Vector3& p) { player()->transform().setPosition(p); }
    // Frames enough for a physics step to have seen a move (a frame may hold none).
    void settle() { frames(3); }
    // Runs frames until `done` holds or `seconds` have passed; returns the time it took.
    template <class F>
    float runUntil(F done, float seconds, float dt = 1.f / 60.f) {
        float t = 0.f;
        while (!done() && t < seconds) {
            Engine::instance().frame(dt);
            t += dt;
        }
        return t;
    }
    // Starts the trip and waits until the first chunk is in and the screen is clear.
    void startUp() {
        advance(3.5f);
        ASSERT_FLOAT_EQ(fade(), 0.f);
    }

    std::shared_ptr<ScriptedAds> ads;
    GameManager* gm = nullptr;
    std::map<std::string, GameObject*> markers;
    GameObject* traffic[3] = {};
    CanvasGroup* hideGroup = nullptr;
    int gasClicks = 0;
    int menuLoads = 0;
};

}  // namespace lj::test
