#pragma once
// The terrain chunk scenes "Terrain2" .. "Terrain16": one additive scene per chunk of
// the world data, built over a few frames: the meshes and collision trees on worker
// threads, the objects in the frame.
//
// What a chunk holds, under one root named after the chunk:
//   "Ground"     terrain, roads, towns, fields, trees, sea and signs: one object per
//                material, its mesh cut into square tiles (children of the same name) so
//                the frustum and the draw distance cull; the tiles of the terrain (soft)
//                and the roads (hard) carry their static colliders
//   "Exit <id>"  per road end: child 0 the trigger tagged "SpawnPoint" with SceneLoader
//                (its nextScene), child 1 the entry point in the next chunk
//   "Laut"       trigger boxes tagged "Laut" over the sea
//   "Teleport"   the chunk's teleport points, in road order
//   "Cinematic"  the trackside filming points
//   "Traffic"    the spawners along the roads in three density groups (Traffic.h)
#include "content/world/WorldData.h"
#include "platform/core/Scene.h"

namespace lj::content {

// Registers one scene per chunk of `world` (which must outlive the scenes).
void registerChunkScenes(const world::World& world);
// The build itself, for tests and benchmarks that want it outside the scene manager.
BuildTask buildChunkScene(Scene& scene, const world::Chunk* chunk);

}  // namespace lj::content
