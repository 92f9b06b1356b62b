// The menu scene "Menu" as the game builds it: every menu field is wired, the garage's
// catalogue is the trip's, the stand shows the selected bus as a still showpiece, and the
// map of Java exposes colliders only on the eight cities, which a tap picks through the
// real input, camera and physics.
#include "common/Cities.h"
#include "common/Keys.h"
#include "content/Content.h"
#include "content/menu/MenuScene.h"
#include "content/scenes/Vehicles.h"
#include "menu/MenuManager.h"
#include "menu/ChoiceMarks.h"
#include "menu/PilihKota.h"
#include "menu/TouchCamera.h"
#include "platform/input/ScriptedInput.h"
#include "platform/media/ScreenCapture.h"
#include "platform/render/Renderer.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/TextMesh.h"
#include "platform/services/Ads.h"
#include "platform/services/DesktopAds.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"
#include "vehicle/VehicleManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

using namespace lj;
using namespace lj::content;

namespace {

class MenuScene : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ads = std::make_shared<ScriptedAds>();
        Ads::setBackend(ads);
        UiSystem::instance().setScreenSize(1280, 720);
        registerScenes();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Ads::setBackend(nullptr);
    }
    MenuManager* open() {
        SceneManager::LoadScene("Menu");
        SceneManager::applyPending();
        GameObject* g = GameObject::Find("MenuManager");
        return g ? g->GetComponent<MenuManager>() : nullptr;
    }
    static bool on(const Ref<GameObject>& g) { return g && g->activeInHierarchy(); }
    std::shared_ptr<ScriptedAds> ads;
};

TEST_F(MenuScene, TheSplashLeadsToTheMenu) {
    EXPECT_EQ(firstScene(), "LoadingScene");
    SceneManager::LoadScene("LoadingScene");
    SceneManager::applyPending();
    advance(11.f);
    EXPECT_TRUE(SceneManager::IsLoaded("Menu"));
}

TEST_F(MenuScene, EveryMenuFieldIsWiredAndTheHomePanelShowsFirst) {
    MenuManager* m = open();
    ASSERT_NE(m, nullptr);
    for (const Ref<GameObject>* g : {&m->CanvasHome, &m->CanvasSettings, &m->CanvasGarage, &m->CanvasMap, &m->CanvasAbout,
                                     &m->CanvasGallery, &m->CanvasMP3, &m->CanvasVideo, &m->CanvasLoading, &m->MapCamera,
                                     &m->Shop, &m->Play, &m->Buy, &m->Konfirmasi, &m->Konfirmasimobil, &m->RespawnPoint})
        EXPECT_TRUE(*g);
    for (const Ref<Text>* t : {&m->Uang, &m->Judul, &m->DataJudul, &m->DataVersi, &m->Developer, &m->Publisher,
                               &m->vehicleNameText, &m->vehiclePriceText})
        EXPECT_TRUE(*t);
    EXPECT_TRUE(m->screenFade);
    EXPECT_TRUE(m->loadingBar);
    EXPECT_TRUE(m->kliksound);
    frames(1);
    EXPECT_TRUE(on(m->CanvasHome));
    for (const Ref<GameObject>* g : {&m->CanvasSettings, &m->CanvasGarage, &m->CanvasMap, &m->CanvasAbout, &m->CanvasLoading,
                                     &m->MapCamera, &m->Shop, &m->Konfirmasi, &m->Konfirmasimobil})
        EXPECT_FALSE(on(*g)) << (*g)->name();
    EXPECT_TRUE(m->audioSource);
    EXPECT_EQ(m->Uang->text, "1,000");
    EXPECT_EQ(m->DataJudul->text, Application::productName());
    // The fade is clear until a fade runs.
    EXPECT_LE(m->screenFade->color.a, 0.f);
}

