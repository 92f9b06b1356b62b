/*
 * Holds a mesh's vertex and index arrays in main memory and mirrors them into OpenGL buffers when
 * the mesh is bound. Callers or the builders at the end fill the arrays and call UploadMeshData;
 * bind() later compares versions and packs the arrays into one interleaved buffer if they differ.
 * Normals, UVs and colours may be shorter than the vertices, and the gaps are filled with
 * defaults. For instanced draws bind() comes first, then setInstanceData(), since the latter
 * changes whichever vertex array is bound.
 */
#include "platform/render/Mesh.h"

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/render/Gl.h"

#include <cmath>
#include <cstring>

namespace lj {

namespace {
// One vertex as the GPU reads it: position at byte 0, normal at 12, UV at 24, colour at 32. The
// attribute pointers in bind() take their offsets from here, so a new field needs an attribute
// there as well.
struct GpuVertex {
    float p[3];
    float n[3];
    float t[2];
    uint8_t c[4];
};
// 12 + 12 + 8 + 4 bytes with no padding.
static_assert(sizeof(GpuVertex) == 36);

// Clamps first, because converting an out-of-range float to a byte is undefined; the added half
// rounds to nearest, so 0.5 gives 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.f + 0.5f); }
}  // namespace

// GL names belong to the context generation that made them. After a new context the same numbers
// may name other objects, so they are deleted only while the generations match.
Mesh::~Mesh() {
    if (vao_ && gl::available() && glGen_ == gl::generation()) {
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }
}

// Keeps the GL objects: bind() refuses an empty mesh, and a later refill can use the same buffers.
void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
    subMeshes.clear();
    UploadMeshData();
}

// Without sub-meshes the whole index array counts as one. A bad index gives an empty range, so
// nothing is drawn for it.
Mesh::SubMesh Mesh::subMesh(int i) const {
    if (subMeshes.empty()) return {0, static_cast<uint32_t>(triangles.size())};
    if (!LJ_CHECK(i >= 0 && i < static_cast<int>(subMeshes.size()), "sub-mesh {} of {} in mesh '{}'", i,
                  subMeshes.size(), name))
        return {0, 0};
    SubMesh s = subMeshes[static_cast<size_t>(i)];
    // A sub-mesh past the index array draws only what exists.
    if (s.start > triangles.size()) s.start = static_cast<uint32_t>(triangles.size());
    // Subtracting from the size, instead of adding start and count, cannot overflow. With 120
    // indices, start 90 and count 60, the count becomes 30.
    if (s.count > triangles.size() - s.start) s.count = static_cast<uint32_t>(triangles.size() - s.start);
    return s;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starts from a real vertex, not zero, so the box of a mesh far from the origin does not
    // stretch back to it.
    glm::vec3 lo = vertices[0], hi = vertices[0];
    for (const Vector3& v : vertices) {
        lo = glm::min(lo, glm::vec3(v));
        hi = glm::max(hi, glm::vec3(v));
    }
    bounds_.SetMinMax(lo, hi);
}

// Rebuilds every normal from the triangles that share the vertex, replacing what was there.
// Triangles with an index past the vertices are left out.
void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Left unnormalised on purpose: its length is twice the triangle's area, so large faces
        // weigh more in the sum than slivers.
        Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] = normals[a] + n;
        normals[b] = normals[b] + n;
        normals[c] = normals[c] + n;
    }
    for (Vector3& n : normals) {
        n = n.normalized();
        // A vertex used by no triangle, or whose faces cancel out, has no direction of its own; up
        // keeps the normal at unit length.
        if (n.sqrMagnitude() == 0.f) n = Vector3::up();
    }
}

