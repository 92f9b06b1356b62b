#pragma once
// The game clock. Everything the game does is measured by it, so tests advance it exactly.
namespace lj {

namespace detail {
struct TimeState {
    float delta = 0.f;
    float unscaledDelta = 0.f;
    float fixedDelta = 0.02f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    float timeScale = 1.f;
    float maxDelta = 1.f / 3.f;
    long frame = 0;
    bool inFixed = false;
    double accumulator = 0.0;
};
}  // namespace detail

class Time {
public:
    // Last frame's scaled duration; inside FixedUpdate, the fixed step.
    static float deltaTime() { return s_.inFixed ? s_.fixedDelta : s_.delta; }
    static float unscaledDeltaTime() { return s_.unscaledDelta; }
    static float fixedDeltaTime() { return s_.fixedDelta; }
    static void setFixedDeltaTime(float dt);
    // Scaled game time since the engine started, in seconds.
    static float time() { return static_cast<float>(s_.time); }
    static double timeAsDouble() { return s_.time; }
    static float unscaledTime() { return static_cast<float>(s_.unscaledTime); }
    static float fixedTime() { return static_cast<float>(s_.fixedTime); }
    static float timeScale() { return s_.timeScale; }
    static void setTimeScale(float s);
    static long frameCount() { return s_.frame; }
    // A frame longer than this is cut to it, bounding the physics catch-up.
    static float maximumDeltaTime() { return s_.maxDelta; }
    static bool inFixedTimeStep() { return s_.inFixed; }

private:
    friend class Engine;
    using State = detail::TimeState;
    static inline State s_{};
};

}  // namespace lj
