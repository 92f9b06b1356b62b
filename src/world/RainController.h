#pragma once
// Weather on the trip: dry spells and rain in a fixed cycle, by showing and hiding one
// rain effect object (its particles and its sound). `Basah` lets the road and the glass
// follow the rain: surfaces darken and shine while wet and dry off slowly after.
#include "platform/core/Core.h"
#include "platform/render/Material.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lj {

class RainController : public Behaviour {
public:
    Ref<GameObject> rainEffect;
    float rainInterval = 10.f;  // seconds dry before each rain
    float rainDuration = 5.f;   // seconds of rain
    std::string playSceneName = "Play";
    bool isRaining = false;

    void TriggerRain();
    void StopRain();
    // Whether an enabled rain controller holds rain on now.
    static bool AnyRaining();

    unsigned callbacks() const override { return 0; }
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine RainCycle();
};

// Keeps its object at the main camera, so the rain falls wherever the player looks.
class IkutKamera : public Behaviour {
public:
    Vector3 offset = Vector3(0.f, 12.f, 0.f);

    unsigned callbacks() const override { return kLateUpdate; }
    void LateUpdate() override;
};

// How wet the world is (0 dry, 1 soaked) and what it does to the surfaces it is given.
class Basah : public Behaviour {
public:
    struct Surface {
        std::shared_ptr<Material> material;
        Color dry;         // its colour when dry
        float dryGloss = 0.f;
    };
    std::vector<Surface> surfaces;
    float wetColor = 0.6f;  // wet surfaces keep this share of their dry colour
    float wetGloss = 0.75f;  // and shine this much
    float wetSeconds = 20.f;  // from dry to soaked in the rain
    float drySeconds = 60.f;  // and back once it stops
    std::function<bool()> raining;  // the rain, as the builder wires it (default: any rain controller)
    float wetness = 0.f;

    // Adds a material, remembering its dry look.
    void Add(const std::shared_ptr<Material>& m);
    // Puts every surface back to its dry look (a scene going away leaves shared materials dry).
    void Restore();

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;
    void OnDisable() override { Restore(); }

private:
    void apply();
};

// Drops on the windscreen in the driver's view: they gather while it rains and each sweep
// of the wipers clears most of them. The glass's material shows them by its alpha.
class KacaHujan : public Behaviour {
public:
    std::shared_ptr<Material> glass;  // its colour's alpha is the drops' cover
    std::function<bool()> raining;    // default: any rain controller
    std::function<bool()> wiping;     // the wipers run
    float fillSeconds = 8.f;   // from clear glass to fully covered in the rain
    float sweepSeconds = 0.8f;  // one sweep of the wipers
    float keepPerSweep = 0.15f;  // share of the drops a sweep leaves
    float drySeconds = 30.f;   // the glass dries once the rain stops
    float maxAlpha = 0.85f;
    float cover = 0.f;

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;

private:
    float sweep_ = 0.f;
};

}  // namespace lj
