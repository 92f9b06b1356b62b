#pragma once
// A small synthesiser for the game's sounds, so that it needs no recorded audio: engine
// loops, tyres, impacts, air brakes, switches, rain, a level-crossing bell and a ferry
// horn. Every sound is made from fixed seeds, so the same version always gives the
// same samples; raise kVersion whenever a recipe changes so that caches are remade.
#include <string>
#include <string_view>
#include <vector>

namespace lj::content {

struct SynthSound {
    std::string name;
    std::vector<float> samples;  // mono, -1..1
    int rate = 44100;
    bool loops = false;          // made to repeat without a seam
    float seconds() const { return static_cast<float>(samples.size()) / static_cast<float>(rate); }
};

class SoundSynth {
public:
    static constexpr int kVersion = 2;
    static constexpr int kRate = 44100;

    // Engine loops: at pitch 1 the big diesel fires at 60 Hz (six cylinders at 1200 rpm),
    // the minibus petrol at 66.7 Hz (four cylinders at 2000 rpm). They are meant to be
    // played at pitch 0.5 (idle) up to 2.5 (governed top speed).
    static constexpr float kDieselFiringHz = 60.f;
    static constexpr float kPetrolFiringHz = 2000.f / 60.f * 2.f;
    // The traffic's engines at pitch 1: a small car's petrol four at 2400 rpm, a light
    // truck's diesel four at 1500 rpm, a motorbike's single at 5000 rpm. Played from
    // about 0.4 (idle) up to 2.
    static constexpr float kCarFiringHz = 2400.f / 60.f * 2.f;
    static constexpr float kTruckFiringHz = 1500.f / 60.f * 2.f;
    static constexpr float kMotorbikeFiringHz = 5000.f / 60.f / 2.f;

    // Every sound's name, in a fixed order: the ones the data folder's cache keeps.
    static const std::vector<std::string>& names();
    // The traffic's engines, kept in memory only (not in the data folder's cache).
    static const std::vector<std::string>& trafficEngineNames();
    // Makes one sound (of either list); an unknown name gives an empty sound.
    static SynthSound make(std::string_view name);

    static SynthSound engineDiesel();
    static SynthSound enginePetrol();
    static SynthSound engineCar();
    static SynthSound engineTruck();
    static SynthSound engineMotorbike();
    static SynthSound tyreSkid();
    static SynthSound impactSoft();
    static SynthSound impactHard();
    static SynthSound brakeHiss();
    static SynthSound dashboardClick();
    static SynthSound menuClick();
    static SynthSound menuRefuse();
    static SynthSound indicatorTick();
    static SynthSound indicatorTock();
    static SynthSound rainLoop();
    static SynthSound crossingBell();
    static SynthSound ferryHorn();
    static SynthSound coin();
    static SynthSound wiperLoop();
    static SynthSound seaSplash();
};

}  // namespace lj::content
