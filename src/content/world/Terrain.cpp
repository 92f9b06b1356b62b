/*
 * Computes a chunk's ground height in layers: noise hills faded to shared edge heights and a
 * beach, then level bands along the roads, then river beds. The sampler's constructor files road
 * segments into a grid of cells once, and the queries read that index without changing it.
 * heightAt and groundAt both build on landHeightAt, which builds on naturalHeight; they differ
 * where a road bridges a river. The sampler keeps a pointer to the chunk, so the chunk must
 * outlive it, with roads and region as they were when the index was built.
 */
#include "content/world/Terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lj::content::world {

namespace {

uint32_t hash3(int x, int z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(z) * 0xC2B2AE3Du;
    h *= 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x165667B1u;
    h ^= h >> 13;
    return h;
}

float lattice(int x, int z, uint32_t seed) {
    return static_cast<float>(hash3(x, z, seed) & 0xFFFFFFu) / static_cast<float>(0xFFFFFF) * 2.f - 1.f;
}

float valueNoise(float x, float z, uint32_t seed) {
    // floor, not a cast, finds the cell: at x = -0.3 it gives -1 and a fraction of 0.7, where
    // truncation would give 0 and a negative fraction.
    const float fx = std::floor(x), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    float tx = x - fx, tz = z - fz;
    tx = tx * tx * (3.f - 2.f * tx);
    tz = tz * tz * (3.f - 2.f * tz);
    const float a = lattice(ix, iz, seed), b = lattice(ix + 1, iz, seed);
    const float c = lattice(ix, iz + 1, seed), d = lattice(ix + 1, iz + 1, seed);
    return Mathf::LerpUnclamped(Mathf::LerpUnclamped(a, b, tx), Mathf::LerpUnclamped(c, d, tx), tz);
}

float smoothstep(float a, float b, float v) {
    // An empty or reversed range becomes a hard step at a, which also avoids dividing by zero when
    // a fade width is 0.
    if (b <= a) return v < a ? 0.f : 1.f;
    const float t = Mathf::Clamp01((v - a) / (b - a));
    return t * t * (3.f - 2.f * t);
}

// Distance to the nearest point of a segment on the ground plane, with its fraction. An
// open end goes on past its point (a road that carries on into the next chunk).
float segDistance(const Vector3& a, const Vector3& b, float x, float z, float* frac, bool openA = false,
                  bool openB = false) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len2 = dx * dx + dz * dz;
    // The projection onto the segment, as a fraction of its length. Two points that coincide would
    // divide by zero, so they count as the single point a.
    float f = len2 > 1e-12f ? ((x - a.x) * dx + (z - a.z) * dz) / len2 : 0.f;
    // Closed ends clamp the fraction to the segment; an open end lets it go below 0 or above 1,
    // and callers that interpolate with it then extrapolate.
    f = std::clamp(f, openA ? -std::numeric_limits<float>::infinity() : 0.f,
                   openB ? std::numeric_limits<float>::infinity() : 1.f);
    *frac = f;
    return std::hypot(a.x + dx * f - x, a.z + dz * f - z);
}

}  // namespace

float fbm(float x, float z, uint32_t seed, int octaves) {
    // Dividing by the summed amplitudes keeps the result in [-1, 1] whatever the octave count:
    // four octaves sum to 1 + 0.5 + 0.25 + 0.125 = 1.875. With no octaves it returns 0.
    float sum = 0.f, amp = 1.f, norm = 0.f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, z, seed + static_cast<uint32_t>(o) * 1013u);
        norm += amp;
        amp *= 0.5f;
        x = x * 2.03f + 17.1f;
        z = z * 2.03f - 9.7f;
    }
    return norm > 0.f ? sum / norm : 0.f;
}

