#include "trip/GameManager.h"

#include "common/Cities.h"
#include "common/Keuangan.h"
#include "common/Keys.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderSettings.h"
#include "platform/services/Ads.h"
#include "platform/store/PersistentStore.h"
#include "trip/KapalManager.h"
#include "trip/PenumpangManager.h"
#include "trip/PickupManager.h"
#include "trip/SpawnManager.h"
#include "vehicle/VehicleManager.h"

#include <cmath>
#include <limits>
#include <utility>

using lj::Debug;
using lj::GameObject;
using lj::PersistentStore;
using lj::SceneManager;

namespace {

// The head-lamp flag outlives trip scenes but not an engine reset (tests start clean).
const bool kLampuOnReset = [] {
    lj::Engine::addResetHook([] { GameManager::LampuOn = false; });
    return true;
}();

// The marker field of each city, in the city table's order.
constexpr lj::Ref<GameObject> GameManager::*kMarkers[] = {
    &GameManager::Jakarta,    &GameManager::Bandung,  &GameManager::Semarang, &GameManager::Solo,
    &GameManager::Yogyakarta, &GameManager::Surabaya, &GameManager::Malang,   &GameManager::Banyuwangi,
};
static_assert(std::size(kMarkers) == Cities::count);

}  // namespace

GameManager::~GameManager() {
    if (listening_) lj::removeStepListener(this);
}

// ---------------------------------------------------------------- the city table

std::string_view GameManager::FirstChunk(std::string_view origin) {
    const Cities::City* c = Cities::find(origin);
    return c ? c->firstChunk : Cities::all()[*Cities::index(Cities::defaultOrigin())].firstChunk;
}

lj::Ref<GameObject>* GameManager::CityMarkerField(std::string_view city) {
    const std::optional<std::size_t> i = Cities::index(city);
    return i ? &(this->*kMarkers[*i]) : nullptr;
}

GameObject* GameManager::CityMarker(std::string_view city, bool destination) const {
    std::optional<std::size_t> i = Cities::index(city);
    if (!i) i = Cities::index(destination ? Cities::defaultDestination() : Cities::defaultOrigin());
    return (this->*kMarkers[*i]).get();
}

// ---------------------------------------------------------------- creation

void GameManager::Awake() {
    // Before anything places the vehicle, so that in every physics step the parking brake
    // is written after the driver input and before the vehicle takes its inputs.
    if (!listening_) {
        lj::addStepListener(this);
        listening_ = true;
    }

    if (!PersistentStore::HasKey(Keys::KotaAsal)) PersistentStore::SetString(Keys::KotaAsal, Cities::defaultOrigin());
    if (!PersistentStore::HasKey(Keys::KotaTujuan)) PersistentStore::SetString(Keys::KotaTujuan, Cities::defaultDestination());

    lj::Application::setTargetFrameRate(60);

    PilihKemudi();
    PilihGraphic();
    PilihTraffic();

    const std::string asal = PersistentStore::GetString(Keys::KotaAsal);
    Spawnpoint = CityMarker(asal, false);
    startRoutine(LoadSceneAwal(std::string(FirstChunk(asal))));

    lj::Vector3 spawnPos;
    lj::Quaternion spawnRot;
    if (GameObject* sp = Spawnpoint.get()) {
        spawnPos = sp->transform().position();
        spawnRot = sp->transform().rotation();
    } else {
        Debug::LogWarning("GameManager: no city marker for '{}'; the trip starts at the world origin", asal);
    }

    if (StartPoint) lj::Instantiate(StartPoint, spawnPos, lj::Quaternion::identity());

    if (!GameObject::FindWithTag("Player")) {
        if (Vehicle.empty()) {
            Debug::LogError("GameManager: no vehicle templates; no vehicle is placed");
        } else {
            int id = PersistentStore::GetInt(Keys::CarID);
            if (id < 0 || id >= static_cast<int>(Vehicle.size())) {
                Debug::LogWarning("GameManager: CarID {} is not one of the {} vehicles; vehicle 0 is used", id,
                                  Vehicle.size());
                id = 0;
            }
            player = lj::Instantiate(Vehicle[static_cast<size_t>(id)], spawnPos, spawnRot);
        }
    }

    const std::string tujuan = PersistentStore::GetString(Keys::KotaTujuan);
    Debug::Log(std::string_view(tujuan));
    Spawnpoint = CityMarker(tujuan, true);
    if (GameObject* sp = Spawnpoint.get()) {
        if (FinishPoint) lj::Instantiate(FinishPoint, sp->transform().position(), lj::Quaternion::identity());
    } else {
        Debug::LogWarning("GameManager: no city marker for '{}'; no finish is placed", tujuan);
    }

    if (lj::Text* r = Rute.get()) r->text = asal + " - " + tujuan;
}

