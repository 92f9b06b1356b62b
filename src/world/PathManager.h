#pragma once
// A named waypoint path of the scene, registered with TrafficPath when it is created.
#include "platform/core/Core.h"

#include <vector>

namespace lj {

class PathManager : public Behaviour {
public:
    std::vector<Ref<GameObject>> waypoints;
    bool drawCurved = true;
    float size = 1.f;    // marker size of the editor guides
    float radius = 0.5f;

    unsigned callbacks() const override { return 0; }
    void Awake() override;
};

}  // namespace lj
