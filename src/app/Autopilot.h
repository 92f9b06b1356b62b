#pragma once
// A driver for tests, benchmarks and the demo mode. It drives the vehicle it sits on
// through the same axes as a player ("Vertical" and "Jump" of the virtual-axis kit,
// "Horizontal" of the touch-control rig), along a planned route's lane: pure pursuit
// for the steering, a speed plan that slows for bends and stops at the route's end.
// When the vehicle is moved ahead (a chunk change puts it at the next chunk's entry)
// it finds its place on the route again.
//
// Among traffic it keeps its distance behind the car ahead in its lane (a time gap and a
// standstill gap), stops short of a red light's stop marker across its path and goes on
// when the marker is gone; a marker that appears too close to stop for is driven through
// as an amber light. Stopped behind a standing car for `passAfter` seconds, it passes it
// on the right, slowly, once the lane beside is clear far enough ahead and behind and no
// red light is just beyond; it keeps to the other lane until its own is clear again. It
// never passes a queue at a junction: within `queueReach` of a junction's box it waits.
//
// AutopilotTrip runs a whole trip from the command line: it hands the player's vehicle
// an Autopilot once the trip scene has made it, and ends the run at the finish, in the
// sea, or after a time limit.
#include "app/TrafficWatch.h"
#include "content/world/RoadGraph.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/physics/VehiclePhysics.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace lj::app {

class Autopilot : public Behaviour {
public:
    float cruiseSpeed = 20.f;     // m/s on straights (72 km/h)
    float lateralAccel = 1.5f;    // m/s² allowed in bends
    float planningDecel = 1.6f;   // m/s² the speed plan brakes with
    float creepSpeed = 1.5f;      // m/s for the last metres to the stop
    float stopTolerance = 0.6f;   // m short of the end that counts as there
    float jumpDistance = 15.f;    // a move this long within one step is a relocation
    float resampleStep = 2.f;     // m between path points
    float lookaheadBase = 4.f;    // m, plus lookaheadTime seconds of travel
    float lookaheadTime = 0.7f;
    float lookaheadMin = 6.f;
    // Traffic.
    float timeGap = 2.f;          // s behind the car ahead
    float standstillGap = 6.f;    // m behind a standing car
    float laneWidth = 3.5f;       // m; the corridor a car must be in to be followed
    float senseRange = 140.f;     // m ahead along the path
    float followDecel = 2.5f;     // m/s² the following plans with
    float redLightMargin = 1.5f;  // m short of a stop marker
    float redLightDecel = 2.f;    // m/s² the stop at a red light plans with
    float amberDecel = 4.5f;      // m/s²: a red needing harder braking is passed as an amber
    float passAfter = 20.f;       // s held behind a standing car before passing it
    float passSpeed = 5.f;        // m/s while passing
    float passShiftRate = 1.2f;   // m/s sideways into the other lane and back
    float queueReach = 120.f;     // m: a standing car this close before a junction's box is in its queue

    // Why the pilot is holding back, at the last step.
    enum class Hold { None, Car, RedLight };
    Hold hold() const { return hold_; }
    // The clear distance to the car it follows (infinity when none).
    float followGap() const { return followGap_; }
    // The car it follows, at the last step (none when the way is free).
    GameObject* leader() const { return leader_.get(); }
    // The sideways shift from its lane, metres to the right (passing).
    float laneShift() const { return shift_; }
    bool passing() const { return passing_; }
    const TrafficWatch& traffic() const { return watch_; }
    TrafficWatch& traffic() { return watch_; }

    // The lane to follow, in world coordinates; smoothed and speed-planned here.
    // Returns false for a path shorter than two points.
    bool SetPath(const std::vector<Vector3>& lane);
    // Plans the route between two cities and follows its lane.
    bool SetRoute(const content::world::RoadGraph& graph, const std::string& from, const std::string& to);

    // The smoothed path and its plan.
    const std::vector<Vector3>& path() const { return path_; }
    float pathLength() const { return s_.empty() ? 0.f : s_.back(); }
    float progress() const { return progress_; }
    float remaining() const { return pathLength() - progress_; }
    // The planned speed at an arc length of the path.
    float plannedSpeed(float s) const;
    // Lateral distance of the vehicle from the path at the last step.
    float crossTrackError() const { return crossTrack_; }
    // Stopped at the end of the route, handbrake on.
    bool arrived() const { return arrived_; }
    int relocations() const { return relocations_; }
    // The distance the vehicle has covered on its wheels (relocations not counted).
    float distanceDriven() const { return driven_; }

    void FixedUpdate() override;
    void OnDisable() override;

private:
    VehiclePhysics* vehicle();
    void locate(const Vector3& pos, bool anywhere);
    Vector3 pointAt(float s) const;
    void write(float steer, float vertical, float handbrake);
    Vector3 rightAt(float s) const;
    // Arc length and signed offset (to the right) of a point near the path ahead.
    bool along(const Vector3& p, float& s, float& lateral, Vector3& tangent) const;
    // The speed the traffic and the lights allow at this step.
    float trafficLimit(float dt, float speed, const VehiclePhysics& vp);
    bool passingLaneClear(const TrafficWatch::Car& standing, float standingS) const;

    Ref<VehiclePhysics> vehicle_;
    std::vector<Vector3> path_;
    std::vector<float> s_;
    std::vector<float> plan_;  // speed limit at each point
    float progress_ = 0.f;
    float crossTrack_ = 0.f;
    size_t seg_ = 0;
    Vector3 lastPos_;
    bool havePos_ = false;
    bool arrived_ = false;
    int relocations_ = 0;
    float driven_ = 0.f;
    float integral_ = 0.f;
    TrafficWatch watch_;
    Hold hold_ = Hold::None;
    float followGap_ = 0.f;
    float brakeNeed_ = 0.f;  // m/s² to stop where the traffic asks, at this step
    float heldFor_ = 0.f;
    bool passing_ = false;
    bool returning_ = false;
    bool pullingOut_ = false;
    Ref<GameObject> passed_;
    Ref<GameObject> leader_;
    float shift_ = 0.f;
    float busFront_ = 6.f, busRear_ = -6.f, busHalfWidth_ = 1.25f;
};

// The trip run of `lintasjawa --autopilot`.
class AutopilotTrip {
public:
    // from/to empty: the stored route (Jakarta to Bandung when none is stored).
    AutopilotTrip(std::string from, std::string to);

    // Writes a given route into the store before the trip scene starts; false (with
    // `error` set) for a city that is not on the map. `tripFirst`: the trip is the run's
    // first scene, so the balance is settled here (a fresh store is reset now, not after
    // the trip has written its route).
    bool prepare(std::string& error, bool tripFirst = false);
    // After each frame: the exit code once the run is over: 0 at the finish, kNotSaved at
    // the finish when the fare could not be saved, 1 for a run that failed.
    std::optional<int> afterFrame(std::ostream& out, std::ostream& err);

    double timeLimit = 0.0;  // s of game time; 0: from the route's length
    bool serveStops = false; // stop at stops and cargo points (StopService)
    static constexpr int kNotSaved = 3;

private:
    std::string from_, to_;
    Ref<Autopilot> pilot_;
    double started_ = -1.0;
    double lastProgressTime_ = 0.0;
    float bestProgress_ = 0.f;
    float routeLength_ = 0.f;
    int framesPastFinish_ = 0;
};

}  // namespace lj::app
