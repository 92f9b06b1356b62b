#pragma once
// CPU geometry of a chunk: plain vertex and index lists that the render layer
// turns into GL meshes and the physics layer into colliders. Nothing here
// touches the GPU, so it can be built and checked anywhere.
//
// Every mesh is in world coordinates with per-vertex colours. Each triangle
// (a, b, c) is wound so that cross(b - a, c - a) points along its outward normal;
// the renderer picks its front-face rule from that. Each mesh names the material
// it wants: "terrain", "road_asphalt", "road_junction", "road_shoulder", "road_marking",
// "road_bump", "building", "roof", "concrete", "tree", "palm", "ricefield", "sea", "sign".
#include "content/world/Junctions.h"
#include "content/world/Terrain.h"
#include "content/world/WorldData.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace lj::content::world {

// What the bus runs into among a mesh's objects: a box (a house, a sign) or an upright
// capsule (a trunk, a pole), static. Soft ones (wood) thud; the rest crash. Small
// things a bus flattens (bushes, tall grass) have none.
struct Solid {
    enum class Shape { Box, Capsule };
    Shape shape = Shape::Box;
    Vector3 centre;
    float yaw = 0.f;  // degrees about up
    Vector3 size;     // a box's full size; a capsule's radius in x and end-to-end height in y
    bool soft = false;

    static Solid box(const Vector3& centre, float yaw, const Vector3& size, bool soft = false) {
        return {Shape::Box, centre, yaw, size, soft};
    }
    // Upright, standing on `base`.
    static Solid capsule(const Vector3& base, float radius, float height, bool soft = false) {
        return {Shape::Capsule, base + Vector3(0.f, height * 0.5f, 0.f), 0.f, Vector3(radius, height, radius), soft};
    }
};

struct MeshData {
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    std::string material;
    std::vector<Solid> solids;  // the colliders of what the mesh shows; not split into tiles
    // Between which camera distances (metres) the mesh is drawn: a detailed version and a
    // cheap one of the same things share the view, the cheap one beyond the detail's reach.
    float drawnFrom = 0.f;
    float drawnTo = std::numeric_limits<float>::infinity();
    bool hasDrawBand() const { return drawnFrom > 0.f || drawnTo < std::numeric_limits<float>::infinity(); }
    // Where each object's triangles begin in `indices`, and the ground point (x, z) it
    // stands on: cut into tiles, an object goes whole to the tile under that point, so its
    // detailed and its cheap version always change together. Without pieces each triangle
    // goes by its own centre.
    struct Piece {
        uint32_t firstIndex = 0;
        Vector2 at;
    };
    std::vector<Piece> pieces;
    void beginPiece(const Vector3& at) { pieces.push_back({static_cast<uint32_t>(indices.size()), {at.x, at.z}}); }
    // Cut into tiles over this rectangle (the chunk's region, as the ground is) instead of
    // over the mesh's own bounds, so that two versions of the same things are cut along the
    // same lines, those of the ground's tiles.
    std::optional<Rect> tileGrid;

    size_t triangleCount() const { return indices.size() / 3; }
    bool empty() const { return indices.empty(); }
    uint32_t addVertex(const Vector3& p, const Vector3& n, const Vector2& uv, const Color& c);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    // A flat quad a-b-c-d facing `outward` (wound to suit, whatever the order given).
    void addQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& outward,
                 const Color& col, const Vector2& uv0 = {0, 0}, const Vector2& uv1 = {1, 1});
    void append(const MeshData& o);
};

// A city or town name board: its mesh is in ChunkGeometry::meshes ("sign"); the
// text goes on the board's front face, whose UVs span 0..1.
struct SignBoard {
    std::string text;
    Pose pose;
    Vector3 faceCentre;  // middle of the front face
    Vector2 faceSize;    // width, height in metres
    Color textColor = Color::white();
};

