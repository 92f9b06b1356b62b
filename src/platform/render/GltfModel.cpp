/*
 * Turns a .gltf or .glb file into a flat list of meshes, each with a material name and base
 * colour. LoadGltf() checks the file and lets tinygltf parse it through callbacks that read only
 * from the model's folder and skip pictures. A Reader then walks the scene's nodes from the roots,
 * multiplying their transforms, and bakes the result into each triangle mesh's vertices. Accessors
 * are checked against their views and buffers before a byte is read. The first failure stops the
 * walk, and its reason travels back through why.
 */
#include "platform/render/GltfModel.h"

#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace lj {

namespace {

namespace fs = std::filesystem;

// What the file callbacks get as their user pointer. root must already be canonical, because
// inside() compares it with canonical paths; maxBytes applies to each file on its own, not to
// their sum.
struct Folder {
    fs::path root;
    size_t maxBytes;
};

// Inside the model's folder only; no '..' out of it, no absolute names.
bool inside(const Folder& f, const std::string& name, fs::path& out) {
    std::error_code ec;
    // Resolves links and '..' before the comparison, and works for names that do not exist yet.
    // Joining an absolute name replaces the root, so the comparison below judges it by where it
    // really points.
    const fs::path p = fs::weakly_canonical(f.root / fs::path(name), ec);
    if (ec) return false;
    // With root /m/bus, the name "../a.bin" becomes /m/a.bin, whose relative path starts with '..'
    // and is refused; "tex/a.bin" stays below the root and passes. The relative path is empty when
    // the two have no common root, such as different drives.
    const auto rel = p.lexically_relative(f.root);
    if (rel.empty() || *rel.begin() == "..") return false;
    out = p;
    return true;
}

bool fileExists(const std::string& name, void* user) {
    fs::path p;
    std::error_code ec;
    // A directory does not count as a file, and a name outside the folder is reported as absent.
    return inside(*static_cast<Folder*>(user), name, p) && fs::is_regular_file(p, ec);
}

// Names are taken as written: no '~', no variables, nothing run.
std::string expandNothing(const std::string& name, void*) { return name; }

bool readWhole(std::vector<unsigned char>* out, std::string* err, const std::string& name, void* user) {
    const Folder& f = *static_cast<Folder*>(user);
    fs::path p;
    std::error_code ec;
    if (!inside(f, name, p)) {
        if (err) *err += "'" + name + "' lies outside the model's folder; ";
        return false;
    }
    // The size is checked before memory is set aside, so a huge file costs nothing.
    const auto size = fs::file_size(p, ec);
    if (ec || size > f.maxBytes) {
        if (err) *err += "'" + name + "' is missing or too large; ";
        return false;
    }
    std::ifstream in(p, std::ios::binary);
    out->resize(static_cast<size_t>(size));
    // An empty file succeeds without a read. A file that yields fewer bytes than its size said
    // fails here.
    if (size > 0 && !in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size))) {
        if (err) *err += "'" + name + "' cannot be read; ";
        return false;
    }
    return true;
}

bool writeNothing(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    // Messages are appended, each ending in "; ", because several may gather in one load;
    // LoadGltf() trims the last separator.
    if (err) *err += "models are never written; ";
    return false;
}

// Pictures inside a model are not used (the bus wears its livery), so none is decoded.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // True tells tinygltf the picture was dealt with, so the load continues.
    return true;
}

