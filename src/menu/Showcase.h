#pragma once
// Turns the bus on the garage stand slowly and keeps it a showpiece: no physics, no engine
// sound, and whatever else the builder names quiet (driver input, the spawn hold). The
// garage makes a new bus on each browse; it is found by its tag.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <functional>

class Showcase : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> stand;
    float degreesPerSecond = 14.f;
    // Silences the parts of a new bus that this folder does not know by type.
    std::function<void(lj::GameObject&)> quiet;

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;

private:
    void makeShowpiece(lj::GameObject& bus);

    lj::Ref<lj::GameObject> shown_;
    float angle_ = 0.f;
};
