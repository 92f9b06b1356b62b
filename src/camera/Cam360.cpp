/*
 * Measures the height offset once, in Start or else in the first Update that finds a target, and
 * reapplies it to whichever target is current.
 */
#include "camera/Cam360.h"

using namespace lj;

void Cam360::Start() {
    target = GameObject::FindWithTag("Player");
    if (GameObject* t = target.get()) {
        heightAbove = transform().position().y - t->transform().position().y;
        haveHeight_ = true;
    }
}

void Cam360::Update() {
    // A vehicle swapped in after the first frame is found again.
    if (!target) target = GameObject::FindWithTag("Player");
    GameObject* t = target.get();
    if (!t) return;
    const Vector3 p = t->transform().position();
    // A camera at y 50 over a target at y 10 keeps 40.
    if (!haveHeight_) {
        heightAbove = transform().position().y - p.y;
        haveHeight_ = true;
    }
    transform().setPosition(Vector3(p.x, p.y + heightAbove, p.z - 5.f));
}
