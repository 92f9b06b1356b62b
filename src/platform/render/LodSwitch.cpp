/*
 * Picks the near or far look of a model once per frame from its squared distance to the main
 * camera, and touches its filters and detail objects when that choice changes.
 */
#include "platform/render/LodSwitch.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace lj {

void LodSwitch::LateUpdate() {
    const Camera* cam = Camera::main();
    if (!cam) return;
    const float d2 = (cam->transform().position() - transform().position()).sqrMagnitude();
    // A little hysteresis, so a camera standing at the distance does not flicker.
    const float band = far_ ? 0.9f : 1.1f;
    // With distance 60, near turns far beyond 66 and far turns near at 54 or less.
    const bool far = d2 > distance * distance * band * band;
    if (!applied_ || far != far_) apply(far);
}

void LodSwitch::apply(bool far) {
    far_ = far;
    applied_ = true;
    const auto& meshes = far ? farMeshes : nearMeshes;
    for (size_t i = 0; i < filters.size() && i < meshes.size(); ++i)
        if (MeshFilter* f = filters[i].get(); f && meshes[i]) f->sharedMesh = meshes[i];
    for (const Ref<GameObject>& g : detail)
        if (GameObject* o = g.get()) o->SetActive(!far);
}

}  // namespace lj
