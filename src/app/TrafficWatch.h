#pragma once
// What the autopilot sees of the traffic around its bus: the cars (tag "Car") and the
// red-light stop markers (tag "LampuMerah"). The tagged objects are looked up a few
// times a second into lists kept from look to look, so a physics step neither searches
// the scene nor allocates; each step reads the listed objects' places. A marker counts
// while its object is active and its collider enabled, checked every step, so a light
// turning green is seen at once.
//
// It also keeps the trip's tally: the cars that came within `meetDistance` of the bus
// (each once; a car recycled by its pool and sent out again is a new car), the near
// misses (a car whose footprint came within `nearMissGap` of the bus's without
// touching it, once per encounter) and the collisions (encounters in which the two
// footprints touched). An encounter ends when the car is `encounterEndGap` away again,
// or gone.
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/physics/Physics.h"

#include <limits>
#include <span>
#include <vector>

namespace lj::app {

// A rectangle on the ground plane (y is ignored).
struct GroundBox {
    Vector3 centre;
    Vector3 forward{0.f, 0.f, 1.f};  // unit, on the ground plane
    float halfWidth = 1.f;
    float halfLength = 2.f;
};

// The clear distance between two footprints; 0 when they overlap.
float groundGap(const GroundBox& a, const GroundBox& b);
// Whether a point lies in the footprint grown by `margin`.
bool groundContains(const GroundBox& box, const Vector3& p, float margin = 0.f);

class TrafficWatch {
public:
    struct Car {
        Ref<GameObject> object;
        GroundBox box;             // where it is at this step
        Vector3 velocity;          // on the ground plane, from its last two places
        Vector3 localCentre;       // of its footprint, in the car's own space
        bool present = false;      // active at this step
        bool met = false;          // counted among the cars met
        bool inEncounter = false;  // within the near-miss gap, not yet away again
        bool touched = false;
        bool havePlace = false;
        Vector3 lastPlace;
    };
    struct Marker {
        Ref<GameObject> object;
        Ref<BoxCollider> collider;  // its own or its first child's
        GroundBox box;
        bool on = false;  // present and its collider enabled at this step
        // Seen too late to stop for (it turned red under the bus's nose): driven
        // through as an amber light. Cleared when the marker goes off.
        bool committed = false;
        bool judged = false;  // seen ahead since it went on
    };

    float lookInterval = 0.25f;   // s between two looks for tagged objects
    float meetDistance = 100.f;   // m between the centres
    float nearMissGap = 1.f;      // m between the footprints
    float contactGap = 0.1f;      // m: closer than this the hulls touch
    float encounterEndGap = 3.f;  // m

    // Room for a busy town's cars and lights up front, so the lists do not grow while driving.
    TrafficWatch() {
        cars_.reserve(256);
        markers_.reserve(64);
        found_.reserve(256);
    }

    // Once per physics step, with the bus's footprint.
    void step(float dt, const GroundBox& bus);
    // Ends the open encounters into the tally (the trip is over).
    void close();
    void clear();

    // Entries whose `present` is false are not there at this step.
    std::span<const Car> cars() const { return cars_; }
    std::span<Marker> markers() { return markers_; }
    std::span<const Marker> markers() const { return markers_; }

    int carsMet() const { return carsMet_; }
    int nearMisses() const { return nearMisses_; }
    int collisions() const { return collisions_; }
    // The closest the footprints of a car and the bus have been.
    float closestGap() const { return closest_; }

private:
    void look();
    void endEncounter(Car& c);

    std::vector<Car> cars_;
    std::vector<Marker> markers_;
    std::vector<GameObject*> found_;  // scratch of each look, kept for its storage
    float sinceLook_ = std::numeric_limits<float>::infinity();
    int carsMet_ = 0;
    int nearMisses_ = 0;
    int collisions_ = 0;
    float closest_ = std::numeric_limits<float>::infinity();
    Vector3 lastBus_;
    bool haveBus_ = false;
};

}  // namespace lj::app