TerrainSampler::TerrainSampler(const Chunk& chunk) : chunk_(&chunk), rivers_(riversOf(chunk)) {
    // Roads that end on the region's side go on in the neighbour: the ground beside the seam
    // follows them as if this chunk saw them carry on, as the neighbour does.
    auto onSide = [&](const Vector3& p) {
        const Rect& g = chunk.region;
        constexpr float eps = 0.5f;
        return std::fabs(p.x - g.minX) < eps || std::fabs(p.x - g.maxX) < eps || std::fabs(p.z - g.minZ) < eps ||
               std::fabs(p.z - g.maxZ) < eps;
    };
    for (const Road& r : chunk.roads) {
        const auto& p = r.centre.points;
        // An end needs two points to have a direction to go on in. The flags are indexed by road,
        // so one is pushed for each road, even an empty one.
        openStart_.push_back(p.size() >= 2 && onSide(p.front()));
        openEnd_.push_back(p.size() >= 2 && onSide(p.back()));
    }
    float widest = 0.f;
    for (const Road& r : chunk.roads) widest = std::max(widest, flatHalfWidth(r));
    // The farthest distance at which a road can still alter the ground: the widest level band plus
    // the blend. Segments are filed in cells by this reach, so it must be set before the index is
    // built.
    reach_ = widest + blend_;
    const Rect& g = chunk.region;
    nx_ = std::max(1, static_cast<int>(std::ceil(g.width() / cell_)));
    nz_ = std::max(1, static_cast<int>(std::ceil(g.depth() / cell_)));
    // Cap the grid so a huge region cannot ask for a huge index.
    if (static_cast<long long>(nx_) * nz_ > 1 << 20) {
        cell_ = std::max(g.width(), g.depth()) / 1024.f;
        nx_ = std::max(1, static_cast<int>(std::ceil(g.width() / cell_)));
        nz_ = std::max(1, static_cast<int>(std::ceil(g.depth() / cell_)));
    }
    const size_t cells = static_cast<size_t>(nx_) * static_cast<size_t>(nz_);
    // Counting pass of a two-pass index: counts are kept one place to the right, so that a running
    // sum turns them into start offsets. Cells holding 2, 0 and 3 segments give 0, 2, 0, 3 and
    // then 0, 2, 2, 5; the second cell spans 2 to 2 and is empty.
    std::vector<uint32_t> counts(cells + 1, 0);
    auto forCells = [&](const Vector3& a, const Vector3& b, auto&& fn) {
        // Files the segment under its bounding box grown by the reach. Some of those cells may be
        // too far away, which costs time but not accuracy, as queries measure the true distance.
        // The clamp puts segments beyond a side into the edge cells.
        const float x0 = std::min(a.x, b.x) - reach_ - g.minX, x1 = std::max(a.x, b.x) + reach_ - g.minX;
        const float z0 = std::min(a.z, b.z) - reach_ - g.minZ, z1 = std::max(a.z, b.z) + reach_ - g.minZ;
        const int cx0 = Mathf::Clamp(Mathf::FloorToInt(x0 / cell_), 0, nx_ - 1);
        const int cx1 = Mathf::Clamp(Mathf::FloorToInt(x1 / cell_), 0, nx_ - 1);
        const int cz0 = Mathf::Clamp(Mathf::FloorToInt(z0 / cell_), 0, nz_ - 1);
        const int cz1 = Mathf::Clamp(Mathf::FloorToInt(z1 / cell_), 0, nz_ - 1);
        for (int cz = cz0; cz <= cz1; ++cz)
            for (int cx = cx0; cx <= cx1; ++cx) fn(static_cast<size_t>(cz) * static_cast<size_t>(nx_) + static_cast<size_t>(cx));
    };
    // Seg stores the road in 16 bits, so the index stops at 65535 roads.
    const size_t roadCount = std::min<size_t>(chunk.roads.size(), 65535);
    for (size_t r = 0; r < roadCount; ++r) {
        const auto& p = chunk.roads[r].centre.points;
        for (size_t i = 0; i + 1 < p.size(); ++i) forCells(p[i], p[i + 1], [&](size_t c) { ++counts[c + 1]; });
    }
    for (size_t c = 0; c < cells; ++c) counts[c + 1] += counts[c];
    cellStart_ = counts;
    segs_.resize(cellStart_.back());
    // A write cursor for each cell, starting at its offset. The second pass walks the same
    // segments through the same forCells, so the cursors end exactly where the next cell begins.
    std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t r = 0; r < roadCount; ++r) {
        const auto& p = chunk.roads[r].centre.points;
        for (size_t i = 0; i + 1 < p.size(); ++i)
            forCells(p[i], p[i + 1], [&](size_t c) {
                segs_[fill[c]++] = Seg{static_cast<uint16_t>(r), static_cast<uint32_t>(i)};
            });
    }
}

