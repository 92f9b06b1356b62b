/*
 * Turns the followed vehicle's pose into a pose for the camera rig, by one of four strategies
 * behind a common interface. Initialize has to run before Update, since it looks up the camera,
 * and in some modes the controller, that Update works with. Update then moves the rig once per
 * call, easing from values left by the previous call. The chase and orbit views share the sphere
 * cast that pulls the camera in front of obstacles, using the controller's mask and followed body.
 * The driver's seat and trackside views write the camera's field of view, while the other two only
 * read it.
 */
#include "camera/CameraModes.h"

#include "camera/CameraController.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "vehicle/VehicleManager.h"

#include <cmath>

using namespace lj;

namespace {
// The share of a gap to close this frame. Rate 5 with a 0.02 s frame gives 0.1; from 0.2 s up it
// stays at 1, so a long frame lands on the goal instead of overshooting it.
float factor(float rate, float dt) { return Mathf::Clamp01(rate * dt); }
// Pitch read from a transform as a signed angle, so a rig tilted slightly up starts
// near the lower limit rather than at the upper one.
float signedAngle(float deg) { return Mathf::DeltaAngle(0.f, deg); }
}  // namespace

Vector3 ClearViewPosition(const Vector3& aim, const Vector3& wanted, float radius, const Rigidbody* ignore, int layerMask) {
    const Vector3 to = wanted - aim;
    const float length = to.magnitude();
    // A wanted point on top of the aim has no direction to cast along. Written as negated
    // comparisons, the tests also turn away NaN.
    if (!(length > 1e-3f) || !(radius > 0.f)) return wanted;
    const Vector3 dir = to / length;
    CastOptions o;
    o.layerMask = layerMask;
    o.ignore = ignore;
    o.hitTriggers = false;
    RaycastHit hit;
    if (!Physics::SphereCast(aim, radius, dir, hit, length, o)) return wanted;
    // The result stays on the line from aim to wanted, so an obstacle shortens the view but does
    // not change its direction.
    return aim + dir * std::max(0.f, hit.distance);
}

// Half the near plane's height times sqrt(1 + aspect²) is its half-diagonal, and 0.05 is added as
// a margin. Near 0.3, 60 degrees and 16:9 give 0.173 * 2.04 + 0.05, about 0.40.
float NearPlaneRadius(const Camera& cam) {
    const float halfHeight = cam.nearClipPlane * std::tan(cam.fieldOfView * 0.5f * Mathf::Deg2Rad);
    const float aspect = Mathf::IsFinite(cam.aspect()) && cam.aspect() > 0.f ? cam.aspect() : 16.f / 9.f;
    return halfHeight * std::sqrt(1.f + aspect * aspect) + 0.05f;
}

namespace {
// The followed body, so the casts look past the vehicle's own colliders.
const Rigidbody* followedBody(const CameraController& ctl, Transform* target) {
    // The controller's stored body wins, which saves the component lookups. With a null result the
    // cast ignores nothing and can stop at the vehicle itself.
    if (const Rigidbody* rb = ctl.m_targetRigidbody.get()) return rb;
    if (!target) return nullptr;
    if (const VehiclePhysics* vp = target->gameObject().GetComponent<VehiclePhysics>()) return vp->body();
    return target->gameObject().GetComponent<Rigidbody>();
}
}  // namespace

// ---------------------------------------------------------------- driver's seat

void CameraAttachTo::SetViewConfig(VehicleManager& vm) { attachTarget = vm.driverView; }

float CameraAttachTo::FieldOfViewFor(float aspect) {
    constexpr float kWidest = 16.f / 9.f;
    if (!(aspect > kWidest) || !Mathf::IsFinite(aspect)) return kFieldOfView;
    // The horizontal half-angle's tangent is the vertical one times the aspect, so scaling by 16:9
    // over the aspect holds it constant. At 21:9, 0.767 * 0.762 is 0.585, which gives about 60.6
    // degrees.
    const float halfV = std::atan(std::tan(kFieldOfView * 0.5f * Mathf::Deg2Rad) * kWidest / aspect);
    return 2.f * halfV * Mathf::Rad2Deg;
}

void CameraAttachTo::Initialize(Transform& rig) { m_camera = rig.gameObject().GetComponentInChildren<Camera>(true); }

