#include "camera/Cam360.h"

using namespace lj;

void Cam360::Start() { target = GameObject::FindWithTag("Player"); }

void Cam360::Update() {
    // A vehicle swapped in after the first frame is found again.
    if (!target) target = GameObject::FindWithTag("Player");
    GameObject* t = target.get();
    if (!t) return;
    const Vector3 p = t->transform().position();
    transform().setPosition(Vector3(p.x, transform().position().y, p.z - 5.f));
}
