#pragma once
// Meshes: vertex data on the CPU, uploaded to the GPU when first drawn after a change.
//
// Winding: a triangle is seen from its front when cross(b - a, c - a) points toward the
// viewer (clockwise on screen in the engine's left-handed world).
#include "platform/math/Math.h"
#include "platform/render/Bounds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lj {

class Mesh {
public:
    struct SubMesh {
        uint32_t start = 0;  // first index
        uint32_t count = 0;  // number of indices
    };

    Mesh() = default;
    explicit Mesh(std::string n) : name(std::move(n)) {}
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;          // empty: white
    std::vector<uint32_t> triangles;    // three indices per triangle
    std::vector<SubMesh> subMeshes;     // empty: one sub-mesh of every index

    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    void RecalculateNormals();
    // Call after editing the arrays: bounds are recomputed and the GPU copy refreshed.
    void UploadMeshData() { RecalculateBounds(); ++version_; }
    void Clear();
    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh subMesh(int i) const;

    // Appends another mesh, moved by `m` (normals turned with it), as part of the last sub-mesh.
    void Append(const Mesh& other, const glm::mat4& m = glm::mat4(1.f));

    // GPU side (renderer only). Returns false when there is nothing to draw.
    bool bind();
    // Hands the data to the GPU now (on the thread that holds the GL context) rather than
    // at the first draw, so a builder can spread the uploads of many meshes over frames
    // before they are first seen. Nothing without GL.
    void uploadNow();
    // Points the per-instance attributes (locations 4..10) at `offset` in `buffer`; the
    // mesh must be bound.
    void setInstanceData(unsigned buffer, size_t offset);
    unsigned version() const { return version_; }

private:
    Bounds bounds_;
    unsigned version_ = 1;
    unsigned uploaded_ = 0;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    unsigned glGen_ = 0;
    size_t vboBytes_ = 0, iboBytes_ = 0;
};

// Procedural meshes. Every builder returns a finished mesh (normals, uvs, bounds).
namespace MeshBuilder {
// A box of `size` centred on the origin; uvs span each face, or repeat every `uvMetres`
// when that is above 0 (facades that keep their window size on any building).
std::shared_ptr<Mesh> Box(const Vector3& size = Vector3::one(), float uvMetres = 0.f);
// An upright cylinder of `radius` and `height` centred on the origin, with caps.
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.f, int segments = 16);
// A flat rectangle in the XZ plane facing up, `width` along X and `length` along Z,
// split into `cellsX` × `cellsZ` cells; uvs repeat `uvRepeat` times over it.
std::shared_ptr<Mesh> Plane(float width = 10.f, float length = 10.f, int cellsX = 1, int cellsZ = 1,
                            float uvRepeat = 1.f);
// A quad in the XY plane facing -Z (toward a camera looking down +Z), centred.
std::shared_ptr<Mesh> Quad(float width = 1.f, float height = 1.f);
// A road strip of `width` along a centre line (points on the ground); v runs along the
// road in metres / `uvMetres`, u across it 0..1. Points closer than 1 cm are skipped.
std::shared_ptr<Mesh> RoadStrip(const std::vector<Vector3>& centre, float width, float uvMetres = 10.f);
// A terrain grid of (nx + 1) × (nz + 1) heights (row-major, x fastest) with `cell` metres
// between posts, its corner at the origin; a height array of the wrong size gives a flat grid.
std::shared_ptr<Mesh> TerrainGrid(int nx, int nz, float cell, const std::vector<float>& heights,
                                  float uvMetres = 10.f);
// A sphere of `radius` (UV sphere).
std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16, int rings = 8);
}  // namespace MeshBuilder

}  // namespace lj
