#pragma once
// The life along a chunk's roads, placed from its towns, roads and rice fields: street
// lamps and flags along town roads, people at the kerb who cheer the telolet horn, town
// sounds at the entrances, parked cars with their radios, and animals by the fields with
// the countryside's evening sounds.
#include "content/world/Terrain.h"
#include "content/world/WorldData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace lj::content {

// What was placed, for tests and the frame's budget.
struct RoadsideCounts {
    int lamps = 0, lights = 0, flags = 0, people = 0, entrances = 0, parkedCars = 0, animals = 0, walkers = 0, riders = 0, roadworks = 0, banners = 0;
};

// Spread over frames (a few milliseconds each); `counts`, if given, is filled at the end.
// The references must outlive the task.
BuildTask buildRoadside(Transform& root, const world::Chunk& c, const world::TerrainSampler& terrain,
                        RoadsideCounts* counts = nullptr);

}  // namespace lj::content
