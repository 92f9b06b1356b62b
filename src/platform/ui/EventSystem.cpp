/*
 * Keeps the enabled event systems in a list, newest last, and runs the listeners attached to
 * single widgets. Enabling moves a system to the end and disabling removes it, so current() falls
 * back to the one enabled before it. Pointer queries go on to UiSystem.
 */
#include "platform/ui/EventSystem.h"

#include "platform/ui/UiSystem.h"

#include <algorithm>

namespace lj {
namespace {
std::vector<EventSystem*>& systems() {
    static std::vector<EventSystem*> v;
    return v;
}
}  // namespace

void EventTrigger::AddListener(EventTriggerType type, std::function<void(PointerEventData&)> fn) {
    for (Entry& e : triggers)
        if (e.eventID == type) {
            e.callback.AddListener(std::move(fn));
            return;
        }
    triggers.push_back({type, {}});
    triggers.back().callback.AddListener(std::move(fn));
}

void EventTrigger::onEvent(EventTriggerType t, PointerEventData& e) {
    // By index: a listener may add entries.
    for (size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i].eventID == t) triggers[i].callback.Invoke(e);
}

EventSystem* EventSystem::current() { return systems().empty() ? nullptr : systems().back(); }

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    return UiSystem::instance().isPointerOverGameObject(pointerId);
}

void EventSystem::OnEnable() {
    UiSystem::instance();
    auto& v = systems();
    // Removing first keeps one entry per system even if it is enabled twice, so a single OnDisable
    // leaves no dangling pointer.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.push_back(this);
}

void EventSystem::OnDisable() {
    auto& v = systems();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

}  // namespace lj