// The bytes of accessor `index`, `comps` components of `type` per element, checked
// against its view and buffer; nullptr with `why` when anything does not fit.
const unsigned char* accessorData(const tinygltf::Model& m, int index, int type, int comps, size_t& count, size_t& stride,
                                  std::string& why) {
    // The comma sets why and yields nullptr in one statement; the same form is used throughout
    // this file.
    if (index < 0 || static_cast<size_t>(index) >= m.accessors.size()) return why = "an accessor that does not exist", nullptr;
    const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
    // Sparse accessors are refused because their replacement values, stored elsewhere, would be
    // ignored by a plain read.
    if (a.componentType != type || tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)) != comps || a.sparse.isSparse)
        return why = "an accessor of an unexpected kind", nullptr;
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m.bufferViews.size())
        return why = "an accessor without its data", nullptr;
    const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
    if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= m.buffers.size()) return why = "a view of a missing buffer", nullptr;
    const tinygltf::Buffer& b = m.buffers[static_cast<size_t>(v.buffer)];
    const size_t elem = static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(type))) * static_cast<size_t>(comps);
    // A stride of 0 means the elements are packed: three floats give 12 bytes. Interleaved data
    // has a larger stride.
    stride = v.byteStride ? v.byteStride : elem;
    count = a.count;
    // The offset is tested first so that the subtraction cannot wrap below zero.
    if (v.byteOffset > b.data.size() || v.byteLength > b.data.size() - v.byteOffset) return why = "a view past its buffer", nullptr;
    // Must come before the next check, where count - 1 would wrap. There, a view of 100 bytes with
    // offset 4, 12-byte elements and stride 16 leaves (100 - 4 - 12) / 16 = 5 further elements, so
    // a count of 6 passes and 7 does not.
    if (count == 0) return why = "an empty accessor", nullptr;
    // Every element must lie inside the view: checked without an overflowing sum.
    if (stride < elem || a.byteOffset > v.byteLength || elem > v.byteLength - a.byteOffset ||
        count - 1 > (v.byteLength - a.byteOffset - elem) / stride)
        return why = "an accessor past its view", nullptr;
    // Points into the model's own buffer, so it is valid only while the model lives. It may be
    // unaligned, which is why the readers copy values out with memcpy.
    return b.data.data() + v.byteOffset + a.byteOffset;
}

glm::mat4 nodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        // glTF and glm both store matrices by columns, so the numbers are copied in order.
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
        return m;
    }
    // Without a full matrix the result is translation * rotation * scale, so a vertex is scaled
    // first: x = 1 with scale 2 and translation 5 ends at 7. Parts that are absent count as
    // identity.
    glm::mat4 m(1.f);
    if (n.translation.size() == 3)
        m = glm::translate(m, glm::vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                                        static_cast<float>(n.translation[2])));
    // glm's constructor takes w first, while glTF stores x, y, z, w.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                      static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    if (n.scale.size() == 3)
        m = glm::scale(m, glm::vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])));
    return m;
}

// Collects the parts during the walk. It only refers to the model and limits, which must outlive
// it. After a failure parts may be half filled, so the caller drops them.
struct Reader {
    const tinygltf::Model& m;
    const GltfLimits& limits;
    std::vector<GltfPart> parts;
    // Totals over the whole model, so the limits cover all parts together. A mesh used by two
    // nodes is read and counted twice.
    size_t vertices = 0, indices = 0;
    std::string why;

