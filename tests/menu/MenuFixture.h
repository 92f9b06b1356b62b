/*
 * Gives each menu test an engine with a recording ads backend, a "Play" scene that only counts its
 * loads, and, on request, a wired menu. SetUp installs the ads and the scene; the test then writes
 * its stored keys and calls menu(), which builds the objects and returns the component. The menu
 * reads the store during creation and its first frame, so keys meant to be there at launch must be
 * written before menu().
 */
#pragma once
// A small menu scene: the menu component with every panel, text and garage field wired,
// a catalogue of three plain vehicles, and a scripted ads service.
#include "common/Keys.h"
#include "menu/MenuManager.h"
#include "platform/core/Core.h"
#include "platform/services/Ads.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"

#include <memory>
#include <string>

namespace lj::test {

class MenuTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ads = std::make_shared<ScriptedAds>();
        // The fixture keeps its own share of the backend, so a test can script it and, after an
        // engine reset, install the same object again with its recorded calls.
        Ads::setBackend(ads);
        SceneManager::RegisterScene("Play", [this](Scene&) { ++playLoads; });
    }
    void TearDown() override {
        EngineTest::TearDown();
        Ads::setBackend(nullptr);
    }

    // The tag matters: tests find the vehicle on the stand with FindWithTag("Player"). The name is
    // captured by value because the builder can run after the argument is gone.
    static Prefab bus(const std::string& name) {
        return Prefab{name, [name](Transform* parent) -> GameObject& {
                          GameObject& g = GameObject::Create(name, parent);
                          g.setTag("Player");
                          return g;
                      }};
    }
    Ref<GameObject> obj(const char* name, bool active = true) {
        GameObject& g = GameObject::Create(name);
        g.SetActive(active);
        return g;
    }
    Ref<Text> text(const char* name) {
        GameObject& g = GameObject::Create(name);
        return g.AddComponent<Text>();
    }

    MenuManager& menu() {
        // Lives until the return, so it spans both the adding of the component and the wiring of
        // its fields.
        ConstructionBatch batch;
        GameObject& go = GameObject::Create("MenuManager");
        MenuManager& m = go.AddComponent<MenuManager>();
        m.CanvasHome = obj("CanvasHome");
        m.CanvasSettings = obj("CanvasSettings", false);
        m.CanvasGarage = obj("CanvasGarage", false);
        m.CanvasMap = obj("CanvasMap", false);
        m.CanvasAbout = obj("CanvasAbout", false);
        m.CanvasGallery = obj("CanvasGallery", false);
        m.CanvasMP3 = obj("CanvasMP3", false);
        m.CanvasVideo = obj("CanvasVideo", false);
        m.CanvasLoading = obj("CanvasLoading", false);
        m.MapCamera = obj("MapCamera", false);
        m.Shop = obj("Shop", false);
        m.Play = obj("Play", false);
        m.Buy = obj("Buy", false);
        m.Konfirmasi = obj("Konfirmasi", false);
        m.Konfirmasimobil = obj("Konfirmasimobil", false);
        m.Uang = text("Uang");
        m.Judul = text("Judul");
        m.DataJudul = text("DataJudul");
        m.DataVersi = text("DataVersi");
        m.Developer = text("Developer");
        m.Publisher = text("Publisher");
        m.vehicleNameText = text("Nama");
        m.vehiclePriceText = text("Harga");
        GameObject& fade = GameObject::Create("screenFade");
        Image& img = fade.AddComponent<Image>();
        img.color = Color(0.f, 0.f, 0.f, 0.f);
        m.screenFade = img;
        GameObject& bar = GameObject::Create("loadingBar");
        Image& b = bar.AddComponent<Image>();
        b.type = ImageType::Filled;
        b.fillAmount = 0.f;
        m.loadingBar = b;
        m.RespawnPoint = obj("Stand");
        // The three lists run in parallel by vehicle index: index 1 is Bus 1, named Kota, priced
        // 1500.
        m.vehicles = {bus("Bus 0"), bus("Bus 1"), bus("Bus 2")};
        m.vehicleNames = {"Elf", "Kota", "Patas"};
        m.Values = {0, 1500, 250000};
        return m;
    }

    static bool active(const Ref<GameObject>& g) { return g && g->activeSelf(); }

    std::shared_ptr<ScriptedAds> ads;
    int playLoads = 0;
};

}  // namespace lj::test
