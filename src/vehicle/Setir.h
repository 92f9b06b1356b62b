#pragma once
// The on-screen steering wheel: a picture turned by a finger going round its centre.
// It only shows and reports its turn (GetInput); SetirFeed, put beside it by the scene,
// writes the turn into the touch-control rig's "Horizontal" axis.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

class Setir : public lj::Behaviour {
public:
    lj::Ref<lj::Image> setir;  // its object carries a canvas group and an event trigger
    float maxAngle = 500.f;             // degrees either way
    float wheelFreeSpeed = 10.f;        // degrees per frame back to the centre when released
    float centerDeadZoneRadius = 5.f;   // screen pixels
    float defaultAlpha = 0.5f;
    float activeAlpha = 1.f;
    bool Interactable = true;
    lj::Ref<lj::RectTransform> wheelRect;
    lj::Ref<lj::CanvasGroup> canvasGroup;
    float wheelAngle = 0.f;      // degrees, positive clockwise on screen
    float shownAngle = 0.f;      // the picture's turn: the finger's plus the keyboard's or pad's
    float wheelTempAngle = 0.f;  // finger angle at the previous frame
    float wheelNewAngle = 0.f;   // finger angle at this frame
    bool isHold = false;
    lj::Vector2 wheelCenter;
    lj::Vector2 touchPos;
    lj::Ref<lj::EventTrigger> eventTrigger;

    // wheelAngle / maxAngle to three decimals (ties to even), -1..1.
    float GetInput() const;
    // wheelAngle rounded down.
    int GetAngle() const;
    bool isPressed() const { return isHold; }

    // The unsigned angle in degrees (0..180) between screen up and `v`; 0 for a zero vector.
    static float AngleFromUp(const lj::Vector2& v);

    void Start() override;
    void Update() override;

private:
    void PressEvent(lj::PointerEventData& e);
    void DragEvent(lj::PointerEventData& e);
    void ReleaseEvent(lj::PointerEventData& e);
};
