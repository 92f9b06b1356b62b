/*
 * Inverts the eye's perspective: a slot's edges in screen pixels become offsets on the plane at
 * `distance`, and their midpoint and extent become the quad's local position and scale.
 */
#include "camera/MirrorFit.h"

#include "platform/core/GameObject.h"

#include <cmath>

namespace lj {

void MirrorFit::fit() {
    const Camera* cam = eye.get();
    if (!cam) return;
    const Rect px = cam->pixelRect();
    // The negated comparison turns away NaN as well as zero and negative sizes, before they are
    // used as divisors.
    if (!(px.width > 0.f) || !(px.height > 0.f)) return;
    const float tanV = std::tan(Mathf::Clamp(cam->fieldOfView, 1.f, 170.f) * 0.5f * Mathf::Deg2Rad);
    // At 60 degrees tanV is 0.577, so half the view's height at 0.62 is 0.358.
    const float tanH = tanV * px.width / px.height;
    for (Glass& g : glasses) {
        GameObject* go = g.glass.get();
        const RectTransform* slot = g.slot.get();
        if (!go || !slot || !(g.size.x > 0.f) || !(g.size.y > 0.f)) continue;
        const UiRect r = slot->screenRect();
        // Screen pixels to the eye's rest frame at the glasses' distance.
        auto toX = [&](float sx) { return ((sx - px.x) / px.width * 2.f - 1.f) * tanH * distance; };
        auto toY = [&](float sy) { return ((sy - px.y) / px.height * 2.f - 1.f) * tanV * distance; };
        const float x0 = toX(r.x), x1 = toX(r.xMax()), y0 = toY(r.y), y1 = toY(r.yMax());
        go->transform().setLocalPosition({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, distance});
        go->transform().setLocalScale({(x1 - x0) / g.size.x, (y1 - y0) / g.size.y, 1.f});
    }
}

}  // namespace lj
