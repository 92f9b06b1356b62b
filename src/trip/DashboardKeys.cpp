/*
 * Polls the keyboard once a frame against one constant table and calls the matching GameManager
 * method through its member pointer. Without a live GameManager nothing is handled, not even F1.
 * F1 is read before the panel check, so the help can be toggled while the driving controls are
 * hidden; an unset PanelKontrol does not block the keys.
 */
#include "trip/DashboardKeys.h"

#include "platform/input/Input.h"
#include "trip/GameManager.h"

namespace lj {

namespace {

// Rows k, b and r carry a release method; nullptr in the others means their release does nothing.
constexpr DashKey kKeys[] = {
    {"l", "LAMPU", "Lampu utama", &GameManager::TombolLampuUtama, nullptr},
    {"k", "JAUH", "Lampu jauh (tahan)", &GameManager::TombolLampuJauh, &GameManager::TombolLampuJauhMati},
    {"b", "REM", "Lampu rem (tahan)", &GameManager::TombolLampuRem, &GameManager::TombolLampuRemMati},
    {"r", "MUNDUR", "Lampu mundur (tahan)", &GameManager::TombolLampuMundur, &GameManager::TombolLampuMundurMati},
    {"q", "<", "Sein kiri", &GameManager::TombolLampuKiri, nullptr},
    {"e", ">", "Sein kanan", &GameManager::TombolLampuKanan, nullptr},
    {"h", "HAZARD", "Lampu hazard", &GameManager::TombolLampuHazard, nullptr},
    {"t", "STROBO", "Lampu strobo", &GameManager::TombolLampuStrobo, nullptr},
    {"v", "WIPER", "Wiper", &GameManager::TombolWiper, nullptr},
    {"g", "GPS", "Layar GPS", &GameManager::TombolGPS, nullptr},
    {"y", "360", "Layar kamera 360", &GameManager::Tombol360, nullptr},
    {"1", "PINTU KR", "Pintu kiri", &GameManager::BukaPintuKiri, nullptr},
    {"2", "PINTU KN", "Pintu kanan", &GameManager::BukaPintuKanan, nullptr},
    {"3", "BAGASI", "Pintu atas (mesin)", &GameManager::BukaPintuAtas, nullptr},
    {"4", "KOLONG", "Pintu bawah (bagasi)", &GameManager::BukaPintuBawah, nullptr},
    {"p", "P", "Rem parkir", &GameManager::ToggleParking, nullptr},
};

}  // namespace

// The span points into the static table and copies nothing, so callers may keep it.
std::span<const DashKey> dashKeys() { return kKeys; }

void DashboardKeys::Update() {
    GameManager* gm = gameManager.get();
    if (!gm) return;
    if (Input::GetKeyDown("f1"))
        if (GameObject* h = help.get()) h->SetActive(!h->activeSelf());
    // Only while the driving controls are up (not over the map, the finish or the failure).
    if (gm->PanelKontrol && !gm->PanelKontrol->activeInHierarchy()) return;
    for (const DashKey& k : kKeys) {
        if (Input::GetKeyDown(k.key)) {
            (gm->*k.down)();
            gm->PlaySound();
        }
        // Tested apart from the press, so if both are reported in one frame, down runs before up.
        if (k.up && Input::GetKeyUp(k.key)) (gm->*k.up)();
    }
}

}  // namespace lj
