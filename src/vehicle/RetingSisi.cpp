#include "vehicle/RetingSisi.h"

#include "platform/core/GameObject.h"

namespace lj {

void RetingSisi::LateUpdate() {
    GameObject* g = gate.get();
    Renderer* r = body.get();
    if (!g || !r) return;
    const bool on = r->sharedMaterial() == lit;
    if (g->activeSelf() != on) g->SetActive(on);
}

}  // namespace lj
