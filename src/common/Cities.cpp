/*
 * Answers questions about cities from one constant table, in which a city's row number is its
 * identity. Names are turned into rows by index, and find and fare build on it; the fare columns
 * and the road pairs use the same numbering. Reordering the table therefore means reordering each
 * fares array and kMapRoads with it.
 */
#include "common/Cities.h"

namespace Cities {
namespace {

// Fares: origin in rows, destination in columns, in table order. Not symmetric: the long
// way back from Banyuwangi pays more.
constexpr std::array<City, count> kCities = {{
    {"Jakarta", "Terrain2", 106.85f, -6.2f, {0, 300, 400, 400, 400, 600, 600, 700}},
    {"Bandung", "Terrain11", 107.6f, -6.92f, {300, 0, 300, 300, 300, 500, 500, 600}, 0.f, -22.f},
    {"Semarang", "Terrain5", 110.42f, -6.97f, {400, 300, 0, 200, 200, 400, 500, 600}},
    {"Solo", "Terrain13", 110.82f, -7.57f, {400, 300, 200, 0, 200, 400, 400, 600}, 56.f, 4.f},
    {"Yogyakarta", "Terrain13", 110.37f, -7.8f, {400, 300, 200, 200, 0, 400, 500, 600}, -20.f, -24.f},
    {"Surabaya", "Terrain7", 112.75f, -7.25f, {600, 500, 400, 400, 400, 0, 200, 300}},
    {"Malang", "Terrain15", 112.63f, -7.98f, {600, 500, 400, 400, 400, 200, 0, 300}, 0.f, -22.f},
    {"Banyuwangi", "Terrain16", 114.37f, -8.22f, {1200, 600, 400, 400, 400, 300, 300, 0}, 0.f, -22.f},
}};

// Rows of the table above: Jakarta-Bandung, Jakarta-Semarang, Bandung-Yogyakarta,
// Semarang-Solo, Solo-Yogyakarta, Semarang-Surabaya, Solo-Surabaya, Surabaya-Malang,
// Malang-Banyuwangi, Surabaya-Banyuwangi.
constexpr std::pair<std::size_t, std::size_t> kMapRoads[] = {
    {0, 1}, {0, 2}, {1, 4}, {2, 3}, {3, 4}, {2, 5}, {3, 5}, {5, 6}, {6, 7}, {5, 7},
};

}  // namespace

std::span<const City, count> all() { return kCities; }

std::optional<std::size_t> index(std::string_view name) {
    // A linear search with an exact, case-sensitive match.
    for (std::size_t i = 0; i < kCities.size(); ++i)
        if (kCities[i].name == name) return i;
    return std::nullopt;
}

const City* find(std::string_view name) {
    const std::optional<std::size_t> i = index(name);
    return i ? &kCities[*i] : nullptr;
}

std::string_view defaultOrigin() { return kCities[0].name; }
std::string_view defaultDestination() { return kCities[1].name; }

std::optional<int> fare(std::string_view origin, std::string_view destination) {
    const std::optional<std::size_t> a = index(origin), b = index(destination);
    // The same-city test keeps the table's diagonal zeros from being returned as a free fare.
    if (!a || !b || *a == *b) return std::nullopt;
    // Row is origin, column is destination: Banyuwangi to Jakarta reads row 7, column 0 and gives
    // 1200, while the reverse reads row 0, column 7 and gives 700.
    return kCities[*a].fares[*b];
}

std::span<const std::pair<std::size_t, std::size_t>> mapRoads() { return kMapRoads; }

}  // namespace Cities
