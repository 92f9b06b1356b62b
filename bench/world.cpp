// The world's CPU side: loading the data, building a chunk's geometry (which
// happens while the screen is black at every chunk change, so it must stay well
// under 100 ms), sampling the ground, and planning routes.
#include "content/world/RoadGraph.h"
#include "content/world/WorldLoader.h"
#include "content/world/WorldMesh.h"
#include "platform/core/Log.h"

#include <benchmark/benchmark.h>

using namespace lj;
using namespace lj::content::world;

namespace {

const World& world() { return sharedWorld(); }

void BM_LoadWorld(benchmark::State& state) {
    Debug::setQuiet(true);
    for (auto _ : state) benchmark::DoNotOptimize(loadWorld(defaultWorldDir()));
}
BENCHMARK(BM_LoadWorld)->Unit(benchmark::kMillisecond);

// Arg: index of the chunk in the world (0 is Terrain2).
void BM_ChunkGeometry(benchmark::State& state) {
    const Chunk& c = world().chunks[static_cast<size_t>(state.range(0))];
    size_t tris = 0;
    for (auto _ : state) {
        ChunkGeometry g = buildChunkGeometry(c);
        tris = g.triangleCount();
        benchmark::DoNotOptimize(g);
    }
    state.SetLabel(c.name);
    state.counters["triangles"] = static_cast<double>(tris);
}
BENCHMARK(BM_ChunkGeometry)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);

void BM_TerrainMeshOnly(benchmark::State& state) {
    const Chunk& c = *world().chunk("Terrain10");
    const TerrainSampler t(c);
    for (auto _ : state) benchmark::DoNotOptimize(buildTerrainMesh(t));
}
BENCHMARK(BM_TerrainMeshOnly)->Unit(benchmark::kMillisecond);

void BM_HeightAt(benchmark::State& state) {
    const Chunk& c = *world().chunk("Terrain13");
    const TerrainSampler t(c);
    float x = c.region.minX, z = c.region.minZ, acc = 0.f;
    for (auto _ : state) {
        acc += t.heightAt(x, z);
        x += 7.31f;
        if (x > c.region.maxX) {
            x = c.region.minX;
            z += 11.7f;
            if (z > c.region.maxZ) z = c.region.minZ;
        }
    }
    benchmark::DoNotOptimize(acc);
}
BENCHMARK(BM_HeightAt);

void BM_PlanAllRoutes(benchmark::State& state) {
    const RoadGraph g(world());
    for (auto _ : state)
        for (const City& a : world().cities)
            for (const City& b : world().cities)
                if (a.name != b.name) benchmark::DoNotOptimize(g.planRoute(a.name, b.name));
}
BENCHMARK(BM_PlanAllRoutes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
