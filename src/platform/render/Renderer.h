#pragma once
// Renderers: what the cameras draw. MeshFilter holds a mesh; MeshRenderer draws it with
// one material per sub-mesh. Disabling a renderer hides it; isVisible() tells whether any
// camera drew it in the last rendered frame.
#include "platform/core/Component.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <limits>
#include <memory>
#include <vector>

namespace lj {

// The mesh holder.
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh;
    // The same mesh (meshes are shared as the scene built them).
    std::shared_ptr<Mesh>& mesh() { return sharedMesh; }
    unsigned callbacks() const override { return 0; }
    bool inert() const override { return true; }
};

class Renderer : public Component {
public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;
    // Drawn only while a camera's distance to the box lies in [nearDistance, farDistance):
    // a detailed and a cheap version of the same things share the view between them, the
    // cheap one taking over where the detail could not be seen. Cameras that ignore the
    // draw distance (a map from above) draw only what has no near bound.
    float nearDistance = 0.f;
    float farDistance = std::numeric_limits<float>::infinity();

    // The first material, shared with everything else that uses it.
    std::shared_ptr<Material> sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
    void setSharedMaterial(std::shared_ptr<Material> m);
    // Assigning a material puts exactly that material on the renderer.
    void setMaterial(std::shared_ptr<Material> m) { setSharedMaterial(std::move(m)); }
    // This renderer's own instance of its first material, copied on first use, so changes
    // stay on this renderer.
    std::shared_ptr<Material> material();
    // Own instances of every material.
    const std::vector<std::shared_ptr<Material>>& materials();

    // Drawn by a camera in the last rendered frame.
    bool isVisible() const;
    // World-space box.
    virtual Bounds bounds() const;

    unsigned callbacks() const override { return 0; }
    void OnEnable() override;
    void OnDisable() override;

    // Renderer internals.
    virtual Mesh* drawMesh() const = 0;
    // True when drawMesh() is already in world coordinates (particles).
    virtual bool meshInWorldSpace() const { return false; }
    long visibleFrame = -1;
    int systemIndex = -1;
    // The render system's world matrix, normal matrix and box for this renderer, kept
    // while the transform's world version and the mesh's box stay the same.
    struct DrawCache {
        uint64_t transformVersion = 0;  // 0: never filled (transforms count from 1)
        Bounds meshBounds;
        glm::mat4 model{1.f};
        glm::mat3 normalMat{1.f};
        Bounds bounds;
        bool drawable = false;  // a zero scale covers no pixels
        bool flip = false;
        // Where last frame's reads outside the renderer went (its mesh holder, its mesh's
        // arrays and box), kept as plain addresses: the render system only prefetches
        // them, a few renderers ahead, and never reads through them.
        mutable uintptr_t prefetch[3] = {0, 0, 0};
    };
    DrawCache drawCache;

private:
    std::vector<bool> instanced_;
};

class MeshRenderer : public Renderer {
public:
    Mesh* drawMesh() const override;
    bool inert() const override { return true; }
    void Awake() override;

private:
    mutable Ref<MeshFilter> filter_;
};

}  // namespace lj
