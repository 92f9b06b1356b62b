#pragma once
// The vehicle's lamps: the lamp bodies and the looks they wear, the light sources they
// switch, and the rules that light them (head lamps, high beam, brake, reversing,
// indicators, strobe). Every lamp look in the game is written by these rules, so each
// rule exists once: the vehicle's own brake lamps and the dashboard's buttons both call
// them.
//
// The head-lamp flag is one value for the whole program, kept from one trip to the next
// and cleared only when the engine is reset: tail lights and released brake and
// reversing lamps fall back to red while it is set.
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

#include <memory>

struct VehicleLamps {
    lj::Ref<lj::Renderer> LampuBelakang;      // rear lamp body
    lj::Ref<lj::Renderer> LampuDepan;         // front lamp body
    lj::Ref<lj::Renderer> LampuRetingKanan;   // right indicator body
    lj::Ref<lj::Renderer> LampuRetingKiri;    // left indicator body
    lj::Ref<lj::Renderer> LampuBelakangG;     // second rear lamp body
    lj::Ref<lj::Renderer> LampuRetingKananG;  // second right indicator body
    lj::Ref<lj::Renderer> LampuRetingKiriG;   // second left indicator body
    lj::Ref<lj::Renderer> StroboLamp;         // strobe lamp bodies
    lj::Ref<lj::Renderer> StroboList;
    lj::Ref<lj::GameObject> LampuNyalaDepan;     // front light source
    lj::Ref<lj::GameObject> LampuNyalaBelakang;  // rear light source
    lj::Ref<lj::GameObject> LampuJauh;           // high-beam light source
    lj::Ref<lj::GameObject> Reting;              // indicator light source
    std::shared_ptr<lj::Material> LampuMati;     // lamp looks: off, amber, red, white
    std::shared_ptr<lj::Material> LampuKuning;
    std::shared_ptr<lj::Material> LampuMerah;
    std::shared_ptr<lj::Material> LampuPutih;
    std::shared_ptr<lj::Material> LampuStroboOff;  // strobe looks
    std::shared_ptr<lj::Material> LampuStroboOn;

    // What asks the rear lamps to light: the dashboard's held buttons and the vehicle's own
    // state this frame. Shared by every holder of the same lamps (the trip controller takes
    // the vehicle's), so a button held on the dashboard is not undone by the vehicle's
    // per-frame rule a frame later.
    struct RearRequests {
        bool brakeButton = false, reverseButton = false;  // B and R held
        bool braking = false, reversing = false;          // brake pedal or handbrake; moving backwards
    };
    std::shared_ptr<RearRequests> rearRequests = std::make_shared<RearRequests>();

    // Head lamps on, for the whole program. Defined beside the rules, with the engine-reset
    // hook that clears it, so whatever reads it also links the hook.
    static bool LampuOn;

    // Head lamps and tail lights together; sets the program-wide flag.
    void HeadLamps(bool on);
    // High beam on; off returns the front body to what the head lamps show.
    void HighBeam(bool on);
    // The dashboard's brake-lamp button held or let go; letting go returns both rear bodies
    // and the rear light to whatever else asks (the vehicle braking, the tail lights).
    void BrakeLamps(bool on);
    // The dashboard's reversing-lamp button; the reversing lamp is the first rear body only.
    void ReverseLamp(bool on);
    // The vehicle's own state this frame: braking (pedal or handbrake) and reversing.
    void VehicleRearState(bool braking, bool reversing);
    // The rear lamps show the brightest request: reversing white, braking red with the rear
    // light, else the tail lights with the head lamps, else off.
    void ShowRear();
    // Both bodies of each side amber or off; the indicator light is on while either side is.
    void Indicators(bool left, bool right);
    void Strobe(bool on);

    // The lamp parts (every field above) taken from another holder, the vehicle's usually.
    void TakeLamps(const VehicleLamps& from) { *this = from; }
};
