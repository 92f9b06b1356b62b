#pragma once
// Puts the driver's mirror glasses where the heads-up display keeps room for them: each
// glass, a quad in front of the eye, is moved and scaled every frame so that it covers
// its slot (an empty widget the display lays out clear of its buttons), whatever the
// screen's size, shape or field of view.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/math/Math.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

#include <vector>

namespace lj {

class MirrorFit : public Behaviour {
public:
    struct Glass {
        Ref<GameObject> glass;      // the frame quad, a child of the eye's parent
        Ref<RectTransform> slot;    // where it must show
        Vector2 size{0.17f, 0.22f};  // the quad's size at scale 1, metres
    };
    Ref<Camera> eye;  // sits at its parent's origin, looking along its parent's forward
    float distance = 0.62f;  // how far in front of the eye the glasses hang
    std::vector<Glass> glasses;

    unsigned callbacks() const override { return kLateUpdate; }
    void LateUpdate() override { fit(); }
    // Places every glass now (the frame does it in its late update).
    void fit();
};

}  // namespace lj
