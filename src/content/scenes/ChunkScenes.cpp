#include "content/scenes/ChunkScenes.h"

#include "content/audio/RoadsideSounds.h"
#include "content/scenes/Intersections.h"
#include "content/scenes/ZebraCrossings.h"
#include "content/scenes/Looks.h"
#include "content/scenes/Roadside.h"
#include "content/scenes/RouteLife.h"
#include "content/scenes/Traffic.h"
#include "content/world/Terrain.h"
#include "content/world/TownMesh.h"
#include "content/world/WorldMesh.h"
#include "platform/core/Core.h"
#include "platform/core/Parallel.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "trip/SceneLoader.h"
#include "vehicle/Tulisan.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace lj::content {

using namespace world;

namespace {

// The mesh goes to the GPU in the build's frame, which bounds the vertices it takes, and
// not all at once in the first frame that draws the chunk.
std::shared_ptr<Mesh> toMesh(MeshData&& d) {
    auto m = std::make_shared<Mesh>(d.material);
    m->vertices = std::move(d.positions);
    m->normals = std::move(d.normals);
    m->uv = std::move(d.uvs);
    m->colors = std::move(d.colors);
    m->triangles = std::move(d.indices);
    if (m->normals.size() != m->vertices.size()) m->RecalculateNormals();
    m->UploadMeshData();
    m->uploadNow();
    return m;
}

// Ground that is driven on: which surface it is, or none.
std::shared_ptr<const PhysicMaterial> groundOf(const std::string& material) {
    if (material == "terrain" || material == "ricefield") return softGround();
    if (material == "road_asphalt" || material == "road_junction" || material == "road_shoulder" || material == "road_bump")
        return hardGround();
    return nullptr;
}

// Square tiles of this many metres: small enough that the draw distance and the
// frustum leave most of a 2 km chunk out, large enough to keep the draw calls few.
// Trees change between their detailed and their cheap version a tile at a time, in these
// same tiles: smaller ones put the change nearer its distance, but their extra draw calls
// cost the software GL more than the detailed trees they save.
constexpr float kTile = 256.f;

// One mesh of the chunk as the workers leave it: its tiles, each with its render mesh
// and, where the ground is driven on, its collision mesh with the tree already built.
struct Tile {
    MeshData mesh;
    std::shared_ptr<CollisionMesh> collision;
};
struct Part {
    std::string material;
    float drawnFrom = 0.f, drawnTo = std::numeric_limits<float>::infinity();
    std::vector<Tile> tiles;
    std::vector<Solid> solids;
};

Part makePart(MeshData&& d) {
    Part p;
    p.material = d.material;
    p.drawnFrom = d.drawnFrom;
    p.drawnTo = d.drawnTo;
    p.solids = std::move(d.solids);
    if (d.empty()) return p;
    for (MeshData& m : splitIntoTiles(d, kTile)) p.tiles.push_back({std::move(m), nullptr});
    if (groundOf(p.material)) {
        for (Tile& t : p.tiles) {
            t.collision = std::make_shared<CollisionMesh>();
            t.collision->vertices = t.mesh.positions;
            t.collision->indices = t.mesh.indices;
        }
        // A fine terrain grid gives its tiles' trees hundreds of milliseconds of work.
        parallelFor(p.tiles.size(), [&](size_t i) { p.tiles[i].collision->Prepare(); });
    }
    return p;
}

// What the worker threads build from the chunk's data: everything the frame would
// otherwise spend its time on. They touch no engine object.
struct Parts {
    std::vector<Part> parts;
    std::vector<Vector3> houseCorners;
    std::vector<SignBoard> boards;
    std::vector<SolidBox> solids;
};

Parts terrainParts(const TerrainSampler& t) {
    Parts out;
    out.parts.push_back(makePart(buildTerrainMesh(t)));
    return out;
}

Parts roadParts(const TerrainSampler& t) {
    Parts out;
    for (MeshData& m : buildRoadMeshes(t)) out.parts.push_back(makePart(std::move(m)));
    out.parts.push_back(makePart(buildSpeedBumps(t)));
    return out;
}

Parts sceneryParts(const TerrainSampler& t) {
    // The roadside's sounds (towns, parked cars' radios, the fields at night).
    RoadsideSounds::prepare({"kota_pasar", "kota_stasiun", "kota_lalulintas", "kota_laut", "radio_mobil", "burung", "jangkrik"});
    Parts out;
    // The town's shops, stalls, mosque and poles first: the houses fill in around them.
    TownDetail town = buildTownDetail(t);
    // The far versions stand inside the detailed ones: their corners add nothing.
    for (MeshData& m : buildBuildings(t, nullptr, &town.footprints)) {
        if (m.drawnFrom <= 0.f) out.houseCorners.insert(out.houseCorners.end(), m.positions.begin(), m.positions.end());
        out.parts.push_back(makePart(std::move(m)));
    }
    for (MeshData& m : town.meshes) {
        if (m.material != "wire" && m.drawnFrom <= 0.f)
            out.houseCorners.insert(out.houseCorners.end(), m.positions.begin(), m.positions.end());
        out.parts.push_back(makePart(std::move(m)));
    }
    out.boards = std::move(town.boards);
    out.solids = std::move(town.solids);
    for (MeshData& m : buildVegetation(t)) out.parts.push_back(makePart(std::move(m)));
    out.parts.push_back(makePart(buildRiceFields(t)));
    out.parts.push_back(makePart(buildFarmHuts(t)));
    out.parts.push_back(makePart(buildSea(t)));
    out.parts.push_back(makePart(buildSigns(t, &out.boards)));
    return out;
}

// A worker for fn(terrain); with no thread to be had, the work is done when asked for,
// in the frame, as it was before there were workers.
std::future<Parts> startJob(Parts (*fn)(const TerrainSampler&), const TerrainSampler& t) {
    try {
        return std::async(std::launch::async, [fn, &t] {
            yieldToTheFrame();
            return fn(t);
        });
    } catch (const std::system_error&) {
        Debug::LogWarning("Chunk build: no worker thread; building in the frame");
        return std::async(std::launch::deferred, fn, std::cref(t));
    }
}

bool stillWorking(const std::future<Parts>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
}

// One object per mesh, named after its material; its tiles are children of the same
// name (or the object itself when the mesh is one tile), each with its renderer and,
// where the ground is driven on, its static collider.
GameObject* addPart(Transform& parent, const Part& p) {
    return p.tiles.empty() ? nullptr : &GameObject::Create(p.material, &parent);
}

// Returns the vertices handed to the GPU.
size_t addTile(GameObject& owner, const Part& p, Tile& tile) {
    GameObject& t = p.tiles.size() == 1 ? owner : GameObject::Create(p.material, &owner.transform());
    if (tile.collision) {
        auto& mc = t.AddComponent<MeshCollider>();
        mc.mesh = std::move(tile.collision);
        mc.sharedMaterial = groundOf(p.material);
    }
    const bool flat = p.material == "terrain" || p.material == "sea" || p.material == "ricefield" ||
                      p.material.rfind("road_", 0) == 0;
    const size_t vertices = tile.mesh.positions.size();
    t.AddComponent<MeshFilter>().sharedMesh = toMesh(std::move(tile.mesh));
    auto& r = t.AddComponent<MeshRenderer>();
    r.setSharedMaterial(worldMaterial(p.material));
    // The ground only receives shadows; casting them from a 2 km sheet would cost for nothing.
    // Nor do the far versions cast any: the shadows end long before they begin.
    if (flat || p.drawnFrom > 0.f) r.castShadows = false;
    r.nearDistance = p.drawnFrom;
    r.farDistance = p.drawnTo;
    return vertices;
}

// The static colliders of what a part shows, under one holder: plain shapes, which the
// broadphase keeps in its tree of sleeping objects. Returns the number made.
size_t addSolids(Transform& parent, const std::vector<Solid>& solids, size_t from, size_t count) {
    const auto& hard = hardSolid();
    const auto& soft = softSolid();
    const size_t end = std::min(solids.size(), from + count);
    for (size_t i = from; i < end; ++i) {
        const Solid& s = solids[i];
        GameObject& g = GameObject::Create("Padat", &parent);
        g.transform().SetPositionAndRotation(s.centre, Quaternion::Euler(0.f, s.yaw, 0.f));
        Collider* c = nullptr;
        if (s.shape == Solid::Shape::Capsule) {
            auto& cap = g.AddComponent<CapsuleCollider>();
            cap.radius = s.size.x;
            cap.height = s.size.y;
            c = &cap;
        } else {
            c = &g.AddComponent<BoxCollider>();
            static_cast<BoxCollider*>(c)->size = s.size;
        }
        c->sharedMaterial = s.soft ? soft : hard;
    }
    return end - from;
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

// A static box the bus and the cameras meet: a building, a stall, a pole.
void addSolid(Transform& parent, const SolidBox& b) {
    GameObject& g = GameObject::Create("Padat", &parent);
    g.transform().SetPositionAndRotation(b.centre, Quaternion::Euler(0.f, b.yaw, 0.f));
    g.AddComponent<BoxCollider>().size = b.size;
}

void addSign(Transform& parent, const SignBoard& s) {
    // The board is named after its place and its label shows that name.
    GameObject& board = GameObject::Create(s.text, &parent);
    // The text reads from the front: it looks along +Z at its reader, so it faces away
    // from the board's front.
    const Vector3 front = s.pose.forward();
    board.transform().SetPositionAndRotation(s.faceCentre + front * 0.03f, Quaternion::Euler(0.f, s.pose.yaw + 180.f, 0.f));
    GameObject& g = GameObject::Create("Tulisan", &board.transform());
    auto& t = g.AddComponent<TextMesh>();
    g.AddComponent<tulisan>();
    t.anchor = TextAnchor::MiddleCenter;
    t.alignment = TextAlignment::Center;
    t.color = s.textColor;
    // Sized by the longest line across and the number of lines down.
    size_t longest = 0, lines = 1, run = 0;
    for (const char ch : s.text) {
        if (ch == '\n') {
            ++lines;
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    const float byWidth = s.faceSize.x / (0.62f * static_cast<float>(std::max<size_t>(longest, 1)));
    t.characterSize = std::min(s.faceSize.y * 0.7f / static_cast<float>(lines), byWidth);
    t.castShadows = false;
}

}  // namespace

BuildTask buildChunkScene(Scene& /*scene*/, const Chunk* chunk) {
    const Chunk& c = *chunk;
    const TerrainSampler terrain(c);
    // The meshes and collision trees are built on worker threads while frames go on; the
    // frame only makes the objects and hands the meshes to the GPU. Declared after the
    // sampler they read, so an abandoned build waits for them before the sampler goes.
    std::future<Parts> jobs[] = {startJob(terrainParts, terrain), startJob(roadParts, terrain),
                                 startJob(sceneryParts, terrain)};
    GameObject& root = GameObject::Create(c.name);
    GameObject& ground = GameObject::Create("Ground", &root.transform());
    Transform& g = ground.transform();

    // Patience for the workers: a second of the game's clock whenever they finish, so that
    // a load takes as many frames on a busy machine as on a quiet one and a seeded trip
    // meets the same traffic; enough for a fine terrain grid on most machines. The first
    // tenth only looks; after it each frame also waits a little for a worker still busy
    // (frames far shorter than the screen's, as when headless, would otherwise give the
    // workers no time).
    constexpr float kIdleSeconds = 0.1f, kPatienceSeconds = 1.f;
    constexpr auto kWaitPerFrame = std::chrono::milliseconds(8);
    for (float waited = 0.f; waited < kPatienceSeconds;) {
        for (auto& job : jobs)
            if (stillWorking(job)) {
                if (waited >= kIdleSeconds) job.wait_for(kWaitPerFrame);
                break;
            }
        co_yield 0.2f * waited / kPatienceSeconds;
        // Bounded both ways: a build stepped without frames, or a long hitch, still ends.
        waited += std::clamp(Time::unscaledDeltaTime(), 1.f / 600.f, 0.1f);
    }
    // Workers still busy after it (a fine grid on a busy machine) are waited for a little
    // each frame, with the game held: the game's frames stay as many as on a quiet machine,
    // and no frame waits for them all at once (that was a frame of half a second).
    for (auto& job : jobs)
        while (stillWorking(job)) {
            job.wait_for(kWaitPerFrame);
            if (stillWorking(job)) co_yield BuildTask::HoldTheGame{0.2f};
        }
    std::vector<Vector3> houseCorners;
    std::vector<SignBoard> boards;
    const float progress[] = {0.3f, 0.5f, 0.75f};
    // Each tile is converted and uploaded in the frame that makes it: about 2 ms of the
    // frame's own thread for this many vertices on a software GPU.
    constexpr size_t kVerticesPerFrame = 75000;
    size_t uploaded = 0;
    // Static colliders, made and put in the physics world in shares: about 2 µs each, so a
    // frame takes a town's worth (about 3 ms) beside its meshes.
    constexpr size_t kSolidsPerFrame = 1500, kSolidsAtOnce = 250;
    size_t solidsThisFrame = 0;
    for (size_t k = 0; k < std::size(jobs); ++k) {
        co_yield progress[k];
        uploaded = 0;
        solidsThisFrame = 0;
        Parts parts = jobs[k].get();
        for (Part& p : parts.parts) {
            GameObject* owner = addPart(g, p);
            for (Tile& tile : p.tiles) {
                // The GPU takes the meshes a share a frame, so a fine grid spreads its upload.
                if (uploaded > kVerticesPerFrame) {
                    uploaded = 0;
                    solidsThisFrame = 0;
                    co_yield progress[k];
                }
                uploaded += addTile(*owner, p, tile);
            }
            if (!p.solids.empty()) {
                Transform& holder = GameObject::Create("Padat " + p.material, &g).transform();
                // A town's thousand shapes share the frames' budget with the meshes, and each
                // share goes into the physics world at once rather than all in the next step.
                for (size_t from = 0; from < p.solids.size(); from += kSolidsAtOnce) {
                    if (solidsThisFrame >= kSolidsPerFrame) {
                        solidsThisFrame = 0;
                        uploaded = 0;
                        co_yield progress[k];
                    }
                    solidsThisFrame += addSolids(holder, p.solids, from, kSolidsAtOnce);
                    SceneManager::wakeInertBuilt();
                    Physics::syncColliders();
                }
            }
        }
        houseCorners.insert(houseCorners.end(), parts.houseCorners.begin(), parts.houseCorners.end());
        for (SignBoard& b : parts.boards) boards.push_back(std::move(b));
        for (const SolidBox& b : parts.solids) addSolid(g, b);
    }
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
    addZebraCrossings(root.transform(), c, terrain, addIntersections(root.transform(), c));
    buildChunkTraffic(root.transform(), c);
    addRouteLife(root.transform(), c);
    for (BuildTask life = buildRoadside(root.transform(), c, terrain); life.step();) co_yield 0.9f;
    co_yield 0.9f;
}

void registerChunkScenes(const World& w) {
    for (const Chunk& c : w.chunks) {
        const Chunk* p = &c;
        SceneManager::RegisterSceneSteps(c.name, [p](Scene& s) { return buildChunkScene(s, p); });
    }
}

}  // namespace lj::content
