// Creation: the city table's markers, the saved route and vehicle placed, the choices
// of the settings applied, and on the first frame the controller tied to the vehicle.
//
// GameManager is one class whose operations are kept in files by concern:
//   GameManager.cpp           creation and the first frame
//   GameManagerFrame.cpp      the frame loop and the sensors on the vehicle
//   GameManagerStreaming.cpp  chunk loads and the way back to the menu
//   GameManagerPanels.cpp     heads-up display buttons and the screen fades
//   GameManagerDashboard.cpp  the dashboard buttons (the lamp and door rules are the vehicle's)
//   GameManagerRewards.cpp    the rewarded video and its teleport
#include "trip/GameManager.h"

#include "common/Cities.h"
#include "common/Keuangan.h"
#include "common/Keys.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderSettings.h"
#include "platform/services/Ads.h"
#include "platform/store/PersistentStore.h"
#include "trip/KapalManager.h"
#include "trip/PenumpangManager.h"
#include "trip/PickupManager.h"
#include "trip/SpawnManager.h"
#include "vehicle/VehicleManager.h"

using lj::Debug;
using lj::GameObject;
using lj::PersistentStore;

namespace {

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
    origin_ = asal;
    if (GameObject* sp = Spawnpoint.get()) {
        spawnPos = sp->transform().position();
        spawnRot = sp->transform().rotation();
        originPos_ = spawnPos;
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
    destination_ = tujuan;
    Debug::Log(std::string_view(tujuan));
    Spawnpoint = CityMarker(tujuan, true);
    if (GameObject* sp = Spawnpoint.get()) {
        if (FinishPoint) lj::Instantiate(FinishPoint, sp->transform().position(), lj::Quaternion::identity());
    } else {
        Debug::LogWarning("GameManager: no city marker for '{}'; no finish is placed", tujuan);
    }

    if (lj::Text* r = Rute.get()) r->text = asal + " - " + tujuan;

    // The loading panel is up from the start: the first chunk's load.
    BeginLoadingPanel(FirstChunk(asal));
    AimFill(0.6f, 1.f);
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

    pintuAngkot = p->GetComponentInChildren<PintuAngkot>();
    VehicleManager* vm = vehicleManager.get();
    if (!vm) return;
    // The dashboard works the vehicle's own lamps, doors and wipers through these handles.
    TakeLamps(*vm);
    TakeDoors(*vm);
    TakeWipers(*vm);
    // The head-lamp flag outlives the trip: this trip's lamps and toggle show it whole,
    // front and rear together, rather than rear lamps red under dark head lamps.
    isShowing = LampuOn;
    HeadLamps(LampuOn);
    Tint(IndLampu, isShowing ? activeColor : originalColor);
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
