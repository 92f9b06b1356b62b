#pragma once
// The outline of Java that the maps draw (the menu's 3-D map, the loading panel's picture).
#include <iterator>

namespace lj::content::world {

struct CoastSection {
    float lon, north, south;  // degrees: a longitude and the latitudes of its two coasts
};

// The island from west to east: the north and south coast at each longitude.
inline constexpr CoastSection kJavaCoast[] = {
    {105.2f, -6.75f, -6.85f}, {105.6f, -6.2f, -6.95f},  {106.0f, -5.95f, -7.0f},  {106.5f, -6.0f, -7.1f},
    {107.0f, -6.05f, -7.45f}, {107.5f, -6.1f, -7.6f},   {108.0f, -6.3f, -7.75f},  {108.5f, -6.6f, -7.8f},
    {109.0f, -6.8f, -7.75f},  {109.5f, -6.85f, -7.85f}, {110.0f, -6.9f, -8.05f},  {110.5f, -6.7f, -8.15f},
    {111.0f, -6.45f, -8.25f}, {111.5f, -6.7f, -8.3f},   {112.0f, -6.85f, -8.35f}, {112.5f, -6.85f, -8.4f},
    {113.0f, -7.15f, -8.3f},  {113.5f, -7.65f, -8.4f},  {114.0f, -7.7f, -8.5f},   {114.4f, -7.85f, -8.7f},
    {114.6f, -8.3f, -8.6f},
};

}  // namespace lj::content::world
