#pragma once
// The shipped world, loaded once for the tests of this folder.
#include "content/world/RoadGraph.h"
#include "content/world/WorldLoader.h"

#include <gtest/gtest.h>

namespace lj::test {

inline const content::world::World& shippedWorld() { return content::world::sharedWorld(); }

inline const content::world::RoadGraph& shippedGraph() {
    static const content::world::RoadGraph g(shippedWorld());
    return g;
}

// Angle in degrees between two ground-plane directions.
inline float angleBetween(const Vector3& a, const Vector3& b) {
    Vector3 x = a, y = b;
    x.y = y.y = 0.f;
    return Vector3::Angle(x, y);
}

// Whether p lies in an exit's trigger box (turned by its yaw), seen from above.
inline bool inTrigger(const content::world::Exit& e, const Vector3& p, float margin = 0.f) {
    const Vector3 fwd = content::world::headingOf(e.trigger.yaw), right = content::world::rightOf(fwd);
    const Vector3 d = p - e.trigger.position;
    return std::fabs(Vector3::Dot(d, right)) <= e.triggerSize.x * 0.5f + margin &&
           std::fabs(Vector3::Dot(d, fwd)) <= e.triggerSize.z * 0.5f + margin;
}

}  // namespace lj::test