TEST_F(MenuScene, TheGarageShowsTheTripsVehiclesInTheirOrder) {
    MenuManager* m = open();
    ASSERT_NE(m, nullptr);
    const auto& cat = vehicleCatalogue();
    ASSERT_EQ(m->vehicleCount(), static_cast<int>(cat.size()));
    ASSERT_EQ(m->vehicles.size(), cat.size());
    for (size_t i = 0; i < cat.size(); ++i) {
        EXPECT_EQ(m->vehicleNames[i], cat[i].name);
        EXPECT_EQ(m->Values[i], cat[i].price);
        EXPECT_EQ(m->vehicles[i].name, vehiclePrefabs()[i].name);
    }
    frames(1);
    m->TombolGarage();
    m->NextCar();
    frames(2);
    GameObject* bus = GameObject::FindWithTag("Player");
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(m->vehicleNameText->text, cat[1].name);
    // The bus on the stand wears its own shared body and window materials, the ones a
    // livery is put on, and they hold its standard livery.
    ASSERT_EQ(m->vehicleMaterial.size(), cat.size());
    ASSERT_EQ(m->vehicleKaca.size(), cat.size());
    ASSERT_EQ(m->vehicleLivery.size(), cat.size());
    bool body = false, glass = false;
    for (Renderer* r : bus->GetComponentsInChildren<Renderer>())
        for (const auto& mat : r->sharedMaterials) {
            body = body || mat == m->vehicleMaterial[1];
            glass = glass || mat == m->vehicleKaca[1];
        }
    EXPECT_TRUE(body && glass);
    EXPECT_EQ(m->vehicleMaterial[1]->mainTexture(), m->vehicleLivery[1]);
    EXPECT_NE(m->vehicleMaterial[0], m->vehicleMaterial[1]);
    // A still showpiece that turns slowly on its stand.
    auto* rb = bus->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(rb->isKinematic());
    const Vector3 p0 = bus->transform().position();
    const float yaw0 = bus->transform().eulerAngles().y;
    advance(1.f);
    EXPECT_LT((bus->transform().position() - p0).magnitude(), 0.01f);
    const float turned = std::fmod(bus->transform().eulerAngles().y - yaw0 + 360.f, 360.f);
    EXPECT_GT(turned, 5.f);
    EXPECT_LT(turned, 30.f);

    // Its wipers can be tried from the garage: one tap runs them, the next stops them.
    auto* vm = bus->GetComponent<VehicleManager>();
    ASSERT_TRUE(vm && vm->WiperKiri);
    Animator* arm = vm->WiperKiri->GetComponent<Animator>();
    GameObject* tryWipers = GameObject::Find("TombolCobaWiper");
    ASSERT_NE(tryWipers, nullptr);
    for (bool running : {true, false}) {
        ScriptedInput::tap(tryWipers->GetComponent<RectTransform>()->screenCenter());
        frames(2);
        EXPECT_EQ(arm->enabled(), running);
    }
}

TEST_F(MenuScene, OnlyTheEightCitiesOfTheMapCarryColliders) {
    MenuManager* m = open();
    ASSERT_NE(m, nullptr);
    GameObject* map = GameObject::Find("PetaJawa");
    ASSERT_NE(map, nullptr);
    std::set<std::string> names;
    map->transform().forEachDescendant([&names](Transform& t) {
        if (t.gameObject().GetComponent<Collider>()) names.insert(t.gameObject().name());
    });
    EXPECT_EQ(names, (std::set<std::string>{"Jakarta", "Bandung", "Semarang", "Solo", "Yogyakarta", "Surabaya", "Malang",
                                            "Banyuwangi"}));
    EXPECT_EQ(mapCities().size(), 8u);
}

TEST_F(MenuScene, TappingCitiesOnTheMapSetsTheRouteAndMovesTheMarkers) {
    PersistentStore::SetInt(Keys::Currency, 5000);  // not a first launch: the city keys stay
    MenuManager* m = open();
    ASSERT_NE(m, nullptr);
    frames(1);
    m->TombolMap();
    frames(2);
    auto* pk = GameObject::Find("PilihKota")->GetComponent<PilihKota>();
    Camera* cam = m->MapCamera->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    auto tapCity = [&](const char* name) {
        Vector3 s = cam->WorldToScreenPoint(GameObject::Find(name)->transform().position());
        ScriptedInput::tap({s.x, s.y});
        frames(3);
    };
    EXPECT_TRUE(pk->IndikatorAsal->activeSelf());
    tapCity("Bandung");  // the destination shown: refused
    EXPECT_EQ(PersistentStore::GetString(Keys::KotaAsal), "Jakarta");
    tapCity("Solo");
    tapCity("Malang");
    EXPECT_EQ(PersistentStore::GetString(Keys::KotaAsal), "Solo");
    EXPECT_EQ(PersistentStore::GetString(Keys::KotaTujuan), "Malang");
    EXPECT_TRUE(pk->IndikatorAsal->activeSelf());
    EXPECT_FALSE(pk->IndikatorTujuan->activeSelf());
    frames(1);
    const Vector3 solo = GameObject::Find("Solo")->transform().position();
    const Vector3 pin = GameObject::Find("PinAsal")->transform().position();
    EXPECT_LT(Vector2(pin.x - solo.x, pin.z - solo.z).magnitude(), 0.01f);
    EXPECT_GT(pin.y, solo.y);
    // A tap on the panel's own buttons is the panel's: back home, nothing picked.
    GameObject* back = GameObject::Find("TombolKembaliPeta");
    ScriptedInput::tap(back->GetComponent<RectTransform>()->screenCenter());
    frames(3);
    EXPECT_TRUE(on(m->CanvasHome));
    EXPECT_FALSE(on(m->MapCamera));
    EXPECT_EQ(PersistentStore::GetString(Keys::KotaAsal), "Solo");
}

