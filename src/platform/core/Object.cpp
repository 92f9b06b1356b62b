#include "platform/core/Object.h"

namespace lj {
namespace {
std::vector<uint32_t>& freeSlots() {
    // Room from the start: a slot freed in a steady frame (a pooled car's old brain) must
    // not be the one that grows the list.
    static std::vector<uint32_t> f = [] {
        std::vector<uint32_t> v;
        v.reserve(8192);
        return v;
    }();
    return f;
}
size_t& live() {
    static size_t n = 0;
    return n;
}
}  // namespace

std::vector<ObjectTable::Entry>& ObjectTable::entries() {
    static std::vector<Entry> t(1);  // slot 0 is the empty handle
    return t;
}

void ObjectTable::add(Object* o) {
    auto& t = entries();
    auto& f = freeSlots();
    uint32_t slot;
    if (!f.empty()) {
        slot = f.back();
        f.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.size());
        t.push_back({});
    }
    t[slot].object = o;
    o->slot_ = slot;
    o->gen_ = t[slot].gen;
    ++live();
}

void ObjectTable::remove(Object* o) {
    auto& t = entries();
    // Every object took its slot in its constructor; anything else is a broken table.
    if (!LJ_CHECK(o->slot_ != 0 && o->slot_ < t.size() && t[o->slot_].object == o,
                  "object table slot {} of {} does not hold the object being removed", o->slot_, t.size()))
        return;
    Entry& e = t[o->slot_];
    e.object = nullptr;
    // Generation 0 is never handed out, so an all-zero handle stays empty.
    if (++e.gen == 0) e.gen = 1;
    freeSlots().push_back(o->slot_);
    --live();
}

size_t ObjectTable::liveCount() { return live(); }

Object::Object() { ObjectTable::add(this); }
void ObjectTable::retire(Object* o) {
    if (o->slot_ == 0) return;
    remove(o);
    o->slot_ = 0;
}

Object::~Object() {
    if (slot_ != 0) ObjectTable::remove(this);
}

}  // namespace lj
