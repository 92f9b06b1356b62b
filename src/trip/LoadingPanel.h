#pragma once
// The panel over a chunk change: the island's map with the route and the bus's mark between
// the origin and the destination, the name of the place the next chunk holds, and a bar
// that keeps moving through the whole dark spell (the load itself takes a frame or two; a
// bar that only followed it would sit empty). The trip controller says where the bus is
// and where the bar should be by when; the bar moves there by the game clock.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class LoadingPanel : public lj::Behaviour {
public:
    lj::Ref<lj::Image> bar;              // a filled image
    lj::Ref<lj::GameObject> bus;         // the bus's mark, a child of the map
    lj::Ref<lj::GameObject> routeLine;   // the origin-destination line, a child of the map
    lj::Ref<lj::Text> next;              // "Berikutnya: Cirebon"
    lj::Ref<lj::Text> route;             // "Jakarta - Bandung  ·  35%"
    lj::Vector2 mapSize{900.f, 300.f};   // the map's size on the canvas, its pivot at the centre
    // The place each chunk holds (its first town), by the chunk's scene name.
    std::vector<std::pair<std::string, std::string>> placeNames;

    // Where a point of the island lies on the map (offset from the map's centre). Java
    // spans 105.2..114.7 east and 5.9..8.8 south; the map keeps the degrees square.
    static lj::Vector2 MapPoint(float longitude, float latitude, lj::Vector2 size);
    // How far along the trip the bus is: 0 at the origin, 1 at the destination, by its
    // distances to both (a bus off the straight line still moves on steadily).
    static float Progress(const lj::Vector3& origin, const lj::Vector3& destination, const lj::Vector3& bus);

    // The panel comes up for a trip from `origin` to `destination` (city names of the
    // table; others fall back to the defaults) and the chunk `nextChunk`.
    void Begin(std::string_view origin, std::string_view destination, std::string_view nextChunk, float progress);
    // Moves the bus's mark to `progress` of the route.
    void SetProgress(float progress);
    // The bar reaches `fill` in `seconds` of game time (at once for 0).
    void Aim(float fill, float seconds);
    float fill() const { return fill_; }
    float progress() const { return progress_; }
    std::string_view PlaceName(std::string_view chunk) const;

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;

private:
    void Draw();
    lj::Vector2 from_, to_;
    std::string route_;
    float progress_ = 0.f;
    float fill_ = 0.f, target_ = 0.f, rate_ = 0.f;
};
