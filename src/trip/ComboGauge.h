#pragma once
// The dashboard's combined gauge: speed in km/h, the gear, and a needle showing the
// simulated engine speed. The needle covers a fifth of the remaining way every frame,
// so it eases by the frame, not by time.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/VehiclePhysics.h"
#include "platform/ui/Text.h"

class VehicleManager;

class ComboGauge : public lj::Behaviour {
public:
    lj::Ref<lj::Text> Gear;
    lj::Ref<lj::Text> Speed;
    lj::Ref<lj::VehiclePhysics> player;        // on the object tagged "Player", at the first frame
    lj::Ref<VehicleManager> vehicleManager;    // on the same object
    float maxValue = 6000.f;                   // engine speed at full scale
    float startAngle = 574.f;                  // degrees at zero
    float endAngle = 325.f;                    // degrees at full scale
    lj::Ref<lj::GameObject> needle;            // turned about its own z axis
    float currentValue = 0.f;
    float percent = 0.f;
    float angle = 0.f;

    void Start() override;
    void Update() override;
};
