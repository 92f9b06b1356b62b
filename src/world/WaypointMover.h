#pragma once
// The path follower: moves its own object along a `WaypointsHolder`, waiting, changing
// speed, rolling and calling operations by name on its object as the waypoints say.
// Passengers (`penumpang`) take their path from the seat paths of the object tagged
// "Waypoint". Its start step runs on its first enabled frame, so a scene starts a
// follower by enabling it.
#include "platform/core/Core.h"
#include "world/Waypoint.h"

namespace lj {

enum class FollowType { Simple = 0, Facing = 1, SmoothFacing = 2, SmoothDamping = 3, Teleport = 4, InvertedFacing = 5 };
enum class LoopType { Once = 0, Cycled = 1, PingPong = 2, SeveralTimes = 3 };

struct AxisFlags {
    bool x = false, y = false, z = false;
};

class WaypointMover : public Behaviour {
public:
    Ref<WaypointsHolder> waypointsHolder;
    FollowType followingType = FollowType::Simple;
    LoopType loopingType = LoopType::Once;
    bool MoveOnWayImmediately = false;
    bool StartFromNearestWaypoint = false;
    AxisFlags ignorePositionAtAxis;
    float damping = 3.f;                    // turning rate of SmoothFacing
    float movementSpeed = 5.f;              // units/s (SmoothDamping: the smoothing time)
    float waypointActivationDistance = 1.f; // arrival radius
    int numberOfLoops = 0;                  // passes for SeveralTimes
    float preventCollisionDistance = 0.f;   // obstacle look-ahead; 0 is off
    bool smoothCollisionPreventing = false; // slow down before an obstacle instead of stopping
    bool dynamicWaypointsUpdate = false;    // follow waypoints that move
    int tempatDuduk = 1;                    // seat 1..10 (passengers)
    bool penumpang = false;                 // a passenger: the path is its seat's

    int currentWaypoint = 0;   // being approached; -1 when finished
    int direction = 1;         // +1 forward along the list, -1 back
    Vector3 velocity;          // SmoothDamping's state
    Vector3 targetPosition;
    float delayTillTime = 0.f; // waits until this game time
    int loopNumber = 1;        // current pass of SeveralTimes
    bool inMove = false;       // moved this frame (the walkers' animation reads it)
    bool suspended = false;
    int previousWaypoint = 0;  // last reached
    float initialMovementSpeed = 0.f;
    bool callExitFunction = false;  // the exit operation of previousWaypoint is armed
    bool onWaypoint = false;        // reached a waypoint this frame

    bool isMoving() const { return inMove; }
    bool IsOnWaypoint() const { return onWaypoint; }
    void Suspend(bool b) { suspended = b; }
    void Pause() { suspended = true; }
    void Unpause() { suspended = false; }
    void ChangeWaypointMoverSpeed(float s) { initialMovementSpeed = s; }
    void ReverseDirection();
    void SetDirection(int d);
    void ReturnToPreviousWaypoint();
    Vector3 IgnorePositionByAxis(const Vector3& v) const;

    std::span<const Operation> operations() const override;
    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

private:
    WaypointsHolder* path() const { return waypointsHolder.get(); }
    int wrap(int i) const;
    // Sets targetPosition to waypoint i's; false (target kept) when it is gone.
    bool aimAt(int i);
    // Returns false when the obstacle ahead stops the follower this frame.
    bool obstacleCheck();
    void arrive(WaypointsHolder& h);
    void move(float dt);
    void roll(WaypointsHolder& h);

    int missedAt_ = -1;  // the waypoint the follower fell back to after a missing one
};

}  // namespace lj
