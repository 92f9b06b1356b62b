#pragma once
// What stands along a chunk's roads for the trip to use, built from the chunk's data:
//   "Halte <id>"       a bus stop: child 0 the trigger tagged "Penumpang", child 1 the
//                      waiting passengers (people with a disabled path follower that the
//                      board button starts), then the shelter and its sign
//   "Pasar <id>"       a cargo point: child 0 the trigger tagged "Pickup", child 1 the
//                      cargo (crates, sacks or a motorbike), then the stall
//   "Perlintasan <id>" a railway crossing: child 0 the "KAclose" marker, 1 and 2 the
//                      barriers (the first rings the bell), 3 the sensor (the train's run,
//                      the warning lamps and the red light for traffic), 4 the "KAopen"
//                      marker, then the track
//   "Kapal <id>"       a ferry, deck top at its origin, bow ahead: among its children the
//                      door assembly "Pintu" (child 0 the trigger tagged "PintuKapal" on
//                      the quay, child 1 the stern ramp with its animator), the triggers
//                      "Hambatan" and "Kapal" at the front of the deck, the bow ramp; its
//                      path "Lintasan <id>" beside it, whose last waypoint calls Hilang
//   "Sungai <id>"      a river under a shut bridge: barriers and sign, piers, railings,
//                      the quays on both banks and the water's volume tagged "Laut"
//   "Pelabuhan <id>"   a harbour: a pier and a moored ferry
// And on every bus: the sensors, the passengers' pick-up point, the cargo bay with its
// load and the ten seat paths from the front door.
#include "content/world/WorldData.h"
#include "platform/core/GameObject.h"

#include <string>

class GameManager;

namespace lj::content {

void addStops(Transform& root, const world::Chunk& c);
void addCargoPoints(Transform& root, const world::Chunk& c);
void addCrossings(Transform& root, const world::Chunk& c);
void addFerries(Transform& root, const world::Chunk& c);
inline void addRouteLife(Transform& root, const world::Chunk& c) {
    addStops(root, c);
    addCargoPoints(root, c);
    addCrossings(root, c);
    addFerries(root, c);
}

// The bus's own side of it, in the vehicle's local frame.
struct BusFrame {
    std::string style;         // the catalogue's style ("minibus" carries cargo on its roof)
    float width = 2.5f;
    float bottom = 0.4f;       // underside of the body
    float floor = 0.9f;        // the passengers' floor
    float top = 3.4f;          // the roof
    float front = 6.f, rear = -6.f;
    float firstSeatZ = 3.f;    // the foremost passenger row
};
void addBusRouteParts(GameObject& bus, const BusFrame& f);

// The heads-up side: board, cargo and ferry buttons (hidden until a sensor shows them),
// the two teleport buttons, the passenger count in the top bar and the shop panel.
void buildRouteButtons(GameManager& gm, Transform* hud, Transform* topBar);

}  // namespace lj::content
