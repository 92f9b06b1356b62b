#pragma once
// A spawner of traffic for one stretch of road: fills its lanes near the player at the
// start, then keeps a ring around the player populated, drawing cars from the pools.
#include "platform/core/Core.h"
#include "world/WalkPath.h"

#include <string>
#include <vector>

namespace lj {

class CarAIController;

class TrafficManager : public WalkPath {
public:
    float moveSpeed = 17.f;
    std::vector<std::string> PoolLabels = defaultLabels();
    Ref<GameObject> player;
    float spawnPeriod = 2.f;
    // A lane point is left empty while a car is this close to it, or the player's vehicle
    // is within playerClearance: no car is ever placed inside another or under the bus.
    // Longer clearances (thinner traffic) are measured along the lane, among its own cars.
    float spawnClearance = 8.f;
    float playerClearance = 12.f;
    float spawnClearanceSide = 2.5f;  // sideways reach of a car's clearance (lanes beside stay free)
    // Ahead of the moving player, in its lane, the clearance grows by its stopping distance.
    float playerReaction = 1.f;  // s
    float playerBrake = 3.f;     // m/s²
    // Its cars come from the trip's pools. Off for a chunk built without a trip (a
    // benchmark, a picture): no pool there is no fault, and it places nothing, quietly.
    bool poolsExpected = true;
    // A way through a junction: its one lane starts on an approach's lane and ends on an
    // exit's, and its cars are the ones that turn onto it from the lanes leading in (it
    // places none of its own: a second stream in the approach's lane outgrows the green).
    bool turnWay = false;
    // Cars longer than this keep to the road here (0: any car): a truck's wheelbase does
    // not take a town corner's kerb curve.
    float longestCar = 0.f;

    static constexpr float kCarClearance = 8.f;  // about a car length and a gap
    static constexpr float kFillRadius = 250.f;
    static constexpr float kRingOuter = 350.f;

    // Every spawner and way whose object is in the scene (active or not; callers skip the
    // ones in a density group that is switched off).
    static const std::vector<TrafficManager*>& all();

    void SpawnAwal();
    void SpawnTraffic();
    void CarInitialize(CarAIController& car);

    // True when no traffic car is within a car length (or spawnClearance, if shorter) of p,
    // the player's vehicle is not within playerClearance, and p is not in its path closer
    // than it can stop.
    // `along` is the lane's direction at p; cars of the lanes beside do not block it.
    bool PointClear(const Vector3& p, const Vector3& along) const;
    // True when no car of lane `lane` of this spawner is within spawnClearance of point
    // `index`, measured along the lane.
    bool LaneClear(int lane, int index) const;
    // Places one pooled car on lane `lane` at point `index`; nullptr when the pool has none.
    GameObject* SpawnCarAt(int lane, int index);

    unsigned callbacks() const override { return 0; }
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static std::vector<std::string> defaultLabels();
    Routine spawnRoutine();
    void pass(float minDistance, float maxDistance, int count);
    GameObject* spawnCar(int lane, int index, bool forward);
    bool findPlayer();
    void measureLanes();
    RoutineHandle routine_;
    std::vector<std::vector<float>> laneS_;  // distance along each lane at each point
    float laneLength_ = 0.f;                 // of lane 0, closed
    bool warnedNoPlayer_ = false;
};

}  // namespace lj
