#pragma once
// Event triggers (listeners per pointer event on one widget) and the event dispatcher
// object whose presence the game tests before asking whether a pointer is over the UI.
#include "platform/ui/UiBehaviour.h"

#include <deque>
#include <functional>
#include <vector>

namespace lj {

// Takes every pointer event for its object and calls the listeners of that kind. Like
// any handler it also keeps them from the objects above it.
class EventTrigger : public UiBehaviour {
public:
    struct Entry {
        EventTriggerType eventID;
        UiEvent<PointerEventData&> callback;
    };
    std::deque<Entry> triggers;  // a deque: adding an entry never moves the others

    // Adds a listener to the entry of that kind (made if missing).
    void AddListener(EventTriggerType type, std::function<void(PointerEventData&)> fn);

    bool handlesEvent(EventTriggerType) const override { return true; }
    void onEvent(EventTriggerType t, PointerEventData& e) override;
};

class EventSystem : public UiBehaviour {
public:
    // Distance in screen pixels a pressed pointer moves before a drag begins.
    int pixelDragThreshold = 10;

    // The most recently enabled dispatcher, or nullptr when the scene has none.
    static EventSystem* current();

    // Whether the pointer (-1 the mouse, 0.. touches) is over a widget that takes
    // pointers. A touch that went down on a widget counts as over the UI until it
    // lifts, even when the finger slides off, so it never also steers the camera.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace lj
