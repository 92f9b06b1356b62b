/*
 * Turns trigger contacts into sound. Each component takes its own object's audio source in Start
 * unless one was set, and its trigger handlers check the collider's tag before acting.
 * ColliderSound also remembers between enter and exit whether the player is near.
 */
#include "world/AmbientSound.h"

namespace lj {

bool IsPlayerCollider(const Collider& c) {
    if (c.CompareTag("Player")) return true;
    const Rigidbody* rb = c.attachedRigidbody();
    return rb && rb->CompareTag("Player");
}

void SuaraKota::Start() {
    if (!audioSource) audioSource = GetComponent<AudioSource>();
}

void SuaraKota::PlaySound() {
    if (AudioSource* s = audioSource.get(); s && sound) s->PlayOneShot(sound);
}

void SuaraKota::OnTriggerEnter(Collider& other) {
    if (IsPlayerCollider(other)) PlaySound();
}

void ColliderSound::Start() {
    if (!carAudioSource) carAudioSource = GetComponent<AudioSource>();
}

void ColliderSound::OnTriggerEnter(Collider& other) {
    if (!IsPlayerCollider(other)) return;
    isPlayerNearCar = true;
    if (AudioSource* s = carAudioSource.get()) {
        // Stopping first makes each entry play from the beginning.
        s->Stop();
        s->Play();
    }
}

void ColliderSound::OnTriggerExit(Collider& other) {
    if (!IsPlayerCollider(other)) return;
    isPlayerNearCar = false;
    if (AudioSource* s = carAudioSource.get()) s->Stop();
}

void ColliderSound::Update() {
    if (isPlayerNearCar) return;
    // Silences a source that was started by something other than the trigger while the player is
    // away.
    if (AudioSource* s = carAudioSource.get(); s && s->isPlaying()) s->Stop();
}

void ezlink::Start() {
    if (!source) source = GetComponent<AudioSource>();
}

void ezlink::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("People")) return;
    if (AudioSource* s = source.get(); s && sound) s->PlayOneShot(sound);
}

}  // namespace lj
