/*
 * Compares the world's cities with the city table in two passes, first from the table to the world
 * and then back, and gathers each difference as a line of text.
 */
#include "content/world/CityCheck.h"

#include "common/Cities.h"

#include <fmt/format.h>

namespace lj::content::world {

std::vector<std::string> cityTableMismatches(const World& world) {
    std::vector<std::string> out;
    for (const Cities::City& c : Cities::all()) {
        const City* w = world.city(std::string(c.name));
        if (!w)
            out.push_back(fmt::format("the world has no city '{}'", c.name));
        else if (w->chunk != c.firstChunk)
            out.push_back(fmt::format("'{}' starts in chunk '{}' in the world but '{}' in the city table", c.name,
                                      w->chunk, c.firstChunk));
    }
    // The first pass cannot see a city that only the world has.
    for (const City& w : world.cities)
        if (!Cities::find(w.name)) out.push_back(fmt::format("the world names a city '{}' the game does not know", w.name));
    return out;
}

}  // namespace lj::content::world
