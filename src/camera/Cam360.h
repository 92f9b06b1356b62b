#pragma once
// The top-down camera of the 360 screen: stays over the player's vehicle, 5 m south of
// it, as high above it as it was on the first frame (on a mountain road a fixed height
// would leave it under the bus); it never turns.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Cam360 : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> target;  // the object tagged "Player"
    float heightAbove = 0.f;          // over the target, taken on the first frame with one

    void Start() override;
    void Update() override;

private:
    bool haveHeight_ = false;
};
