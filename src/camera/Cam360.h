#pragma once
// The top-down camera of the 360 screen: stays over the player's vehicle, 5 m south of
// it, at its own height; it never turns.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Cam360 : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> target;  // the object tagged "Player"

    void Start() override;
    void Update() override;
};