TEST_F(MenuScene, PlayFromTheHomePanelLoadsTheTrip) {
    MenuManager* m = open();
    ASSERT_NE(m, nullptr);
    frames(1);
    GameObject* play = GameObject::Find("TombolPlay");
    ASSERT_NE(play, nullptr);
    ScriptedInput::tap(play->GetComponent<RectTransform>()->screenCenter());
    frames(3);
    EXPECT_EQ(ads->count("interstitial"), 1);
    advance(0.8f);
    EXPECT_TRUE(SceneManager::IsLoaded("Play"));
}

// The garage's livery flow as a player goes through it: the gallery lists the pictures
// folder, a tapped thumbnail paints the bus on the stand, and the trip's bus wears the
// same picture, since both are the same shared materials.
TEST_F(MenuScene, APictureFromTheGalleryIsWornInTheGarageAndOnTheTrip) {
    test::TempDir dir;
    const std::filesystem::path pics = dir.path() / "Gambar";
    std::filesystem::create_directories(pics / "Unduhan");
    PixelImage img;
    img.width = 64;
    img.height = 32;
    img.rgba.assign(64 * 32 * 4, 255);
    ASSERT_TRUE(ScreenCapture::WritePng((pics / "Unduhan" / "livery.png").string(), img));
    setenv("XDG_PICTURES_DIR", pics.c_str(), 1);
    MenuManager* m = open();
    ASSERT_NE(m, nullptr);
    frames(1);
    m->TombolGarage();
    frames(1);
    auto tapWidget = [this](const char* name) {
        GameObject* g = GameObject::Find(name);
        ASSERT_NE(g, nullptr) << name;
        ASSERT_TRUE(g->activeInHierarchy()) << name;
        ScriptedInput::tap(g->GetComponent<RectTransform>()->screenCenter());
        frames(3);
    };
    tapWidget("TombolGaleriLivery");
    frames(3);
    GameObject* count = GameObject::Find("JumlahGambar");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetComponent<Text>()->text, "1 images found");
    tapWidget("Kuda 0");
    unsetenv("XDG_PICTURES_DIR");
    const BusLooks& looks = busLooks(vehicleCatalogue()[0]);
    ASSERT_TRUE(looks.body && looks.glass);
    ASSERT_TRUE(looks.body->mainTexture());
    EXPECT_EQ(looks.body->mainTexture()->width(), 64);
    EXPECT_EQ(looks.glass->mainTexture(), looks.body->mainTexture());
    EXPECT_EQ(PersistentStore::GetString(Keys::Gambar(0)), (pics / "Unduhan" / "livery.png").string());
    const auto worn = looks.body->mainTexture();

    m->TombolPlay();
    advance(1.5f);
    ASSERT_TRUE(SceneManager::IsLoaded("Play"));
    GameObject* bus = GameObject::FindWithTag("Player");
    ASSERT_NE(bus, nullptr);
    int painted = 0;
    bus->transform().forEachDescendant([&](Transform& t) {
        if (auto* r = t.gameObject().GetComponent<MeshRenderer>(); r && r->sharedMaterial() == looks.body) ++painted;
    });
    EXPECT_GT(painted, 0) << "the trip's bus is painted with the garage's body material";
    EXPECT_EQ(looks.body->mainTexture(), worn);
}

}  // namespace

