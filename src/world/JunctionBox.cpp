/*
 * Keeps a list of the enabled junction boxes and tells, on the ground plane, whether a point is
 * inside one and how far outside it lies. The list holds plain pointers that own nothing, so a box
 * has to leave it through OnDisable before it is destroyed.
 */
#include "world/JunctionBox.h"

#include <algorithm>

namespace lj {

namespace {
std::vector<JunctionBox*>& registry() {
    static std::vector<JunctionBox*> r;
    return r;
}
const bool kResetHooked = [] {
    Engine::addResetHook([] { registry().clear(); });
    return true;
}();
}  // namespace

float JunctionBox::outside(const Vector3& p) const {
    const Vector3 d(p.x - centre.x, 0.f, p.z - centre.z);
    float worst = -1e9f;
    // With edges at 10 m, a point 13 m out along one arm gives 13 - 10 = 3.
    for (size_t i = 0; i < outs.size(); ++i) worst = std::max(worst, Vector3::Dot(d, outs[i]) - edges[i]);
    return std::max(worst, 0.f);
}

bool JunctionBox::contains(const Vector3& p, float margin) const {
    const Vector3 d(p.x - centre.x, 0.f, p.z - centre.z);
    for (size_t i = 0; i < outs.size(); ++i)
        if (Vector3::Dot(d, outs[i]) >= edges[i] + margin) return false;
    return true;
}

const std::vector<JunctionBox*>& JunctionBox::all() {
    (void)kResetHooked;
    return registry();
}

JunctionBox* JunctionBox::at(const Vector3& p, float margin) {
    for (JunctionBox* b : registry())
        if (b->contains(p, margin)) return b;
    return nullptr;
}

void JunctionBox::OnEnable() {
    auto& r = registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void JunctionBox::OnDisable() { std::erase(registry(), this); }

}  // namespace lj
