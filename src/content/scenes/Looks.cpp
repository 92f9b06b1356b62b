#include "content/scenes/Looks.h"

#include <map>
#include <string>

namespace lj::content {

namespace {

std::map<std::string, std::shared_ptr<Material>, std::less<>>& cache() {
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> c;
    return c;
}

// A small deterministic noise texture so large surfaces do not look like plastic.
std::shared_ptr<Texture2D> speckle(uint32_t seed, float amount) {
    auto t = std::make_shared<Texture2D>(64, 64);
    uint32_t s = seed;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            s = s * 1664525u + 1013904223u;
            const float n = 1.f - amount + amount * 2.f * static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
            t->SetPixel(x, y, Color(n, n, n, 1.f));
        }
    t->Apply();
    return t;
}

std::shared_ptr<Material> make(std::string_view name, const Color& c, float gloss, std::shared_ptr<Texture> tex = nullptr,
                               std::string_view shader = "Standard") {
    auto m = std::make_shared<Material>(shader, std::string(name));
    m->setColor(c);
    m->SetFloat("_Glossiness", gloss);
    if (tex) m->setMainTexture(std::move(tex));
    return m;
}

}  // namespace

std::shared_ptr<Material> worldMaterial(std::string_view name) {
    auto& c = cache();
    const std::string key = "world/" + std::string(name);
    if (auto it = c.find(key); it != c.end()) return it->second;
    std::shared_ptr<Material> m;
    // The world meshes carry their colours per vertex; the materials add grain and sheen.
    if (name == "terrain") m = make(name, Color::white(), 0.02f, speckle(11, 0.12f));
    else if (name == "road_asphalt" || name == "road_junction") m = make(name, Color::white(), 0.18f, speckle(23, 0.10f));
    else if (name == "road_shoulder") m = make(name, Color::white(), 0.05f, speckle(37, 0.15f));
    else if (name == "road_marking") m = make(name, Color::white(), 0.3f);
    else if (name == "building") m = make(name, Color::white(), 0.1f);
    else if (name == "roof") m = make(name, Color::white(), 0.15f);
    else if (name == "tree" || name == "palm") m = make(name, Color::white(), 0.03f);
    else if (name == "ricefield") m = make(name, Color::white(), 0.35f, speckle(41, 0.12f));
    else if (name == "sea") m = make(name, Color::white(), 0.85f);
    else if (name == "sign") m = make(name, Color::white(), 0.3f);
    else m = make(name, Color(0.6f, 0.6f, 0.6f), 0.1f);
    if (name == "road_marking") m->renderQueue = 2010;  // over the asphalt it lies on
    c.emplace(key, m);
    return m;
}

std::shared_ptr<Material> paint(std::string_view name, const Color& col, float gloss) {
    auto& c = cache();
    const std::string key = "paint/" + std::string(name);
    if (auto it = c.find(key); it != c.end()) return it->second;
    auto m = make(name, col, gloss);
    c.emplace(key, m);
    return m;
}

std::shared_ptr<Material> glow(std::string_view name, const Color& col, float strength) {
    auto& c = cache();
    const std::string key = "glow/" + std::string(name);
    if (auto it = c.find(key); it != c.end()) return it->second;
    auto m = make(name, col, 0.5f);
    m->SetColor("_EmissionColor", Color(strength, strength, strength, 1.f));
    c.emplace(key, m);
    return m;
}

const std::shared_ptr<const PhysicMaterial>& hardGround() {
    static const std::shared_ptr<const PhysicMaterial> m =
        std::make_shared<const PhysicMaterial>(PhysicMaterial{"Aspal", 1.0f, 0.f, SurfaceType::Hard});
    return m;
}

const std::shared_ptr<const PhysicMaterial>& softGround() {
    static const std::shared_ptr<const PhysicMaterial> m =
        std::make_shared<const PhysicMaterial>(PhysicMaterial{"Tanah", 0.7f, 0.f, SurfaceType::Soft});
    return m;
}

const std::shared_ptr<const PhysicMaterial>& hardSolid() {
    static const std::shared_ptr<const PhysicMaterial> m =
        std::make_shared<const PhysicMaterial>(PhysicMaterial{"Beton", 0.6f, 0.05f, SurfaceType::Hard});
    return m;
}

const std::shared_ptr<const PhysicMaterial>& softSolid() {
    static const std::shared_ptr<const PhysicMaterial> m =
        std::make_shared<const PhysicMaterial>(PhysicMaterial{"Kayu", 0.6f, 0.05f, SurfaceType::Soft});
    return m;
}

const std::shared_ptr<Mesh>& unitBox() {
    static const std::shared_ptr<Mesh> m = MeshBuilder::Box();
    return m;
}
const std::shared_ptr<Mesh>& unitCylinder() {
    static const std::shared_ptr<Mesh> m = MeshBuilder::Cylinder(0.5f, 1.f, 20);
    return m;
}
const std::shared_ptr<Mesh>& unitSphere() {
    static const std::shared_ptr<Mesh> m = MeshBuilder::Sphere(0.5f, 16, 10);
    return m;
}

}  // namespace lj::content
