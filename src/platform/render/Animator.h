#pragma once
// Animation: clips of keyframed transform properties, controllers of named states, and the
// Animator component that plays and cross-fades them.
//
// Play switches the state at once (the current state's name answers the new state in the
// same frame); CrossFade keeps the old state current until the blend ends, with the new
// one as the next state. The pose is written at the animator's next Update. A disabled animator is not updated, so its objects freeze where they are.
// When the clip of a non-looping state ends and the state names a next state, the
// animator cross-fades to it by itself (a sitting passenger returns to "idle").
// Animation events call operations by name on the animator's object.
#include "platform/core/Component.h"

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lj {

class Transform;

// Local transform channels; rotations are Euler angles in degrees.
enum class AnimProperty { PositionX, PositionY, PositionZ, RotationX, RotationY, RotationZ, ScaleX, ScaleY, ScaleZ };

struct Keyframe {
    float time = 0.f;
    float value = 0.f;
};

struct AnimationCurve {
    enum class Mode { Linear, Smooth, Step };
    std::vector<Keyframe> keys;  // in time order
    Mode mode = Mode::Smooth;

    float Evaluate(float t) const;
    float length() const { return keys.empty() ? 0.f : keys.back().time; }
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float v);
};

struct AnimationEvent {
    float time = 0.f;          // seconds into the clip
    std::string functionName;  // the operation called on the animator's object
};

class AnimationClip {
public:
    explicit AnimationClip(std::string n = "Clip") : name(std::move(n)) {}
    std::string name;
    bool loop = false;
    // Seconds; when 0 the clip lasts as long as its longest curve.
    float lengthOverride = 0.f;

    struct Binding {
        std::string path;  // child path from the animator's object ("" is the object itself)
        AnimProperty property;
        AnimationCurve curve;
    };
    std::vector<Binding> bindings;
    std::vector<AnimationEvent> events;

    void SetCurve(std::string path, AnimProperty property, AnimationCurve curve);
    void AddEvent(float time, std::string functionName) { events.push_back({time, std::move(functionName)}); }
    float length() const;

    // A looping swing of one channel from `from` to `to` and back in `period` seconds.
    static std::shared_ptr<AnimationClip> Swing(std::string name, std::string path, AnimProperty p, float from, float to,
                                                float period);
    // A one-way move of one channel from `from` to `to` in `seconds` (eased).
    static std::shared_ptr<AnimationClip> Move(std::string name, std::string path, AnimProperty p, float from, float to,
                                               float seconds);
    // Holds one channel at a value (a still pose).
    static std::shared_ptr<AnimationClip> Hold(std::string name, std::string path, AnimProperty p, float value);
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1.f;
    // When set: at `exitTime` (normalised) the animator cross-fades to this state.
    std::string next;
    float exitTime = 1.f;
    float transitionDuration = 0.1f;  // normalised to this state's length
};

class AnimatorController {
public:
    explicit AnimatorController(std::string n = "Controller") : name(std::move(n)) {}
    std::string name;
    std::vector<AnimatorState> states;
    std::string defaultState;  // "" : the first state

    AnimatorState& AddState(std::string stateName, std::shared_ptr<AnimationClip> clip);
    const AnimatorState* find(std::string_view stateName) const;
};

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0.f;  // grows past 1 for looping clips
    float length = 0.f;          // seconds
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public Component {
public:
    static constexpr float kUnset = -std::numeric_limits<float>::infinity();

    std::shared_ptr<AnimatorController> runtimeAnimatorController;
    float speed = 1.f;

    // Switches to the state at once. Without a time, a state already playing keeps playing.
    // An unknown state name is ignored with a warning.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kUnset);
    // Blends from the current pose into the state over `normalizedTransitionDuration` of the
    // current state's length, entering the state at `normalizedTimeOffset` (0 when unset).
    void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = kUnset);
    void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1, float normalizedTimeOffset = kUnset);

    // Layer 0 only; other layers answer as layer 0 does.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    const std::string& currentStateName() const { return current_.name; }
    bool HasState(std::string_view stateName) const;

    // Advances by `seconds` and writes the pose (Update does this with the frame time).
    void Advance(float seconds);

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

private:
    struct Playing {
        std::string name;
        const AnimatorState* state = nullptr;  // looked up by name at each step
        float time = 0.f;  // seconds into the clip, unwrapped
    };
    struct Target {
        std::string path;
        Ref<GameObject> object;
        Vector3 restPosition, restEuler, restScale;
    };
    const AnimatorState* state(std::string_view n) const;
    void enter(Playing& p, const AnimatorState* s, float normalized);
    void step(Playing& p, float dt, bool fireEvents);
    // Index into targets_ (stable while targets_ grows), or -1 when the path finds nothing.
    int target(const std::string& path);
    void writePose();
    static float sample(const Playing& p, const AnimationClip::Binding& b);
    static float wrapped(const Playing& p);

    struct Channels {
        int target;
        float v[9];
        unsigned mask;
    };
    std::vector<Channels> scratch_;  // reused every step, so animating allocates nothing
    Playing current_, next_;
    bool transitioning_ = false;
    float fadeTime_ = 0.f, fadeDuration_ = 0.f;
    std::vector<Target> targets_;
    std::shared_ptr<AnimatorController> boundController_;
};

}  // namespace lj