    bool primitive(const tinygltf::Primitive& p, const glm::mat4& world) {
        // A mode of -1 means the file gave none, which glTF defines as triangles. Other modes,
        // strips and fans included, are skipped without failing the model.
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) return true;  // lines and points are not drawn
        auto pos = p.attributes.find("POSITION");
        if (pos == p.attributes.end()) return why = "a part without positions", false;
        size_t n = 0, stride = 0;
        const unsigned char* P = accessorData(m, pos->second, TINYGLTF_COMPONENT_TYPE_FLOAT, 3, n, stride, why);
        if (!P) return false;
        // Compares with the room left, so no sum can overflow: with a limit of 100 and 70 already
        // read, 30 more pass and 31 do not. It stands before the arrays are sized.
        if (n > limits.maxVertices - std::min(vertices, limits.maxVertices)) return why = "too many vertices", false;
        vertices += n;
        auto mesh = std::make_shared<Mesh>("glTF");
        // glTF is right-handed: mirroring X brings it into our left-handed space, and
        // reverses the triangles' winding, which the index order below undoes.
        const glm::mat4 mirror = glm::scale(glm::mat4(1.f), glm::vec3(-1.f, 1.f, 1.f)) * world;
        // The inverse transpose keeps normals perpendicular under uneven scaling. With a node
        // scale of (2, 1, 1) and the mirror, normal (1, 1, 0) becomes (-0.5, 1, 0) before it is
        // normalized.
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(mirror)));
        mesh->vertices.resize(n);
        for (size_t i = 0; i < n; ++i) {
            glm::vec3 v;
            std::memcpy(&v, P + i * stride, sizeof v);
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return why = "a position that is not a number", false;
            mesh->vertices[i] = Vector3(glm::vec3(mirror * glm::vec4(v, 1.f)));
        }
        if (auto it = p.attributes.find("NORMAL"); it != p.attributes.end()) {
            size_t nn = 0, ns = 0;
            const unsigned char* N = accessorData(m, it->second, TINYGLTF_COMPONENT_TYPE_FLOAT, 3, nn, ns, why);
            // Keeps accessorData()'s reason if it gave one; otherwise the counts differ, and one
            // normal per vertex is required.
            if (!N || nn != n) return why = why.empty() ? "normals that do not match the positions" : why, false;
            mesh->normals.resize(n);
            for (size_t i = 0; i < n; ++i) {
                glm::vec3 v;
                std::memcpy(&v, N + i * ns, sizeof v);
                const glm::vec3 t = nm * v;
                // Normalizing a zero vector would divide by zero, so such a normal points up. A
                // NaN length fails the comparison and ends up the same way.
                mesh->normals[i] = Vector3(glm::length(t) > 1e-6f ? glm::normalize(t) : glm::vec3(0.f, 1.f, 0.f));
            }
        }
        if (auto it = p.attributes.find("TEXCOORD_0"); it != p.attributes.end()) {
            size_t tn = 0, ts = 0;
            const unsigned char* T = accessorData(m, it->second, TINYGLTF_COMPONENT_TYPE_FLOAT, 2, tn, ts, why);
            if (!T || tn != n) return why = why.empty() ? "texture coordinates that do not match the positions" : why, false;
            mesh->uv.resize(n);
            for (size_t i = 0; i < n; ++i) {
                glm::vec2 v;
                std::memcpy(&v, T + i * ts, sizeof v);
                mesh->uv[i] = Vector2(v.x, 1.f - v.y);  // glTF's v runs down the picture
            }
        }
        std::vector<uint32_t> idx;
        if (p.indices >= 0) {
            if (static_cast<size_t>(p.indices) >= m.accessors.size()) return why = "indices that do not exist", false;
            // The accessor's own type is passed on, so the kind check in accessorData() accepts
            // it; the loop below sorts out which types can be indices.
            const int type = m.accessors[static_cast<size_t>(p.indices)].componentType;
            size_t in = 0, is = 0;
            const unsigned char* I = accessorData(m, p.indices, type, 1, in, is, why);
            if (!I) return false;
            if (in > limits.maxIndices - std::min(indices, limits.maxIndices)) return why = "too many indices", false;
            idx.resize(in);
            for (size_t i = 0; i < in; ++i) {
                uint32_t v = 0;
                if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) v = I[i * is];
                else if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) { uint16_t s; std::memcpy(&s, I + i * is, 2); v = s; }
                else if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) std::memcpy(&v, I + i * is, 4);
                else return why = "indices of an unknown kind", false;
                // Past this check each index can be used on the vertex arrays without a further
                // test.
                if (v >= n) return why = "an index past the vertices", false;
                idx[i] = v;
            }
        } else {
            // Without indices the vertices are taken in file order, three to a triangle.
            idx.resize(n);
            for (size_t i = 0; i < n; ++i) idx[i] = static_cast<uint32_t>(i);
        }
        indices += idx.size();
        // Drops an incomplete last triangle: 8 indices become 6. The swap below reads t + 2 and
        // needs whole triples; it turns 0, 1, 2 into 0, 2, 1.
        idx.resize(idx.size() / 3 * 3);
        for (size_t t = 0; t < idx.size(); t += 3) std::swap(idx[t + 1], idx[t + 2]);
        mesh->triangles = std::move(idx);
        // Comes after the triangles are set, in their final winding, because the normals are
        // computed from them.
        if (mesh->normals.empty()) mesh->RecalculateNormals();
        if (mesh->uv.empty()) mesh->uv.assign(n, Vector2(0.f, 0.f));
        // Last, once all the arrays are filled.
        mesh->UploadMeshData();
        GltfPart part;
        part.mesh = std::move(mesh);
        // Without a valid material index the part keeps its default name and colour.
        if (p.material >= 0 && static_cast<size_t>(p.material) < m.materials.size()) {
            const tinygltf::Material& mat = m.materials[static_cast<size_t>(p.material)];
            part.material = mat.name;
            const auto& c = mat.pbrMetallicRoughness.baseColorFactor;
            if (c.size() == 4)
                part.baseColor = Color(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3]));
        }
        parts.push_back(std::move(part));
        return true;
    }

    // Goes depth first: a node's own mesh, then its children. world carries the product of all
    // transforms from the root down.
    bool node(int index, const glm::mat4& parent, int depth) {
        if (index < 0 || static_cast<size_t>(index) >= m.nodes.size()) return why = "a node that does not exist", false;
        // Also ends the recursion if a node is listed among its own descendants. Roots have depth
        // 0, so 65 levels are allowed.
        if (depth > 64) return why = "nodes nested too deep", false;
        const tinygltf::Node& n = m.nodes[static_cast<size_t>(index)];
        const glm::mat4 world = parent * nodeMatrix(n);
        if (n.mesh >= 0) {
            if (static_cast<size_t>(n.mesh) >= m.meshes.size()) return why = "a mesh that does not exist", false;
            for (const tinygltf::Primitive& p : m.meshes[static_cast<size_t>(n.mesh)].primitives)
                if (!primitive(p, world)) return false;
        }
        for (int c : n.children)
            if (!node(c, world, depth + 1)) return false;
        return true;
    }
};

}  // namespace

