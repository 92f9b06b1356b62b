/*
 * Runs a timed rain loop that switches an effect object on and off, and turns the yes or no of
 * rain into slowly changing looks of materials. Enabled controllers stand in one static list, and
 * the surfaces and the glass poll it each frame unless a `raining` function is set. Nothing is
 * pushed to them, so each keeps its own 0..1 level and moves it by frame time.
 */
#include "world/RainController.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace lj {

namespace {
std::vector<RainController*>& controllers() {
    static std::vector<RainController*> all;
    return all;
}
}  // namespace

void RainController::TriggerRain() {
    if (isRaining) return;
    isRaining = true;
    if (GameObject* g = rainEffect.get()) g->SetActive(true);
    Debug::Log("Hujan dimulai.");
}

void RainController::StopRain() {
    if (!isRaining) return;
    isRaining = false;
    if (GameObject* g = rainEffect.get()) g->SetActive(false);
    Debug::Log("Hujan berhenti.");
}

bool RainController::AnyRaining() {
    return std::any_of(controllers().begin(), controllers().end(), [](const RainController* r) { return r->isRaining; });
}

void RainController::OnEnable() { controllers().push_back(this); }

// The list holds raw pointers, so a controller has to leave it here; one disabled in mid-rain no
// longer counts as raining, though its isRaining stays true.
void RainController::OnDisable() { std::erase(controllers(), this); }

void RainController::Start() {
    if (SceneManager::activeSceneName() == playSceneName) startRoutine(RainCycle());
    else StopRain();
}

// With 10 s dry and 5 s of rain, it rains from 10 to 15, then from 25 to 30. The durations are
// read at each wait, so a change takes effect from the next one.
Routine RainController::RainCycle() {
    co_await WaitSeconds{rainInterval};
    while (true) {
        TriggerRain();
        co_await WaitSeconds{rainDuration};
        StopRain();
        co_await WaitSeconds{rainInterval};
    }
}

void IkutKamera::LateUpdate() {
    if (Camera* c = Camera::main()) transform().setPosition(c->transform().position() + offset);
}

void Basah::Add(const std::shared_ptr<Material>& m) {
    if (!m) return;
    for (const Surface& s : surfaces)
        if (s.material == m) return;
    // The look is taken as dry at this moment. Recording a material twice could store an already
    // darkened colour as its dry one, hence the duplicate check.
    surfaces.push_back({m, m->color(), m->GetFloat("_Glossiness")});
}

void Basah::Restore() {
    for (const Surface& s : surfaces) {
        s.material->setColor(s.dry);
        s.material->SetFloat("_Glossiness", s.dryGloss);
    }
}

void Basah::Update() {
    const bool wet = raining ? raining() : RainController::AnyRaining();
    const float dt = Time::deltaTime();
    const float before = wetness;
    // A 0.02 s frame at wetSeconds 20 adds 0.001; a time of zero or less jumps straight to the
    // end.
    if (wet) wetness = std::min(1.f, wetness + (wetSeconds > 0.f ? dt / wetSeconds : 1.f));
    else wetness = std::max(0.f, wetness - (drySeconds > 0.f ? dt / drySeconds : 1.f));
    if (wetness != before) apply();
}

// Works from the stored dry values, so repeated calls don't darken further. Wetness 0.5 with
// wetColor 0.6 keeps 0.8 of the colour; the max stops a surface already glossier than wetGloss
// from turning duller.
void Basah::apply() {
    const float w = wetness;
    for (const Surface& s : surfaces) {
        const float keep = Mathf::Lerp(1.f, wetColor, w);
        s.material->setColor(Color(s.dry.r * keep, s.dry.g * keep, s.dry.b * keep, s.dry.a));
        s.material->SetFloat("_Glossiness", Mathf::Lerp(s.dryGloss, std::max(s.dryGloss, wetGloss), w));
    }
}

void KacaHujan::Update() {
    const float dt = Time::deltaTime();
    const bool wet = raining ? raining() : RainController::AnyRaining();
    if (wet) cover = std::min(1.f, cover + (fillSeconds > 0.f ? dt / fillSeconds : 1.f));
    else cover = std::max(0.f, cover - (drySeconds > 0.f ? dt / drySeconds : 1.f));
    if (wiping && wiping()) {
        sweep_ += dt;
        if (sweep_ >= sweepSeconds) {
            sweep_ = 0.f;
            // In steady rain with the default times, about 0.1 gathers per sweep, so the cover
            // settles between roughly 0.02 and 0.12.
            cover *= keepPerSweep;
        }
    } else {
        sweep_ = 0.f;
    }
    if (Material* m = glass.get()) {
        Color c = m->color();
        c.a = cover * maxAlpha;
        m->setColor(c);
    }
}

}  // namespace lj
