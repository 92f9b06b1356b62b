#pragma once
// The autopilot's ferries: on the vehicle after the Autopilot and its StopService, so it
// has the last word on the pedals. The route's lane runs over the ferries where a bridge
// is shut (withFerryDetours); this drives that way as a player would: it stops at the
// ferry's door trigger, presses the open-door button, waits for the ramp, creeps aboard
// to the front of the deck, presses go, rides across with the handbrake on, and creeps off
// over the bow ramp once the ferry lets it go.
#include "content/world/WorldData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"

#include <vector>

class GameManager;

namespace lj {
class GameObject;
}

namespace lj::app {

// The lane with each ferry's way spliced in where the lane runs along the shut road the
// ferry stands beside, in the ferry's direction of travel.
std::vector<Vector3> withFerryDetours(const content::world::World& world, std::vector<Vector3> lane);

class FerryService : public Behaviour {
public:
    float lookAhead = 80.f;    // m ahead where ferry doors are looked for
    float brakeDecel = 1.4f;   // m/s² of the approach
    float creepSpeed = 2.f;    // m/s on and off the ferry
    float rampWait = 3.5f;     // s for the ramp to come down
    float waitLimit = 90.f;    // s in one state at most before driving on
    float offDistance = 30.f;  // m of creeping after the landing

    int ferriesTaken() const { return crossed_; }

    void FixedUpdate() override;

private:
    enum class State { Cruise, Approach, DoorOpening, Boarding, Riding, Landing };
    GameManager* trip();
    void scan(const Vector3& pos, const Vector3& fwd);
    void hold(float vertical, float handbrake);
    void creep(float v);

    State state_ = State::Cruise;
    Ref<GameObject> target_;  // the door trigger of the ferry ahead
    std::vector<Ref<GameObject>> served_;
    Ref<GameManager> trip_;
    float clock_ = 0.f;
    float scanClock_ = 0.f;
    Vector3 landedAt_;
    bool attached_ = false;
    int crossed_ = 0;
};

}  // namespace lj::app