void CameraAttachTo::Update(Transform& rig, Transform* target, const Vector3&) {
    // Without a seat anchor the rig sits on the vehicle's own origin; with an anchor it works even
    // when the target is null.
    Transform* anchor = attachTarget ? &attachTarget->transform() : target;
    if (!anchor) return;
    if (Camera* cam = m_camera.get()) cam->fieldOfView = FieldOfViewFor(cam->aspect());
    rig.SetPositionAndRotation(anchor->position(), anchor->rotation());
}

// ---------------------------------------------------------------- chase

void CameraSmoothFollow::SetViewConfig(VehicleManager& vm) {
    distance = vm.viewDistance;
    height = vm.viewHeight;
}

void CameraSmoothFollow::Initialize(Transform& rig) {
    m_camera = rig.gameObject().GetComponentInChildren<Camera>(true);
    controller = rig.gameObject().GetComponent<CameraController>();
}

// Seeds the smoothing without moving the rig. A stale last position would read as a huge speed in
// the next Update and swing the heading; the small forward velocity gives the blend a valid
// direction from the start.
void CameraSmoothFollow::Reset(Transform&, Transform* target, const Vector3& offset) {
    if (!target) return;
    m_smoothLastPos = target->position() + offset;
    m_smoothVelocity = target->forward() * 2.f;
    m_smoothTargetAngle = target->eulerAngles().y;
}

void CameraSmoothFollow::Update(Transform& rig, Transform* target, const Vector3& offset) {
    if (!target) return;
    const float dt = Time::deltaTime();
    const Vector3 aim = target->position() + offset;
    // A frame of zero length would divide by zero, so the heading is then left as it was.
    if (dt > 0.f) {
        Vector3 v = (aim - m_smoothLastPos) / dt;
        v.y = 0.f;
        // At 1 unit per second or less the heading is held, so the jitter of a standing vehicle
        // cannot turn the camera.
        if (v.magnitude() > 1.f) {
            m_smoothVelocity = Vector3::Lerp(m_smoothVelocity, v, factor(velocityDamping, dt));
            // Yaw is 0 along +z and 90 along +x, hence x before z. As it comes from travel and not
            // from the nose, a vehicle reversing for long brings the camera round to its front.
            m_smoothTargetAngle = std::atan2(m_smoothVelocity.x, m_smoothVelocity.z) * Mathf::Rad2Deg;
        }
    }
    m_smoothLastPos = aim;
    if (!followVelocity) m_smoothTargetAngle = target->eulerAngles().y;

    const float wantedHeight = aim.y + height;
    // The rig's own yaw is the state being smoothed. LerpAngle takes the short way, so 350 to 10
    // is a turn of 20 degrees; at rate 3 and a 0.02 s frame, 1.2 of them are made now.
    const float yaw = Mathf::LerpAngle(rig.eulerAngles().y, m_smoothTargetAngle, factor(rotationDamping, dt));
    const float h = Mathf::Lerp(rig.position().y, wantedHeight, Mathf::Clamp01(heightDamping));
    // With the HUD's open part known the camera stands a little farther back, so that the
    // bus fits above the dashboard while the horizon stays where it was.
    const float reach = frame.get() ? distance * frameReach : distance;
    // Only yaw is used, so the vehicle's pitch and roll do not swing the camera. The height is put
    // in before the obstacle cast, which needs the full wanted point.
    Vector3 pos = aim - Quaternion::Euler(0.f, yaw, 0.f) * Vector3::forward() * reach;
    pos.y = h;
    const Vector3 look = aim + Vector3::up() * (height * viewHeightRatio);
    if (const CameraController* ctl = controller.get(); ctl && ctl->cameraCollisions)
        if (const Camera* cam = m_camera.get())
            pos = ClearViewPosition(aim, pos, NearPlaneRadius(*cam), followedBody(*ctl, target), ctl->collisionMask);
    // The position goes first because LookAt turns from where the rig stands, and the tilt below
    // measures from the resulting pose.
    rig.setPosition(pos);
    rig.LookAt(look);

    // Tilt so the vehicle itself (the aim point) sits in the open part of the screen, not
    // behind the dashboard.
    const RectTransform* open = frame.get();
    const Camera* cam = m_camera.get();
    if (open && cam && open->gameObject().activeInHierarchy()) {
        const Rect px = cam->pixelRect();
        const UiRect r = open->screenRect();
        if (px.height > 0.f && r.height > 0.f) {
            // The chosen point of the open part, mapped to -1 at the bottom and 1 at the top of
            // the view. With a view 1000 high from 0 and an open part from 400 to 900, 0.4 of it
            // is 600, which gives 0.2.
            const float ndcY = Mathf::Clamp((r.y + r.height * Mathf::Clamp01(frameHeight) - px.y) / px.height * 2.f - 1.f, -0.8f, 0.8f);
            const float tanHalf = std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
            const Vector3 local = rig.InverseTransformPoint(aim);
            // An aim beside or behind the lens has no useful angle, so it counts as 0.
            const float below = local.z > 0.1f ? std::atan2(-local.y, local.z) : 0.f;  // the aim's angle under the view
            // No steeper than keeps the horizon at `horizonAtMost` of the half-height above the
            // middle: the sky stays in the picture.
            const float pitch = std::asin(Mathf::Clamp(-rig.forward().y, -1.f, 1.f));
            // The horizon already lies `pitch` above the middle, and tilting down adds to that. At
            // 60 degrees the limit is atan(0.4 * 0.577), 13 degrees, so a view pitched down 10.9
            // may tilt 2.1 more. The floor of 0 keeps the clamp below valid when the pitch is
            // already past the limit.
            const float most = std::max(0.f, std::atan(horizonAtMost * tanHalf) - pitch);
            const float tilt = Mathf::Clamp(std::atan(ndcY * tanHalf) + below, 0.f, most);
            rig.Rotate(Vector3::right(), tilt * Mathf::Rad2Deg, Space::Self);
        }
    }
}

