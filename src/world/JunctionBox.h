#pragma once
// The middle of a four-way junction, where the ways through it cross: the area inside every
// arm's edge (where the corners' kerb curves meet the arm). Traffic cars keep out of it
// until their way out is clear and no car still inside crosses their way, so nobody stands
// in it when the lights change and the crossing traffic never meets there.
#include "platform/core/Core.h"

#include <array>
#include <vector>

namespace lj {

class JunctionBox : public Behaviour {
public:
    Vector3 centre;
    std::array<Vector3, 4> outs{};  // unit, along each arm away from the centre
    std::array<float, 4> edges{};   // where the box ends on each arm, from the centre

    // True when p (on the ground plane) lies inside the box grown by `margin`.
    bool contains(const Vector3& p, float margin = 0.f) const;
    // How far p lies outside the box (0 inside): the largest overshoot past an arm's edge.
    float outside(const Vector3& p) const;

    // The enabled boxes, and the one p lies in (grown by `margin`), if any.
    static const std::vector<JunctionBox*>& all();
    static JunctionBox* at(const Vector3& p, float margin = 0.f);

    unsigned callbacks() const override { return 0; }
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace lj
