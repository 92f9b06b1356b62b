#include "platform/core/Component.h"

#include "platform/core/Engine.h"

#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
#define LJ_SHELF_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LJ_SHELF_ASAN 1
#endif
#endif
#ifdef LJ_SHELF_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace lj {

namespace {

// Under the address sanitizer a shelved block stays poisoned past its link, so a stale
// pointer to a freed component is still caught.
inline void poison(void* p, std::size_t bytes) {
#ifdef LJ_SHELF_ASAN
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + sizeof(void*), bytes - sizeof(void*));
#else
    static_cast<void>(p);
    static_cast<void>(bytes);
#endif
}
inline void unpoison(void* p, std::size_t bytes) {
#ifdef LJ_SHELF_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
    static_cast<void>(p);
    static_cast<void>(bytes);
#endif
}

// Sizes are rounded up to this grain; each grain has its own list of free blocks, linked
// through the blocks themselves so shelving a block never allocates.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kShelves = 128;  // components up to 2 KiB; larger ones use the heap
// A chunk's unload frees thousands of components at once: only so many of each size stay,
// more where storage was put aside for them (a pool's brains).
constexpr unsigned kKeepPerShelf = Component::kShelvedPerSize;
constexpr unsigned kMostPerShelf = Component::kMostShelvedPerSize;

struct FreeBlock {
    FreeBlock* next;
};

// Per thread, so no lock: a block is heap memory of its grain's size whichever thread
// shelved it. Trivially destructible, so it can still be read while the process exits
// (static objects that free components run after the thread's own destructors).
struct Shelf {
    FreeBlock* head[kShelves];
    unsigned count[kShelves];
    unsigned asideFor[kShelves];  // blocks put aside ahead: kept beyond kKeepPerShelf
    bool closed;
    bool drainerArmed;
};
thread_local Shelf t_shelf{};

// Gives the shelved blocks back when the thread ends; from then on frees go to the heap.
struct ShelfDrainer {
    ~ShelfDrainer() {
        t_shelf.closed = true;
        for (std::size_t i = 0; i < kShelves; ++i) {
            while (FreeBlock* b = t_shelf.head[i]) {
                t_shelf.head[i] = b->next;
                unpoison(b, (i + 1) * kGrain);
                ::operator delete(static_cast<void*>(b), (i + 1) * kGrain);
            }
            t_shelf.count[i] = 0;
        }
    }
};
thread_local ShelfDrainer t_drainer;

// 0-based shelf of a size, or kShelves when it is not shelved.
std::size_t shelfOf(std::size_t size) {
    if (size == 0) return 0;
    const std::size_t i = (size - 1) / kGrain;
    return i < kShelves ? i : kShelves;
}

// Puts a block of shelf i's size on it; false when the shelf is full or closed.
bool shelve(void* p, std::size_t i) {
    Shelf& s = t_shelf;
    if (s.closed || s.count[i] >= std::min(kKeepPerShelf + s.asideFor[i], kMostPerShelf)) return false;
    if (!s.drainerArmed) {
        s.drainerArmed = true;
        static_cast<void>(&t_drainer);  // constructs it, so it runs at the thread's end
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = s.head[i];
    s.head[i] = b;
    ++s.count[i];
    poison(p, (i + 1) * kGrain);
    return true;
}

}  // namespace

void* Component::operator new(std::size_t size) {
    const std::size_t i = shelfOf(size);
    if (i == kShelves) return ::operator new(size);
    Shelf& s = t_shelf;
    if (FreeBlock* b = s.head[i]) {
        s.head[i] = b->next;
        --s.count[i];
        unpoison(b, (i + 1) * kGrain);
        return b;
    }
    return ::operator new((i + 1) * kGrain);
}

void Component::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t i = shelfOf(size);
    if (i == kShelves) {
        ::operator delete(p, size);
        return;
    }
    if (!shelve(p, i)) ::operator delete(p, (i + 1) * kGrain);
}

void Component::shelveBlocks(std::size_t size, std::size_t count) {
    const std::size_t i = shelfOf(size);
    if (i == kShelves || t_shelf.closed) return;
    Shelf& s = t_shelf;
    s.asideFor[i] = static_cast<unsigned>(std::min<std::size_t>(s.asideFor[i] + count, kMostPerShelf));
    for (std::size_t k = 0; k < count; ++k) {
        void* p = ::operator new((i + 1) * kGrain);
        if (!shelve(p, i)) {
            ::operator delete(p, (i + 1) * kGrain);
            break;
        }
    }
}

std::size_t Component::shelvedBlocks() {
    std::size_t n = 0;
    for (unsigned c : t_shelf.count) n += c;
    return n;
}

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
