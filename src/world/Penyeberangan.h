#pragma once
// A zebra crossing and the people who use it. Each walker's path runs pavement, kerb A,
// kerb B, pavement on the far side (and back): at a kerb the walker waits until it may
// cross, and while anyone is on the zebra the crossing's give-way markers (tagged
// "LampuMerah", as a red light's) stand across the lanes, so traffic cars and the
// autopilot stop short of it.
//
// At a junction (`lampu` set) people start only while the approach on the road they cross
// (`jalur`) and the one opposite (`jalurLawan`, whose cars drive on over this zebra) both
// show red, with time to reach the far kerb before either green but for a moment at the
// end, in which the markers hold the cars at the line; the walk lamps show while they may. Elsewhere they start when no vehicle is coming too
// fast or too near to stop, and after a group has crossed the cars get a turn before the
// next one starts. Whoever is on the road when the player's bus bears down on them turns
// and hurries back to the kerb they came from; one the bus has reached jumps clear.
#include "platform/core/Core.h"
#include "world/Perempatan.h"
#include "world/WaypointMover.h"

#include <vector>

namespace lj {

class Penyeberangan : public Behaviour {
public:
    Ref<Perempatan> lampu;                // the junction's lights, or none mid-block
    int jalur = 0;                        // the approach (1..4) on the road it crosses
    int jalurLawan = 0;                   // the approach opposite it, 0 for none
    Ref<GameObject> HijauOrang, MerahOrang;  // walk lamps: walking figure, standing figure
    Vector3 kerbA, kerbB;                 // the crossing's two ends, at the kerbs
    float halfDepth = 1.5f;               // of the painted zebra, along the road
    std::vector<Ref<GameObject>> giveWay; // markers, present while someone is on the zebra
    std::vector<Ref<WaypointMover>> walkers;

    static constexpr int kKerbA = 1, kKerbB = 2;  // the kerbs' places on every walker's path
    static constexpr float kCarsTurn = 6.f;       // s after a group has crossed, mid-block
    static constexpr float kJoin = 2.f;           // s in which others may follow a group out
    static constexpr float kHurry = 3.f;          // times the walking speed when dodging
    static constexpr float kOverlap = 2.f;        // s of a crossing the markers may cover
    static constexpr float kExitLag = 3.f;        // s before the opposite green's cars get here

    // Someone is on the zebra (or has just been let go onto it).
    bool Occupied() const { return occupied_; }
    // Where a point is along the crossing from kerb A (m), and how far off its line.
    float Along(const Vector3& p) const;
    float Off(const Vector3& p) const;
    // Whether a vehicle at `p` moving at `v`, reaching `front` m ahead of `p`, keeps
    // people at the kerb: on or at the zebra while moving, or coming too fast to stop.
    bool Blocks(const Vector3& p, const Vector3& forward, float speed, float front) const;

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

private:
    struct Walker {
        float speed = 1.2f;  // own walking speed
        bool dodging = false;
    };
    bool onRoad(const Vector3& p) const;
    // The kerb (kKerbA or kKerbB) the walker waits at to cross, or 0.
    int waitingAt(const WaypointMover& m) const;
    bool mayStart(float crossSeconds) const;
    void dodge(WaypointMover& m, Walker& w, bool touching);

    std::vector<Walker> state_;
    bool occupied_ = false;
    float carsTurn_ = 0.f;   // s until walkers may start again
    float joinLeft_ = 0.f;   // s in which more may follow the group that set out
    Ref<GameObject> player_;
    float playerHalfLength_ = 6.f, playerHalfWidth_ = 1.3f;
};

}  // namespace lj
