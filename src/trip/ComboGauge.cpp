/*
 * Turns the Player vehicle's simulated engine speed, gear and road speed into two text fields and
 * a needle angle, skipping whichever part has no live reference.
 */
#include "trip/ComboGauge.h"

#include "platform/core/Transform.h"
#include "vehicle/VehicleManager.h"

#include <cmath>
#include <cstdlib>
#include <string>

void ComboGauge::Start() {
    angle = startAngle;
    if (lj::GameObject* p = lj::GameObject::FindWithTag("Player")) {
        player = p->GetComponent<lj::VehiclePhysics>();
        vehicleManager = p->GetComponent<VehicleManager>();
    }
}

void ComboGauge::Update() {
    VehicleManager* vm = vehicleManager.get();
    if (vm) currentValue = std::fabs(vm->simulatedEngineRpm());
    if (lj::Text* g = Gear.get())
        if (vm) g->text = std::to_string(std::abs(vm->simulatedGear()));
    if (lj::Text* s = Speed.get())
        if (lj::VehiclePhysics* v = player.get()) {
            const float kmh = std::fabs(v->speed()) * 3.6f;
            // A non-finite speed shows 0, and the cap keeps the rounded value within long.
            s->text = std::to_string(std::isfinite(kmh) ? static_cast<long>(std::lround(std::min(kmh, 1.0e6f))) : 0L);
        }
    percent = maxValue > 0.f ? lj::Mathf::Clamp01(currentValue / maxValue) : 0.f;
    // With 0 to 6000 spread over 574 to 325 degrees, 3000 gives percent 0.5 and target 449.5; a
    // needle at 574 then moves to 549.1.
    const float target = startAngle + percent * (endAngle - startAngle);
    angle = target + (angle - target) * 0.8f;
    if (lj::GameObject* n = needle.get()) {
        const lj::Vector3 e = n->transform().eulerAngles();
        n->transform().setEulerAngles({e.x, e.y, angle});
    }
}
