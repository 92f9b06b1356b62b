#include "world/Perempatan.h"

#include "platform/core/Time.h"


namespace lj {

int Perempatan::PhaseAt(float t) {
    // Green windows start every 10 s and last 9 s; the last second of each is a hold.
    if (!(t >= 0.f) || t >= kCycle) return 0;
    const int phase = static_cast<int>(t / 10.f);  // 0..3 for t in [0, 39)
    return t - 10.f * static_cast<float>(phase) < 9.f ? phase + 1 : 0;
}

float Perempatan::RedTimeLeft(int approach, float t) {
    if (approach < 1 || approach > 4) return 0.f;
    if (!(t >= 0.f) || t >= kCycle) t = 0.f;
    // Each approach shows green from its window's start until the next one's (the fourth
    // until the cycle ends), the hold included.
    const float start = 10.f * static_cast<float>(approach - 1);
    const float end = approach == 4 ? kCycle : start + 10.f;
    if (t >= start && t < end) return 0.f;
    return t < start ? start - t : kCycle - t + start;
}

bool Perempatan::ShowsRed(int approach) const {
    if (approach < 1 || approach > 4) return false;
    const Ref<GameObject>* const greens[4] = {&Hijau1, &Hijau2, &Hijau3, &Hijau4};
    if (const GameObject* g = greens[approach - 1]->get()) return !g->activeSelf();
    return RedTimeLeft(approach) > 0.f;
}

void Perempatan::Update() {
    timer += Time::deltaTime();
    if (timer >= kCycle) {
        // The new cycle shows from the next frame on.
        timer = 0.f;
        return;
    }
    if (const int green = PhaseAt(timer)) applyPhase(green);
}

void Perempatan::applyPhase(int green) {
    Ref<GameObject>* const objects[4][3] = {{&Lampu1, &Merah1, &Hijau1},
                                            {&Lampu2, &Merah2, &Hijau2},
                                            {&Lampu3, &Merah3, &Hijau3},
                                            {&Lampu4, &Merah4, &Hijau4}};
    for (int a = 0; a < 4; ++a) {
        const bool isGreen = a + 1 == green;
        // Every object is set every frame, so whatever else switched one is undone.
        if (GameObject* marker = objects[a][0]->get()) marker->SetActive(!isGreen);
        if (GameObject* red = objects[a][1]->get()) red->SetActive(!isGreen);
        if (GameObject* lamp = objects[a][2]->get()) lamp->SetActive(isGreen);
    }
}

}  // namespace lj
