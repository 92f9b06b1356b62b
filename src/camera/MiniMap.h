#pragma once
// The minimap and the GPS screen: `MiniMapCam` keeps a top-down camera over the player at
// its own height, never turning (north stays up); `MiniMap` turns the heading arrow on the
// screen to the player's heading.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class MiniMapCam : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> target;  // the object tagged "Player"
    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;
};

class MiniMap : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> target;  // the object tagged "Player"
    // The arrow's turn on the screen for a heading (degrees, 0 north, 90 east): clockwise
    // by the heading, so it points where the bus goes on a north-up map.
    static float ArrowAngle(float yaw);
    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;
};
