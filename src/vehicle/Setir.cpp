#include "vehicle/Setir.h"

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

#include <cmath>

using namespace lj;

float Setir::AngleFromUp(const Vector2& v) {
    const double sq = static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y;
    if (sq < 1e-15 || !std::isfinite(sq)) return 0.f;
    const double c = std::clamp(static_cast<double>(v.y) / std::sqrt(sq), -1.0, 1.0);
    return static_cast<float>(std::acos(c) * 180.0 / 3.14159265358979323846);
}

float Setir::GetInput() const {
    if (!(std::fabs(maxAngle) > 0.f) || !std::isfinite(wheelAngle)) return 0.f;
    const double x = static_cast<double>(wheelAngle) / maxAngle * 1000.0;
    double r = std::floor(x);
    const double frac = x - r;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    return Mathf::Clamp(static_cast<float>(r / 1000.0), -1.f, 1.f);
}

int Setir::GetAngle() const { return Mathf::FloorToInt(wheelAngle); }

void Setir::Start() {
    Image* img = setir.get();
    if (!img) return;
    GameObject& go = img->gameObject();
    wheelRect = go.GetComponent<RectTransform>();
    canvasGroup = go.GetComponent<CanvasGroup>();
    const Vector3 p = go.transform().position();
    wheelCenter = Vector2(p.x, p.y);
    if (canvasGroup) canvasGroup->setAlpha(defaultAlpha);
    eventTrigger = go.GetComponent<EventTrigger>();
    if (!eventTrigger) return;
    Ref<Setir> self(this);
    eventTrigger->AddListener(EventTriggerType::PointerDown, [self](PointerEventData& e) {
        if (self) self->PressEvent(e);
    });
    eventTrigger->AddListener(EventTriggerType::Drag, [self](PointerEventData& e) {
        if (self) self->DragEvent(e);
    });
    eventTrigger->AddListener(EventTriggerType::EndDrag, [self](PointerEventData& e) {
        if (self) self->ReleaseEvent(e);
    });
    // A tap never begins a drag, so it never ends one: the release of the press lets go too.
    eventTrigger->AddListener(EventTriggerType::PointerUp, [self](PointerEventData& e) {
        if (self) self->ReleaseEvent(e);
    });
}

void Setir::PressEvent(PointerEventData& e) {
    e.Use();
    isHold = true;
    touchPos = e.position;
    wheelTempAngle = AngleFromUp(touchPos - wheelCenter);
}

void Setir::DragEvent(PointerEventData& e) {
    e.Use();
    touchPos = e.position;
}

void Setir::ReleaseEvent(PointerEventData&) { isHold = false; }

void Setir::Update() {
    if (!isHold) {
        if (canvasGroup) canvasGroup->setAlpha(defaultAlpha);
        if (wheelAngle != 0.f) {
            // A fixed step per frame, as the wheel always sprang back on the phone.
            if (std::fabs(wheelAngle) < wheelFreeSpeed)
                wheelAngle = 0.f;
            else
                wheelAngle -= wheelFreeSpeed * Mathf::Sign(wheelAngle);
        }
    } else if (Interactable) {
        if (canvasGroup) canvasGroup->setAlpha(activeAlpha);
        wheelNewAngle = AngleFromUp(touchPos - wheelCenter);
        if (Vector2::Distance(touchPos, wheelCenter) > centerDeadZoneRadius) {
            if (touchPos.x > wheelCenter.x)
                wheelAngle += wheelNewAngle - wheelTempAngle;
            else
                wheelAngle -= wheelNewAngle - wheelTempAngle;
            wheelAngle = Mathf::Clamp(wheelAngle, -maxAngle, maxAngle);
        }
        wheelTempAngle = wheelNewAngle;
    }
    // The picture also follows the keyboard's or a pad's steering, so the wheel on the
    // screen never contradicts the bus; only the finger's turn is reported.
    const float device = Input::GetAxis("Horizontal");
    shownAngle = Mathf::Clamp(wheelAngle + (std::isfinite(device) ? device : 0.f) * maxAngle, -maxAngle, maxAngle);
    if (RectTransform* rt = wheelRect.get()) rt->transform().setEulerAngles(Vector3(0.f, 0.f, -shownAngle));
}
