#pragma once
// The player's vehicle described to the rest of the game: its lamps (VehicleLamps: bodies,
// looks, light sources, strobes and the rules that light them), door leaves, wipers, the
// steering-wheel model and the driver's view point; and the two flags raised when the
// vehicle drives into the finish volume or into the sea. The trip controller takes the
// parts' handles on its first frame and polls the flags every frame; this component owns
// none of the part objects.
//
// It also simulates an engine speed and a gear from the driven wheels and plays the
// engine loop from them (the dashboard gauge shows both), plays the tyre skid loop and
// one-shot impact sounds, lights the rear lamps and hisses while the handbrake is on,
// and turns the steering-wheel model with the wheels.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/VehiclePhysics.h"
#include "vehicle/VehicleDoors.h"
#include "vehicle/VehicleLamps.h"
#include "vehicle/VehicleWipers.h"

#include <memory>
#include <span>

class VehicleManager : public lj::Behaviour,
                       public VehicleLamps,
                       public VehicleDoorLeaves,
                       public VehicleWiperParts {
public:
    // The lamp parts and looks, the door leaves and the wipers are in the bases; the
    // head-lamp flag (LampuOn) is the lamps' program-wide one.
    lj::Ref<lj::GameObject> steeringWheel;  // transform of the steering-wheel model; may be empty
    bool m_prevBrakes = false;              // handbrake state at the previous frame
    float degreesOfRotation = 420.f;        // steering-wheel model, lock to lock
    lj::Ref<lj::GameObject> driverView;     // transform where the driver's camera sits
    float viewDistance = 10.f;              // m, orbiting and following camera
    float viewHeight = 3.5f;                // m, following camera
    bool Finish = false;  // the vehicle has entered the finish volume; never cleared
    bool Laut = false;    // the vehicle has entered the sea; never cleared

    struct Engine {
        lj::Ref<lj::AudioSource> audioSource;  // the engine loop; may be empty
        float idleRpm = 600.f;
        float idlePitch = 0.25f;
        float idleVolume = 0.4f;
        float maxRpm = 6000.f;
        float maxPitch = 1.5f;
        float maxVolume = 0.6f;
        float throttleRpmBoost = 500.f;
        float throttleVolumeBoost = 0.4f;
        float wheelsToEngineRatio = 16.f;
        int gears = 5;                // raised to 2 when enabled with fewer
        float gearDownRpm = 2500.f;   // just after an up-shift; below gearUpRpm
        float gearUpRpm = 5000.f;     // where the next gear begins; above idleRpm
        float gearUpRpmRate = 5.f;    // per second
        float gearDownRpmRate = 6.f;
        float volumeChangeRateUp = 48.f;
        float volumeChangeRateDown = 16.f;
    };
    struct Wheels {
        lj::Ref<lj::AudioSource> skidAudioSource;  // the skid loop; may be empty
        float skidMinSlip = 2.f;     // tyre slip mapped to 0..1
        float skidMaxSlip = 7.f;
        float skidMinPitch = 0.9f;   // the pitch falls as the skid grows
        float skidMaxPitch = 0.8f;
        float skidMaxVolume = 0.75f;
    };
    struct Impacts {
        std::shared_ptr<lj::AudioClip> hardImpactAudioClip;  // either may be empty
        std::shared_ptr<lj::AudioClip> softImpactAudioClip;
        float minSpeed = 0.1f;  // m/s
        float maxSpeed = 10.f;
        float minPitch = 0.3f;
        float maxPitch = 0.6f;
        float randomPitch = 0.2f;
        float minVolume = 0.7f;
        float maxVolume = 1.f;
        float randomVolume = 0.2f;
    };

    std::shared_ptr<lj::AudioClip> soundRem;   // brake sound
    lj::Ref<lj::AudioSource> audioClipTemplate;  // plays soundRem; template of impact sounds; may be empty
    Engine engine;
    Wheels wheels;
    Impacts impacts;
    float skidRatioChangeRate = 40.f;        // per second
    float wheelsRpmChangeRateLimit = 400.f;  // rpm per second
    lj::Ref<lj::VehiclePhysics> m_vehicle;   // on the same object, taken when enabled
    float m_engineRpm = 0.f;
    float m_engineThrottleRpm = 0.f;
    float m_engineRpmDamp = 0.f;
    float m_wheelsRpm = 0.f;
    int m_gear = 0;  // -1 reverse, 0 standing, 1.. forward
    int m_lastGear = 0;
    float m_skidRatio = 0.f;

    int simulatedGear() const { return m_gear; }
    float simulatedEngineRpm() const { return m_engineRpm; }

    // The brake lamps on, and off back to the tail lights (the lamps' one brake rule).
    void TombolLampuRem() { BrakeLamps(true); }
    void TombolLampuRemMati() { BrakeLamps(false); }
    void PlaySound();
    void DoImpactAudio(const lj::VehicleImpact& impact);
    static void StopAudio(lj::AudioSource* source);
    void PlayOneTime(const std::shared_ptr<lj::AudioClip>& clip, const lj::Vector3& position, float volume, float pitch);

    // The gear and target engine speed for a simulated wheel speed (rpm): the gearbox of
    // the engine sound, by itself.
    struct GearChoice {
        int gear;
        float rpm;
    };
    GearChoice ChooseGear(float wheelsRpm) const;
    // One tyre's share of the skid sound: its slip mapped onto 0..1, nothing on soft ground.
    static float SkidShare(const Wheels& w, float slip, lj::GroundHardness ground);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter(lj::Collider& other) override;

private:
    void SteeringWheel();
    void HandbrakeLamps();
    void EngineAudio();
    void TyreAudio();
    int impactListener_ = 0;
};
