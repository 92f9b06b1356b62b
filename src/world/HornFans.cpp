#include "world/HornFans.h"

#include "common/Horn.h"

#include <cmath>

namespace lj {

void SorakTelolet::Start() {
    seen_ = Horn::last().serial;  // a horn from before this one stood here is not heard
    if (GameObject* b = body.get()) bodyY_ = b->transform().localPosition().y;
    if (GameObject* s = sign.get()) signY_ = s->transform().localPosition().y;
    phase_ = Random::Range(0.f, 6.28f);
}

bool SorakTelolet::Cheer(bool telolet) {
    if (since_ < cooldown && !(telolet && cheering && !forTelolet)) return false;
    cheering = true;
    forTelolet = telolet;
    left_ = telolet ? cheerSeconds : cheerSeconds * 0.5f;
    since_ = 0.f;
    return true;
}

void SorakTelolet::Update() {
    const float dt = Time::deltaTime();
    since_ += dt;
    const Horn::Call& h = Horn::last();
    if (h.serial != seen_) {
        seen_ = h.serial;
        if (Vector3::Distance(h.position, transform().position()) <= hearRange) Cheer(h.telolet);
    }
    if (cheering) {
        left_ -= dt;
        if (left_ <= 0.f) cheering = false;
    }
    // The sign rises while the bus is near and nobody has played the tune yet.
    if (GameObject* s = sign.get()) {
        if (!player_) player_ = GameObject::FindWithTag("Player");
        const GameObject* p = player_.get();
        const bool near = p && Vector3::Distance(p->transform().position(), transform().position()) <= signRange;
        const float want = near && !(cheering && forTelolet) ? 1.f : 0.f;
        signUp_ += (want - signUp_) * std::min(1.f, dt * 4.f);
        Vector3 at = s->transform().localPosition();
        at.y = signY_ + 0.45f * signUp_;
        s->transform().setLocalPosition(at);
    }
    pose(Time::time());
}

void SorakTelolet::pose(float t) {
    const float w = t * 9.f + phase_;
    const bool jump = cheering && forTelolet;
    if (GameObject* b = body.get()) {
        Vector3 at = b->transform().localPosition();
        at.y = bodyY_ + (jump ? 0.3f * std::fabs(std::sin(w * 0.7f)) : 0.f);
        b->transform().setLocalPosition(at);
    }
    // Arms: down at rest; up and waving while cheering (one arm for a plain horn).
    const float wave = 150.f + 25.f * std::sin(w);
    if (GameObject* a = armLeft.get()) a->transform().setLocalEulerAngles({0.f, 0.f, cheering && jump ? -wave : 0.f});
    if (GameObject* a = armRight.get()) a->transform().setLocalEulerAngles({0.f, 0.f, cheering ? wave : 0.f});
}

}  // namespace lj
