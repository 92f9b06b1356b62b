#pragma once
// A chunk's traffic holder: of its spawner groups "Low", "Medium" and "High" it keeps the
// one active whose counterpart among the trip's traffic groups is active. The trip's
// groups live in the trip scene and the spawners in the chunk scenes, so the chunk
// follows the trip's choice, also when it changes during the trip.
#include "platform/core/Core.h"

namespace lj {

class TrafficDensity : public Behaviour {
public:
    Ref<GameObject> Low, Medium, High;              // this chunk's spawner groups
    Ref<GameObject> tripLow, tripMedium, tripHigh;  // the trip's groups

    // The group that should be on now: the first trip group that is active; with no trip
    // groups at all (a chunk on its own), Medium; with groups but none active, none.
    GameObject* Chosen() const;

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

private:
    void apply();
};

}  // namespace lj