std::optional<std::vector<GltfPart>> LoadGltf(const std::string& path, std::string& why, const GltfLimits& limits) {
    std::error_code ec;
    // Made canonical first, so the parent folder taken below can serve as root in inside().
    const fs::path file = fs::weakly_canonical(fs::path(path), ec);
    if (ec || !fs::is_regular_file(file, ec)) return why = "no such file", std::nullopt;
    const auto size = fs::file_size(file, ec);
    if (ec || size > limits.maxFileBytes) return why = "the file is too large", std::nullopt;
    // The callbacks keep a pointer to this local, so it has to live until loading is done.
    Folder folder{file.parent_path(), limits.maxFileBytes};
    tinygltf::TinyGLTF loader;
    tinygltf::FsCallbacks cb{&fileExists, &expandNothing, &readWhole, &writeNothing, &folder};
    loader.SetFsCallbacks(cb);
    loader.SetImageLoader(&skipImage, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    const std::string ext = file.extension().string();
    const std::string name = file.filename().string();
    bool ok;
    // The extension decides between the binary and the JSON form, not the contents.
    if (ext == ".glb" || ext == ".GLB") ok = loader.LoadBinaryFromFile(&model, &err, &warn, file.string());
    else ok = loader.LoadASCIIFromFile(&model, &err, &warn, file.string());
    if (!ok) {
        why = err.empty() ? "not a glTF model" : err;
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ' || why.back() == ';')) why.pop_back();
        return std::nullopt;
    }
    // The totals start at zero for each load, so the limits hold per model.
    Reader r{model, limits, {}, 0, 0, {}};
    std::vector<int> roots;
    // Falls back to the first scene if no valid default is named. Nodes outside the chosen scene
    // are not loaded, and a file without scenes ends in the "no triangles" failure below.
    if (model.defaultScene >= 0 && static_cast<size_t>(model.defaultScene) < model.scenes.size())
        roots = model.scenes[static_cast<size_t>(model.defaultScene)].nodes;
    else if (!model.scenes.empty())
        roots = model.scenes[0].nodes;
    for (int n : roots)
        if (!r.node(n, glm::mat4(1.f), 0)) return why = r.why, std::nullopt;
    if (r.parts.empty()) return why = "no triangles in the model", std::nullopt;
    // A member of a local is not moved on return by itself; without std::move the whole list would
    // be copied.
    return std::move(r.parts);
}

}  // namespace lj
