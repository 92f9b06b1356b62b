#include "content/scenes/ChunkScenes.h"

#include "content/scenes/Looks.h"
#include "content/world/Terrain.h"
#include "content/world/WorldMesh.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "trip/SceneLoader.h"

#include <memory>
#include <string>
#include <utility>

namespace lj::content {

using namespace world;

namespace {

std::shared_ptr<Mesh> toMesh(MeshData&& d) {
    auto m = std::make_shared<Mesh>(d.material);
    m->vertices = std::move(d.positions);
    m->normals = std::move(d.normals);
    m->uv = std::move(d.uvs);
    m->colors = std::move(d.colors);
    m->triangles = std::move(d.indices);
    if (m->normals.size() != m->vertices.size()) m->RecalculateNormals();
    m->UploadMeshData();
    return m;
}

std::shared_ptr<CollisionMesh> toCollision(const MeshData& d) {
    auto c = std::make_shared<CollisionMesh>();
    c->vertices = d.positions;
    c->indices = d.indices;
    return c;
}

// One renderer (and, where the ground is driven on, one static collider) per mesh.
void addWorldMesh(Transform& parent, MeshData&& d) {
    if (d.empty()) return;
    const std::string material = d.material;
    GameObject& g = GameObject::Create(material, &parent);
    std::shared_ptr<const PhysicMaterial> ground;
    if (material == "terrain" || material == "ricefield") ground = softGround();
    else if (material == "road_asphalt" || material == "road_shoulder") ground = hardGround();
    if (ground) {
        auto& mc = g.AddComponent<MeshCollider>();
        mc.mesh = toCollision(d);
        mc.sharedMaterial = ground;
    }
    const bool flat = material == "terrain" || material == "sea" || material == "ricefield" ||
                      material.rfind("road_", 0) == 0;
    g.AddComponent<MeshFilter>().sharedMesh = toMesh(std::move(d));
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(worldMaterial(material));
    // The ground only receives shadows; casting them from a 2 km sheet would cost for nothing.
    if (flat) r.castShadows = false;
}

// A trigger box on the layer that casts skip, so cameras and wheels never hit it.
BoxCollider& triggerBox(GameObject& g, const Vector3& size) {
    g.setLayer(Layers::IgnoreRaycast);
    auto& b = g.AddComponent<BoxCollider>();
    b.isTrigger = true;
    b.size = size;
    return b;
}

void addExit(Transform& root, const Exit& e) {
    GameObject& group = GameObject::Create("Exit " + e.id, &root);
    group.transform().SetPositionAndRotation(e.trigger.position, e.trigger.rotation());
    // Child 0: the trigger the vehicle drives into.
    GameObject& trig = GameObject::Create("SpawnPoint", &group.transform());
    trig.setTag("SpawnPoint");
    trig.transform().SetPositionAndRotation(e.trigger.position, e.trigger.rotation());
    triggerBox(trig, e.triggerSize);
    trig.AddComponent<SceneLoader>().nextScene = e.nextScene;
    // Child 1: where the vehicle is put in the next chunk, facing into it.
    GameObject& entry = GameObject::Create("Posisi", &group.transform());
    entry.transform().SetPositionAndRotation(e.entry.position, e.entry.rotation());
}

// A filming point that stands among the houses of a town is moved in to the road's edge,
// so the camera does not film the inside of a wall.
Vector3 clearOfHouses(const RoadPoint& p, const Chunk& c, const std::vector<Vector3>& houseCorners) {
    const Vector3 at = p.pose.position;
    bool blocked = false;
    for (const Vector3& v : houseCorners) {
        const float dx = v.x - at.x, dz = v.z - at.z;
        if (dx * dx + dz * dz < 7.f * 7.f) {
            blocked = true;
            break;
        }
    }
    const Road* r = c.road(p.road);
    if (!blocked || !r || r->centre.points.size() < 2) return at;
    const Vector3 centre = r->centre.at(p.s);
    Vector3 out = at - centre;
    out.y = 0.f;
    if (out.magnitude() < 0.01f) return at;
    const Vector3 edge = centre + out.normalized() * (r->halfWidth() + r->shoulder + 1.f);
    return {edge.x, at.y, edge.z};
}

void addPoints(Transform& root, const char* name, const std::vector<RoadPoint>& points, const Chunk& c, bool faceRoad,
               const std::vector<Vector3>& houseCorners = {}) {
    GameObject& group = GameObject::Create(name, &root);
    group.setTag(name);
    int i = 0;
    for (const RoadPoint& p : points) {
        GameObject& g = GameObject::Create(std::string(name) + " " + std::to_string(i++), &group.transform());
        const Vector3 pos = faceRoad ? clearOfHouses(p, c, houseCorners) : p.pose.position;
        Quaternion rot = p.pose.rotation();
        if (faceRoad) {
            // Filming points look at the road they stand beside.
            if (const Road* r = c.road(p.road); r && r->centre.points.size() >= 2) {
                Vector3 to = r->centre.at(p.s) - pos;
                to.y = 0.f;
                if (to.magnitude() > 0.01f) rot = Quaternion::LookRotation(to.normalized());
            }
        }
        g.transform().SetPositionAndRotation(pos, rot);
    }
}

void addSign(Transform& parent, const SignBoard& s) {
    GameObject& g = GameObject::Create("Nama " + s.text, &parent);
    // The text reads from the front: it looks along +Z at its reader, so it faces away
    // from the board's front.
    const Vector3 front = s.pose.forward();
    g.transform().SetPositionAndRotation(s.faceCentre + front * 0.03f, Quaternion::Euler(0.f, s.pose.yaw + 180.f, 0.f));
    auto& t = g.AddComponent<TextMesh>();
    t.text = s.text;
    t.anchor = TextAnchor::MiddleCenter;
    t.alignment = TextAlignment::Center;
    t.color = Color(1.f, 1.f, 1.f);
    const float byWidth = s.faceSize.x / (0.62f * static_cast<float>(std::max<size_t>(s.text.size(), 1)));
    t.characterSize = std::min(s.faceSize.y * 0.7f, byWidth);
    t.castShadows = false;
}

}  // namespace

BuildTask buildChunkScene(Scene& /*scene*/, const Chunk* chunk) {
    const Chunk& c = *chunk;
    const TerrainSampler terrain(c);
    GameObject& root = GameObject::Create(c.name);
    GameObject& ground = GameObject::Create("Ground", &root.transform());
    Transform& g = ground.transform();

    addWorldMesh(g, buildTerrainMesh(terrain));
    co_yield 0.25f;
    for (MeshData& m : buildRoadMeshes(terrain)) addWorldMesh(g, std::move(m));
    co_yield 0.45f;
    std::vector<Vector3> houseCorners;
    for (MeshData& m : buildBuildings(terrain)) {
        houseCorners.insert(houseCorners.end(), m.positions.begin(), m.positions.end());
        addWorldMesh(g, std::move(m));
    }
    co_yield 0.6f;
    for (MeshData& m : buildVegetation(terrain)) addWorldMesh(g, std::move(m));
    addWorldMesh(g, buildRiceFields(terrain));
    addWorldMesh(g, buildSea(terrain));
    co_yield 0.75f;
    std::vector<SignBoard> boards;
    addWorldMesh(g, buildSigns(terrain, &boards));
    for (const SignBoard& b : boards) addSign(g, b);

    for (const Exit& e : c.exits) addExit(root.transform(), e);
    GameObject& laut = GameObject::Create("Laut", &root.transform());
    for (const SeaVolume& v : c.sea) {
        GameObject& box = GameObject::Create("Laut", &laut.transform());
        box.setTag(v.tag.empty() ? "Laut" : v.tag);
        box.transform().setPosition((v.min + v.max) * 0.5f);
        triggerBox(box, v.max - v.min);
    }
    addPoints(root.transform(), "Teleport", c.teleport, c, false);
    addPoints(root.transform(), "Cinematic", c.cinematic, c, true, houseCorners);
    co_yield 0.9f;
}

void registerChunkScenes(const World& w) {
    for (const Chunk& c : w.chunks) {
        const Chunk* p = &c;
        SceneManager::RegisterSceneSteps(c.name, [p](Scene& s) { return buildChunkScene(s, p); });
    }
}

}  // namespace lj::content
