#pragma once
// Identity of engine objects and the generational handles that refer to them.
//
// Every GameObject and Component has a slot in one table. A Ref<T> keeps the slot
// and the generation it saw; once the object is removed the slot's generation moves
// on, so the handle reads as empty instead of dangling.
#include "platform/core/Assert.h"

#include <cstdint>
#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace lj {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the life of the process (slot and generation together).
    uint64_t instanceId() const { return (static_cast<uint64_t>(gen_) << 32) | slot_; }
    // True once Destroy was called; the object is removed at the end of the frame.
    bool destroyed() const { return destroyMarked_; }

private:
    friend class ObjectTable;
    friend class Engine;
    friend class GameObject;
    friend class Component;
    template <class T>
    friend class Ref;
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;

protected:
    bool destroyMarked_ = false;
};

class ObjectTable {
public:
    static Object* lookup(uint32_t slot, uint32_t gen) {
        auto& t = entries();
        if (slot == 0 || slot >= t.size()) return nullptr;
        const Entry& e = t[slot];
        return e.gen == gen ? e.object : nullptr;
    }
    static size_t liveCount();
    // Takes the object out of the table before it is destroyed: handles read as empty from
    // now on, and its destructor leaves the table alone.
    static void retire(Object* o);

private:
    friend class Object;
    struct Entry {
        Object* object = nullptr;
        uint32_t gen = 1;
    };
    static std::vector<Entry>& entries();
    static void add(Object* o);
    static void remove(Object* o);
};

// A handle to a GameObject or Component that reads as empty once the object is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) {
            slot_ = p->slot_;
            gen_ = p->gen_;
        }
    }
    Ref(T& p) : Ref(&p) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(o.get()) {}

    // The object, or nullptr when it is gone: the way to ask without asserting.
    T* get() const { return static_cast<T*>(ObjectTable::lookup(slot_, gen_)); }
    // Dereferencing an empty handle is a programmer error (test it first, or use get()).
    // With asserts off the error is logged and the null pointer handed on as before.
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    explicit operator bool() const { return get() != nullptr; }
    // Same slot and generation; two empty handles are equal.
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { slot_ = gen_ = 0; }

    // The referred object as U, or nullptr when it is gone or not a U.
    template <class U>
    U* as() const { return dynamic_cast<U*>(get()); }

private:
    template <class U>
    friend class Ref;
    T* checked() const {
        T* p = get();
        LJ_ASSERT(p != nullptr, "empty Ref<{}> dereferenced: its object is gone or was never set",
                  detail::demangledTypeName(typeid(T).name()));
        return p;
    }
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

}  // namespace lj
