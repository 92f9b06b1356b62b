#include "vehicle/Klakson.h"

#include "common/Horn.h"
#include "platform/input/Input.h"

void Klakson::Start() {
    if (!source) source = GetComponent<lj::AudioSource>();
}

void Klakson::Update() {
    const float dt = lj::Time::deltaTime();
    lj::AudioSource* s = source.get();
    if (isTelolet) {
        tuneLeft_ -= dt;
        if (tuneLeft_ <= 0.f) isTelolet = false;
    }
    const bool down = isPressed || lj::Input::GetKey(key) || lj::Input::GetKey(padButton);
    if (down && !held_) {
        held_ = true;
        heldFor_ = 0.f;
        // While the tune plays, the press waits for it to end (no tune over a tune).
        if (!isTelolet && s && hornClip) {
            s->clip = hornClip;
            s->loop = true;
            s->Play();
        }
        if (!isTelolet) Horn::Sound(transform().position(), false);
    } else if (down) {
        heldFor_ += dt;
        if (!isTelolet && heldFor_ >= teloletAfter && heldFor_ - dt < teloletAfter) {
            isTelolet = true;
            tuneLeft_ = teloletClip ? teloletClip->length() : 2.f;
            if (s) {
                s->Stop();
                if (teloletClip) s->PlayOneShot(teloletClip);
            }
            Horn::Sound(transform().position(), true);
        }
    } else if (held_) {
        held_ = false;
        if (!isTelolet && s && s->clip == hornClip) s->Stop();
    }
}

std::span<const lj::Operation> Klakson::operations() const {
    static constexpr lj::Operation ops[] = {lj::operation<&Klakson::TombolKlakson>("TombolKlakson"),
                                            lj::operation<&Klakson::TombolKlaksonMati>("TombolKlaksonMati")};
    return ops;
}
