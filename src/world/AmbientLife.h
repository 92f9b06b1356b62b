#pragma once
// The roadside's small life. Standing animals (cows, chickens, goats) change their
// animation every few seconds at random; a flag swaps its cloth through a sequence of
// meshes. None of them touches the trip.
#include "platform/core/Core.h"
#include "platform/render/Animator.h"
#include "platform/render/Renderer.h"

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

    void Play();
    // One step of the frame position by `delta`; true when a loop ended in it.
    bool Advance();
    std::span<const Operation> operations() const override;

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

private:
    void FillCache();
    void ShowFrame();
    void DrawSpeed();
    void RandomRotate();
};

}  // namespace lj