// ---------------------------------------------------------------- orbit

void CameraMouseOrbit::SetViewConfig(VehicleManager& vm) {
    // Kept inside the pinch limits, so no vehicle can put the camera beyond them.
    distance = Mathf::Clamp(vm.viewDistance, distanceMin, distanceMax);
}

void CameraMouseOrbit::Initialize(Transform& rig) {
    controller = rig.gameObject().GetComponent<CameraController>();
    m_camera = rig.gameObject().GetComponentInChildren<Camera>(true);
    const Vector3 e = rig.eulerAngles();
    rotationYAxis = e.y;
    // A pitch of 350 is read as -10, which Update clamps to 2; unsigned, it would clamp to 80.
    rotationXAxis = signedAngle(e.x);
    // Starts at the configured distance without easing; later changes of `distance` are eased in
    // by Update.
    m_orbitDistance = distance;
    eventSystem = EventSystem::current();
}

void CameraMouseOrbit::Reset(Transform&, Transform* target, const Vector3&) {
    if (target) m_vehicle = target->gameObject().GetComponent<VehiclePhysics>();
}

void CameraMouseOrbit::Update(Transform& rig, Transform* target, const Vector3& offset) {
    if (!target) return;
    const float dt = Time::deltaTime();
    // Touches are read at the end of this method, so a swipe turns the view from the next call on.
    // With 0.02 s frames the speed loses a tenth per call, so a flick of 1 degree per frame coasts
    // about 10 degrees in all.
    rotationYAxis += velocityX;
    rotationXAxis -= velocityY;
    const float k = factor(5.f, dt);
    velocityX = Mathf::Lerp(velocityX, 0.f, k);
    velocityY = Mathf::Lerp(velocityY, 0.f, k);
    m_orbitDistance = Mathf::Lerp(m_orbitDistance, distance, k);

    rotationXAxis = Mathf::Clamp(rotationXAxis, kPitchMin, kPitchMax);
    rotation = Quaternion::Euler(rotationXAxis, rotationYAxis, 0.f);
    rig.setRotation(rotation);

    const Vector3 origin = target->position() + offset;
    // Backing off along the view's own axis keeps the vehicle centred without a LookAt, also when
    // an obstacle shortens the distance.
    const Vector3 direction = rotation * Vector3::back();
    const Vector3 wanted = origin + direction * m_orbitDistance;
    const CameraController* ctl = controller.get();
    const Camera* cam = m_camera.get();
    if (ctl && cam && ctl->cameraCollisions)
        rig.setPosition(ClearViewPosition(origin, wanted, NearPlaneRadius(*cam), followedBody(*ctl, target), ctl->collisionMask));
    else
        rig.setPosition(wanted);

    // A dispatcher made after the rig (the HUD is built later) is picked up here.
    if (!eventSystem) eventSystem = EventSystem::current();
    // One covered pointer is enough to block both gestures. Without an event system the last
    // answer stands.
    if (EventSystem* es = eventSystem.get())
        uiBlocking = es->IsPointerOverGameObject(-1) || es->IsPointerOverGameObject(0) ||
                     es->IsPointerOverGameObject(1) || es->IsPointerOverGameObject(2);

    const int touches = Input::touchCount();
    if (touches == 1 && !uiBlocking) {
        const Touch t = Input::GetTouch(0);
        // Rescales the movement from the touch's own time span to this frame; the 0.001 avoids a
        // division by zero. With both at 0.02 s, 10 pixels add about 0.29 degrees per frame.
        const float scale = dt / (t.deltaTime + 0.001f) * 0.03f;
        velocityX += t.deltaPosition.x * scale;
        velocityY += t.deltaPosition.y * scale;
    } else if (touches == 2 && !uiBlocking) {
        const Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
        // Taking each finger's movement back off gives the former spread without storing it. From
        // 200 to 250 pixels, a distance of 10 becomes 8.
        const float previous = Vector2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
        const float current = Vector2::Distance(a.position, b.position);
        // The distance follows the fingers' spread in proportion: spreading them to twice
        // their separation halves it. (A fixed gain on the pixel change threw any pinch
        // straight to one limit.) The orbit distance eases toward it as ever.
        if (previous > 1.f && current > 1.f)
            distance = Mathf::Clamp(distance * (previous / current), distanceMin, distanceMax);
    }
}

