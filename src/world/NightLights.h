#pragma once
// The world's lamps at dusk and night: street lamps, lit windows, signs. The group's
// objects are shown and its glowing surfaces lit while the clock says the lamps are on;
// the reading is taken a few times a second, which is all a lamp needs.
#include "platform/core/Core.h"
#include "platform/render/Material.h"

#include <functional>
#include <memory>
#include <vector>

namespace lj {

class LampuMalam : public Behaviour {
public:
    std::vector<Ref<GameObject>> lamps;  // shown while lit (light sources, halos)
    struct Glow {
        std::shared_ptr<Material> material;
        Color lit;  // "_EmissionColor" while lit; black otherwise
    };
    std::vector<Glow> glows;
    std::function<bool()> lampsOn;  // default: the clock's dusk and night
    float checkEvery = 0.25f;
    bool isLit = false;

    // Applies a state now (the builder, tests).
    void Apply(bool on);

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

private:
    float wait_ = 0.f;
};

}  // namespace lj
