#pragma once
// glTF 2.0 models (.gltf with its buffers beside it, or .glb) read into meshes. The one
// place that uses tinygltf. Files come from players and modders, so every count, offset and
// index is checked before use, buffers are read only from the model's own folder, and
// nothing is ever written or expanded as a shell would.
#include "platform/math/Math.h"
#include "platform/render/Mesh.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lj {

struct GltfPart {
    std::shared_ptr<Mesh> mesh;  // in the engine's left-handed space (glTF's X mirrored)
    std::string material;        // the glTF material's name, empty without one
    Color baseColor = Color::white();
};

struct GltfLimits {
    size_t maxFileBytes = 64u << 20;  // the model and each buffer it names
    size_t maxVertices = 400000;      // over all parts
    size_t maxIndices = 2400000;
};

// The parts of the model's default scene (or its first), placed by their nodes; nullopt
// with `why` said in a few words when the file cannot be read, is not glTF, or holds data
// that do not fit together.
std::optional<std::vector<GltfPart>> LoadGltf(const std::string& path, std::string& why, const GltfLimits& limits = {});

}  // namespace lj