void GameManager::OnEnable() {
    if (!listening_) {
        lj::addStepListener(this);
        listening_ = true;
    }
}

void GameManager::OnDisable() {
    if (listening_) {
        lj::removeStepListener(this);
        listening_ = false;
    }
}

void GameManager::Start() {
    lj::Ads::ShowBanner(lj::BannerPosition::Top);
    GameObject* p = GameObject::FindWithTag("Player");
    target = p;
    if (lj::Image* ind = IndRetingKiri.get()) originalColor = ind->color;
    StartFade(ScreenFadeOut(0.5f));

    player = p;
    if (!p) {
        Debug::LogWarning("GameManager: no object tagged Player; the trip runs without a vehicle");
        return;
    }
    m_vehicle = p->GetComponent<lj::VehiclePhysics>();
    vehicleManager = p->GetComponent<VehicleManager>();
    kapalManager = p->GetComponent<KapalManager>();
    penumpangManager = p->GetComponent<PenumpangManager>();
    pickupManager = p->GetComponent<PickupManager>();
    spawnManager = p->GetComponent<SpawnManager>();

    VehicleManager* vm = vehicleManager.get();
    if (!vm) return;
    LampuNyalaDepan = vm->LampuNyalaDepan;
    LampuNyalaBelakang = vm->LampuNyalaBelakang;
    LampuJauh = vm->LampuJauh;
    Reting = vm->Reting;
    LampuDepan = vm->LampuDepan;
    LampuBelakang = vm->LampuBelakang;
    LampuBelakangG = vm->LampuBelakangG;
    LampuRetingKiri = vm->LampuRetingKiri;
    LampuRetingKanan = vm->LampuRetingKanan;
    LampuRetingKiriG = vm->LampuRetingKiriG;
    LampuRetingKananG = vm->LampuRetingKananG;
    StroboLamp = vm->StroboLamp;
    StroboList = vm->StroboList;
    PintuKiri = vm->PintuKiri;
    PintuKanan = vm->PintuKanan;
    PintuAtas = vm->PintuAtas;
    PintuBawah = vm->PintuBawah;
    LampuMati = vm->LampuMati;
    LampuKuning = vm->LampuKuning;
    LampuPutih = vm->LampuPutih;
    LampuMerah = vm->LampuMerah;
    LampuStroboOff = vm->LampuStroboOff;
    LampuStroboOn = vm->LampuStroboOn;
    WiperKiri = vm->WiperKiri;
    WiperKanan = vm->WiperKanan;
    SuaraWiper = vm->SuaraWiper;
    animWiperKiri = WiperKiri ? WiperKiri->GetComponent<lj::Animator>() : nullptr;
    animWiperKanan = WiperKanan ? WiperKanan->GetComponent<lj::Animator>() : nullptr;
    if (PintuKiri) Rotasi_Pintu_Kiri = PintuKiri->transform().localRotation();
    if (PintuKanan) Rotasi_Pintu_Kanan = PintuKanan->transform().localRotation();
    if (PintuAtas) Rotasi_Pintu_Atas = PintuAtas->transform().localRotation();
    if (PintuBawah) Rotasi_Pintu_Bawah = PintuBawah->transform().localRotation();
}

// ---------------------------------------------------------------- the frame loop

