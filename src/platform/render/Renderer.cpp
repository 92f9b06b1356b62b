/*
 * Gives renderers their materials, world box and visibility, and signs them in and out of the
 * render system as they are enabled and disabled. Materials start out shared; asking for an own
 * one replaces the shared entry with a copy, and instanced_ remembers which slots have been
 * copied.
 */
#include "platform/render/Renderer.h"

#include "platform/core/GameObject.h"
#include "platform/render/RenderSystem.h"

namespace lj {

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty()) sharedMaterials.push_back(std::move(m));
    else sharedMaterials[0] = std::move(m);
    // The new material is shared again, so the next material() must copy it; a flag left true
    // would let changes leak to its other users.
    if (!instanced_.empty()) instanced_[0] = false;
}

std::shared_ptr<Material> Renderer::material() {
    if (sharedMaterials.empty()) sharedMaterials.push_back(std::make_shared<Material>());
    if (instanced_.size() < sharedMaterials.size()) instanced_.resize(sharedMaterials.size(), false);
    if (!instanced_[0]) {
        if (sharedMaterials[0]) {
            auto copy = std::make_shared<Material>(*sharedMaterials[0]);
            copy->name += " (Instance)";
            sharedMaterials[0] = std::move(copy);
        } else {
            sharedMaterials[0] = std::make_shared<Material>();
        }
        instanced_[0] = true;
    }
    return sharedMaterials[0];
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    if (instanced_.size() < sharedMaterials.size()) instanced_.resize(sharedMaterials.size(), false);
    for (size_t i = 0; i < sharedMaterials.size(); ++i) {
        if (instanced_[i]) continue;
        auto copy = sharedMaterials[i] ? std::make_shared<Material>(*sharedMaterials[i]) : std::make_shared<Material>();
        copy->name += " (Instance)";
        sharedMaterials[i] = std::move(copy);
        instanced_[i] = true;
    }
    return sharedMaterials;
}

// render() raises the frame number before culling, so a mark from an earlier frame no longer
// matches. A renderer not yet seen holds -1.
bool Renderer::isVisible() const {
    return isActiveAndEnabled() && visibleFrame >= 0 && visibleFrame == RenderSystem::instance().renderedFrames();
}

Bounds Renderer::bounds() const {
    Mesh* m = drawMesh();
    // Without a mesh, the box is a point at the transform's position.
    if (!m) return Bounds(transform().position(), Vector3::zero());
    if (meshInWorldSpace()) return m->bounds();
    return m->bounds().transformed(transform().localToWorldMatrix());
}

void Renderer::OnEnable() { RenderSystem::instance().add(this); }
void Renderer::OnDisable() { RenderSystem::instance().remove(this); }

void MeshRenderer::Awake() { filter_ = GetComponent<MeshFilter>(); }

Mesh* MeshRenderer::drawMesh() const {
    MeshFilter* f = filter_.get();
    // Looks again while no filter is held, so one added after Awake is still found.
    if (!f) {
        f = GetComponent<MeshFilter>();
        filter_ = f;
    }
    drawCache.prefetch[0] = reinterpret_cast<uintptr_t>(f);
    return f ? f->sharedMesh.get() : nullptr;
}

}  // namespace lj
