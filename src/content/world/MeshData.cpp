// The mesh data the world builders fill, and its cutting into tiles for culling.
#include "content/world/WorldMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lj::content::world {

// Pushes to all four arrays at once, so that one index serves position, normal, uv and colour.
uint32_t MeshData::addVertex(const Vector3& p, const Vector3& n, const Vector2& uv, const Color& c) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    colors.push_back(c);
    return static_cast<uint32_t>(positions.size() - 1);
}

void MeshData::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

// The normal comes from a, b and c alone, so d should lie in their plane. `outward` need only
// point roughly to the visible side: it chooses the sign of the normal, and the winding follows.
void MeshData::addQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& outward,
                       const Color& col, const Vector2& uv0, const Vector2& uv1) {
    Vector3 n = Vector3::Cross(b - a, c - a).normalized();
    const bool flip = Vector3::Dot(n, outward) < 0.f;
    if (flip) n = -n;
    // When a, b and c lie on one line the cross product is zero and has no direction, so `outward`
    // stands in for it.
    if (n.sqrMagnitude() == 0.f) n = outward.normalized();
    const uint32_t ia = addVertex(a, n, {uv0.x, uv0.y}, col);
    const uint32_t ib = addVertex(b, n, {uv0.x, uv1.y}, col);
    const uint32_t ic = addVertex(c, n, {uv1.x, uv1.y}, col);
    const uint32_t id = addVertex(d, n, {uv1.x, uv0.y}, col);
    // Reversed order a, d, c, b, so that the winding agrees with the negated normal.
    if (flip) {
        addTriangle(ia, id, ic);
        addTriangle(ia, ic, ib);
    } else {
        addTriangle(ia, ib, ic);
        addTriangle(ia, ic, id);
    }
}

void MeshData::append(const MeshData& o) {
    // Taken before anything is added, because the old sizes are the offsets for what comes in.
    // With 10 vertices here, index 2 of `o` becomes 12.
    const uint32_t base = static_cast<uint32_t>(positions.size());
    const uint32_t firstIndex = static_cast<uint32_t>(indices.size());
    for (const Piece& p : o.pieces) pieces.push_back({firstIndex + p.firstIndex, p.at});
    positions.insert(positions.end(), o.positions.begin(), o.positions.end());
    normals.insert(normals.end(), o.normals.begin(), o.normals.end());
    uvs.insert(uvs.end(), o.uvs.begin(), o.uvs.end());
    colors.insert(colors.end(), o.colors.begin(), o.colors.end());
    for (uint32_t i : o.indices) indices.push_back(base + i);
    solids.insert(solids.end(), o.solids.begin(), o.solids.end());
}

size_t ChunkGeometry::triangleCount() const {
    size_t n = 0;
    for (const MeshData& m : meshes) n += m.triangleCount();
    return n;
}

const MeshData* ChunkGeometry::find(const std::string& material) const {
    for (const MeshData& m : meshes)
        if (m.material == material) return &m;
    return nullptr;
}

