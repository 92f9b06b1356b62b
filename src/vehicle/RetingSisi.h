#pragma once
// Shows one side's indicator flash only while the dashboard has lit that side's bodies:
// the flasher blinks both sides together, and this gate lets through only the side whose
// indicator bodies wear the lit look.
#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

#include <memory>

namespace lj {

class RetingSisi : public Behaviour {
public:
    Ref<Renderer> body;              // the side's indicator bodies
    std::shared_ptr<Material> lit;   // the look they wear while that side is on
    Ref<GameObject> gate;            // shown while they wear it

    unsigned callbacks() const override { return kLateUpdate; }
    void LateUpdate() override;
};

}  // namespace lj