void GameManager::Update() {
    // 1. balance  2. doors  3. parking brake  4. chunk exit  5. cargo  6. passengers
    // 7. ferry  8. finish  9. sea  10. rewarded teleport
    Keuangan::LoadCurrency();
    if (lj::Text* u = Uang.get()) u->text = Keuangan::formatted(Keuangan::currency);

    SwingDoors();

    if (RemStatus)
        if (lj::VehiclePhysics* v = m_vehicle.get()) v->setHandbrakeInput(1.f);

    SensorSpawn();
    SensorPickup();
    SensorPenumpang();
    SensorKapal();

    if (VehicleManager* vm = vehicleManager.get()) {
        Finish = vm->Finish;
        if (Finish) {
            Show(PanelKontrol, false);
            Show(PanelFinish, true);
            Show(PanelTopMenu, false);
        }
    }

    if (VehicleManager* vm = vehicleManager.get()) {
        Laut = vm->Laut;
        if (Laut) {
            Show(PanelKontrol, false);
            Show(PanelFailed, true);
            // One return to the menu (and one interstitial), not one per frame of the wait.
            LaunchKeSceneAwal();
        }
    }

    if (rewardWatched_) {
        rewardWatched_ = false;
        TeleportToClosest();
        rewarded = false;
    }
    if (rewarded && !rewardAsked_) {
        rewardAsked_ = true;
        lj::Ref<GameManager> self(this);
        lj::Ads::ShowRewardedVideo([self](bool watched) {
            GameManager* gm = self.get();
            if (!gm) return;
            gm->rewardAsked_ = false;
            if (!watched) {
                Debug::Log("Reward ads not complete!!.");
                return;
            }
            gm->rewardWatched_ = true;
        });
    }
}

void GameManager::prePhysicsStep(float) {
    if (RemStatus)
        if (lj::VehiclePhysics* v = m_vehicle.get()) v->setHandbrakeInput(1.f);
}

namespace {

struct DoorSwing {
    bool GameManager::*open;
    bool GameManager::*closed;
    lj::Quaternion GameManager::*target;
    lj::Ref<GameObject> GameManager::*leaf;
    lj::Vector3 axis;
    float openTurn;
};

// Left, right, upper, lower; the turns are in each leaf's own frame.
const DoorSwing kDoors[] = {
    {&GameManager::rotateKiri, &GameManager::kiri, &GameManager::Rotasi_Pintu_Kiri, &GameManager::PintuKiri, {0.f, 1.f, 0.f}, 75.f},
    {&GameManager::rotateKanan, &GameManager::kanan, &GameManager::Rotasi_Pintu_Kanan, &GameManager::PintuKanan, {0.f, 1.f, 0.f}, -75.f},
    {&GameManager::rotateAtas, &GameManager::atas, &GameManager::Rotasi_Pintu_Atas, &GameManager::PintuAtas, {-1.f, 0.f, 0.f}, -75.f},
    {&GameManager::rotateBawah, &GameManager::bawah, &GameManager::Rotasi_Pintu_Bawah, &GameManager::PintuBawah, {-1.f, 0.f, 0.f}, 75.f},
};

}  // namespace

void GameManager::SwingDoors() {
    const float k = lj::Mathf::Clamp01(2.f * lj::Time::deltaTime());
    for (const DoorSwing& d : kDoors) {
        bool& open = this->*d.open;
        bool& closed = this->*d.closed;
        lj::Quaternion& target = this->*d.target;
        if (open && closed) {
            target = target * lj::Quaternion::AngleAxis(d.openTurn, d.axis);
            closed = false;
        } else if (!open && !closed) {
            target = target * lj::Quaternion::AngleAxis(-d.openTurn, d.axis);
            closed = true;
        }
        if (GameObject* leaf = (this->*d.leaf).get())
            leaf->transform().setLocalRotation(lj::Quaternion::Lerp(leaf->transform().localRotation(), target, k));
    }
}

void GameManager::SensorSpawn() {
    SpawnManager* sm = spawnManager.get();
    if (!sm) return;
    currentScene = sm->currentScene;
    nextScene = sm->nextScene;
    posisi = sm->posisi;
    loadingScene = sm->loadingScene;
    if (exitBlocked_ && !loadingScene) {
        exitBlocked_ = false;
        loadingSekali = true;
    }
    if (loadingScene && loadingSekali) {
        loadingSekali = false;
        startRoutine(LoadSceneSpawn(currentScene, nextScene));
    }
}