// Each kept triangle goes whole to one tile, so a tile's geometry may reach over its border. Tiles
// come out row by row along x, and empty ones are left out.
std::vector<MeshData> splitIntoTiles(const MeshData& m, float tile) {
    std::vector<MeshData> out;
    if (m.empty()) return out;
    float minX = std::numeric_limits<float>::max(), minZ = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxZ = maxX;
    for (const Vector3& p : m.positions) {
        // The running bound is the first argument, so a NaN coordinate fails the comparison and
        // leaves it unchanged.
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    // On a given rectangle the tiles share it evenly; what lies outside it goes to the
    // nearest row or column.
    const bool grid = m.tileGrid && std::isfinite(m.tileGrid->width()) && std::isfinite(m.tileGrid->depth()) &&
                      m.tileGrid->width() > 0.f && m.tileGrid->depth() > 0.f;
    // Bounds that do not depend on the vertices give the same cuts to every mesh with this
    // rectangle and tile size.
    if (grid) {
        minX = m.tileGrid->minX;
        minZ = m.tileGrid->minZ;
        maxX = m.tileGrid->maxX;
        maxZ = m.tileGrid->maxZ;
    }
    // Bounded, so a stray vertex far away cannot ask for millions of tiles.
    constexpr int kMaxSide = 64;
    const bool usable = std::isfinite(tile) && tile > 0.f && std::isfinite(maxX - minX) && std::isfinite(maxZ - minZ);
    // A span of 250 with tile 100 gives 3 columns, each 83.3 wide, as sx shares the span evenly. A
    // zero span still gets one column.
    const int nx = usable ? std::clamp(static_cast<int>(std::ceil((maxX - minX) / tile)), 1, kMaxSide) : 1;
    const int nz = usable ? std::clamp(static_cast<int>(std::ceil((maxZ - minZ) / tile)), 1, kMaxSide) : 1;
    if (nx * nz == 1) {
        out.push_back(m);
        return out;
    }
    const float sx = (maxX - minX) / static_cast<float>(nx), sz = (maxZ - minZ) / static_cast<float>(nz);
    const size_t tris = m.triangleCount(), cells = static_cast<size_t>(nx) * static_cast<size_t>(nz);
    const size_t nv = m.positions.size();
    constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    // Triangles sorted by tile (a counting sort keeps each tile's triangles in order);
    // one that names a vertex the mesh does not have is dropped.
    // A triangle of a piece goes by the piece's point (the pieces in the order of their
    // first triangles); any other by its centre.
    std::vector<uint32_t> cellOf(tris, kNone), pieceOf(m.pieces.empty() ? 0 : tris, kNone), start(cells + 1, 0);
    size_t piece = 0;
    // Here `piece` counts the pieces begun by triangle t, so piece - 1 is the current one and 0
    // means none yet. With pieces starting at indices 0 and 6, triangle 1 (index 3) belongs to the
    // first and triangle 2 to the second.
    for (size_t t = 0; t < tris; ++t) {
        while (piece < m.pieces.size() && m.pieces[piece].firstIndex <= 3 * t) ++piece;
        if (m.indices[3 * t] >= nv || m.indices[3 * t + 1] >= nv || m.indices[3 * t + 2] >= nv) continue;
        float cx, cz;
        if (piece > 0 && std::isfinite(m.pieces[piece - 1].at.x) && std::isfinite(m.pieces[piece - 1].at.y)) {
            pieceOf[t] = static_cast<uint32_t>(piece - 1);
            cx = m.pieces[piece - 1].at.x;
            cz = m.pieces[piece - 1].at.y;
        } else {
            const Vector3& a = m.positions[m.indices[3 * t]];
            const Vector3& b = m.positions[m.indices[3 * t + 1]];
            const Vector3& c = m.positions[m.indices[3 * t + 2]];
            cx = (a.x + b.x + c.x) / 3.f;
            cz = (a.z + b.z + c.z) / 3.f;
        }
        // A point that is not a number (or too far to count) goes to the first tile rather
        // than through a conversion that has no result.
        auto cell = [](float v, float lo, float size, int n) {
            const float f = (v - lo) / size;
            // The upper clamp puts a point on the far edge in the last tile: with n = 3, f = 3
            // becomes 2. An axis of zero width divides by zero, which is not finite and gives 0.
            return std::isfinite(f) ? std::clamp(static_cast<int>(std::clamp(f, 0.f, static_cast<float>(n - 1))), 0, n - 1) : 0;
        };
        const int i = cell(cx, minX, sx, nx), j = cell(cz, minZ, sz, nz);
        cellOf[t] = static_cast<uint32_t>(j * nx + i);
        // Counted one place up, so that the running sums below turn counts into starts: tiles with
        // 2, 0 and 3 triangles give 0, 2, 2, 5.
        ++start[cellOf[t] + 1];
    }
    for (size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
    // start.back() counts the placed triangles only, so dropped ones have no slot in `order`.
    // `fill` is a moving copy, as `start` is still needed for the tiles' ranges.
    std::vector<uint32_t> order(start.back()), fill(start.begin(), start.end() - 1);
    for (size_t t = 0; t < tris; ++t)
        if (cellOf[t] != kNone) order[fill[cellOf[t]]++] = static_cast<uint32_t>(t);

    // An array whose length differs from the vertex count is left out of the tiles, since v could
    // not index it.
    const bool normals = m.normals.size() == nv, uvs = m.uvs.size() == nv, colors = m.colors.size() == nv;
    // `remap` holds old-to-new vertex numbers for the current tile. A vertex used by two tiles is
    // copied into both.
    std::vector<uint32_t> remap(nv, kNone), touched;
    for (size_t c = 0; c < cells; ++c) {
        if (start[c] == start[c + 1]) continue;
        MeshData t;
        t.material = m.material;
        t.drawnFrom = m.drawnFrom;
        t.drawnTo = m.drawnTo;
        t.tileGrid = m.tileGrid;
        uint32_t lastPiece = kNone;
        for (uint32_t k = start[c]; k < start[c + 1]; ++k) {
            // The tile keeps its share of the pieces, in order.
            if (!pieceOf.empty() && pieceOf[order[k]] != lastPiece) {
                lastPiece = pieceOf[order[k]];
                if (lastPiece != kNone) t.pieces.push_back({static_cast<uint32_t>(t.indices.size()), m.pieces[lastPiece].at});
            }
            for (int corner = 0; corner < 3; ++corner) {
                const uint32_t v = m.indices[3 * static_cast<size_t>(order[k]) + static_cast<size_t>(corner)];
                if (remap[v] == kNone) {
                    remap[v] = static_cast<uint32_t>(t.positions.size());
                    touched.push_back(v);
                    t.positions.push_back(m.positions[v]);
                    if (normals) t.normals.push_back(m.normals[v]);
                    if (uvs) t.uvs.push_back(m.uvs[v]);
                    if (colors) t.colors.push_back(m.colors[v]);
                }
                t.indices.push_back(remap[v]);
            }
        }
        // Resetting only what this tile used keeps the cost to its own vertices instead of nv for
        // each tile.
        for (uint32_t v : touched) remap[v] = kNone;
        touched.clear();
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace lj::content::world
