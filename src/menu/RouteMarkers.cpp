/*
 * Places two pins each frame above the map objects named by the label texts, so a changed label
 * moves its pin without any call.
 */
#include "menu/RouteMarkers.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <cmath>

void RouteMarkers::Update() {
    put(pinAsal, asal);
    put(pinTujuan, tujuan);
}

void RouteMarkers::put(const lj::Ref<lj::GameObject>& pin, const lj::Ref<lj::Text>& name) {
    lj::GameObject* p = pin.get();
    lj::GameObject* parent = cities.get();
    if (!p || !parent || !name) return;
    lj::Transform* city = parent->transform().Find(name->text);
    p->SetActive(city != nullptr);
    if (city) {
        // Swings between 5.4 and 6.6 above the city about every 2.1 seconds.
        const float bob = 0.6f * std::sin(lj::Time::time() * 3.f);
        p->transform().setPosition(city->position() + lj::Vector3(0.f, 6.f + bob, 0.f));
    }
}
