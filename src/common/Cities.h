#pragma once
// The eight cities of the game, in one table: the trip places the bus by it, the fare reads
// its row, the menu's map draws it and the autopilot checks names against it. The world data
// in assets/ lists the same cities; the world loader checks the two agree.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace Cities {

inline constexpr std::size_t count = 8;

struct City {
    std::string_view name;
    std::string_view firstChunk;  // the terrain chunk a trip from here starts in
    float longitude = 0.f;        // where the menu's map puts it (degrees east)
    float latitude = 0.f;         // (degrees, negative south)
    // Fare to each destination, by the destination's row; 0 to itself.
    std::array<int, count> fares{};
    // Where a flat map writes the name, from the dot (x right, y up, in map points), so
    // that close neighbours keep apart.
    float labelX = 0.f, labelY = 22.f;
};

// Every city, in table order: an index into this list is a city's row.
std::span<const City, count> all();

// The row of `name`, or nullopt for a name outside the eight.
std::optional<std::size_t> index(std::string_view name);
// The city called `name`, or nullptr.
const City* find(std::string_view name);

// The route a first launch starts with (and what an unknown origin or destination becomes).
std::string_view defaultOrigin();
std::string_view defaultDestination();

// The fare of the ordered pair, nullopt for an unknown city or the same city twice.
std::optional<int> fare(std::string_view origin, std::string_view destination);

// The main roads drawn on the menu's map, as pairs of rows.
std::span<const std::pair<std::size_t, std::size_t>> mapRoads();

}  // namespace Cities