// ---------------------------------------------------------------- trackside

std::vector<Ref<GameObject>> CollectCameraPositions(GameObject* group) {
    std::vector<Ref<GameObject>> out;
    if (!group) return out;
    group->transform().forEachDescendant([&](Transform& t) {
        // Activity is tested only now; a marker switched on later is missed until the next
        // collection.
        if (t.gameObject().activeInHierarchy()) out.emplace_back(&t.gameObject());
    });
    return out;
}

GameObject* ClosestCameraPosition(const std::vector<Ref<GameObject>>& points, const Vector3& p,
                                  GameObject* previous) {
    GameObject* best = nullptr;
    float bestSq = std::numeric_limits<float>::infinity();
    for (const auto& r : points) {
        GameObject* g = r.get();
        if (!g) continue;  // a point of a chunk that has been unloaded
        const float sq = (g->transform().position() - p).sqrMagnitude();
        // The first live point is taken whatever its distance, so a non-finite one still yields a
        // result.
        if (!best || sq < bestSq) {
            best = g;
            bestSq = sq;
        }
    }
    return best ? best : previous;
}

// At 140 m this is 60 - 20 * 0.5 = 50, and it nears 60 far away. At d = 0 the quotient is infinite
// and min brings it back to 1.
float CameraCinematic::WantedFieldOfView(float d) { return 60.f - 20.f * std::min(1.f, 70.f / d); }

GameObject* CameraCinematic::GetClosestCameraPosition(const Vector3& targetPosition) {
    closestPosition = ClosestCameraPosition(cameraPositions, targetPosition, closestPosition.get());
    return closestPosition.get();
}

void CameraCinematic::Initialize(Transform& rig) { m_camera = rig.gameObject().GetComponentInChildren<Camera>(true); }

// Markers are gathered once per activation, so a group that changes meanwhile is seen at the next
// one. Without a group the list stays empty and Update leaves the rig alone.
void CameraCinematic::OnEnable(Transform&, Transform*, const Vector3&) {
    cameraPositions.clear();
    CinematicParent = gameManager.group();
    if (GameObject* group = CinematicParent.get()) cameraPositions = CollectCameraPositions(group);
}

void CameraCinematic::Update(Transform& rig, Transform* target, const Vector3&) {
    if (!target || cameraPositions.empty()) return;
    GameObject* point = GetClosestCameraPosition(target->position());
    if (!point) return;
    rig.setPosition(point->transform().position());
    rig.LookAt(target->position());
    const float d = Vector3::Distance(target->position(), rig.position());
    // The cut to a new point is immediate but the zoom eases, by about 2% of the gap in a 0.02 s
    // frame. Unscaled time keeps it going while game time is slowed or stopped.
    if (Camera* cam = m_camera.get())
        cam->fieldOfView += (WantedFieldOfView(d) - cam->fieldOfView) * Mathf::Clamp01(Time::unscaledDeltaTime());
}
