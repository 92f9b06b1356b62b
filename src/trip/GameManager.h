#pragma once
// The trip controller: one per trip scene ("Play"). On creation it reads the saved route
// and vehicle, places the vehicle at the origin's city marker, places the start and finish
// markers and starts loading the origin's first terrain chunk; on its first frame it
// connects itself to the vehicle's parts. Every frame it refreshes the balance, holds the
// parking brake, polls the sensors on the vehicle in a fixed order and turns their flags
// into chunk loads, buttons and panels. Chunk changes happen behind a black screen.
//
// Its fields and operations are the names the builders, the buttons and the tests use;
// the work behind them is kept in one file per concern (GameManager.cpp lists them), and
// what belongs to the vehicle is the vehicle's: the lamps, doors and wipers come from the
// VehicleLamps, VehicleDoors and VehicleWipers bases, whose rules the dashboard buttons
// call, with handles taken from the vehicle on the first frame.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/math/Math.h"
#include "platform/physics/Physics.h"
#include "platform/physics/VehiclePhysics.h"
#include "platform/render/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTypes.h"
#include "vehicle/Pintu.h"
#include "vehicle/VehicleDoors.h"
#include "vehicle/VehicleLamps.h"
#include "vehicle/VehicleWipers.h"
#include "world/WaypointMover.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class VehicleManager;
class SpawnManager;
class PenumpangManager;
class PickupManager;
class KapalManager;
class LoadingPanel;

class Tenggelam;

