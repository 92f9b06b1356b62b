// glTF models read from files the test writes: a good quad, and the broken and hostile
// ones a player's download may hold, each refused with a reason.
#include "platform/core/Log.h"
#include "platform/render/GltfModel.h"
#include "support/Support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace lj;

namespace {

// A quad in glTF's XY plane facing +Z: four positions (48 bytes) then six indices (12).
void writeQuadBin(const std::string& path) {
    const float pos[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(pos), sizeof pos);
    f.write(reinterpret_cast<const char*>(idx), sizeof idx);
}

std::string quadGltf(const std::string& uri, int indexCount = 6, int positionCount = 4, int bufferLength = 60) {
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
 "nodes": [{"mesh": 0, "translation": [0, 2, 0]}],
 "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
 "materials": [{"name": "Glass", "pbrMetallicRoughness": {"baseColorFactor": [0.2, 0.3, 0.4, 1]}}],
 "buffers": [{"uri": ")" + uri + R"(", "byteLength": )" + std::to_string(bufferLength) + R"(}],
 "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48}, {"buffer": 0, "byteOffset": 48, "byteLength": 12}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "count": )" + std::to_string(positionCount) +
           R"(, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
               {"bufferView": 1, "componentType": 5123, "count": )" + std::to_string(indexCount) + R"(, "type": "SCALAR"}]})";
}

TEST(Gltf, AQuadIsReadIntoTheEnginesLeftHandedSpaceFacingTheSameWay) {
    test::TempDir dir;
    writeQuadBin(dir.str() + "/quad.bin");
    std::ofstream(dir.str() + "/quad.gltf") << quadGltf("quad.bin");
    std::string why;
    const auto parts = LoadGltf(dir.str() + "/quad.gltf", why);
    ASSERT_TRUE(parts) << why;
    ASSERT_EQ(parts->size(), 1u);
    const GltfPart& p = (*parts)[0];
    EXPECT_EQ(p.material, "Glass");
    EXPECT_NEAR(p.baseColor.b, 0.4f, 1e-5f);
    ASSERT_EQ(p.mesh->vertexCount(), 4);
    ASSERT_EQ(p.mesh->triangleCount(), 2);
    // glTF's +X is our -X; the node lifted it by 2.
    EXPECT_NEAR(p.mesh->vertices[1].x, -1.f, 1e-5f);
    EXPECT_NEAR(p.mesh->vertices[2].y, 3.f, 1e-5f);
    // Still seen from its front from +Z, as in the file.
    const Vector3 a = p.mesh->vertices[p.mesh->triangles[0]], b = p.mesh->vertices[p.mesh->triangles[1]],
                  c = p.mesh->vertices[p.mesh->triangles[2]];
    EXPECT_GT(Vector3::Cross(b - a, c - a).z, 0.f);
    EXPECT_GT(p.mesh->normals[0].z, 0.9f);
}

TEST(Gltf, BrokenOrHostileModelsAreRefusedWithAReason) {
    test::TempDir dir;
    const std::string d = dir.str();
    std::filesystem::create_directories(d + "/model");
    writeQuadBin(d + "/quad.bin");        // beside the folder, not in it
    writeQuadBin(d + "/model/quad.bin");
    struct Case {
        const char* name;
        std::string text;
        const char* why;
        GltfLimits limits;
    };
    const Case cases[] = {
        {"missing buffer", quadGltf("gone.bin"), "gone.bin", {}},
        // The file is there, one folder up: it is never looked at.
        {"buffer outside its folder", quadGltf("../quad.bin"), "../quad.bin", {}},
        {"index past the vertices", quadGltf("quad.bin", 6, 2), "index past", {}},
        {"indices past their view", quadGltf("quad.bin", 1000), "past its view", {}},
        {"not glTF", "{ not json", "", {}},
        {"too many vertices", quadGltf("quad.bin"), "too many vertices", GltfLimits{64u << 20, 3, 100}},
        {"too large a file", quadGltf("quad.bin"), "too large", GltfLimits{100, 1000, 1000}},
    };
    for (const Case& c : cases) {
        const std::string path = d + "/model/bus.gltf";
        std::ofstream(path) << c.text;
        std::string why;
        LogCapture log;
        EXPECT_FALSE(LoadGltf(path, why, c.limits)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
    std::string why;
    EXPECT_FALSE(LoadGltf(d + "/model/none.glb", why));
    EXPECT_EQ(why, "no such file");
}

}  // namespace
