/*
 * Picks the first point a car drives to on its lane.
 */
#include "world/MovePath.h"

namespace lj {

void MovePath::InitStartPosition(int32_t _w, int32_t _i, bool _loop, bool _forward) {
    forward = _forward;
    w = _w;
    loop = _loop;
    WalkPath* path = walkPath.get();
    if (!path) {
        Debug::LogWarning("MovePath on '{}': no lane to start on", name());
        return;
    }
    targetPointsTotal = path->getPointsTotal(0) - 2;
    // With 10 points the total is 8: forward on a loop, index 3 leads to 4 and index 8 to 1.
    if (!loop || (_i >= 1 && _i < targetPointsTotal)) targetPoint = forward ? _i + 1 : _i;
    else targetPoint = forward ? 1 : targetPointsTotal;
    finishPos = path->getNextPoint(w, targetPoint);
}

}  // namespace lj
