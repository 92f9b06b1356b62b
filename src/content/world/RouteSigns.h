#pragma once
// The road furniture that knows the network: green direction signs naming the next cities
// ahead with their distances ("Bandung 45 km"), and kilometre posts with the distance to
// the next city. Worked out once from the road graph and added to the chunks' signs, so the
// chunk builders place them like any other board.
#include "content/world/WorldData.h"

#include <string>
#include <vector>

namespace lj::content::world {

// The cities ahead of a driver on `road` of chunk `chunk` at arc length s, travelling
// with increasing s (forward) or against it: name and distance in metres, nearest first.
// A city counts as ahead when the way on is clearly shorter than turning round.
struct CityAhead {
    std::string name;
    float metres = 0.f;
};
std::vector<CityAhead> citiesAhead(const World& world, int chunk, int road, float s, bool forward);

// "Bandung 45 km": the distance rounded to whole kilometres, at least 1.
std::string distanceLine(const CityAhead& c);

// Adds the direction signs and kilometre posts to every chunk's signs.
void addRouteSigns(World& world);

}  // namespace lj::content::world