class GameManager : public lj::Behaviour,
                    public lj::PhysicsStepListener,
                    public VehicleLamps,
                    public VehicleDoors,
                    public VehicleWipers {
public:
    GameManager() = default;
    ~GameManager() override;

    // ---- vehicle and its sensors
    std::vector<lj::Prefab> Vehicle;                 // one template per garage vehicle, garage order
    lj::Ref<lj::GameObject> player;                  // the player's vehicle
    lj::Ref<lj::VehiclePhysics> m_vehicle;           // found on player on the first frame
    lj::Ref<VehicleManager> vehicleManager;
    lj::Ref<PintuAngkot> pintuAngkot;  // the minibus's two-leaf kerb door, when the vehicle has one
    lj::Ref<PenumpangManager> penumpangManager;
    lj::Ref<PickupManager> pickupManager;
    lj::Ref<KapalManager> kapalManager;
    lj::Ref<SpawnManager> spawnManager;

    // ---- the eight city markers
    lj::Ref<lj::GameObject> Jakarta;
    lj::Ref<lj::GameObject> Bandung;
    lj::Ref<lj::GameObject> Semarang;
    lj::Ref<lj::GameObject> Solo;
    lj::Ref<lj::GameObject> Yogyakarta;
    lj::Ref<lj::GameObject> Surabaya;
    lj::Ref<lj::GameObject> Malang;
    lj::Ref<lj::GameObject> Banyuwangi;
    // The origin's marker during creation, the destination's from then on.
    lj::Ref<lj::GameObject> Spawnpoint;
    lj::Prefab StartPoint;   // start marker template, placed at the origin
    lj::Prefab FinishPoint;  // finish marker template (carries the "Finish" volume)

    // ---- chunk streaming
    lj::Ref<lj::GameObject> CanvasLoading;           // the loading panel, active when the trip starts
    lj::Ref<lj::Image> loadingBar;                   // progress of the running load; may be absent
    lj::Ref<LoadingPanel> loadingPanel;              // the map, the place and the moving bar; may be absent
    std::shared_ptr<lj::AsyncOperation> async;       // the running load
    lj::Ref<lj::Image> screenFade;                   // full-screen overlay; fades change its alpha only
    std::string currentScene;                        // copied from spawnManager
    std::string nextScene;
    lj::Ref<lj::GameObject> posisi;                  // entry point of the next chunk (its transform)
    bool loadingScene = false;                       // copied from spawnManager
    bool loadingSekali = true;                       // a chunk load may start only while set
    lj::Ref<lj::GameObject> target;                  // the vehicle (its transform); moved by teleports
    lj::Ref<lj::GameObject> TeleportParent;          // parent of the loaded chunk's teleport points
    lj::Ref<lj::GameObject> CinematicParent;         // parent of its cinematic camera points
    std::vector<lj::Ref<lj::GameObject>> teleportPositions;
    lj::Ref<lj::GameObject> closestPosition;         // the point the last search found
    lj::Ref<lj::GameObject> Shop;                    // shown when the balance is too low to pay

    // ---- heads-up display
    lj::Ref<lj::Text> Uang;                          // the balance
    lj::Ref<lj::Text> Rute;                          // the route
    lj::Ref<lj::GameObject> PanelTopMenu;
    lj::Ref<lj::GameObject> PanelKontrol;            // the driving controls
    lj::Ref<lj::GameObject> PanelFinish;
    lj::Ref<lj::GameObject> PanelFailed;
    lj::Ref<lj::GameObject> PanelMap;
    lj::Ref<lj::GameObject> Minimap;
    lj::Ref<lj::CanvasGroup> PanelSembunyi;          // the controls the hide button fades
    bool isKontrol = false;
    lj::Ref<lj::GameObject> KontrolSetirKiri;        // steering-wheel controls
    lj::Ref<lj::GameObject> KontrolTombol;           // button controls
    lj::Ref<lj::GameObject> TrafficLow;              // traffic groups, inactive in the scene
    lj::Ref<lj::GameObject> TrafficMedium;
    lj::Ref<lj::GameObject> TrafficHight;
    lj::Ref<lj::Image> ParkingTarget;                // the parking-brake button's picture
    lj::SpriteRef Parking_Off;
    lj::SpriteRef Parking_On;
    lj::Ref<lj::Image> IndParkir;                    // parking-brake lamp of the dashboard
    bool ReverseGear = false;                        // parking-brake button state
    bool RemStatus = false;                          // the parking brake is applied
    bool Finish = false;                             // copy of the vehicle's finish flag
    bool Laut = false;                               // copy of the vehicle's sea flag
    lj::Ref<Tenggelam> tenggelam;                    // the sinking shown before the failure panel; may be empty
    bool rewarded = false;                           // a pending rewarded teleport

    // ---- dashboard
    // The lamps, doors and wipers the buttons work are the vehicle's (the VehicleLamps,
    // VehicleDoors and VehicleWipers bases, taken on the first frame); the program-wide
    // head-lamp flag is VehicleLamps::LampuOn, read here as GameManager::LampuOn.
    bool isShowing = false;                          // head-lamp toggle
    bool isKiri = false, isKanan = false, isHazard = false;
    bool isStrobo = false;
    bool isWiper = false;
    lj::Ref<lj::Image> IndRetingKiri;                // left-indicator icon; its colour becomes originalColor
    lj::Ref<lj::Image> IndRetingKanan;
    lj::Ref<lj::Image> IndLampu;                     // head lamps
    lj::Ref<lj::Image> IndLampuJauh;                 // high beam
    lj::Ref<lj::GameObject> LayarGPS, CameraGPS;     // GPS screen and its camera
    lj::Ref<lj::GameObject> Layar360, Camera360;     // 360-degree screen and its camera
    std::shared_ptr<lj::AudioClip> sound;            // the dashboard click
    lj::Ref<lj::AudioSource> source;
    lj::Color originalColor;
    lj::Color activeColor{1.f, 1.f, 1.f, 1.f};
    lj::Color redColor{1.f, 0.f, 0.f, 1.f};
    lj::Color yellowColor{1.f, 0.92156863f, 0.015686275f, 1.f};

    // ---- cargo, passengers and ferry, copied from the sensors
    lj::Ref<lj::GameObject> ButtonBukaPintu;         // board button
    lj::Ref<lj::GameObject> ButtonPickup;            // pick-up button
    lj::Ref<lj::GameObject> Barang;                  // shared by the three sensors
    lj::Ref<lj::GameObject> Tanda;
    std::vector<lj::Ref<lj::GameObject>> daftarPenumpang;
    lj::Ref<lj::GameObject> Muatan;                  // the load last taken off
    bool Penumpang = false;
    bool Pickup = false;
    lj::Ref<lj::GameObject> ButtonPintuKapal;        // ferry open-door button
    lj::Ref<lj::GameObject> ButtonKapal;             // ferry go button
    lj::Ref<lj::Animator> animPintu;                 // the ferry door's animator
    lj::Ref<lj::WaypointMover> waypointMover;        // the ferry's path follower
    bool KapalBuka = false;
    bool KapalTutup = false;
    bool KapalMaju = false;

    // ---- dashboard buttons (GameManagerDashboard.cpp)
    void TombolLampuUtama();
    void TombolLampuJauh();
    void TombolLampuJauhMati();
    void TombolLampuRem();
    void TombolLampuRemMati();
    void TombolLampuMundur();
    void TombolLampuMundurMati();
    void TombolLampuKiri();
    void TombolLampuKanan();
    void TombolLampuHazard();
    void TombolLampuStrobo();
    void TombolWiper();
    void TombolGPS();
    void Tombol360();
    void BukaPintuKiri();
    void BukaPintuKanan();
    void BukaPintuAtas();
    void BukaPintuBawah();
    void PlaySound();
    lj::Routine BlinkKiri();
    lj::Routine BlinkKanan();
    lj::Routine BlinkHazard();

    // ---- stops and cargo points (GameManagerPassengers.cpp)
    void AngkutPenumpang();                          // the board button
    void PickupBarang();                             // the pick-up button
    // ---- ferries (GameManagerFerry.cpp)
    void TombolPintuKapal();                         // the ferry's open-door button
    void TombolKapalMaju();                          // the ferry's go button
    // Before a chunk unloads: the vehicle (with whatever rides it) leaves any object of that
    // chunk it is attached to, so the unload cannot take it along.
    void ReleaseVehicleFrom(std::string_view chunk);

    // ---- teleports (GameManagerRewards.cpp)
    static constexpr int kTeleportPrice = 200;
    void teleportPlayerPay();                        // pays and moves to the nearest point
    void teleportPlayer();                           // the same for a rewarded video watched to the end
    lj::GameObject* GetClosestTeleportPosition();
    void onRewardedVideoEvent(std::string_view eventName, std::string_view msg);

    // ---- heads-up buttons (GameManagerPanels.cpp)
    void ToggleParking();
    void SembunyiKontrol();
    void TampilMap();
    void TutupMap();
    void KembaliKemenu();
    void MulaiUlang();                               // the trip again from its origin (GameManagerStreaming.cpp)
    bool leaving() const { return leaving_; }        // a return to the menu or a restart is under way

    // ---- choices applied at creation (GameManager.cpp)
    void PilihKemudi();
    void PilihGraphic();
    void PilihTraffic();

    // ---- timed routines (each returns the routine to be started): the fades
    // (GameManagerPanels.cpp), the loads and the way back (GameManagerStreaming.cpp)
    lj::Routine ScreenFadeOut(float speed);
    lj::Routine ScreenFadeIn(float speed);
    lj::Routine LoadSceneAwal(std::string terrain);
    lj::Routine LoadSceneSpawn(std::string currentScene, std::string nextScene);
    lj::Routine KeSceneAwal();
    lj::Routine LoadScene();
    lj::Routine KeAsal();

    // The city table: an origin outside the eight counts as Jakarta, a destination as Bandung.
    static std::string_view FirstChunk(std::string_view origin);
    // The marker field of a city of the table (the builder fills it), nullptr for other names.
    lj::Ref<lj::GameObject>* CityMarkerField(std::string_view city);
    lj::GameObject* CityMarker(std::string_view city, bool destination) const;

    // Creation and the first frame (GameManager.cpp); the frame loop (GameManagerFrame.cpp).
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void prePhysicsStep(float dt) override;

private:
    // GameManagerFrame.cpp
    void SensorSpawn();
    void SensorPickup();
    void SensorPenumpang();
    void SensorKapal();
    // GameManagerRewards.cpp
    void RewardedTeleport();
    void TeleportToClosest();
    // GameManagerStreaming.cpp
    void CollectTeleportPoints();
    void SetFill(float f);
    void AimFill(float f, float seconds);
    void BeginLoadingPanel(std::string_view nextChunk);
    float TripProgress() const;
    // GameManagerPanels.cpp
    void StartFade(lj::Routine fade);
    void LaunchKeSceneAwal();
    void SetFadeAlpha(float a);
    float FadeAlpha() const;
    static void Show(const lj::Ref<lj::GameObject>& g, bool on);
    // GameManagerDashboard.cpp
    static void Tint(const lj::Ref<lj::Image>& i, const lj::Color& c);

    lj::RoutineHandle fade_;         // the fade running now; a new fade replaces it
    bool leaving_ = false;           // a return to the menu or a reload is under way
    bool rewardAsked_ = false;       // a rewarded video was requested and has not answered
    bool rewardWatched_ = false;     // it was watched to the end: teleport on the next frame
    bool exitBlocked_ = false;       // a chunk failed to load: wait until the vehicle leaves that exit
    bool listening_ = false;         // registered for the physics step (parking brake)
    lj::Vector3 originPos_;          // where the trip began, for the loading panel's progress
    std::string origin_, destination_;
};
