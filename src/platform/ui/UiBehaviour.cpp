#include "platform/ui/UiBehaviour.h"

#include <vector>

namespace lj {
namespace {
// Per object slot, the generation of the widget living in it (0: none). A slot is
// handed out again only after its object is gone, and the generation tells an old
// widget from a new component in the same slot.
std::vector<uint32_t>& widgetSlots() {
    static std::vector<uint32_t> v;
    return v;
}
uint32_t slotOf(uint64_t id) { return static_cast<uint32_t>(id & 0xffffffffu); }
uint32_t genOf(uint64_t id) { return static_cast<uint32_t>(id >> 32); }
}  // namespace

UiBehaviour::UiBehaviour() {
    const uint64_t id = instanceId();
    auto& v = widgetSlots();
    const uint32_t slot = slotOf(id);
    if (slot >= v.size()) v.resize(static_cast<size_t>(slot) + 1, 0u);
    v[slot] = genOf(id);
}

UiBehaviour::~UiBehaviour() {
    auto& v = widgetSlots();
    const uint32_t slot = slotOf(instanceId());
    if (slot < v.size()) v[slot] = 0u;
}

UiBehaviour* UiBehaviour::from(Component* c) {
    if (!c) return nullptr;
    const uint64_t id = c->instanceId();
    const auto& v = widgetSlots();
    const uint32_t slot = slotOf(id), gen = genOf(id);
    if (slot >= v.size() || gen == 0u || v[slot] != gen) return nullptr;
    return static_cast<UiBehaviour*>(c);
}

}  // namespace lj
