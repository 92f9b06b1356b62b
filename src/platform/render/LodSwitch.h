#pragma once
// Level of detail for a model seen from afar: beyond `distance` from the main camera the
// filter draws `farMesh` instead of `nearMesh`, and the `detail` objects (an interior,
// small fittings) are switched off. Checked once per frame before drawing.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

#include <memory>
#include <vector>

namespace lj {

class GameObject;

class LodSwitch : public Behaviour {
public:
    std::vector<Ref<MeshFilter>> filters;
    std::vector<std::shared_ptr<Mesh>> nearMeshes, farMeshes;  // one each per filter
    std::vector<Ref<GameObject>> detail;
    float distance = 60.f;  // metres

    bool showingFar() const { return far_; }
    unsigned callbacks() const override { return kLateUpdate; }
    void LateUpdate() override;

private:
    void apply(bool far);
    bool far_ = false;
    bool applied_ = false;
};

}  // namespace lj
