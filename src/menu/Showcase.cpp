/*
 * Looks up the tagged bus each frame, quiets it once when it differs from the last one seen, then
 * writes its pose outright from the stand and a running angle that carries over to the next bus.
 */
#include "menu/Showcase.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

#include <cmath>

void Showcase::Update() {
    lj::GameObject* bus = lj::GameObject::FindWithTag("Player");
    if (!bus) return;
    if (bus != shown_.get()) {
        shown_ = *bus;
        makeShowpiece(*bus);
    }
    // Wrapped to keep float precision; at 14 degrees per second a turn takes about 26 seconds.
    angle_ = std::fmod(angle_ + degreesPerSecond * lj::Time::deltaTime(), 360.f);
    const lj::Vector3 at = stand ? stand->transform().position() : lj::Vector3();
    bus->transform().SetPositionAndRotation(at, lj::Quaternion::Euler(0.f, 150.f + angle_, 0.f));
}

void Showcase::makeShowpiece(lj::GameObject& bus) {
    if (auto* rb = bus.GetComponent<lj::Rigidbody>()) rb->setIsKinematic(true);
    if (quiet) quiet(bus);
    bus.transform().forEachDescendant([](lj::Transform& t) {
        if (auto* a = t.gameObject().GetComponent<lj::AudioSource>()) {
            a->Stop();
            a->setEnabled(false);
        }
    });
}