// Adds a copy of the other mesh, moved by m, after this one's data. The optional arrays are first
// padded to the vertex count, or the new entries would land on old vertices.
void Mesh::Append(const Mesh& o, const glm::mat4& m) {
    uint32_t base = static_cast<uint32_t>(vertices.size());
    // The inverse transpose keeps normals square to their surface under uneven scale: with x
    // doubled, (1, 1, 0) becomes (0.5, 1, 0) before normalising, where m itself would give (2, 1,
    // 0).
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    bool haveColors = !colors.empty() || !o.colors.empty();
    if (haveColors && colors.size() < vertices.size()) colors.resize(vertices.size(), Color::white());
    normals.resize(vertices.size(), Vector3::up());
    uv.resize(vertices.size(), Vector2::zero());
    for (size_t i = 0; i < o.vertices.size(); ++i) {
        vertices.push_back(Vector3(glm::vec3(m * glm::vec4(glm::vec3(o.vertices[i]), 1.f))));
        normals.push_back(i < o.normals.size() ? Vector3(glm::normalize(nm * glm::vec3(o.normals[i]))) : Vector3::up());
        uv.push_back(i < o.uv.size() ? o.uv[i] : Vector2::zero());
        if (haveColors) colors.push_back(i < o.colors.size() ? o.colors[i] : Color::white());
    }
    // A mirroring matrix turns the faces round; swap two corners to keep them facing out.
    bool flip = glm::determinant(glm::mat3(m)) < 0.f;
    // Indices are shifted past the vertices already here: with base 10, the triangle 0 1 2 becomes
    // 10 11 12, or 10 12 11 when mirrored. One or two leftover indices at the end are dropped.
    for (size_t i = 0; i + 2 < o.triangles.size(); i += 3) {
        triangles.push_back(base + o.triangles[i]);
        triangles.push_back(base + o.triangles[i + (flip ? 2 : 1)]);
        triangles.push_back(base + o.triangles[i + (flip ? 1 : 2)]);
    }
    // Stretches the last sub-mesh to the new end of the index array; otherwise the added triangles
    // would lie outside every range.
    if (!subMeshes.empty()) subMeshes.back().count = static_cast<uint32_t>(triangles.size()) - subMeshes.back().start;
    UploadMeshData();
}

// Makes the mesh ready to draw, creating and filling GL objects as needed. On true its vertex
// array is left bound for the draw; false means there is no GL or nothing to draw, and no binding
// was changed.
bool Mesh::bind() {
    if (!gl::available() || triangles.empty() || vertices.empty()) return false;
    // The context was made anew, so the old names mean nothing. They are forgotten without being
    // deleted, and the sizes and uploaded version go back to zero to force new objects and a full
    // upload.
    if (glGen_ != gl::generation()) {
        vao_ = vbo_ = ibo_ = 0;
        vboBytes_ = iboBytes_ = 0;
        uploaded_ = 0;
        glGen_ = gl::generation();
    }
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        // The vertex array must be bound before the index buffer, as it records that binding. Each
        // attribute pointer likewise records the buffer then bound to GL_ARRAY_BUFFER, which is
        // why vbo_ is bound ahead of them.
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, p)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, n)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, t)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, c)));
        // The per-instance attributes are on and step once per instance for good: the
        // vertex array keeps that, so a draw only points them at its run.
        for (GLuint k = 4; k <= 10; ++k) {
            glEnableVertexAttribArray(k);
            glVertexAttribDivisor(k, 1);
        }
    } else {
        glBindVertexArray(vao_);
    }
    // Edits to the public arrays are not noticed by themselves: until version_ changes, the GPU
    // goes on drawing the old data.
    if (uploaded_ != version_) {
        uploaded_ = version_;
        // Scratch kept between uploads (the render thread's only): a mesh rebuilt every
        // frame, like particles, then uploads without touching the heap.
        static std::vector<GpuVertex> data;
        static std::vector<uint32_t> idx;
        data.resize(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            GpuVertex& g = data[i];
            // Copies x, y and z in one go, which relies on Vector3 holding them as three floats in
            // a row.
            std::memcpy(g.p, &vertices[i].x, sizeof g.p);
            Vector3 n = i < normals.size() ? normals[i] : Vector3::up();
            std::memcpy(g.n, &n.x, sizeof g.n);
            Vector2 t = i < uv.size() ? uv[i] : Vector2::zero();
            g.t[0] = t.x;
            g.t[1] = t.y;
            Color c = i < colors.size() ? colors[i] : Color::white();
            g.c[0] = toByte(c.r);
            g.c[1] = toByte(c.g);
            g.c[2] = toByte(c.b);
            g.c[3] = toByte(c.a);
        }
        // Indices that point past the vertices would read out of bounds on the GPU.
        idx.assign(triangles.begin(), triangles.end());
        uint32_t n = static_cast<uint32_t>(vertices.size());
        bool bad = false;
        for (uint32_t& i : idx)
            if (i >= n) {
                i = 0;
                bad = true;
            }
        if (bad) Debug::LogWarning("Mesh '{}' has indices past its {} vertices; they draw as vertex 0", name, n);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        size_t vb = data.size() * sizeof(GpuVertex), ib = idx.size() * sizeof(uint32_t);
        // Storage grows but does not shrink. A smaller mesh overwrites the front of the buffer and
        // leaves stale bytes behind, which its own indices do not reach.
        if (vb > vboBytes_) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vb), data.data(), GL_DYNAMIC_DRAW);
            vboBytes_ = vb;
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), data.data());
        }
        // This target belongs to the vertex array bound above, so ibo_ needs no binding of its own
        // here.
        if (ib > iboBytes_) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ib), idx.data(), GL_DYNAMIC_DRAW);
            iboBytes_ = ib;
        } else {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), idx.data());
        }
    }
    return true;
}

