#pragma once
// Reads the world from assets/world. The shipped files are written by
// scripts/make_world.py from its layout; edit the layout there and run it again
// (hand edits work too, the loader checks them).
//
// Format (JSON, format 1). Positions are [x, y, z] in world metres, X east, Y up,
// Z north; yaw is degrees about up, 0 facing north (+Z), 90 facing east (+X).
//
// world.json
//   { "format": 1, "seaLevel": 0,
//     "chunks": ["chunks/Terrain2.json", ...],        paths relative to world.json
//     "cities": [ { "name": "Jakarta", "chunk": "Terrain2", "road": "jakarta",
//                   "marker": { "position": [x,y,z], "yaw": 180 } }, ... ] }
//   A city marker stands on its city road's surface, in the lane that leads out,
//   100 m before the road's dead end, with at least 80 m of straight road along Z
//   on both sides: a finish arch 14 m wide across X, centred on the marker with
//   no rotation, spans the asphalt and the shoulders. Marker and entry positions
//   are on the road surface; a vehicle template lifts itself as it needs.
//
// chunks/TerrainN.json, one additive scene each
//   "name": "TerrainN"                                 the scene name
//   "region": {minX, minZ, maxX, maxZ}                 regions of chunks never overlap
//   "terrain": { baseHeight, hillAmplitude, hillScale, seed, gridSpacing,
//                edgeHeights: {west, east, south, north}, edgeFade,
//                water: {westZ, eastZ, seaLevel} }      water only on the north coast:
//       the ground is the road's height under and beside each road, eases out to
//       baseHeight plus hills, fades to the edge heights near the region's sides
//       (neighbours share them, so seams meet), and north of the shore line
//       (from westZ to eastZ across the region) sinks below the sea.
//   "roads": [ { id, kind, width, lanes, shoulder, points: [[x,y,z], ...] } ]
//       width is the asphalt of both directions, lanes is per direction, points
//       are the centre line with its height. Traffic keeps left. Roads meet at
//       shared end points (junctions); an end on the region's side meets the
//       neighbour's road there.
//   "exits": [ { id, road, end: "start"|"end", nextScene,
//                trigger: { position, yaw, size: [across, up, along] },
//                entry: { position, yaw, road, end } } ]
//       The trigger (tagged "SpawnPoint", with SceneLoader) covers only the
//       outgoing half of the road 170 m before its end, so a bus that has just
//       come in keeping left never touches it; entry is where the bus is put in
//       nextScene: the kerb lane just inside that chunk's road end, facing in.
//   "teleport":  [ { position, yaw, road, s } ]        every 200-300 m of road
//   "cinematic": [ { position, road, s } ]             trackside, every 150-250 m
//   "sea":       [ { tag: "Laut", min: [x,y,z], max: [x,y,z] } ]
//   "towns":     [ { name, centre: [x,z], radius, buildings, seed, storeys } ]  storeys: the tallest, at the centre
//   "riceFields":[ { centre: [x,z], size: [w,l], yaw, seed } ]
//   "scatter":   [ { kind: "tree"|"palm", count, seed, band: [min,max] } ]  band: metres from the road
//   "signs":     [ { text, position, yaw } ]           city name boards, facing along yaw
//   "stops", "cargoPoints", "ferries", "crossings", "intersections",
//   "trafficLanes", "ambient": [ { id, kind, position, yaw, size, road, s, ... } ]
//       room for later layers; any other member of an entry is kept in `extra`.
//   "intersections" entries are four-way junctions with traffic lights: kind
//       "perempatan", position (the centre), kerbRadius, and "approaches": four
//       { road, s, incomingForward, direction, lanes, halfWidth, stopLine: [inner,
//       kerb], pole, poleYaw, zebra: [from, to] } in the order the lights give them
//       green (read by content/world/Junctions.h).
//   Roads of kind "street" are town side streets: dead ends off the through
//       roads, left out of routes and of a chunk's length of drive.
//
// A file that is missing, is not JSON or breaks these rules is logged as one
// error line naming the file and the reason, and is skipped: a bad chunk leaves
// the rest of the world usable, a bad world.json gives an empty world.
#include "content/world/WorldData.h"

#include <optional>
#include <string>

namespace lj::content::world {

// The folder of the shipped world (assets/world).
std::string defaultWorldDir();

// Reads world.json and every chunk it lists from `dir`.
World loadWorld(const std::string& dir);
// The same from world.json's text; chunk files are read from `dir`, `path` names it in the log.
World parseWorld(const std::string& text, const std::string& dir, const std::string& path);
// Reads one chunk file; nullopt (with a logged line) when it cannot be used.
std::optional<Chunk> loadChunkFile(const std::string& path);
// Parses one chunk from text; `source` names it in log lines.
std::optional<Chunk> parseChunk(const std::string& text, const std::string& source);

// The world loaded once from defaultWorldDir() and kept for the process.
const World& sharedWorld();

}  // namespace lj::content::world
