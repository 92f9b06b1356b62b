#pragma once
// The base of the widget components and the pointer events they receive.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/UiTypes.h"

namespace lj {

class GameObject;

enum class EventTriggerType { PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };

// One pointer (the mouse is -1, touches 0, 1, 2, ...) as an event sees it. Positions
// are screen pixels, origin bottom-left, y up.
struct PointerEventData {
    int pointerId = -1;
    Vector2 position;
    Vector2 delta;          // since the previous event of this pointer
    Vector2 pressPosition;  // where the pointer went down
    bool dragging = false;
    bool eligibleForClick = false;
    Ref<GameObject> pointerEnter;  // the top-most widget under the pointer
    Ref<GameObject> pointerPress;  // the object that took the press
    Ref<GameObject> pointerDrag;   // the object that takes the drag
    // Set by a handler that has dealt with the event; cleared before each event.
    bool used = false;
    void Use() { used = true; }
};

// Widgets and anything else that takes pointer events. Nothing per frame by default.
class UiBehaviour : public Behaviour {
public:
    UiBehaviour();
    ~UiBehaviour() override;

    // The component as a widget, or nullptr. The UI's walk asks this of every component
    // of every widget each frame, so it is a table lookup by object slot rather than a
    // dynamic_cast (whose failed type compares cost more than the whole layout).
    static UiBehaviour* from(Component* c);
    static const UiBehaviour* from(const Component* c) { return from(const_cast<Component*>(c)); }

    unsigned callbacks() const override { return 0; }
    virtual bool handlesEvent(EventTriggerType) const { return false; }
    virtual void onEvent(EventTriggerType, PointerEventData&) {}
    // False lets a drag begin on the first movement, without the dead distance.
    virtual bool usesDragThreshold() const { return true; }

    // What the UI system's walk needs to know without casting each component.
    enum Kind : unsigned { kRect = 1, kGraphic = 2, kGroup = 4, kSelectable = 8, kSlider = 16, kCanvas = 32 };
    virtual unsigned uiKind() const { return 0; }
};

}  // namespace lj
