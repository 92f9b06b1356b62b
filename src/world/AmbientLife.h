#pragma once
// The roadside's small life. Standing animals (cows, chickens, goats) change their
// animation every few seconds at random; walkers (people, a cow, cyclists) show whether
// their path follower moves them; a flag swaps its cloth through a sequence of meshes.
// None of them touches the trip.
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/render/Animator.h"
#include "platform/render/Renderer.h"
#include "world/WaypointMover.h"

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace lj {

// One design for the three standing animals; they differ only in the values they are given.
class StandingAnimal : public Behaviour {
public:
    float timer = 0.f;                   // seconds until the next change
    std::vector<std::string> animNames;  // states to pick from

    void Tick();
    void SetAnimClip(const std::string& animName);
    // Turns to face a point at the animal's own height.
    void SetTarget(const Vector3& target);

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;
};

class CattleController : public StandingAnimal {};
class ChickenController : public StandingAnimal {};
class GoatController : public StandingAnimal {};

// What a walker shows while its path follower moves it, while it stands, and when it runs.
struct WalkStates {
    const char* moving;
    const char* still;
    const char* run;
};

// A walker asks for its state every frame; asking for the one already playing leaves it
// running. A state its animator lacks is skipped with one warning, not one a frame.
class Walker : public Behaviour {
public:
    Ref<WaypointMover> waypointMover;
    Ref<Animator> anim;

    void Run() { PlayState(states().run); }
    std::span<const Operation> operations() const override;

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

protected:
    virtual WalkStates states() const = 0;
    void PlayState(const char* name);

private:
    bool warned_ = false;
};

class CharacterWalk : public Walker {
public:
    std::shared_ptr<AudioClip> sound;
    Ref<AudioSource> source;
    bool inSpecialAction = false;  // sitting until the animator is back at "idle1"

    void Sit();
    void Hilang() { gameObject().SetActive(false); }
    void PlaySound();
    std::span<const Operation> operations() const override;

    void Start() override;
    void Update() override;

protected:
    WalkStates states() const override { return {"walk", "idle1", "run"}; }
};

class SapiWalk : public Walker {
public:
    void Hilang() { gameObject().SetActive(false); }
    std::span<const Operation> operations() const override;

protected:
    WalkStates states() const override { return {"walk", "eat", "run"}; }
};

class BicycleRun : public Walker {
protected:
    WalkStates states() const override { return {"Take 001", "idle1", "run"}; }
};

class FlagAnimatedMesh : public Behaviour {
public:
    std::vector<Ref<MeshFilter>> meshCache;
    Ref<GameObject> meshCached;
    Ref<GameObject> meshContainerFBX;  // its children, in order, hold one frame's mesh each
    float playSpeed = 1.f;            // frames per second
    float playSpeedRandom = 0.f;
    bool randomSpeedLoop = false;
    float currentSpeed = 0.f;
    float currentFrame = 0.f;
    int meshCacheCount = 0;
    Ref<MeshFilter> meshFilter;
    Ref<Renderer> rendererComponent;
    float updateInterval = 0.05f;
    bool randomRotateX = false, randomRotateY = false, randomRotateZ = false;
    bool randomStartFrame = true;
    bool randomRotateLoop = false;
    bool loop = true;
    bool pingPong = false;
    bool playOnAwake = true;
    Vector2 randomStartDelay = Vector2(0.f, 0.f);
    float startDelay = 0.f;
    float startDelayCounter = 0.f;
    static inline float updateSeed = 0.f;
    bool pingPongToggle = false;
    Ref<GameObject> transformCache;  // own object, whose transform turns
    float delta = 0.f;
    // Not 0: the flag draws its start, speeds and angles from a generator of its own seeded
    // with this, so that flags built with a chunk leave the game's random sequence alone.
    uint32_t seed = 0;

    void Play();
    // One step of the frame position by `delta`; true when a loop ended in it.
    bool Advance();
    std::span<const Operation> operations() const override;

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

private:
    float draw01();
    float drawRange(float a, float b);
    int drawRange(int a, int b);  // [a, b)
    void FillCache();
    void ShowFrame();
    void DrawSpeed();
    void RandomRotate();

    std::mt19937 rng_;
    bool ownRng_ = false;
};

}  // namespace lj
