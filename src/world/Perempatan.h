#pragma once
// The traffic lights of one four-way junction: each approach gets its green in turn on a
// 39-second cycle, with a one-second hold between phases and no amber. Per approach it
// shows or hides the red and green lamps and the stop marker that traffic cars read as a
// red light (present only while that approach has red).
//
// The zebras' walkers (Penyeberangan) read how long each approach's red has left.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace lj {

class Perempatan : public Behaviour {
public:
    Ref<GameObject> Lampu1;  // stop marker of approach 1
    Ref<GameObject> Merah1;  // red lamp of approach 1
    Ref<GameObject> Hijau1;  // green lamp of approach 1
    Ref<GameObject> Lampu2, Merah2, Hijau2;
    Ref<GameObject> Lampu3, Merah3, Hijau3;
    Ref<GameObject> Lampu4, Merah4, Hijau4;
    float timer = 0.f;  // seconds into the cycle

    static constexpr float kCycle = 39.f;
    // The approach (1..4) whose phase window holds t, or 0 inside a hold or past the cycle.
    static int PhaseAt(float t);
    // Seconds until approach 1..4 shows green again at cycle time t; 0 while it shows green
    // (its hold included). An approach outside 1..4 is never red: 0.
    static float RedTimeLeft(int approach, float t);
    float RedTimeLeft(int approach) const { return RedTimeLeft(approach, timer); }
    // Whether approach 1..4 shows red now: its green lamp is off (the cycle's frame of
    // reset still shows the last green); without a green lamp, by the clock.
    bool ShowsRed(int approach) const;

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;

private:
    void applyPhase(int green);
};

}  // namespace lj
