#pragma once
// A stand-alone trackside camera: jumps to the filming point nearest to the target,
// looks at it and zooms in while it is close (30 degrees within 30 m).
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <vector>

class CinematicCamera : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> target;                 // the filmed object; "Player" when empty
    lj::Ref<lj::GameObject> CameraPositionsParent;  // the marker group
    std::vector<lj::Ref<lj::GameObject>> cameraPositions;
    lj::Ref<lj::GameObject> closestPosition;

    static float WantedFieldOfView(float d);
    lj::GameObject* GetClosestCameraPosition();

    void Start() override;
    void Update() override;
    void LateUpdate() override;
};
