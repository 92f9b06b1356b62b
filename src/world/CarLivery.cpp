#include "world/CarLivery.h"

namespace lj {

void CarLivery::OnEnable() { Paint(Random::Range(0, static_cast<int>(palette.size()))); }

void CarLivery::Paint(int index) {
    if (index < 0 || static_cast<size_t>(index) >= palette.size() || !palette[static_cast<size_t>(index)]) return;
    current_ = index;
    for (Ref<Renderer>& r : painted)
        if (Renderer* p = r.get()) p->setSharedMaterial(palette[static_cast<size_t>(index)]);
}

}  // namespace lj