void GameManager::SensorPickup() {
    PickupManager* pm = pickupManager.get();
    if (!pm) return;
    Pickup = pm->Pickup;
    if (Pickup) {
        Show(ButtonPickup, true);
        Barang = pm->Barang;
        Tanda = pm->Tanda;
    } else {
        Show(ButtonPickup, false);
    }
}

void GameManager::SensorPenumpang() {
    PenumpangManager* pm = penumpangManager.get();
    if (!pm) return;
    Penumpang = pm->Penumpang;
    if (Penumpang) {
        Show(ButtonBukaPintu, true);
        Barang = pm->Barang;
        Tanda = pm->Tanda;
        daftarPenumpang = pm->daftarPenumpang;
    } else {
        Show(ButtonBukaPintu, false);
    }
}

void GameManager::SensorKapal() {
    KapalManager* km = kapalManager.get();
    if (!km) return;
    KapalBuka = km->KapalBuka;
    KapalTutup = km->KapalTutup;
    KapalMaju = km->KapalMaju;
    if (KapalMaju) {
        Show(ButtonKapal, true);
        Tanda = km->Tanda;
        Barang = km->Barang;
        // The ferry's path follower is taken from Barang here once ferries sail.
    } else if (KapalTutup) {
        if (lj::Animator* a = animPintu.get()) a->Play("Tutup");
    } else if (KapalBuka) {
        Show(ButtonPintuKapal, true);
        Tanda = km->Tanda;
        Barang = km->Barang;
        animPintu = Barang ? Barang->GetComponent<lj::Animator>() : nullptr;
    } else {
        Show(ButtonPintuKapal, false);
        Show(ButtonKapal, false);
    }
}

void GameManager::TeleportToClosest() {
    GameObject* t = target.get();
    if (!t) return;
    GameObject* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    const lj::Vector3 from = t->transform().position();
    for (const auto& r : teleportPositions) {
        GameObject* g = r.get();
        if (!g) continue;
        const lj::Vector3 d = g->transform().position() - from;
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        if (d2 < bestD) {
            bestD = d2;
            best = g;
        }
    }
    if (!best) return;
    t->transform().SetPositionAndRotation(best->transform().position(), best->transform().rotation());
    if (auto* body = t->GetComponent<lj::Rigidbody>()) {
        body->setVelocity({0.f, 0.f, 0.f});
        body->setAngularVelocity({0.f, 0.f, 0.f});
    }
}

// ---------------------------------------------------------------- dashboard

void GameManager::Look(const lj::Ref<lj::Renderer>& r, const std::shared_ptr<lj::Material>& m) {
    if (lj::Renderer* x = r.get()) x->setSharedMaterial(m);
}

void GameManager::Tint(const lj::Ref<lj::Image>& i, const lj::Color& c) {
    if (lj::Image* x = i.get()) x->color = c;
}

void GameManager::TombolLampuUtama() {
    isShowing = !isShowing;
    Show(LampuNyalaDepan, isShowing);
    Show(LampuNyalaBelakang, isShowing);
    if (isShowing) {
        Look(LampuDepan, LampuPutih);
        Look(LampuBelakang, LampuMerah);
        Look(LampuBelakangG, LampuMerah);
        LampuOn = true;
        Tint(IndLampu, activeColor);
    } else {
        Look(LampuDepan, LampuMati);
        Look(LampuBelakang, LampuMati);
        Look(LampuBelakangG, LampuMati);
        LampuOn = false;
        Tint(IndLampu, originalColor);
    }
}

void GameManager::TombolLampuJauh() {
    Look(LampuDepan, LampuPutih);
    Show(LampuJauh, true);
    Tint(IndLampuJauh, activeColor);
}

void GameManager::TombolLampuJauhMati() {
    Show(LampuJauh, false);
    Tint(IndLampuJauh, originalColor);
    Look(LampuDepan, LampuOn ? LampuPutih : LampuMati);
}

void GameManager::TombolLampuRem() {
    Show(LampuNyalaBelakang, true);
    Look(LampuBelakang, LampuMerah);
    Look(LampuBelakangG, LampuMerah);
}

