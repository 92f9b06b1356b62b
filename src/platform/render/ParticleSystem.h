#pragma once
// Particle systems: cheap CPU particles drawn as soft camera-facing quads, optionally
// stretched along their velocity (rain streaks). One draw call per system.
#include "platform/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace lj {

class ParticleSystem : public Renderer {
public:
    ParticleSystem();

    // Main module.
    float duration = 5.f;
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 1.f;
    float startSpeed = 5.f;
    float startSize = 0.1f;  // width in metres
    Color startColor = Color::white();
    float gravityModifier = 0.f;  // of 9.81 m/s² downward
    int maxParticles = 1000;
    // Emission.
    float rateOverTime = 10.f;  // particles per second
    // Shape: a box of this size around the object, emitting along `direction` (local) with
    // up to `spread` (0..1) of random sideways scatter.
    Vector3 shapeBox = Vector3(1.f, 0.f, 1.f);
    Vector3 direction = Vector3(0.f, 1.f, 0.f);
    float spread = 0.f;
    // Constant world velocity added to every particle (wind).
    Vector3 wind = Vector3::zero();
    // Stretched along velocity: streak length = speed × velocityScale (0: plain billboards).
    float velocityScale = 0.f;
    // Colour fades to transparent over the last part of the life.
    float fadeOut = 0.2f;

    void Play(bool withChildren = true);
    // Stops emitting; with `clear`, removes the living particles too.
    void Stop(bool withChildren = true, bool clear = false);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Emit(int count);
    // Runs the simulation forward (tests, pre-warming).
    void Simulate(float seconds);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    bool isPaused() const { return paused_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    unsigned callbacks() const override { return kUpdate; }
    void Awake() override;
    // Shown again, a system that plays on awake starts over; hidden, its particles vanish.
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    Mesh* drawMesh() const override;
    bool meshInWorldSpace() const override { return true; }
    Bounds bounds() const override;

private:
    struct Particle {
        Vector3 position, velocity;
        float age, life, size;
    };
    void step(float dt);
    void spawn();
    void buildMesh() const;
    float random01();
    template <class F>
    void forTree(bool withChildren, F&& f);

    std::vector<Particle> particles_;
    bool playing_ = false, emitting_ = false, paused_ = false;
    float time_ = 0.f, emitDebt_ = 0.f;
    uint32_t seed_ = 0x9E3779B9u;
    mutable std::shared_ptr<Mesh> mesh_;
    mutable bool meshDirty_ = true;
    mutable Bounds worldBounds_;
};

}  // namespace lj
