#pragma once
// A bus's standard livery, painted from its catalogue data, and the picture layout every
// livery follows (a picture the player brings uses the same one):
//   a 2:1 picture; its top half (v 0.5..1) is the bus's left side seen from the left with
//   the front at u = 0, the front face in u 0..0.1 and the rear face in u 0.9..1; its
//   bottom half (v 0..0.5) is the right side seen from the right, the front at u = 1.
#include "platform/math/Math.h"
#include "platform/render/Texture.h"

#include <memory>
#include <string>

namespace lj::content {

struct LiveryLook {
    std::string name;      // the bus's name, large on both sides
    std::string operatorName;  // the fictional company, smaller, with its logo
    Color base, stripe, roof;
    std::string style;     // the body style: a city bus gets straight bands, coaches sweeps
    float windowLo = 0.5f; // the windows' bottom edge as a share of the body's height
};

// 1024 × 512 pixels.
std::shared_ptr<Texture2D> makeLiveryTexture(const LiveryLook& look);

// Where a point of the body falls on a livery: side -1 left, +1 right, 0 front or rear
// face (then `across` 0..1 runs from the bus's right to its left seen from the front, or
// from its left to its right seen from behind). `along` 0 is the front, 1 the rear;
// `up` 0 the body's bottom, 1 its top.
Vector2 liveryUvSide(int side, float along, float up);
Vector2 liveryUvFront(float across, float up);
Vector2 liveryUvRear(float across, float up);

}  // namespace lj::content