void GameManager::TombolLampuRemMati() {
    Show(LampuNyalaBelakang, LampuOn);
    Look(LampuBelakang, LampuOn ? LampuMerah : LampuMati);
    Look(LampuBelakangG, LampuOn ? LampuMerah : LampuMati);
}

void GameManager::TombolLampuMundur() { Look(LampuBelakang, LampuPutih); }

void GameManager::TombolLampuMundurMati() { Look(LampuBelakang, LampuOn ? LampuMerah : LampuMati); }

void GameManager::TombolLampuKiri() {
    Look(LampuRetingKanan, LampuMati);
    Look(LampuRetingKananG, LampuMati);
    isKiri = !isKiri;
    if (!isKiri) {
        Look(LampuRetingKiri, LampuMati);
        Look(LampuRetingKiriG, LampuMati);
        Show(Reting, false);
        return;
    }
    Look(LampuRetingKiri, LampuKuning);
    Look(LampuRetingKiriG, LampuKuning);
    Show(Reting, true);
    startRoutine(BlinkKiri());
    isKanan = false;
    isHazard = false;
}

void GameManager::TombolLampuKanan() {
    Look(LampuRetingKiri, LampuMati);
    Look(LampuRetingKiriG, LampuMati);
    isKanan = !isKanan;
    if (!isKanan) {
        Look(LampuRetingKanan, LampuMati);
        Look(LampuRetingKananG, LampuMati);
        Show(Reting, false);
        return;
    }
    Look(LampuRetingKanan, LampuKuning);
    Look(LampuRetingKananG, LampuKuning);
    Show(Reting, true);
    startRoutine(BlinkKanan());
    isHazard = false;
    isKiri = false;
}

void GameManager::TombolLampuHazard() {
    isHazard = !isHazard;
    const auto& look = isHazard ? LampuKuning : LampuMati;
    Show(Reting, isHazard);
    Look(LampuRetingKiri, look);
    Look(LampuRetingKiriG, look);
    Look(LampuRetingKanan, look);
    Look(LampuRetingKananG, look);
    if (!isHazard) return;
    startRoutine(BlinkHazard());
    isKiri = false;
    isKanan = false;
}

// Each blink checks its flag before every flash, so a routine ends at its first check
// after the flag was cleared; switching off and on within one blink leaves two running.
lj::Routine GameManager::BlinkKiri() {
    while (isKiri) {
        Tint(IndRetingKiri, yellowColor);
        co_await lj::WaitSeconds{0.2f};
        Tint(IndRetingKiri, originalColor);
        co_await lj::WaitSeconds{0.2f};
    }
}

lj::Routine GameManager::BlinkKanan() {
    while (isKanan) {
        Tint(IndRetingKanan, yellowColor);
        co_await lj::WaitSeconds{0.2f};
        Tint(IndRetingKanan, originalColor);
        co_await lj::WaitSeconds{0.2f};
    }
}

lj::Routine GameManager::BlinkHazard() {
    while (isHazard) {
        Tint(IndRetingKiri, yellowColor);
        Tint(IndRetingKanan, yellowColor);
        co_await lj::WaitSeconds{0.2f};
        Tint(IndRetingKiri, originalColor);
        Tint(IndRetingKanan, originalColor);
        co_await lj::WaitSeconds{0.2f};
    }
}

void GameManager::TombolLampuStrobo() {
    isStrobo = !isStrobo;
    Look(StroboLamp, isStrobo ? LampuStroboOn : LampuStroboOff);
    Look(StroboList, isStrobo ? LampuStroboOn : LampuStroboOff);
}

void GameManager::TombolWiper() {
    isWiper = !isWiper;
    if (lj::Animator* a = animWiperKiri.get()) a->setEnabled(isWiper);
    if (lj::Animator* a = animWiperKanan.get()) a->setEnabled(isWiper);
    Show(SuaraWiper, isWiper);
}

void GameManager::TombolGPS() {
    Show(LayarGPS, true);
    Show(CameraGPS, true);
    Show(Layar360, false);
    Show(Camera360, false);
}

void GameManager::Tombol360() {
    Show(LayarGPS, false);
    Show(CameraGPS, false);
    Show(Layar360, true);
    Show(Camera360, true);
}

