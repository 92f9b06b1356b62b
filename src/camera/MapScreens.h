#pragma once
// Small parts of the map screens.
// - `ShownWith`: on a screen widget, keeps the camera object that fills it active only
//   while the widget is shown, so a hidden screen costs no rendering.
// - `MapMarker`: the bus's mark on the map, over the player with its heading, at its own height.
// - `GpsDistance`: the distance left along the route to the destination, on the GPS screen.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

class ShownWith : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> companion;
    unsigned callbacks() const override { return 0; }
    void OnEnable() override;
    void OnDisable() override;
};

class MapMarker : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> target;  // the object tagged "Player"
    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;
};

class GpsDistance : public lj::Behaviour {
public:
    std::vector<lj::Vector3> route;  // the route's line, origin to destination
    std::string destination;         // the city it leads to
    lj::Ref<lj::Text> label;
    lj::Ref<lj::GameObject> target;  // the object tagged "Player"

    // Metres left along the route from the point of it nearest to `at` (ground plane).
    static float Remaining(const std::vector<lj::Vector3>& route, const lj::Vector3& at);
    // "12,3 km ke Bandung" above a kilometre, "850 m ke Bandung" below.
    static std::string Describe(float metres, const std::string& destination);

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

private:
    float shown_ = -1.f;  // the figure on the label, so it is rewritten only when it changes
};
