#include "platform/core/Component.h"

#include "platform/core/Engine.h"

namespace lj {

Component::~Component() = default;

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    Engine::instance().structureChanged();
    Engine::instance().refreshLive(this);
}

RoutineHandle Component::startRoutine(Routine r) { return RoutineScheduler::instance().start(this, std::move(r)); }

void Component::stopAllRoutines() { RoutineScheduler::instance().stopAll(this); }

void Component::Invoke(std::string_view op, float delay) { Engine::instance().invoke(this, op, delay, 0.f); }

void Component::InvokeRepeating(std::string_view op, float delay, float rate) {
    if (!(rate > 0.f)) {
        Debug::LogWarning("InvokeRepeating '{}' on '{}': rate must be positive; calling once", op, name());
        rate = 0.f;
    }
    Engine::instance().invoke(this, op, delay, rate);
}

void Component::CancelInvoke() { Engine::instance().cancelInvoke(this, {}); }
void Component::CancelInvoke(std::string_view op) {
    if (!op.empty()) Engine::instance().cancelInvoke(this, op);
}
bool Component::IsInvoking(std::string_view op) const { return Engine::instance().isInvoking(this, op); }
bool Component::IsInvoking() const { return Engine::instance().isInvoking(this, {}); }

bool Component::callOperation(std::string_view op) {
    for (const Operation& o : operations())
        if (o.name == op) {
            o.call(*this);
            return true;
        }
    return false;
}

}  // namespace lj