float TerrainSampler::flatHalfWidth(const Road& r) const {
    // Wide enough that a terrain triangle touching the road's edge has all its
    // corners on level ground, so the grid never pokes through the asphalt.
    return r.halfWidth() + r.shoulder + chunk_->terrain.gridSpacing * 1.5f + 2.f;
}

float TerrainSampler::naturalHeight(float x, float z) const {
    const TerrainParams& t = chunk_->terrain;
    const Rect& g = chunk_->region;
    float h = t.baseHeight + t.hillAmplitude * fbm(x / t.hillScale, z / t.hillScale, t.seed);
    auto fade = [&](float edge, float distance) {
        // A NaN edge height means this side has no height to meet.
        if (std::isnan(edge)) return;
        // The weight is 1 on the side and beyond it, and 0 from edgeFade inwards. A later fade
        // pulls on the result of the earlier ones, so at a corner the south or north height wins.
        const float w = 1.f - smoothstep(0.f, t.edgeFade, distance);
        h = Mathf::LerpUnclamped(h, edge, w);
    };
    // Sides across x first, then across z, in the same order in every chunk, so
    // neighbours agree all along a shared side.
    fade(t.edgeWest, x - g.minX);
    fade(t.edgeEast, g.maxX - x);
    fade(t.edgeSouth, z - g.minZ);
    fade(t.edgeNorth, g.maxZ - z);
    if (t.hasWater) {
        // A beach rising 3 m per 100 m from the shore line, dropping 6 m per 100 m under water.
        const float zw = t.waterZAt(x, g);
        // Sea level plus 3 at 100 m inland, minus 6 at 100 m out, and a floor of 8 below from
        // about 133 m. The minimum taken next lets the beach lower hills but not raise ground
        // already below it.
        const float beach = z < zw ? t.seaLevel + (zw - z) * 0.03f : std::max(t.seaLevel - 8.f, t.seaLevel - (z - zw) * 0.06f);
        h = std::min(h, beach);
    }
    return h;
}

RoadHit TerrainSampler::nearestRoad(float x, float z) const {
    RoadHit best;
    const Rect& g = chunk_->region;
    const int cx = Mathf::FloorToInt((x - g.minX) / cell_), cz = Mathf::FloorToInt((z - g.minZ) / cell_);
    if (cx < 0 || cz < 0 || cx >= nx_ || cz >= nz_) {
        // Outside the region (a seam or beyond): fall back to the full search.
        RoadHit h = closestPointOnRoad(x, z);
        // A miss is a default RoadHit, whose distance is 0, so callers must test the hit before
        // reading its distance.
        return h.distance <= reach_ ? h : RoadHit{};
    }
    const size_t c = static_cast<size_t>(cz) * static_cast<size_t>(nx_) + static_cast<size_t>(cx);
    float bestD = reach_;
    for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
        const Seg& sg = segs_[k];
        const Road& r = chunk_->roads[sg.road];
        const auto& p = r.centre.points;
        float f = 0.f;
        const float d = segDistance(p[sg.index], p[sg.index + 1], x, z, &f);
        if (d < bestD || (best.road < 0 && d <= bestD)) {
            bestD = d;
            best.road = sg.road;
            best.s = r.centre.s[sg.index] + (r.centre.s[sg.index + 1] - r.centre.s[sg.index]) * f;
            best.distance = d;
            best.point = Vector3::LerpUnclamped(p[sg.index], p[sg.index + 1], f);
            Vector3 dir = p[sg.index + 1] - p[sg.index];
            dir.y = 0.f;
            best.tangent = dir.normalized();
        }
    }
    return best;
}

RoadHit TerrainSampler::closestPointOnRoad(float x, float z) const {
    RoadHit best;
    best.distance = std::numeric_limits<float>::infinity();
    for (size_t r = 0; r < chunk_->roads.size(); ++r) {
        const Road& road = chunk_->roads[r];
        float d = 0.f;
        const float s = road.centre.project(x, z, &d);
        if (d < best.distance) {
            best.road = static_cast<int>(r);
            best.s = s;
            best.distance = d;
            best.point = road.centre.at(s);
            best.tangent = road.centre.tangentAt(s);
        }
    }
    return best;
}

float TerrainSampler::heightAt(float x, float z) const {
    const float land = landHeightAt(x, z);
    if (rivers_.empty()) return land;
    const float cut = cutByRivers(rivers_, chunk_->terrain.seaLevel, x, z, land);
    if (cut >= land) return land;
    // On a bridge the road's height holds.
    const RoadHit h = nearestRoad(x, z);
    if (h && h.distance <= chunk_->roads[static_cast<size_t>(h.road)].halfWidth() + chunk_->roads[static_cast<size_t>(h.road)].shoulder + 1.f)
        return land;
    return cut;
}