// The whole island and every city's name show on the map's first view, on screens from 4:3
// to 21:9: each name's corners land inside the screen.
TEST_F(MenuScene, TheMapShowsEveryCityAndItsNameAtEveryAspect) {
    for (auto [w, h] : {std::pair{800, 600}, std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{3440, 1440}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Screen::setSize(w, h);
        UiSystem::instance().setScreenSize(w, h);
        MenuManager* m = open();
        ASSERT_NE(m, nullptr);
        frames(1);
        m->TombolMap();
        frames(2);
        Camera* cam = m->MapCamera->GetComponent<Camera>();
        ASSERT_NE(cam, nullptr);
        for (const MapCity& c : mapCities()) {
            SCOPED_TRACE(c.name);
            GameObject* city = GameObject::Find(c.name);
            ASSERT_NE(city, nullptr);
            int names = 0;
            city->transform().forEachDescendant([&](Transform& t) {
                auto* text = t.gameObject().GetComponent<TextMesh>();
                if (!text || text->color.a < 0.99f) return;  // the name, not its shadow
                ++names;
                const Mesh* mesh = text->drawMesh();
                ASSERT_TRUE(mesh && !mesh->vertices.empty());
                for (const Vector3& v : mesh->vertices) {
                    const Vector3 s = cam->WorldToScreenPoint(t.TransformPoint(v));
                    EXPECT_GE(s.x, 0.f);
                    EXPECT_LE(s.x, static_cast<float>(w));
                    EXPECT_GE(s.y, 0.f);
                    EXPECT_LE(s.y, static_cast<float>(h));
                }
            });
            EXPECT_EQ(names, 1);
        }
    }
    Screen::setSize(1280, 720);
}

// No road runs under a city's name as the map camera sees it: each name's outline, cast from
// the camera onto the roads' plane, is crossed by no road.
TEST_F(MenuScene, NoRoadOnTheMapRunsThroughACitysName) {
    MenuManager* m = open();
    ASSERT_NE(m, nullptr);
    frames(1);
    m->TombolMap();
    frames(2);
    const Vector3 eye = m->MapCamera->transform().position();
    const Vector3 origin = GameObject::Find("PetaJawa")->transform().position();
    // Half the strip's width and a little air, so a name never touches a road either.
    const float roadY = origin.y + 0.75f, roadHalf = 0.45f + 0.5f;
    struct Seg {
        Vector2 a, b;
    };
    std::vector<Seg> roads;
    for (const auto& [from, to] : Cities::mapRoads()) {
        const Vector3 a = origin + mapCities()[from].position, b = origin + mapCities()[to].position;
        roads.push_back({{a.x, a.z}, {b.x, b.z}});
    }
    // Whether the segment passes within `pad` of the box (sampled finely: the roads are long).
    auto near = [](const Seg& s, float x0, float z0, float x1, float z1, float pad) {
        for (int i = 0; i <= 400; ++i) {
            const Vector2 p = s.a + (s.b - s.a) * (static_cast<float>(i) / 400.f);
            if (p.x > x0 - pad && p.x < x1 + pad && p.y > z0 - pad && p.y < z1 + pad) return true;
        }
        return false;
    };
    for (const MapCity& c : mapCities()) {
        SCOPED_TRACE(c.name);
        GameObject* city = GameObject::Find(c.name);
        ASSERT_NE(city, nullptr);
        city->transform().forEachDescendant([&](Transform& t) {
            auto* text = t.gameObject().GetComponent<TextMesh>();
            if (!text || text->color.a < 0.99f) return;
            const Mesh* mesh = text->drawMesh();
            ASSERT_TRUE(mesh && !mesh->vertices.empty());
            float x0 = 1e9f, z0 = 1e9f, x1 = -1e9f, z1 = -1e9f;
            for (const Vector3& v : mesh->vertices) {
                const Vector3 p = t.TransformPoint(v);
                ASSERT_GT(eye.y - p.y, 0.f);
                const Vector3 g = eye + (p - eye) * ((eye.y - roadY) / (eye.y - p.y));
                x0 = std::min(x0, g.x);
                x1 = std::max(x1, g.x);
                z0 = std::min(z0, g.z);
                z1 = std::max(z1, g.z);
            }
            for (const Seg& r : roads) EXPECT_FALSE(near(r, x0, z0, x1, z1, roadHalf));
        });
    }
}

// The settings panel marks the choice in force in each row: the trip's defaults before any
// tap, and the tapped button (alone in its row) after one.
TEST_F(MenuScene, TheSettingsMarkTheCurrentChoiceOfEachRow) {
    MenuManager* m = open();
    ASSERT_NE(m, nullptr);
    frames(1);
    m->TombolSettings();
    frames(1);
    auto* marks = m->CanvasSettings->GetComponent<ChoiceMarks>();
    ASSERT_NE(marks, nullptr);
    auto colour = [](const char* name) { return GameObject::Find(name)->GetComponent<Image>()->color; };
    auto marked = [&](const char* name) { return colour(name) == marks->chosen; };
    for (const char* b : {"TombolSetirKiri", "TombolGrafisSedang", "TombolLaluLintasSedang", "TombolSiang"})
        EXPECT_TRUE(marked(b)) << b;
    for (const char* b : {"TombolSetirTombol", "TombolGrafisTinggi", "TombolLaluLintasRamai", "TombolMalam"})
        EXPECT_FALSE(marked(b)) << b;
    for (const char* b : {"TombolSetirTombol", "TombolGrafisTinggi", "TombolLaluLintasSepi", "TombolMalam"})
        GameObject::Find(b)->GetComponent<Button>()->onClick.Invoke();
    frames(1);
    for (const char* b : {"TombolSetirTombol", "TombolGrafisTinggi", "TombolLaluLintasSepi", "TombolMalam"})
        EXPECT_TRUE(marked(b)) << b;
    for (const char* b : {"TombolSetirKiri", "TombolSetirTilt", "TombolGrafisSedang", "TombolLaluLintasSedang", "TombolSiang"})
        EXPECT_FALSE(marked(b)) << b;
}

// A refused tap on the map (the city already at the route's other end) says why, briefly.
TEST_F(MenuScene, ARefusedTapOnTheMapSaysWhyForAMoment) {
    PersistentStore::SetInt(Keys::Currency, 5000);
    MenuManager* m = open();
    ASSERT_NE(m, nullptr);
    frames(1);
    m->TombolMap();
    frames(2);
    Camera* cam = m->MapCamera->GetComponent<Camera>();
    auto tapCity = [&](const char* name) {
        Vector3 s = cam->WorldToScreenPoint(GameObject::Find(name)->transform().position());
        ScriptedInput::tap({s.x, s.y});
        frames(3);
    };
    GameObject* hint = GameObject::Find("PilihKota")->GetComponent<PilihKota>()->hint.get();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->name(), "PetunjukTolak");
    EXPECT_FALSE(hint->activeInHierarchy());
    tapCity("Solo");  // accepted: no hint
    EXPECT_FALSE(hint->activeInHierarchy());
    tapCity("Solo");  // now the origin: refused as the destination
    ASSERT_TRUE(hint->activeInHierarchy());
    const std::string why = hint->GetComponentInChildren<Text>()->text;
    EXPECT_NE(why.find("Solo"), std::string::npos) << why;
    EXPECT_NE(why.find("asal"), std::string::npos) << why;
    advance(3.f);
    EXPECT_FALSE(hint->activeInHierarchy());
}

