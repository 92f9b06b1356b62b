#pragma once
// Where the last frame's wall time went, step by step (the steps of Engine.h), for the
// benchmarks: the components' FixedUpdate (the traffic's brains and drives among them)
// apart from the physics world's steps, and the window of step 6, the drawing.
#include <chrono>

namespace lj {

struct FrameTimes {
    using Clock = std::chrono::steady_clock;
    double fixedUpdateMs = 0.0;  // step 2: every FixedUpdate of every fixed step
    double physicsMs = 0.0;      // step 2: the systems' physics steps (Bullet, triggers)
    double updateMs = 0.0;       // steps 3 to 5: Start, Update, routines, LateUpdate
    double renderMs = 0.0;       // step 6
    Clock::time_point renderStart, renderEnd;
};

// The last frame's, written by Engine::frame.
const FrameTimes& lastFrameTimes();

}  // namespace lj
