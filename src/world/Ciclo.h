#pragma once
// The trip's clock and its sky. `Ciclo` counts game minutes each physics step, shows the
// time on the dashboard's "jam" and "menit" texts, keeps it in the store so the next trip
// goes on from there, and picks the sky for the hour. `SkyBoxScript` gives a scene without
// a clock its fixed sky. `SkyLight` lets the sun, the ambient light and the fog follow the
// sky over a second or two, so the change of sky at the hour is not a jump of the scene.
#include "platform/core/Core.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/ui/Text.h"

#include <memory>

namespace lj {

class Ciclo : public Behaviour {
public:
    enum class Langit { Dia, Tarde, Noite };

    std::shared_ptr<Material> Dia;    // day sky
    std::shared_ptr<Material> Tarde;  // dusk sky, morning and evening
    std::shared_ptr<Material> Noite;  // night sky
    Ref<Light> luz;                   // the scene's sun; the clock leaves it to the sky
    int HoraAtual = 12;
    int MinutoAtual = 0;
    int DiaAtual = 28;
    int MesAtual = 3;
    int AnoAtual = 2015;
    float VelocidadeDoRelogio = 10.f;  // game minutes per real second
    float Contador = 0.f;              // the part of the current minute gone by
    Ref<Text> Hora;
    Ref<Text> Minuto;

    // One physics step of the clock: stores the time before the step, then advances it.
    void Relogio();
    // The sky an hour shows.
    static Langit SkyFor(int hour);
    // What the running clock shows now (Dia when no clock runs).
    static Langit current();
    // Dusk and night: the world's lamps are lit. Traffic cars and street lamps read this.
    static bool LampsOn() { return current() != Langit::Dia; }
    // The settings' choice of day (0) or night (1) for the next trip: a stored time in the
    // other half of the day moves to 07:00 or 19:30 before the clock starts; dawn and dusk
    // stay as they are. A first run, with no stored time, so starts in the chosen light.
    static void StartTimeOfDay(int choice);
    // Forgets the clock's sky (the engine calls this between scenes of tests).
    static void Reset();

    unsigned callbacks() const override { return kFixedUpdate; }
    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    void applySky();
    static inline Langit current_ = Langit::Dia;
    static inline bool running_ = false;
};

class SkyBoxScript : public Behaviour {
public:
    std::shared_ptr<Material> skyOne, skyTwo, skyThree, skyFour, skyFive, skySix, skySeven;

    unsigned callbacks() const override { return 0; }
    void Start() override;
};

// Eases the scene's light towards what the current sky material asks: the sun's colour,
// strength ("_LightScale" × `intensity`) and direction ("_SunPitch", "_SunYaw" in degrees),
// the ambient colours, the fog's colour and density ("_FogDensity"). A sky without a value
// leaves that part alone.
class SkyLight : public Behaviour {
public:
    Ref<Light> sun;
    float intensity = 1.1f;    // the sun's strength under a sky with "_LightScale" 1
    float blendSeconds = 1.5f;  // about how long a change of sky takes to settle

    // Jumps to the current sky's light at once (a new trip, a test).
    void Settle();

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

private:
    struct Look {
        Color sunColor, ambSky, ambGround, fog;
        float sunStrength = 1.f, fogDensity = 0.f;
        Quaternion sunRotation;
    };
    Look target() const;
    void apply() const;
    Look now_;
    bool started_ = false;
};

}  // namespace lj
