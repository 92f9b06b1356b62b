/*
 * Turns touches and the wheel into camera moves over a map. Update first refits the field of view,
 * which the pixel scale depends on, then applies the wheel, and then treats two or more touches as
 * a pinch or a single one as a drag or tap. The flags tracking_, moved_ and pinching_ carry a
 * gesture from frame to frame. Pan and Zoom both clamp the position to the bounds, and Pick hands
 * a hit to the listeners of onItemPicked.
 */
#include "menu/TouchCamera.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

using lj::Vector2;
using lj::Vector3;

namespace {
bool overUi(const lj::Touch& t) {
    lj::UiSystem& ui = lj::UiSystem::instance();
    return ui.isPointerOverGameObject(lj::UiSystem::kMousePointer) || ui.isPointerOverGameObject(t.fingerId);
}
}  // namespace

float TouchCamera::metresPerPixel() const {
    const lj::Camera* cam = GetComponent<lj::Camera>();
    if (!cam) return 0.1f;
    // Height stands in for the distance to the map. At height 100, a 42 degree field of view and
    // 1080 pixels, one pixel spans about 0.071 metres. The lower limit of 1 keeps the scale above
    // zero.
    const float h = std::max(transform().position().y, 1.f);
    const float px = static_cast<float>(std::max(cam->pixelHeight(), 1));
    const float fov = std::clamp(cam->fieldOfView, 1.f, 170.f);
    return 2.f * h * std::tan(lj::Mathf::Deg2Rad * fov * 0.5f) / px;
}

void TouchCamera::Pan(const Vector2& pixels) {
    // Dragging moves the map with the finger: the camera goes the other way.
    const float k = metresPerPixel();
    Vector3 right = transform().right();
    Vector3 fwd = transform().forward();
    // Flattened and brought back to unit length, so a tilted camera pans at full speed without
    // changing height.
    right.y = 0.f;
    fwd.y = 0.f;
    if (right.sqrMagnitude() > 1e-6f) right = right.normalized();
    if (fwd.sqrMagnitude() > 1e-6f) fwd = fwd.normalized();
    Vector3 p = transform().position() - (right * pixels.x + fwd * pixels.y) * k;
    p.x = std::clamp(p.x, boundsMin.x, boundsMax.x);
    p.z = std::clamp(p.z, boundsMin.y, boundsMax.y);
    transform().setPosition(p);
}

void TouchCamera::Zoom(float factor) {
    if (!std::isfinite(factor) || factor <= 0.f) return;
    Vector3 p = transform().position();
    const float h = std::clamp(p.y * factor, minHeight, maxHeight);
    // Along the view, so the point under the centre of the screen stays there.
    const Vector3 fwd = transform().forward();
    // From height 100 to 80 with fwd.y at -0.8, the camera travels 20 / 0.8 = 25 along its view. A
    // nearly level view would divide by almost zero, so there only the height changes.
    if (std::abs(fwd.y) > 1e-3f) p = p + fwd * ((p.y - h) / -fwd.y);
    p.y = h;
    p.x = std::clamp(p.x, boundsMin.x, boundsMax.x);
    p.z = std::clamp(p.z, boundsMin.y, boundsMax.y);
    transform().setPosition(p);
}

bool TouchCamera::Pick(const Vector2& screen) {
    const lj::Camera* cam = GetComponent<lj::Camera>();
    if (!cam) return false;
    const lj::Ray ray = cam->ScreenPointToRay(Vector3(screen.x, screen.y, 0.f));
    lj::RaycastHit hit;
    lj::CastOptions opt;
    opt.layerMask = layerMask;
    opt.hitTriggers = true;
    if (!lj::Physics::Raycast(ray.origin, ray.direction, hit, cam->farClipPlane, opt)) return false;
    onItemPicked.Invoke(hit);
    return true;
}

float TouchCamera::fitFieldOfView(float aspect) const {
    // Written as negated comparisons so that NaN also falls back to the plain field of view.
    if (!(aspect > 0.01f) || !(minHorizontalFov > 0.f)) return fieldOfView;
    const float across = std::tan(lj::Mathf::Deg2Rad * std::min(minHorizontalFov, 170.f) * 0.5f);
    // With 60 degrees wanted across, an aspect of 0.5 needs about 98 degrees upright; an aspect of
    // 2 needs only about 32, so the default 42 wins.
    const float upright = 2.f * std::atan(across / aspect) * lj::Mathf::Rad2Deg;
    return std::clamp(std::max(fieldOfView, upright), 1.f, 120.f);
}

void TouchCamera::Update() {
    if (lj::Camera* cam = GetComponent<lj::Camera>(); cam && minHorizontalFov > 0.f)
        cam->fieldOfView = fitFieldOfView(cam->aspect());
    // Each notch multiplies the height: with a step of 0.12, one notch up takes 100 to 88 and one
    // down takes it to about 113.6.
    if (const float wheel = lj::Input::mouseScrollDelta(); wheel != 0.f)
        Zoom(std::pow(1.f - std::clamp(wheelStep, 0.01f, 0.9f), wheel));

    const int n = lj::Input::touchCount();
    if (n >= 2) {
        const lj::Touch a = lj::Input::GetTouch(0), b = lj::Input::GetTouch(1);
        const float d = (a.position - b.position).magnitude();
        // The first frame of a pinch only records the distance, since there is no earlier one to
        // compare with. Later, 200 pixels growing to 250 scales the height by 0.8.
        if (!pinching_) {
            pinching_ = true;
            pinchDistance_ = d;
        } else if (d > 1.f && pinchDistance_ > 1.f) {
            Zoom(pinchDistance_ / d);  // fingers apart: closer
            pinchDistance_ = d;
        }
        tracking_ = false;  // a pinch is never a tap
        return;
    }
    pinching_ = false;
    if (n == 0) {
        tracking_ = false;
        return;
    }
    const lj::Touch t = lj::Input::GetTouch(0);
    switch (t.phase) {
        case lj::TouchPhase::Began:
            // Decided once, when the finger lands: sliding off a widget later does not start a
            // drag, nor does the finger left over from a pinch.
            tracking_ = !overUi(t);
            moved_ = false;
            start_ = t.position;
            break;
        case lj::TouchPhase::Moved:
        case lj::TouchPhase::Stationary:
            if (!tracking_) break;
            // Stays set for the rest of the touch, so a drag that returns to its start is no tap.
            if ((t.position - start_).magnitude() > tapSlop) moved_ = true;
            if (moved_) Pan(t.deltaPosition);
            break;
        case lj::TouchPhase::Ended:
            // The distance is measured again because the finger may have jumped since the last
            // move was seen.
            if (tracking_ && !moved_ && (t.position - start_).magnitude() <= tapSlop) Pick(t.position);
            tracking_ = false;
            break;
        case lj::TouchPhase::Canceled: tracking_ = false; break;
    }
}
