#pragma once
// A pooled particle effect: plays when spawned, stops when recycled, and returns itself
// to its pool TimeOut seconds after each activation.
#include "platform/core/Core.h"
#include "platform/render/ParticleSystem.h"
#include "world/pool/IPooled.h"

namespace lj::Kalvor {

class ParticleSystemRecycler : public Behaviour, public IPooled {
public:
    bool AutoPlay = true;
    float TimeOut = 0.f;  // seconds; 0 or less: never by itself
    Ref<ParticleSystem> particles;

    void OnSpawn() override;
    void OnRecycle() override;

    unsigned callbacks() const override { return 0; }
    void Awake() override;
    void OnEnable() override;

private:
    Routine KillParticles();
};

}  // namespace lj::Kalvor
