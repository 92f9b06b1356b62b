/*
 * Shrinks a button on each click and restores it after a short wait in a routine. The listener
 * checks its Ref first, so a click does nothing once the component is gone or disabled.
 */
#include "menu/ButtonClick.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Selectable.h"

void ButtonClick::Start() {
    if (auto* b = GetComponent<lj::Button>()) {
        lj::Ref<ButtonClick> self = *this;
        b->onClick.AddListener([self] {
            if (ButtonClick* c = self.get(); c && c->isActiveAndEnabled()) c->startRoutine(c->Scaling());
        });
    }
    transform().setLocalScale(from);
}

lj::Routine ButtonClick::Scaling() {
    transform().setLocalScale(to);
    co_await lj::WaitSeconds{3.f * lj::Time::fixedDeltaTime()};
    transform().setLocalScale(from);
}
