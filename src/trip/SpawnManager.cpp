/*
 * Copies what the entered exit's SceneLoader holds into this component, so a reader needs no
 * access to the exit itself.
 */
#include "trip/SpawnManager.h"

#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "trip/SceneLoader.h"

void SpawnManager::OnTriggerEnter(lj::Collider& other) {
    if (!other.CompareTag("SpawnPoint")) return;
    Tanda = &other.gameObject();
    auto* loader = other.gameObject().GetComponent<SceneLoader>();
    if (!loader) {
        // An exit without its loader names no next chunk: nothing to load.
        lj::Debug::LogWarning("Exit '{}' has no SceneLoader; no chunk is loaded", other.gameObject().name());
        return;
    }
    // Reached only with a loader; without one, just Tanda has changed and the other fields keep
    // their earlier values.
    currentScene = loader->currentScene;
    nextScene = loader->nextScene;
    posisi = loader->posisi;
    loadingScene = true;
}

void SpawnManager::OnTriggerExit(lj::Collider& other) {
    // Only the flag falls; the names and posisi stay readable after the vehicle has left.
    if (other.CompareTag("SpawnPoint")) loadingScene = false;
}
