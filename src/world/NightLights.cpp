/*
 * Polls the lamp state at intervals and passes it on to the objects and materials when it changes.
 */
#include "world/NightLights.h"

#include "world/Ciclo.h"

namespace lj {

// Applied without a comparison, since the lamps may not match isLit yet.
void LampuMalam::Start() { Apply(lampsOn ? lampsOn() : Ciclo::LampsOn()); }

void LampuMalam::Update() {
    wait_ -= Time::deltaTime();
    if (wait_ > 0.f) return;
    wait_ = checkEvery;
    const bool on = lampsOn ? lampsOn() : Ciclo::LampsOn();
    if (on != isLit) Apply(on);
}

void LampuMalam::Apply(bool on) {
    isLit = on;
    for (const Ref<GameObject>& r : lamps)
        if (GameObject* g = r.get()) g->SetActive(on);
    for (const Glow& g : glows)
        if (g.material) g.material->SetColor("_EmissionColor", on ? g.lit : Color(0.f, 0.f, 0.f, 1.f));
}

}  // namespace lj
