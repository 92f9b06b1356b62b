/*
 * Voices are shared out once per frame for the whole traffic. The first enabled engine to update
 * in a frame measures every listed car's distance to the listener and marks the nearest as wanted.
 * Each engine's own Update then either stops its source or sets pitch and volume from its body's
 * speed and that distance. OnEnable and OnDisable keep the shared list of raw pointers current, so
 * a car must leave it before it is destroyed.
 */
#include "world/CarEngineSound.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lj {

namespace {
// The engines in the traffic now, and the frame whose nearest were last chosen. The
// lists keep their room, so a warm pool adds and drops cars without allocating.
std::vector<CarEngineSound*>& live() {
    // Never deleted, so the list still exists if a car is disabled during static destruction.
    static auto* v = new std::vector<CarEngineSound*>;
    return *v;
}
std::vector<CarEngineSound*>& scratch() {
    static auto* v = new std::vector<CarEngineSound*>;
    return *v;
}
long chosenFrame = -1;
const bool kEngineListReset = [] {
    Engine::addResetHook([] {
        live().clear();
        chosenFrame = -1;
    });
    return true;
}();
}  // namespace

int CarEngineSound::playingCount() {
    int n = 0;
    for (const CarEngineSound* e : live())
        if (const AudioSource* s = e->source.get(); s && s->isPlaying()) ++n;
    return n;
}

void CarEngineSound::OnEnable() {
    body_ = GetComponent<Rigidbody>();
    pitch_ = idlePitch;
    wanted_ = false;
    if (!listed_) {
        live().push_back(this);
        listed_ = true;
    }
    chosenFrame = -1;  // a new car takes part in this frame's choice
}

void CarEngineSound::OnDisable() {
    if (listed_) {
        auto& v = live();
        auto it = std::find(v.begin(), v.end(), this);
        // Order in the list carries no meaning, so the last entry fills the gap and nothing
        // shifts.
        if (it != v.end()) {
            *it = v.back();
            v.pop_back();
        }
        listed_ = false;
    }
    wanted_ = false;
    if (AudioSource* s = source.get(); s && s->isPlaying()) s->Stop();
}

void CarEngineSound::OnDestroy() { OnDisable(); }

void CarEngineSound::choose() {
    const AudioListener* l = AudioSystem::instance().activeListener();
    const Vector3 ear = l ? l->transform().position() : Vector3::zero();
    auto& near = scratch();
    near.clear();
    for (CarEngineSound* e : live()) {
        e->wanted_ = false;
        e->distance_ = Vector3::Distance(e->transform().position(), ear);
        if (e->distance_ < e->audibleDistance && e->source) near.push_back(e);
    }
    const size_t keep = static_cast<size_t>(std::max(0, maxPlaying));
    // Only membership of the nearest group matters, so a partial selection replaces a full sort. A
    // negative maxPlaying was raised to 0 and silences all.
    if (near.size() > keep) {
        std::nth_element(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(keep), near.end(),
                         [](const CarEngineSound* a, const CarEngineSound* b) { return a->distance_ < b->distance_; });
        near.resize(keep);
    }
    for (CarEngineSound* e : near) e->wanted_ = true;
    chosenFrame = Time::frameCount();
}

void CarEngineSound::follow() {
    const Rigidbody* rb = body_.get();
    const float speed = rb ? rb->velocity().magnitude() : 0.f;
    const int n = std::max(1, gears);
    const float f = std::isfinite(speed) && topSpeed > 0.f ? Mathf::Clamp01(speed / topSpeed) : 0.f;
    // With 4 gears and topSpeed 25, 10 m/s gives f = 0.4 and 1.6 gears: gear 1, 0.6 through it,
    // revs 0.76. At full speed f * n equals n, hence the cap at n - 1.
    gear_ = std::min(static_cast<int>(f * static_cast<float>(n)), n - 1);
    const float inGear = Mathf::Clamp01(f * static_cast<float>(n) - static_cast<float>(gear_));
    // Each gear after the first begins part way up, as the revs drop at a shift.
    revs_ = Mathf::Lerp(gear_ == 0 ? 0.f : 0.4f, 1.f, inGear);
    const float target = Mathf::Lerp(idlePitch, maxPitch, revs_);
    pitch_ += (target - pitch_) * Mathf::Clamp01(Time::deltaTime() * 8.f);
}

void CarEngineSound::Update() {
    if (chosenFrame != Time::frameCount()) choose();
    AudioSource* s = source.get();
    if (!s) return;
    if (!wanted_) {
        if (s->isPlaying()) s->Stop();
        return;
    }
    follow();
    s->pitch = pitch_;
    // With audibleDistance 60, a car 50 m away gets (60 - 50) / 20 = 0.5 of its volume; within 40
    // m the clamp holds it at full.
    const float fade = Mathf::Clamp01((audibleDistance - distance_) / (audibleDistance / 3.f));
    s->volume = volume * fade;
    if (!s->isPlaying() && s->isActiveAndEnabled()) s->Play();
}

}  // namespace lj