// Uploads ahead of the first draw, then unbinds, so that a later index buffer binding cannot
// change this mesh's vertex array.
void Mesh::uploadNow() {
    if (bind()) glBindVertexArray(0);
}

// Points attributes 4 to 10 at a run of instances starting at the byte offset. Call it after
// bind(), as it writes into the bound vertex array; it leaves the given buffer on GL_ARRAY_BUFFER.
void Mesh::setInstanceData(unsigned buffer, size_t offset) {
    // 25 floats make 100 bytes per instance. The mat4 fills attributes 4 to 7, a column each, and
    // the mat3 starts at float 16, byte 64, for attributes 8 to 10.
    constexpr GLsizei stride = 25 * sizeof(float);  // mat4 then mat3
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (GLuint k = 0; k < 4; ++k)
        glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset + k * 4 * sizeof(float)));
    for (GLuint k = 0; k < 3; ++k)
        glVertexAttribPointer(8 + k, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset + (16 + k * 3) * sizeof(float)));
}

// ------------------------------------------------------------------ builders

namespace {
// Adds a quad a, b, c, d (in order round its edge) facing along n, whatever order the
// corners were given in.
void addQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, const Vector3& n, Vector2 ua, Vector2 ub,
             Vector2 uc, Vector2 ud) {
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c, d});
    m.normals.insert(m.normals.end(), {n, n, n, n});
    m.uv.insert(m.uv.end(), {ua, ub, uc, ud});
    // The cross product shows which way a, b, c wind; if it points against n, both triangles swap
    // their last two corners.
    bool ok = Vector3::Dot(Vector3::Cross(b - a, c - a), n) > 0.f;
    if (ok)
        m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
        m.triangles.insert(m.triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

void finish(Mesh& m) {
    m.UploadMeshData();
}
}  // namespace

