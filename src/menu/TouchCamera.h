#pragma once
// The touch-camera kit of the map: one finger (or the mouse) drags the camera over the
// map, two fingers pinch to zoom (the mouse wheel on the desktop), and a tap that did not
// move casts a ray from the camera and raises onItemPicked with the hit. Touches that
// begin on a widget belong to the user interface and are left alone.
#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/physics/Physics.h"
#include "platform/ui/UiTypes.h"

class TouchCamera : public lj::Behaviour {
public:
    // The camera moves in its parent's horizontal plane, inside these bounds.
    lj::Vector2 boundsMin{-100.f, -60.f};
    lj::Vector2 boundsMax{100.f, 60.f};
    float minHeight = 20.f;
    float maxHeight = 160.f;
    float wheelStep = 0.12f;    // fraction of the height one wheel notch zooms
    float tapSlop = 12.f;       // pixels a tap may move and still count as a tap
    int layerMask = lj::Layers::DefaultCastMask;
    // The camera's field of view is at least `fieldOfView` upright and at least this much
    // across, widened on narrow screens so the whole map shows at every aspect; 0: no rule.
    float fieldOfView = 42.f;
    float minHorizontalFov = 0.f;

    lj::UiEvent<const lj::RaycastHit&> onItemPicked;

    // Casts a ray through a screen point; raises onItemPicked and returns true on a hit.
    bool Pick(const lj::Vector2& screen);
    // World metres per screen pixel at the map's surface, for panning.
    float metresPerPixel() const;

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;
    // The upright field of view for a screen of `aspect` (width over height).
    float fitFieldOfView(float aspect) const;

private:
    void Pan(const lj::Vector2& pixels);
    void Zoom(float factor);
    bool tracking_ = false;   // a one-finger gesture that began off the widgets
    bool moved_ = false;
    bool pinching_ = false;
    lj::Vector2 start_;
    float pinchDistance_ = 0.f;
};
