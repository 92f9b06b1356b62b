#include "content/scenes/Looks.h"

#include "content/textures/TextureSynth.h"
#include "content/textures/Textures.h"
#include "platform/render/Renderer.h"

#include <iterator>
#include <map>
#include <string>

namespace lj::content {

namespace {

std::map<std::string, std::shared_ptr<Material>, std::less<>>& cache() {
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> c;
    return c;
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

// A world surface with one of the generated pictures: `metres` is how much of the mesh's
// texture coordinates one picture covers, `relief` the depth its grain gives the light.
namespace {
bool surfaceDetail = true;
}  // namespace

void setSurfaceDetail(bool on) {
    if (on == surfaceDetail) return;
    surfaceDetail = on;
    auto& c = cache();
    for (auto it = c.begin(); it != c.end();) it = it->first.rfind("world/", 0) == 0 ? c.erase(it) : std::next(it);
}

static std::shared_ptr<Material> textured(std::string_view name, std::string_view picture, float gloss, Vector2 scale, float relief) {
    if (!surfaceDetail) return make(name, Color::white(), gloss);
    auto tex = Textures::get(picture);
    // The pictures are darker than white on average; the colour lifts them back so a
    // surface keeps the brightness of its vertex colours.
    const float lift = tex ? 1.f / TextureSynth::kMeanBrightness : 1.f;
    auto m = make(name, Color(lift, lift, lift), gloss, tex);
    m->setMainTextureScale(scale);
    m->SetFloat("_BumpScale", relief);
    return m;
}

std::shared_ptr<Material> worldMaterial(std::string_view name) {
    auto& c = cache();
    const std::string key = "world/" + std::string(name);
    if (auto it = c.find(key); it != c.end()) return it->second;
    std::shared_ptr<Material> m;
    // The world meshes carry their colours per vertex; the pictures add grain and relief.
    // Scales follow each mesh's texture coordinates: the terrain's and the junctions' run
    // 1 per 8 m, the roads' 1 across the road and 1 per 8 m along it, the walls' 1 per 3 m
    // (a window bay of one storey), the roofs' 1 per metre, the paddies' 1 per plot cell.
    if (name == "terrain") {
        m = textured(name, "grass", 0.02f, {0.25f, 0.25f}, 0.02f);
        m->setColor(m->color() * 0.88f);  // lit in linear light, the grass would glow
    }
    else if (name == "road_asphalt") m = textured(name, "asphalt", 0.12f, {1.f, 0.25f}, 0.015f);
    else if (name == "road_junction") m = textured(name, "asphalt", 0.12f, {0.25f, 0.25f}, 0.015f);
    else if (name == "road_shoulder") m = textured(name, "sand", 0.05f, {1.f, 0.5f}, 0.02f);
    else if (name == "road_bump") m = make(name, Color::white(), 0.2f);
    else if (name == "road_marking") m = textured(name, "road_paint", 0.3f, {1.f, 1.f}, 0.f);
    else if (name == "building") m = textured(name, "facade", 0.08f, {1.f, 1.f}, 0.01f);
    else if (name == "roof") m = textured(name, "roof_tiles", 0.15f, {0.5f, 0.5f}, 0.03f);
    else if (name == "concrete") m = textured(name, "concrete", 0.1f, {0.25f, 0.25f}, 0.01f);
    else if (name == "pole") m = textured(name, "concrete", 0.1f, {1.f, 1.f}, 0.01f);
    else if (name == "dome") m = make(name, Color::white(), 0.55f);
    else if (name == "awning" || name == "wire") m = make(name, Color::white(), 0.2f);
    else if (name == "tree" || name == "palm") m = make(name, Color::white(), 0.03f);
    else if (name == "hut") m = make(name, Color::white(), 0.06f);  // bamboo, thatch and tin in their own colours
    else if (name == "ricefield") m = textured(name, "paddy", 0.45f, {1.f, 1.f}, 0.01f);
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
GameObject& box(Transform& parent, const char* name, const Vector3& centre, const Vector3& size,
                const std::shared_ptr<Material>& m, bool shadows) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().setLocalPosition(centre);
    g.transform().setLocalScale(size);
    g.AddComponent<MeshFilter>().sharedMesh = unitBox();
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(m);
    r.castShadows = shadows;
    return g;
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