namespace MeshBuilder {

std::shared_ptr<Mesh> Box(const Vector3& size, float uvMetres) {
    auto m = std::make_shared<Mesh>("Box");
    Vector3 h = size * 0.5f;
    // The outward normal and the two directions along the face, in which the texture's u and v
    // run.
    struct Face {
        Vector3 n, u, v;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        Vector3 c = f.n * h;
        // The dot product picks the half size along the face's axis. For size (2, 4, 6) the +X
        // face has its centre at (1, 0, 0), uu = (0, 0, 3) and vv = (0, 2, 0).
        Vector3 uu = f.u * Vector3::Dot(glm::abs(glm::vec3(f.u)), glm::vec3(h));
        Vector3 vv = f.v * Vector3::Dot(glm::abs(glm::vec3(f.v)), glm::vec3(h));
        float su = 1.f, sv = 1.f;
        // The texture repeats once per uvMetres: a 6 by 4 face at 2 gives 3 by 2 repeats. At zero
        // or less it is stretched once over each face.
        if (uvMetres > 0.f) {
            su = 2.f * uu.magnitude() / uvMetres;
            sv = 2.f * vv.magnitude() / uvMetres;
        }
        addQuad(*m, c - uu - vv, c + uu - vv, c + uu + vv, c - uu + vv, f.n, {0, 0}, {su, 0}, {su, sv}, {0, sv});
    }
    finish(*m);
    return m;
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>("Cylinder");
    // Three is the least that works: with two, d0 and d1 would be opposite and their sum, used for
    // the winding test below, would vanish.
    segments = Mathf::Clamp(segments, 3, 256);
    float hh = height * 0.5f;
    for (int i = 0; i < segments; ++i) {
        float a0 = 2.f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        float a1 = 2.f * Mathf::PI * static_cast<float>(i + 1) / static_cast<float>(segments);
        Vector3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
        float u0 = static_cast<float>(i) / static_cast<float>(segments);
        float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        uint32_t base = static_cast<uint32_t>(m->vertices.size());
        Vector3 p[4] = {d0 * radius + Vector3(0, -hh, 0), d1 * radius + Vector3(0, -hh, 0),
                        d1 * radius + Vector3(0, hh, 0), d0 * radius + Vector3(0, hh, 0)};
        // Each segment has its own four side vertices. Neighbours share the radial normals, so the
        // side shades as round, while u can end at 1 on the seam instead of jumping back to 0.
        m->vertices.insert(m->vertices.end(), {p[0], p[1], p[2], p[3]});
        m->normals.insert(m->normals.end(), {d0, d1, d1, d0});
        m->uv.insert(m->uv.end(), {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}});
        Vector3 mid = (d0 + d1).normalized();
        bool ok = Vector3::Dot(Vector3::Cross(p[1] - p[0], p[2] - p[0]), mid) > 0.f;
        if (ok)
            m->triangles.insert(m->triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else
            m->triangles.insert(m->triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        // Caps: a fan triangle per segment.
        for (int cap = 0; cap < 2; ++cap) {
            float y = cap ? hh : -hh;
            Vector3 n = cap ? Vector3::up() : Vector3::down();
            uint32_t b = static_cast<uint32_t>(m->vertices.size());
            Vector3 q0(0, y, 0), q1 = d0 * radius + Vector3(0, y, 0), q2 = d1 * radius + Vector3(0, y, 0);
            // The caps cannot reuse the side's vertices, as their normals point straight up or
            // down. Their UVs cut a circle of radius 0.5 from the middle of the texture.
            m->vertices.insert(m->vertices.end(), {q0, q1, q2});
            m->normals.insert(m->normals.end(), {n, n, n});
            m->uv.insert(m->uv.end(), {{0.5f, 0.5f}, {0.5f + d0.x * 0.5f, 0.5f + d0.z * 0.5f}, {0.5f + d1.x * 0.5f, 0.5f + d1.z * 0.5f}});
            if (Vector3::Dot(Vector3::Cross(q1 - q0, q2 - q0), n) > 0.f)
                m->triangles.insert(m->triangles.end(), {b, b + 1, b + 2});
            else
                m->triangles.insert(m->triangles.end(), {b, b + 2, b + 1});
        }
    }
    finish(*m);
    return m;
}

std::shared_ptr<Mesh> Plane(float width, float length, int cellsX, int cellsZ, float uvRepeat) {
    auto m = std::make_shared<Mesh>("Plane");
    // At least one cell, since the counts are divisors below.
    cellsX = Mathf::Clamp(cellsX, 1, 1024);
    cellsZ = Mathf::Clamp(cellsZ, 1, 1024);
    for (int z = 0; z <= cellsZ; ++z)
        for (int x = 0; x <= cellsX; ++x) {
            float fx = static_cast<float>(x) / static_cast<float>(cellsX);
            float fz = static_cast<float>(z) / static_cast<float>(cellsZ);
            m->vertices.push_back({(fx - 0.5f) * width, 0.f, (fz - 0.5f) * length});
            m->normals.push_back(Vector3::up());
            m->uv.push_back({fx * uvRepeat, fz * uvRepeat});
        }
    uint32_t row = static_cast<uint32_t>(cellsX + 1);
    for (uint32_t z = 0; z < static_cast<uint32_t>(cellsZ); ++z)
        for (uint32_t x = 0; x < static_cast<uint32_t>(cellsX); ++x) {
            // Corners in order round the cell, with row vertices per line. With 2 cells in x, row
            // is 3, and the cell at x 1, z 0 has a 1, b 2, c 5, d 4.
            uint32_t a = z * row + x, b = a + 1, c = a + row + 1, d = a + row;
            // cross((d - a), (c - a)) is up for x right, z forward.
            m->triangles.insert(m->triangles.end(), {a, d, c, a, c, b});
        }
    finish(*m);
    return m;
}

std::shared_ptr<Mesh> Quad(float width, float height) {
    auto m = std::make_shared<Mesh>("Quad");
    float w = width * 0.5f, h = height * 0.5f;
    addQuad(*m, {-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}, Vector3::back(), {0, 0}, {1, 0}, {1, 1}, {0, 1});
    finish(*m);
    return m;
}

// Lays a flat-shaded ribbon along the centre line, two vertices per point: left at even indices,
// right at odd ones.
std::shared_ptr<Mesh> RoadStrip(const std::vector<Vector3>& centre, float width, float uvMetres) {
    auto m = std::make_shared<Mesh>("Road");
    std::vector<Vector3> pts;
    // Points that are not finite, or within 0.01 of the last one kept, are dropped, since they
    // give no usable direction. Fewer than two left makes an empty mesh.
    for (const Vector3& p : centre)
        if (p.isFinite() && (pts.empty() || Vector3::Distance(pts.back(), p) > 0.01f)) pts.push_back(p);
    if (pts.size() < 2) {
        finish(*m);
        return m;
    }
    // Written this way round so that NaN also takes the default.
    if (!(uvMetres > 0.f)) uvMetres = 10.f;
    float along = 0.f;
    for (size_t i = 0; i < pts.size(); ++i) {
        Vector3 dir = i + 1 < pts.size() ? pts[i + 1] - pts[i] : pts[i] - pts[i - 1];
        // Inner points take the direction from the point before to the point after, so both
        // segments meet on one shared edge; the ends have a single neighbour to go by.
        if (i > 0 && i + 1 < pts.size()) dir = pts[i + 1] - pts[i - 1];
        // Flattened so the road does not bank on a slope. A vertical step then has no direction
        // left and falls back to forward.
        dir.y = 0.f;
        dir = dir.normalized();
        if (dir.sqrMagnitude() == 0.f) dir = Vector3::forward();
        Vector3 side = Vector3::Cross(Vector3::up(), dir).normalized() * (width * 0.5f);
        if (i > 0) along += Vector3::Distance(pts[i], pts[i - 1]);
        m->vertices.push_back(pts[i] - side);
        m->vertices.push_back(pts[i] + side);
        m->normals.push_back(Vector3::up());
        m->normals.push_back(Vector3::up());
        m->uv.push_back({0.f, along / uvMetres});
        m->uv.push_back({1.f, along / uvMetres});
    }
    for (uint32_t i = 0; i + 1 < pts.size(); ++i) {
        uint32_t l0 = 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        // Checked for each segment, because in a tight bend the inner edge can run backwards and
        // turn the winding over.
        Vector3 n = Vector3::Cross(m->vertices[l1] - m->vertices[l0], m->vertices[r1] - m->vertices[l0]);
        if (n.y > 0.f)
            m->triangles.insert(m->triangles.end(), {l0, l1, r1, l0, r1, r0});
        else
            m->triangles.insert(m->triangles.end(), {l0, r1, l1, l0, r0, r1});
    }
    finish(*m);
    return m;
}

// Builds a height grid from the origin towards +x and +z, unlike Plane, which is centred. Heights
// come row by row, x fastest: for nx 2 and nz 1 there are 6, and post (1, 1) is number 4.
std::shared_ptr<Mesh> TerrainGrid(int nx, int nz, float cell, const std::vector<float>& heights, float uvMetres) {
    auto m = std::make_shared<Mesh>("Terrain");
    nx = Mathf::Clamp(nx, 1, 2048);
    nz = Mathf::Clamp(nz, 1, 2048);
    // Counted after clamping, so heights made for a grid above 2048 cells a side do not match and
    // the grid is flat.
    size_t need = static_cast<size_t>(nx + 1) * static_cast<size_t>(nz + 1);
    bool flat = heights.size() != need;
    if (flat && !heights.empty())
        Debug::LogWarning("Terrain grid: {} heights given for {} posts; the grid is flat", heights.size(), need);
    if (!(uvMetres > 0.f)) uvMetres = 10.f;
    auto h = [&](int x, int z) {
        // Clamped so the normals below can ask for neighbours beyond the edge.
        x = Mathf::Clamp(x, 0, nx);
        z = Mathf::Clamp(z, 0, nz);
        if (flat) return 0.f;
        float v = heights[static_cast<size_t>(z) * static_cast<size_t>(nx + 1) + static_cast<size_t>(x)];
        return std::isfinite(v) ? v : 0.f;
    };
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x) {
            m->vertices.push_back({static_cast<float>(x) * cell, h(x, z), static_cast<float>(z) * cell});
            // The slope comes from the neighbours on both sides, two cells apart. Where heights
            // rise by 1 per post and cell is 1, this is (-2, 2, 0), leaning 45 degrees away from
            // the rise.
            Vector3 n(h(x - 1, z) - h(x + 1, z), 2.f * cell, h(x, z - 1) - h(x, z + 1));
            m->normals.push_back(n.normalized());
            m->uv.push_back({static_cast<float>(x) * cell / uvMetres, static_cast<float>(z) * cell / uvMetres});
        }
    uint32_t row = static_cast<uint32_t>(nx + 1);
    for (uint32_t z = 0; z < static_cast<uint32_t>(nz); ++z)
        for (uint32_t x = 0; x < static_cast<uint32_t>(nx); ++x) {
            uint32_t a = z * row + x, b = a + 1, c = a + row + 1, d = a + row;
            m->triangles.insert(m->triangles.end(), {a, d, c, a, c, b});
        }
    finish(*m);
    return m;
}

std::shared_ptr<Mesh> Sphere(float radius, int segments, int rings) {
    auto m = std::make_shared<Mesh>("Sphere");
    segments = Mathf::Clamp(segments, 3, 256);
    // With one ring there would be nothing but the two poles.
    rings = Mathf::Clamp(rings, 2, 256);
    for (int r = 0; r <= rings; ++r) {
        float phi = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        // One column more than segments: the last repeats the first position with u at 1, so the
        // texture closes without a smear. 4 segments and 2 rings make 5 by 3 vertices.
        for (int s = 0; s <= segments; ++s) {
            float th = 2.f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            // Rings run from the bottom pole, phi 0, to the top. The unit direction serves as the
            // normal as well.
            Vector3 n(std::sin(phi) * std::sin(th), -std::cos(phi), std::sin(phi) * std::cos(th));
            m->vertices.push_back(n * radius);
            m->normals.push_back(n);
            m->uv.push_back({static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = r * row + s, b = a + 1, c = a + row + 1, d = a + row;
            Vector3 n = m->normals[a] + m->normals[c];
            Vector3 cr = Vector3::Cross(m->vertices[b] - m->vertices[a], m->vertices[c] - m->vertices[a]);
            // Zero must count as facing out: in the bottom ring a and b are both the pole, so the
            // cross product is zero, yet the triangle a, c, d there still needs the usual order.
            if (Vector3::Dot(cr, n) >= 0.f)
                m->triangles.insert(m->triangles.end(), {a, b, c, a, c, d});
            else
                m->triangles.insert(m->triangles.end(), {a, c, b, a, d, c});
        }
    finish(*m);
    return m;
}

}  // namespace MeshBuilder
}  // namespace lj