struct ChunkGeometry {
    std::vector<MeshData> meshes;  // non-empty meshes only
    std::vector<SignBoard> signs;
    size_t triangleCount() const;
    const MeshData* find(const std::string& material) const;
};

MeshData buildTerrainMesh(const TerrainSampler& terrain);
// Asphalt, shoulders and markings (dashed centre and lane lines, solid edge lines).
std::vector<MeshData> buildRoadMeshes(const TerrainSampler& terrain);
// Where roads meet: the corners between neighbouring arms filled to kerb curves (into
// `junction`, a mesh of its own) and the four-way junctions' stop lines and zebras.
void addJunctionSurfaces(const TerrainSampler& terrain, MeshData& junction, MeshData& marking);
// Whether paint of `road` at p would fall inside a four-way junction (short of the
// stop lines), where the road's own lines stop.
bool inJunctionPaintGap(const std::vector<Intersection>& junctions, const Road& road, const Vector3& p);
// Walls and roofs of the towns' houses; `footprints` (when given) receives each house's
// centre x, the radius of its footprint, and its centre z. Houses keep clear of the
// `reserved` footprints (the same form), where other buildings stand. Like the trees, the
// houses come twice: detailed up to kHouseDetailDistance and beyond it a cheap version,
// a box under the same roof shape in the same colours, without eaves, door, veranda or gate.
std::vector<MeshData> buildBuildings(const TerrainSampler& terrain, std::vector<Vector3>* footprints = nullptr,
                                     const std::vector<Vector3>* reserved = nullptr);
// Trees and palms of the chunk's scatter entries: each kind as a detailed mesh drawn up to
// kTreeDetailDistance and a low one (a fraction of the triangles, casting no shadow) beyond.
constexpr float kTreeDetailDistance = 160.f;
// The houses and the towns' other buildings change version where the trees do, so that a
// street seen from afar is all of one kind.
constexpr float kHouseDetailDistance = kTreeDetailDistance;
// The detailed version is drawn this much beyond where the cheap one begins. The renderers
// measure the distance to their own tile's box, and a cheap tile's box can reach a little
// past its detailed one's (the cheap crowns are not all inside the lumpy ones): without the
// overlap a tile could be drawn in neither version for a few metres of the drive.
constexpr float kVersionOverlap = 6.f;
// How far a cheap version stays inside its detailed one, so that where both are drawn for a
// moment the detailed faces win the depth test instead of flickering against them.
constexpr float kCheapInset = 0.04f;
std::vector<MeshData> buildVegetation(const TerrainSampler& terrain);
MeshData buildRiceFields(const TerrainSampler& terrain);
// The farmers' huts (gubuk) standing on the bunds among the paddies: a few in every rice
// field, placed from its seed clear of the roads, each a platform on stilts under a thatch
// or tin roof ("hut"), with a soft collider over its posts and platform.
MeshData buildFarmHuts(const TerrainSampler& terrain);
// The sea's surface north of the shore line; empty inland.
MeshData buildSea(const TerrainSampler& terrain);
// How wide a sign's board (or post) stands, across its face.
float boardWidth(const Sign& sign);
// Name boards, direction signs and kilometre posts of the chunk's signs.
MeshData buildSigns(const TerrainSampler& terrain, std::vector<SignBoard>* boards);
// Low humps across the roads in towns ("road_bump"), driven over like the asphalt.
MeshData buildSpeedBumps(const TerrainSampler& terrain);

// Everything above for one chunk.
ChunkGeometry buildChunkGeometry(const Chunk& chunk);

// The mesh cut into square tiles of `tile` metres on the ground (each triangle goes to
// the tile under its centre), so that the frustum and the draw distance can skip what
// is out of sight. A vertex on a cut is copied into both tiles, so the picture is the
// same. A mesh within one tile comes back whole; empty tiles are left out.
std::vector<MeshData> splitIntoTiles(const MeshData& mesh, float tile);

}  // namespace lj::content::world