// With the desktop's house ads the garage's reward buttons say when the next video comes:
// after the free money, its button counts down and a second tap pays nothing.
TEST_F(MenuScene, TheRewardButtonsSayWhenTheNextVideoIsOffered) {
    auto house = std::make_shared<DesktopAds>();
    house->initialize();
    Ads::setBackend(house);
    PersistentStore::SetInt(Keys::Currency, 1000);
    PersistentStore::SetInt(Keys::FirstRun, 3);
    MenuManager* m = open();
    ASSERT_NE(m, nullptr);
    frames(1);
    m->TombolGarage();
    frames(1);
    EXPECT_EQ(m->freeMoneyText->text, "UANG +500 (TONTON VIDEO)");
    m->FreeMoney();
    advance(5.5f);
    EXPECT_EQ(PersistentStore::GetInt(Keys::Currency), 1500);
    frames(1);
    const std::string wait = m->freeMoneyText->text;
    EXPECT_TRUE(wait == "UANG +500 LAGI DALAM 5:00" || wait == "UANG +500 LAGI DALAM 4:59") << wait;
    advance(61.f, 0.5f);
    EXPECT_EQ(m->freeMoneyText->text, "UANG +500 LAGI DALAM 3:59");
    EXPECT_EQ(m->shopMoneyText->text, "LAGI DALAM 3:59");  // the low-balance panel's button too
    EXPECT_EQ(m->freeVehicleText->text, "BUS GRATIS (TONTON VIDEO)");
    m->FreeMoney();
    advance(5.5f);
    EXPECT_EQ(PersistentStore::GetInt(Keys::Currency), 1500);
    // The dear bus at the end of the garage is rationed by the day.
    while (m->ID + 1 < m->vehicleCount()) m->NextCar();
    ASSERT_GT(m->Values[static_cast<size_t>(m->ID)], m->premiumPrice);
    m->Freemobil();
    advance(5.5f);
    EXPECT_EQ(PersistentStore::GetInt(Keys::Car(m->ID)), 3);
    frames(1);
    EXPECT_NE(m->freeVehicleText->text.find("jam"), std::string::npos) << m->freeVehicleText->text;
    Ads::setBackend(ads);
}
