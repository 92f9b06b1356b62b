#pragma once
// The engine voice of a traffic car: a looped clip whose pitch follows the car's speed
// through a few simulated gears, heard in 3-D and fading to silence at `audibleDistance`.
// A town holds dozens of cars, so only the `maxPlaying` nearest within that distance
// play; the others hold no voice of the mixer at all.
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"

namespace lj {

class CarEngineSound : public Behaviour {
public:
    Ref<AudioSource> source;
    float idlePitch = 0.5f;
    float maxPitch = 2.f;
    int gears = 4;
    float topSpeed = 25.f;           // m/s at the top of the last gear
    float volume = 0.6f;             // at close range
    float audibleDistance = 60.f;    // m; silent beyond, fading over the last third
    static inline int maxPlaying = 6;

    // Where the car's revs are, 0 (idle) .. 1 (top of a gear), from its speed.
    float revs() const { return revs_; }
    int gear() const { return gear_; }
    // Chosen to play this frame.
    bool audible() const { return wanted_; }
    // How many traffic engines play now.
    static int playingCount();

    unsigned callbacks() const override { return kUpdate; }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    static void choose();
    void follow();
    Ref<Rigidbody> body_;
    float revs_ = 0.f;
    float pitch_ = 0.f;
    int gear_ = 0;
    float distance_ = 0.f;
    bool wanted_ = false;
    bool listed_ = false;
};

}  // namespace lj