void GameManager::BukaPintuKiri() { rotateKiri = !rotateKiri; }
void GameManager::BukaPintuKanan() { rotateKanan = !rotateKanan; }
void GameManager::BukaPintuAtas() { rotateAtas = !rotateAtas; }
void GameManager::BukaPintuBawah() { rotateBawah = !rotateBawah; }

void GameManager::PlaySound() {
    if (lj::AudioSource* s = source.get())
        if (sound) s->PlayOneShot(sound);
}

// ---------------------------------------------------------------- buttons

void GameManager::ToggleParking() {
    ReverseGear = !ReverseGear;
    if (ReverseGear) {
        if (lj::Image* i = ParkingTarget.get()) i->sprite = Parking_On;
        RemStatus = true;
        if (lj::Image* i = IndParkir.get()) i->color = redColor;
    } else {
        if (lj::Image* i = ParkingTarget.get()) i->sprite = Parking_Off;
        RemStatus = false;
        if (lj::Image* i = IndParkir.get()) i->color = originalColor;
    }
}

void GameManager::SembunyiKontrol() {
    const bool wasSet = isKontrol;
    isKontrol = !isKontrol;
    lj::CanvasGroup* g = PanelSembunyi.get();
    if (wasSet) {
        if (g) g->setAlpha(g->alpha() + 1.f);
        Show(Minimap, true);
    } else {
        if (g) g->setAlpha(g->alpha() - 1.f);
        Show(Minimap, false);
    }
}

void GameManager::TampilMap() {
    Show(PanelKontrol, false);
    Show(PanelTopMenu, false);
    Show(PanelMap, true);
}

void GameManager::TutupMap() {
    Show(PanelTopMenu, true);
    Show(PanelKontrol, true);
    Show(PanelMap, false);
}

void GameManager::KembaliKemenu() { LaunchKeSceneAwal(); }

void GameManager::LaunchKeSceneAwal() {
    if (leaving_) return;
    leaving_ = true;
    startRoutine(KeSceneAwal());
}

// ---------------------------------------------------------------- choices at creation

void GameManager::PilihKemudi() {
    const std::string s = PersistentStore::GetString(Keys::Setir);
    if (s.empty() || s == "Kiri" || s == "Kanan") {
        Show(KontrolSetirKiri, true);
        Show(KontrolTombol, false);
    } else if (s == "Tombol") {
        Show(KontrolSetirKiri, false);
        Show(KontrolTombol, true);
    } else if (s == "Tilt") {
        Show(KontrolSetirKiri, false);
        Show(KontrolTombol, false);
    }
}

void GameManager::PilihGraphic() {
    const std::string s = PersistentStore::GetString(Keys::Graphic);
    if (s.empty() || s == "Medium")
        lj::QualitySettings::SetQualityLevel(2);
    else if (s == "Low")
        lj::QualitySettings::SetQualityLevel(0);
    else if (s == "High")
        lj::QualitySettings::SetQualityLevel(3);
}

void GameManager::PilihTraffic() {
    const std::string s = PersistentStore::GetString(Keys::Traffic);
    if (s.empty() || s == "Medium")
        Show(TrafficMedium, true);
    else if (s == "Low")
        Show(TrafficLow, true);
    else if (s == "High")
        Show(TrafficHight, true);
}

// ---------------------------------------------------------------- routines

void GameManager::StartFade(lj::Routine fade) {
    // One fade at a time: two fades pulling the alpha in opposite directions would hold it
    // half way, and two in the same direction would halve the time.
    fade_.stop();
    fade_ = startRoutine(std::move(fade));
}

float GameManager::FadeAlpha() const {
    const lj::Image* i = screenFade.get();
    return i ? i->color.a : 0.f;
}

void GameManager::SetFadeAlpha(float a) {
    if (lj::Image* i = screenFade.get()) i->color.a = std::isfinite(a) ? lj::Mathf::Clamp01(a) : 1.f;
}

void GameManager::SetFill(float f) {
    if (lj::Image* bar = loadingBar.get()) bar->fillAmount = f;
}

void GameManager::Show(const lj::Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->SetActive(on);
}

