#pragma once
// Paths made of waypoints. A `WaypointsHolder` is an ordered list of `Waypoint` objects;
// a `WaypointMover` walks its own object along one (WaypointMover.h). Passengers walk the
// seat paths of the vehicle's `WaypointManager` instead of a path of their own.
#include "platform/core/Core.h"

#include <string>
#include <vector>

namespace lj {

// One point of a path; its position is its object's position.
class Waypoint : public Behaviour {
public:
    Color color = Color::white();  // editor colour, set by the holder when colourising
    float radius = 0.25f;          // editor size
    std::string iconName;
    float delay = 0.f;             // seconds to wait here when > 0
    float angle = 0.f;             // roll (degrees about z) of the follower here
    std::string callFunction;      // operation called on the follower's object on arrival
    std::string callExitFunction;  // operation called when it leaves
    float newMoverSpeed = 0.f;     // when > 0, the follower's base speed from here on

    unsigned callbacks() const override { return 0; }
};

// A path: its waypoints in order.
class WaypointsHolder : public Behaviour {
public:
    Color color{0.f, 1.f, 0.f, 0.5f};
    std::vector<Ref<Waypoint>> waypoints;
    bool colorizeWaypoints = true;

    void AddWaypoint(Waypoint& w);
    // Drops the entries whose object is gone, keeping the order of the rest.
    void Clean();
    // A new child object at `position` carrying a waypoint, appended to the path.
    Waypoint& CreateWaypoint(const Vector3& position, std::string name);

    // The waypoint at i, or nullptr when i is outside the list or its object is gone.
    Waypoint* at(int i) const;
    int count() const { return static_cast<int>(waypoints.size()); }

    unsigned callbacks() const override { return 0; }
    // An empty list is filled from the waypoints on this object and its active
    // descendants, depth first, so a scene can lay a path out as children.
    void Awake() override;
};

// The ten seat paths of a vehicle, from its door to each seat; on the object tagged
// "Waypoint". Seat n (1..10) walks waypointN.
class WaypointManager : public Behaviour {
public:
    static constexpr int kSeats = 10;
    Ref<WaypointsHolder> waypoint1, waypoint2, waypoint3, waypoint4, waypoint5;
    Ref<WaypointsHolder> waypoint6, waypoint7, waypoint8, waypoint9, waypoint10;

    // Seat 1..10's field, so builders can fill the paths in a loop; nullptr outside.
    Ref<WaypointsHolder>* seat(int tempatDuduk);

    // The path of seat 1..10, or nullptr for any other number or a path that is gone.
    WaypointsHolder* seatPath(int tempatDuduk) const;

    unsigned callbacks() const override { return 0; }
};

}  // namespace lj
