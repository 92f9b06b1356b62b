#pragma once
// The paint of a pooled traffic car: each time the car comes (back) into the traffic it
// takes one colour of its palette for its painted parts. The palette's materials are
// shared by every copy, so cars of one colour still draw together.
#include "platform/core/Core.h"
#include "platform/render/Renderer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace lj {

class CarLivery : public Behaviour {
public:
    std::vector<Ref<Renderer>> painted;
    std::vector<std::shared_ptr<Material>> palette;

    // Puts palette colour `index` on every painted part; an index outside the palette is ignored.
    void Paint(int index);
    int current() const { return current_; }

    unsigned callbacks() const override { return 0; }
    void OnEnable() override;

private:
    int current_ = -1;
    uint32_t spawns_ = 0;
};

}  // namespace lj
