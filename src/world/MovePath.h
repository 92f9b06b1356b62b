#pragma once
// A traffic car's place on its lane: the lane, the direction and the point it drives to.
#include "platform/core/Core.h"
#include "world/WalkPath.h"

#include <cstdint>

namespace lj {

class MovePath : public Behaviour {
public:
    float _walkPointThreshold = 0.5f;
    int32_t w = 0;
    bool forward = true;
    Ref<WalkPath> walkPath;  // reads empty once the lane's owner is gone
    Vector3 finishPos;
    Vector3 nextFinishPos;
    int32_t targetPoint = 0;
    int32_t targetPointsTotal = 0;
    bool loop = false;

    void InitStartPosition(int32_t _w, int32_t _i, bool _loop, bool _forward);

    unsigned callbacks() const override { return 0; }
};

}  // namespace lj
