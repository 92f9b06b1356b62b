#include "camera/CamMapManager.h"

#include "common/Keys.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/store/PersistentStore.h"

#include <algorithm>

using namespace lj;

GameObject* CamMapManager::CityMarker(std::string_view name) const {
    const std::pair<std::string_view, const Ref<GameObject>*> markers[] = {
        {"Jakarta", &Jakarta}, {"Bandung", &Bandung}, {"Semarang", &Semarang}, {"Solo", &Solo},
        {"Yogyakarta", &Yogyakarta}, {"Surabaya", &Surabaya}, {"Malang", &Malang}, {"Banyuwangi", &Banyuwangi}};
    for (const auto& [city, marker] : markers)
        if (city == name) return marker->get();
    return Jakarta.get();
}

Vector3 CamMapManager::atOwnHeight(const GameObject* g) const {
    const float y = transform().position().y;
    if (!g) return Vector3(transform().position().x, y, transform().position().z);
    const Vector3 p = g->transform().position();
    return Vector3(p.x, y, p.z);
}

void CamMapManager::Start() {
    if (GameObject* m = MapCam.get()) m->SetActive(false);
    player = GameObject::FindWithTag("Player");
    playerPosition = atOwnHeight(player.get());
    homePosition = atOwnHeight(CityMarker(PersistentStore::GetString(Keys::KotaAsal)));
    tujuanPosition = atOwnHeight(CityMarker(PersistentStore::GetString(Keys::KotaTujuan)));
}

void CamMapManager::KeTengah() {
    // A vehicle swapped in since the first frame is found again.
    if (!player) player = GameObject::FindWithTag("Player");
    if (GameObject* p = player.get()) transform().setPosition(atOwnHeight(p));
}

void CamMapManager::MovePlayer() { startRoutine(MoveFunction(playerPosition)); }
void CamMapManager::MoveHome() { startRoutine(MoveFunction(homePosition)); }
void CamMapManager::MoveTujuan() { startRoutine(MoveFunction(tujuanPosition)); }

Routine CamMapManager::MoveFunction(Vector3 target) {
    // The share of the rest of the way grows with the time since the start: the camera
    // slows as it closes in and lands exactly once a second has passed. Another glide
    // started meanwhile runs beside this one.
    float elapsed = 0.f;
    while (true) {
        elapsed += Time::deltaTime();
        const Vector3 p = transform().position();
        // At the full share the camera is put on the target itself: p + (target - p) need not
        // round to it far from the origin, and a glide that never ends would pull the camera
        // back after every later jump.
        transform().setPosition(elapsed >= 1.f ? target : p + (target - p) * std::clamp(elapsed, 0.f, 1.f));
        const Vector3 d = transform().position() - target;
        if (Vector3::Dot(d, d) < 1e-10f) co_return;
        co_await NextFrame{};
    }
}