float TerrainSampler::groundAt(float x, float z) const {
    const float land = landHeightAt(x, z);
    return rivers_.empty() ? land : cutByRivers(rivers_, chunk_->terrain.seaLevel, x, z, land);
}

float TerrainSampler::landHeightAt(float x, float z) const {
    const float natural = naturalHeight(x, z);
    if (chunk_->roads.empty()) return natural;
    const Rect& g = chunk_->region;
    int cx = Mathf::FloorToInt((x - g.minX) / cell_), cz = Mathf::FloorToInt((z - g.minZ) / cell_);
    // Just past the sides (where a seam's shading looks) the edge cells still hold the roads.
    if (g.contains(x, z, 0.5f * cell_)) {
        cx = std::clamp(cx, 0, nx_ - 1);
        cz = std::clamp(cz, 0, nz_ - 1);
    }
    if (cx < 0 || cz < 0 || cx >= nx_ || cz >= nz_) {
        const RoadHit h = nearestRoad(x, z);
        if (!h) return natural;
        const float flat = flatHalfWidth(chunk_->roads[static_cast<size_t>(h.road)]);
        return Mathf::LerpUnclamped(h.point.y, natural, smoothstep(flat, flat + blend_, h.distance));
    }
    // Per road: its nearest distance and height here.
    constexpr int kMax = 8;
    int ids[kMax];
    float dist[kMax], y[kMax];
    int n = 0;
    const size_t c = static_cast<size_t>(cz) * static_cast<size_t>(nx_) + static_cast<size_t>(cx);
    for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
        const Seg& sg = segs_[k];
        const auto& p = chunk_->roads[sg.road].centre.points;
        float f = 0.f;
        const float d = segDistance(p[sg.index], p[sg.index + 1], x, z, &f, sg.index == 0 && openStart_[sg.road],
                                    sg.index + 2 == p.size() && openEnd_[sg.road]);
        // One slot per road keeps that road's nearest segment, so a bend made of many short
        // segments weighs no more than one long one.
        int slot = -1;
        for (int i = 0; i < n; ++i)
            if (ids[i] == sg.road) slot = i;
        if (slot < 0) {
            if (n == kMax) continue;
            slot = n++;
            ids[slot] = sg.road;
            dist[slot] = std::numeric_limits<float>::infinity();
        }
        if (d < dist[slot]) {
            dist[slot] = d;
            // With an open end f may pass 0 or 1, and the height then goes on at the segment's own
            // slope.
            y[slot] = p[sg.index].y + (p[sg.index + 1].y - p[sg.index].y) * f;
        }
    }
    // On a road's level band the ground is that road; between bands the roads'
    // heights blend by closeness, then ease into the natural ground.
    int inside = -1;
    float insideD = std::numeric_limits<float>::infinity();
    float sumK = 0.f, sumKY = 0.f, maxW = 0.f;
    for (int i = 0; i < n; ++i) {
        const float flat = flatHalfWidth(chunk_->roads[static_cast<size_t>(ids[i])]);
        if (dist[i] <= flat) {
            if (dist[i] < insideD) {
                insideD = dist[i];
                inside = i;
            }
            continue;
        }
        const float w = 1.f - smoothstep(flat, flat + blend_, dist[i]);
        if (w <= 0.f) continue;
        // w / (1 - w) grows steeply as a band is neared, so a road's share takes over before its
        // level band begins and the height does not jump there. Weights 0.9 and 0.5 give 9 and 1:
        // with road heights 10 and 20 the blend is 11, and maxW then moves the natural ground 0.9
        // of the way to it. The floor of 1e-4 avoids a division by zero.
        const float k = w / std::max(1e-4f, 1.f - w);
        sumK += k;
        sumKY += k * y[i];
        maxW = std::max(maxW, w);
    }
    if (inside >= 0) return y[inside];
    if (sumK <= 0.f) return natural;
    return Mathf::LerpUnclamped(natural, sumKY / sumK, maxW);
}

float heightAt(const Chunk& chunk, float x, float z) { return TerrainSampler(chunk).heightAt(x, z); }

}  // namespace lj::content::world
