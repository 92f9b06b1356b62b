#pragma once
// The player's vehicle described to the rest of the game: its lamp bodies and lamp looks,
// light sources, door leaves, wipers, strobes, the steering-wheel model and the driver's
// view point; and the two flags raised when the vehicle drives into the finish volume or
// into the sea. The trip controller copies the parts on its first frame and polls the
// flags every frame; this component owns none of the part objects.
//
// Fields keep the component's declaration order. The engine, tyre, impact and brake
// sounds, the brake-lamp logic and the steering-wheel turn come later and slot in where
// the comments mark them.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

#include <memory>
#include <span>

class VehicleManager : public lj::Behaviour {
public:
    lj::Ref<lj::Renderer> LampuBelakang;      // rear lamp body
    lj::Ref<lj::Renderer> LampuDepan;         // front lamp body
    lj::Ref<lj::Renderer> LampuRetingKanan;   // right indicator body
    lj::Ref<lj::Renderer> LampuRetingKiri;    // left indicator body
    // (LampuOn: copy of the trip's head-lamp flag, with the brake-lamp logic)
    lj::Ref<lj::Renderer> LampuBelakangG;     // second rear lamp body
    lj::Ref<lj::Renderer> LampuRetingKananG;  // second right indicator body
    lj::Ref<lj::Renderer> LampuRetingKiriG;   // second left indicator body
    lj::Ref<lj::GameObject> steeringWheel;    // transform of the steering-wheel model; may be empty
    lj::Ref<lj::GameObject> PintuKiri;        // door leaves (their transforms)
    lj::Ref<lj::GameObject> PintuKanan;
    lj::Ref<lj::GameObject> PintuAtas;
    lj::Ref<lj::GameObject> PintuBawah;
    lj::Ref<lj::Renderer> StroboLamp;         // strobe lamp bodies
    lj::Ref<lj::Renderer> StroboList;
    // (m_prevBrakes, degreesOfRotation: brake lamps and steering-wheel turn)
    lj::Ref<lj::GameObject> LampuNyalaDepan;     // front light source
    lj::Ref<lj::GameObject> LampuNyalaBelakang;  // rear light source
    lj::Ref<lj::GameObject> LampuJauh;           // high-beam light source
    lj::Ref<lj::GameObject> Reting;              // indicator light source
    lj::Ref<lj::GameObject> WiperKiri;           // wipers, each with an animator
    lj::Ref<lj::GameObject> WiperKanan;
    lj::Ref<lj::GameObject> SuaraWiper;          // wiper sound object
    lj::Ref<lj::GameObject> driverView;          // transform where the driver's camera sits
    float viewDistance = 10.f;                   // m, orbiting and following camera
    float viewHeight = 3.5f;                     // m, following camera
    std::shared_ptr<lj::Material> LampuMati;     // lamp looks: off, amber, red, white
    std::shared_ptr<lj::Material> LampuKuning;
    std::shared_ptr<lj::Material> LampuMerah;
    std::shared_ptr<lj::Material> LampuPutih;
    std::shared_ptr<lj::Material> LampuStroboOff;  // strobe looks
    std::shared_ptr<lj::Material> LampuStroboOn;
    bool Finish = false;  // the vehicle has entered the finish volume; never cleared
    bool Laut = false;    // the vehicle has entered the sea; never cleared
    // (soundRem, audioClipTemplate, engine, wheels, impacts, skidRatioChangeRate,
    //  wheelsRpmChangeRateLimit, m_vehicle, m_engineRpm, m_engineThrottleRpm,
    //  m_engineRpmDamp, m_wheelsRpm, m_gear, m_lastGear, m_skidRatio: vehicle audio)

    void OnTriggerEnter(lj::Collider& other) override;
};
