#pragma once
// The brain of one traffic car: follows its lane point by point, looks ahead with three
// rays, stops for cars of its lane, the player and red lights, slows in bends, and sends
// the car back to its pool when it is done with it.
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "world/CarMove.h"
#include "world/JunctionBox.h"
#include "world/CarWheels.h"
#include "world/MovePath.h"

#include <span>
#include <vector>

namespace lj {

class TrafficManager;

class CarAIController : public Behaviour {
public:
    Ref<Rigidbody> rigbody;
    Ref<BoxCollider> bc;
    Ref<MovePath> movePath;
    Ref<CarMove> carMove;
    Vector3 fwdVector;
    Vector3 LRVector;
    float startSpeed = 0.f;
    float curMoveSpeed = 0.f;
    float angleBetweenPoint = 0.f;
    float upTurnTimer = 0.f;
    bool moveBrake = false;
    bool isACar = false;
    bool isABike = false;
    bool tempStop = false;
    Ref<GameObject> player;
    float waktu = 0.f;
    float moveSpeed = 0.f;
    float distanceToCar = 16.f;
    float maxAngleToMoveBreak = 8.f;

    // A car that drops this far below the point it drives to has left the world.
    static constexpr float kFallDepth = 25.f;
    // Standing this long with the player's vehicle facing it or across its way (not one it
    // follows), seen by its rays or within kGiveWayReach (touching: a ray starting inside
    // the bus sees nothing), the car is stuck nose to nose and goes back to its pool.
    static constexpr float kGiveWaySeconds = 10.f;
    static constexpr float kGiveWayReach = 12.f;  // m between the two origins
    // Closer across than this, a bus beside the car touches it (a car in the next lane of a
    // dual carriageway stands 3.5 m across and keeps waiting).
    static constexpr float kPressedAcross = 3.2f;
    // A car of another spawner with another lane number ahead is followed when its heading is
    // within 60 degrees of ours (joining from a turn); a stop line is met within it too.
    static constexpr float kSameWayCos = 0.5f;
    // A target point passed within this distance counts as reached (a lane is 3.5 m wide).
    static constexpr float kPassedReach = 3.f;
    // At a junction: the car decides whether it may enter the box when its nose is this
    // close to it; a car still inside whose way comes this close to ours is waited for.
    static constexpr float kBoxLook = 8.f;      // m
    static constexpr float kCrossClear = 3.f;   // m between the two ways
    // Held this long at a box by its rule alone (its way out never cleared), the car gives
    // the road up rather than stand there for good.
    static constexpr float kBoxGiveUpSeconds = 30.f;
    // Standing inside a box this long, the car gives the road up.
    static constexpr float kBoxStandSeconds = 10.f;
    // Headings further apart than this (cosine) are coming toward each other.
    static constexpr float kOncomingCos = -0.3f;

    float MOVE_SPEED() const { return moveSpeed; }
    void setMOVE_SPEED(float v) { moveSpeed = v; }
    float START_SPEED() const { return startSpeed; }
    void setSTART_SPEED(float) {}
    bool TEMP_STOP() const { return tempStop; }
    void setTEMP_STOP(bool) {}

    static float AngleSigned(const Vector3& a, const Vector3& b, const Vector3& axis);

    // Every brain that is driving now, for cheap "is a car near this point" tests.
    static const std::vector<CarAIController*>& alive();
    // The lane owner's car count (brains whose path belongs to `path`).
    static int CountOn(const WalkPath* path);
    // Sends every car of this lane owner back to its pool (its spawner is going away).
    static void RecycleAllOf(const WalkPath* path);

    unsigned callbacks() const override { return kFixedUpdate | kUpdate; }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // Sends this car back to its pool; a car that never came from one is switched off.
    void Recycle();

    // Waiting before a junction's box: its way out is not clear, or a car still in the box
    // crosses its way.
    bool boxHold() const { return boxHold_; }
    // Inside a junction's box (its nose or its middle), since it entered.
    bool inBox() const { return inBox_; }

private:
    void Sensing();
    void CarInView(const GameObject& other, float d);
    void GetPath();
    void Drive();
    bool CarOverturned();
    bool passedTarget(const Vector3& pos) const;
    bool facesStopLine(const Transform& marker) const;
    const WalkPath* lane() const;
    // The junction rule, after the rays: holds the car before a box it may not enter yet.
    void junctionRule();
    // Where the car's way goes through `box` from here: points every 2 m inside it, then
    // the first outside (its way out); the number inside, 0 when its way does not enter.
    int boxPath(const JunctionBox& box, Vector3* out, int max, Vector3& exitPoint) const;
    bool wayOutClear(const Vector3& lastInside, const Vector3& exitPoint) const;
    bool crossedInBox(const JunctionBox& box, const Vector3* mine, int n) const;
    // Near a way through a junction that starts on its lane ahead, the car may take it (it
    // must when its lane ends there); at the end of a way it goes on along the lane that
    // continues there. False when there is nothing to join.
    bool takeWay(const Vector3& pos, bool laneEnds);
    bool joinLaneAhead(const Vector3& pos);
    bool join(TrafficManager& path, int lane, const Vector3& pos);
    float length() const;

    // The car's wheels: its CarWheels' list, read in place (copying it at every spawn
    // allocated), or for a car without one those found below it.
    std::span<const Ref<WheelCollider>> wheels() const;
    Ref<CarWheels> carWheels_;
    std::vector<Ref<WheelCollider>> wheels_;
    int aliveIndex_ = -1;
    bool recycled_ = false;
    float heldByPlayer_ = 0.f;  // s standing, held by the player's vehicle facing or crossing it
    bool sawPlayer_ = false;    // its rays stopped it for the player at this frame
    bool boxHold_ = false;
    float boxHeld_ = 0.f;        // s held by the junction rule alone
    bool inBox_ = false;
    float boxStood_ = 0.f;       // s standing inside the box
    Ref<JunctionBox> box_;       // the box it is in
    Vector3 boxEntryPos_, boxEntryDir_;  // where and heading where it entered it
    bool haveChoice_ = false;    // it chose at the approach whose first way starts at lastChoice_
    Vector3 lastChoice_;
    float speedBias_ = 0.f;      // its own cruise above its lane owner's
};

}  // namespace lj
