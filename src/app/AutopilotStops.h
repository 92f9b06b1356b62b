#pragma once
// The autopilot's stops: on the vehicle beside the Autopilot (and after it, so it has
// the last word on the pedals). It watches the road ahead for stops and cargo points on
// the vehicle's side, brakes to a halt in their volume, presses the board or pick-up
// button, waits for the passengers to reach their seats, closes the door and lets the
// Autopilot drive on. At a railway crossing that is shut with its train still coming it
// waits at the red light until the train has gone by.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"

#include <vector>

class GameManager;

namespace lj {
class GameObject;
class VehiclePhysics;
}

namespace lj::app {

class StopService : public Behaviour {
public:
    float lookAhead = 70.f;     // m ahead where stops are looked for
    float brakeDecel = 1.4f;    // m/s² of the approach
    float boardingLimit = 40.f; // s to wait for the passengers at most

    int passengersBoarded() const { return passengers_; }
    int cargoTaken() const { return cargo_; }

    void FixedUpdate() override;

private:
    enum class State { Cruise, Approach, Stopped, Boarding, WaitTrain, Leaving };
    GameManager* trip();
    void scan(const Vector3& pos, const Vector3& fwd);
    void hold(float vertical, float handbrake);

    State state_ = State::Cruise;
    Ref<GameObject> target_;  // the trigger of the stop or cargo point ahead
    bool cargoTarget_ = false;
    bool trainTarget_ = false;  // a red light of a shut crossing: wait for its train
    std::vector<Ref<GameObject>> served_;
    std::vector<Ref<GameObject>> boarding_;
    Ref<GameManager> trip_;
    float clock_ = 0.f;       // s in the current state
    float scanClock_ = 0.f;
    int passengers_ = 0;
    int cargo_ = 0;
};

}  // namespace lj::app