lj::Routine GameManager::ScreenFadeOut(float speed) {
    SetFadeAlpha(1.f);
    if (!(speed > 0.f)) co_return;  // a fade that never moves would never end
    float a = 1.f;
    while (a > 0.f) {
        co_await lj::NextFrame{};
        if (!screenFade) co_return;
        a = FadeAlpha() - lj::Time::deltaTime() * speed;
        SetFadeAlpha(a);
    }
}

lj::Routine GameManager::ScreenFadeIn(float speed) {
    SetFadeAlpha(0.f);
    if (!(speed > 0.f)) co_return;
    float a = 0.f;
    while (a < 1.f) {
        co_await lj::NextFrame{};
        if (!screenFade) co_return;
        a = FadeAlpha() + lj::Time::deltaTime() * speed;
        SetFadeAlpha(a);
    }
}

void GameManager::CollectTeleportPoints() {
    GameObject* parent = TeleportParent.get();
    if (!parent) return;
    parent->transform().forEachDescendant([this](lj::Transform& t) {
        if (t.gameObject().activeInHierarchy()) teleportPositions.emplace_back(&t.gameObject());
    });
}

lj::Routine GameManager::LoadSceneAwal(std::string terrain) {
    co_await lj::WaitSeconds{1.f};
    if (!SceneManager::IsLoaded(terrain)) {
        async = SceneManager::LoadSceneAsync(terrain, lj::LoadSceneMode::Additive);
        while (!async->isDone()) {
            SetFill(async->progress());
            co_await lj::NextFrame{};
        }
    }
    TeleportParent = GameObject::FindWithTag("Teleport");
    CinematicParent = GameObject::FindWithTag("Cinematic");
    CollectTeleportPoints();
    SetFill(0.f);
    Show(CanvasLoading, false);
    if (!leaving_) StartFade(ScreenFadeOut(0.5f));  // the way back to the menu stays dark
}

lj::Routine GameManager::LoadSceneSpawn(std::string current, std::string next) {
    teleportPositions.clear();
    StartFade(ScreenFadeIn(1.f));
    co_await lj::WaitSeconds{2.f};

    Show(CanvasLoading, true);
    lj::Ads::ShowInterstitial();
    co_await lj::WaitSeconds{1.f};

    async = SceneManager::LoadSceneAsync(next, lj::LoadSceneMode::Additive);
    while (!async->isDone()) {
        SetFill(async->progress());
        co_await lj::NextFrame{};
    }

    const bool loaded = async->succeeded();
    if (loaded) {
        GameObject* p = player.get();
        GameObject* entry = posisi.get();
        if (p && entry) {
            p->transform().SetPositionAndRotation(entry->transform().position(), entry->transform().rotation());
        } else {
            Debug::LogWarning("GameManager: no entry point in '{}'; the vehicle stays where it is", next);
        }
        SceneManager::UnloadSceneAsync(current);
    } else {
        // Keep the chunk the vehicle is on; this exit works again once the vehicle has left it.
        Debug::LogError("GameManager: chunk '{}' could not be loaded; staying on '{}'", next, current);
    }
    co_await lj::WaitSeconds{1.f};

    TeleportParent = GameObject::FindWithTag("Teleport");
    CinematicParent = GameObject::FindWithTag("Cinematic");
    co_await lj::WaitSeconds{1.f};

    CollectTeleportPoints();
    SetFill(0.f);
    Show(CanvasLoading, false);
    if (!leaving_) StartFade(ScreenFadeOut(1.f));
    if (loaded)
        loadingSekali = true;
    else
        exitBlocked_ = true;
}

lj::Routine GameManager::KeSceneAwal() {
    lj::Ads::ShowInterstitial();
    StartFade(ScreenFadeIn(0.5f));
    co_await lj::WaitSeconds{3.f};
    SceneManager::LoadScene("Menu");
}

lj::Routine GameManager::LoadScene() {
    StartFade(ScreenFadeIn(0.5f));
    Show(CanvasLoading, true);
    co_await lj::WaitSeconds{1.f};
    async = SceneManager::LoadSceneAsync("GamePlay", lj::LoadSceneMode::Single);
}
