#pragma once
// Pins over the chosen origin and destination on the map of Java, found by the names the
// city selection shows; a pin hides while its text names no city on the map.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

class RouteMarkers : public lj::Behaviour {
public:
    lj::Ref<lj::Text> asal, tujuan;
    lj::Ref<lj::GameObject> pinAsal, pinTujuan;
    lj::Ref<lj::GameObject> cities;  // parent of the city objects, each named as its city

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;

private:
    void put(const lj::Ref<lj::GameObject>& pin, const lj::Ref<lj::Text>& name);
};
