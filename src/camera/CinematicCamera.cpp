/*
 * Films an object from whichever marker is nearest to it, cutting between markers and easing the
 * zoom. Start gathers the markers once, Update searches for the tagged object while none is held,
 * and LateUpdate places the camera after the object's own Update has moved it.
 */
#include "camera/CinematicCamera.h"

#include "camera/CameraModes.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"

using namespace lj;

// At 60 m this gives 60 - 30 * 0.5 = 45.
float CinematicCamera::WantedFieldOfView(float d) { return 60.f - 30.f * std::min(1.f, 30.f / d); }

GameObject* CinematicCamera::GetClosestCameraPosition() {
    GameObject* t = target.get();
    // Without a target the last choice stands, and it may be null.
    if (!t) return closestPosition.get();
    closestPosition = ClosestCameraPosition(cameraPositions, t->transform().position(), closestPosition.get());
    return closestPosition.get();
}

void CinematicCamera::Start() {
    if (GameObject* group = CameraPositionsParent.get()) {
        auto found = CollectCameraPositions(group);
        cameraPositions.insert(cameraPositions.end(), found.begin(), found.end());
    }
}

void CinematicCamera::Update() {
    if (!target)
        if (GameObject* p = GameObject::FindWithTag("Player")) target = p;
}

void CinematicCamera::LateUpdate() {
    GameObject* t = target.get();
    if (!t || cameraPositions.empty()) return;
    GameObject* point = GetClosestCameraPosition();
    if (!point) return;
    transform().setPosition(point->transform().position());
    transform().LookAt(t->transform().position());
    const float d = Vector3::Distance(t->transform().position(), transform().position());
    if (Camera* cam = GetComponent<Camera>())
        cam->fieldOfView += (WantedFieldOfView(d) - cam->fieldOfView) * Mathf::Clamp01(Time::unscaledDeltaTime());
}
