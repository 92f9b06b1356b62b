/*
 * Polls the trip's groups each frame and switches this chunk's matching group on and the others
 * off.
 */
#include "world/TrafficDensity.h"

namespace lj {

GameObject* TrafficDensity::Chosen() const {
    if (!tripLow && !tripMedium && !tripHigh) return Medium.get();
    if (tripLow && tripLow->activeSelf()) return Low.get();
    if (tripMedium && tripMedium->activeSelf()) return Medium.get();
    if (tripHigh && tripHigh->activeSelf()) return High.get();
    return nullptr;
}

void TrafficDensity::Start() { apply(); }

void TrafficDensity::Update() { apply(); }

void TrafficDensity::apply() {
    GameObject* on = Chosen();
    // SetActive is called only where the state differs, so settled frames switch nothing; a null
    // choice turns all three off.
    for (const Ref<GameObject>& g : {Low, Medium, High})
        if (GameObject* go = g.get(); go && go->activeSelf() != (go == on)) go->SetActive(go == on);
}

}  // namespace lj
