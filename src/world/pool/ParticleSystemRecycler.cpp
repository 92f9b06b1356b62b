/*
 * Activation starts a countdown whose end hands the object to the registry; its pool calls
 * OnRecycle before deactivating it.
 */
#include "world/pool/ParticleSystemRecycler.h"

#include "world/pool/RecyclerManager.h"

namespace lj::Kalvor {

void ParticleSystemRecycler::Awake() { particles = GetComponent<ParticleSystem>(); }

void ParticleSystemRecycler::OnEnable() {
    if (TimeOut > 0.f) startRoutine(KillParticles());
}

Routine ParticleSystemRecycler::KillParticles() {
    co_await WaitSeconds{TimeOut};
    // An object that no pool handed out has no recorded id, so this leaves it active.
    ObjectPoolingExtentions::Recycle(gameObject());
}

void ParticleSystemRecycler::OnRecycle() {
    if (ParticleSystem* p = particles.get()) p->Stop(true);
}

void ParticleSystemRecycler::OnSpawn() {
    if (ParticleSystem* p = particles.get(); p && AutoPlay) p->Play(true);
}

}  // namespace lj::Kalvor
