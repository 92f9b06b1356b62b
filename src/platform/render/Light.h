#pragma once
// Lights. The brightest directional light is the sun; point and spot lights nearest the
// camera light the scene (up to a small fixed count per camera).
#include "platform/core/Component.h"

#include <vector>

namespace lj {

enum class LightType { Directional, Point, Spot };

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1.f;
    float range = 10.f;
    float spotAngle = 30.f;  // full cone angle, degrees
    bool shadows = false;    // the sun casts shadows where the quality level allows

    unsigned callbacks() const override { return 0; }
    void OnEnable() override;
    void OnDisable() override;

    static const std::vector<Light*>& allLights();
};

}  // namespace lj
