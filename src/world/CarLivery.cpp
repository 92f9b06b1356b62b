#include "world/CarLivery.h"

#include <cstdint>

namespace lj {

void CarLivery::OnEnable() {
    // A hash of the copy and of how often it has come out, rather than the game's random
    // source: the traffic's own draws (lanes, speeds) stay the same whatever the paint.
    if (palette.empty()) return;
    const uint64_t id = gameObject().instanceId();
    uint32_t h = (static_cast<uint32_t>(id) ^ static_cast<uint32_t>(id >> 32) * 0x85EBCA6Bu) * 2654435761u ^
                 (++spawns_ * 0x9E3779B9u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    Paint(static_cast<int>(h % static_cast<uint32_t>(palette.size())));
}

void CarLivery::Paint(int index) {
    if (index < 0 || static_cast<size_t>(index) >= palette.size() || !palette[static_cast<size_t>(index)]) return;
    current_ = index;
    for (Ref<Renderer>& r : painted)
        if (Renderer* p = r.get()) p->setSharedMaterial(palette[static_cast<size_t>(index)]);
}

}  // namespace lj
