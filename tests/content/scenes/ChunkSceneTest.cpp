// Every chunk scene builds from the world data with its exits, groups and sea volumes,
// and its ground colliders lie under the road surface where the data puts the road.
#include "content/scenes/ChunkScenes.h"
#include "content/world/Terrain.h"
#include "content/world/TownMesh.h"
#include "content/world/WorldMesh.h"
#include "content/world/WorldLoader.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "support/Support.h"
#include "trip/SceneLoader.h"
#include "world/CarAIController.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace lj;
using namespace lj::content;
namespace w = lj::content::world;

namespace {

class ChunkScene : public test::EngineTest, public ::testing::WithParamInterface<int> {
protected:
    const w::Chunk& chunk() const { return w::sharedWorld().chunks[static_cast<size_t>(GetParam())]; }

    Scene* load() {
        registerChunkScenes(w::sharedWorld());
        auto op = SceneManager::LoadSceneAsync(chunk().name, LoadSceneMode::Additive);
        // The build takes as many frames as its workers need, a few milliseconds of each.
        for (int i = 0; i < 3000 && !op->isDone(); ++i) frames(1);
        EXPECT_TRUE(op->isDone());
        EXPECT_TRUE(op->succeeded());
        frames(2);  // exits learn their entry points on their first frame
        return SceneManager::GetSceneByName(chunk().name);
    }

    static std::vector<GameObject*> inScene(const Scene& s, const char* tag) {
        std::vector<GameObject*> out;
        for (GameObject* g : GameObject::FindGameObjectsWithTag(tag))
            if (g->scene() == &s) out.push_back(g);
        return out;
    }
};

TEST_P(ChunkScene, HasItsExitsGroupsAndSeaVolumes) {
    Scene* s = load();
    ASSERT_NE(s, nullptr);
    const w::Chunk& c = chunk();

    auto exits = inScene(*s, "SpawnPoint");
    ASSERT_EQ(exits.size(), c.exits.size());
    for (const w::Exit& e : c.exits) {
        GameObject* found = nullptr;
        for (GameObject* g : exits)
            if (Vector3::Distance(g->transform().position(), e.trigger.position) < 0.01f) found = g;
        ASSERT_NE(found, nullptr) << c.name << ": no trigger for exit " << e.id;
        auto* loader = found->GetComponent<SceneLoader>();
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->nextScene, e.nextScene);
        EXPECT_EQ(loader->currentScene, c.name);
        auto* box = found->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        // The entry point is the second child of the trigger's parent.
        Transform* parent = found->transform().parent();
        ASSERT_NE(parent, nullptr);
        ASSERT_GE(parent->childCount(), 2);
        EXPECT_EQ(parent->GetChild(0), &found->transform());
        Transform* entry = parent->GetChild(1);
        EXPECT_LT(Vector3::Distance(entry->position(), e.entry.position), 0.01f);
        EXPECT_LT(Vector3::Angle(entry->forward(), e.entry.forward()), 0.5f);
        ASSERT_TRUE(loader->posisi);
        EXPECT_EQ(&loader->posisi->transform(), entry);
    }

    auto teleport = inScene(*s, "Teleport");
    ASSERT_EQ(teleport.size(), 1u);
    EXPECT_EQ(teleport[0]->transform().childCount(), static_cast<int>(c.teleport.size()));
    for (size_t i = 0; i < c.teleport.size(); ++i)
        EXPECT_LT(Vector3::Distance(teleport[0]->transform().GetChild(static_cast<int>(i))->position(),
                                    c.teleport[i].pose.position),
                  0.01f);
    auto cinematic = inScene(*s, "Cinematic");
    ASSERT_EQ(cinematic.size(), 1u);
    EXPECT_EQ(cinematic[0]->transform().childCount(), static_cast<int>(c.cinematic.size()));

    // The sea's volumes, and one over each river's water.
    auto sea = inScene(*s, "Laut");
    ASSERT_EQ(sea.size(), c.sea.size() + w::riversOf(c).size());
    for (GameObject* g : sea) {
        auto* box = g->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
    }
}

TEST_P(ChunkScene, RoadsAreHardGroundAtTheirHeightAndTheFieldsSoft) {
    ASSERT_NE(load(), nullptr);
    const w::Chunk& c = chunk();
    const w::TerrainSampler terrain(c);
    int checked = 0;
    for (const w::Road& r : c.roads) {
        const float len = r.centre.length();
        for (float t = 5.f; t < len - 5.f; t += 97.f) {
            const Vector3 p = r.centre.at(t);
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(p + Vector3(0.f, 50.f, 0.f), Vector3::down(), hit, 200.f))
                << c.name << " road " << r.id << " at " << t;
            // The surface a wheel meets is within a few centimetres of the road's height.
            EXPECT_NEAR(hit.point.y, p.y, 0.12f) << c.name << " road " << r.id << " at " << t;
            ASSERT_NE(hit.collider, nullptr);
            ASSERT_TRUE(hit.collider->sharedMaterial);
            EXPECT_EQ(hit.collider->sharedMaterial->surface, SurfaceType::Hard) << c.name << " road " << r.id;
            ++checked;
        }
    }
    EXPECT_GT(checked, 5);
    // Far from every road the ground is earth, at the terrain's height.
    int soft = 0;
    for (float x = c.region.minX + 40.f; x < c.region.maxX - 40.f; x += 180.f)
        for (float z = c.region.minZ + 40.f; z < c.region.maxZ - 40.f; z += 180.f) {
            w::RoadHit near = terrain.closestPointOnRoad(x, z);
            if (near && near.distance < 60.f) continue;
            RaycastHit hit;
            if (!Physics::Raycast({x, 500.f, z}, Vector3::down(), hit, 1000.f)) continue;
            if (!hit.collider || !hit.collider->sharedMaterial) continue;
            if (std::abs(hit.point.y - terrain.heightAt(x, z)) > 0.5f) continue;  // a house or a tree
            EXPECT_EQ(hit.collider->sharedMaterial->surface, SurfaceType::Soft) << c.name << " at " << x << "," << z;
            ++soft;
        }
    EXPECT_GT(soft, 3);
}

// True when the segment a-b passes through the triangle (Möller and Trumbore).
bool crosses(const Vector3& a, const Vector3& b, const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    const glm::vec3 o(a.x, a.y, a.z), d(b.x - a.x, b.y - a.y, b.z - a.z);
    const glm::vec3 v0(p0.x, p0.y, p0.z), e1 = glm::vec3(p1.x, p1.y, p1.z) - v0, e2 = glm::vec3(p2.x, p2.y, p2.z) - v0;
    const glm::vec3 h = glm::cross(d, e2);
    const float det = glm::dot(e1, h);
    if (std::abs(det) < 1e-9f) return false;
    const float f = 1.f / det;
    const glm::vec3 sv = o - v0;
    const float u = f * glm::dot(sv, h);
    if (u < 0.f || u > 1.f) return false;
    const glm::vec3 q = glm::cross(sv, e1);
    const float v = f * glm::dot(d, q);
    if (v < 0.f || u + v > 1.f) return false;
    const float t = f * glm::dot(e2, q);
    return t > 0.f && t < 1.f;
}

TEST_P(ChunkScene, FilmingPointsSeeTheirRoadPastTheHouses) {
    Scene* s = load();
    ASSERT_NE(s, nullptr);
    const w::Chunk& c = chunk();
    const w::TerrainSampler terrain(c);
    const std::vector<w::MeshData> houses = w::buildBuildings(terrain);
    auto cinematic = inScene(*s, "Cinematic");
    ASSERT_EQ(cinematic.size(), 1u);
    ASSERT_EQ(cinematic[0]->transform().childCount(), static_cast<int>(c.cinematic.size()));
    for (size_t i = 0; i < c.cinematic.size(); ++i) {
        const Vector3 eye = cinematic[0]->transform().GetChild(static_cast<int>(i))->position();
        const w::Road* r = c.road(c.cinematic[i].road);
        ASSERT_NE(r, nullptr);
        const Vector3 bus = r->centre.at(c.cinematic[i].s) + Vector3(0.f, 2.f, 0.f);
        bool blocked = false;
        for (const w::MeshData& m : houses)
            for (size_t k = 0; k + 2 < m.indices.size() && !blocked; k += 3)
                blocked = crosses(eye, bus, m.positions[m.indices[k]], m.positions[m.indices[k + 1]],
                                  m.positions[m.indices[k + 2]]);
        EXPECT_FALSE(blocked) << c.name << " filming point " << i;
    }
}

// The towns' shops, stalls, mosques and poles: every one stands clear of every road's
// asphalt and shoulders, and is solid where it stands (a level cast at it from outside meets
// its box).
TEST_P(ChunkScene, TownBuildingsStandOffTheRoadsAndAreSolid) {
    ASSERT_NE(load(), nullptr);
    const w::Chunk& c = chunk();
    const w::TerrainSampler terrain(c);
    const w::TownDetail detail = w::buildTownDetail(terrain);
    if (!c.towns.empty()) {
        EXPECT_FALSE(detail.solids.empty()) << c.name;
    }
    for (const w::SolidBox& b : detail.solids) {
        const Quaternion turn = Quaternion::Euler(0.f, b.yaw, 0.f);
        for (const float sx : {-0.5f, 0.5f})
            for (const float sz : {-0.5f, 0.5f}) {
                const Vector3 corner = b.centre + turn * Vector3(b.size.x * sx, 0.f, b.size.z * sz);
                const w::RoadHit near = terrain.closestPointOnRoad(corner.x, corner.z);
                if (!near) continue;
                const w::Road& r = c.roads[static_cast<size_t>(near.road)];
                EXPECT_GT(near.distance, r.halfWidth() + r.shoulder) << c.name << ": a box at " << b.centre.x << "," << b.centre.z
                                                                     << " reaches onto road " << r.id;
            }
        const Vector3 from = b.centre + turn * Vector3(0.f, 0.f, b.size.z * 0.5f + 3.f);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(from, (b.centre - from).normalized(), hit, 3.1f)) << c.name << ": nothing solid at "
                                                                                      << b.centre.x << "," << b.centre.z;
    }
}

INSTANTIATE_TEST_SUITE_P(AllChunks, ChunkScene, ::testing::Range(0, 15), [](const ::testing::TestParamInfo<int>& p) {
    return w::sharedWorld().chunks[static_cast<size_t>(p.param)].name;
});

TEST(ChunkSceneData, TheWorldHasFifteenChunks) { EXPECT_EQ(w::sharedWorld().chunks.size(), 15u); }

class ChunkView : public test::EngineTest {};

// The ground is drawn in tiles, so from the road the quality level's draw distance
// decides how much of it is drawn, and even the longest leaves some of the chunk out.
TEST_F(ChunkView, TheDrawDistanceDecidesHowMuchGroundIsDrawn) {
    registerChunkScenes(w::sharedWorld());
    const w::Chunk& c = w::sharedWorld().chunks[0];
    SceneManager::LoadScene(c.name, LoadSceneMode::Additive);
    frames(1);
    GameObject* root = GameObject::Find(c.name);
    ASSERT_NE(root, nullptr);
    GameObject& cam = GameObject::Create("Kamera");
    cam.setTag("MainCamera");
    ASSERT_FALSE(c.teleport.empty());
    cam.transform().SetPositionAndRotation(c.teleport[0].pose.position + Vector3(0.f, 3.f, 0.f),
                                           c.teleport[0].pose.rotation());
    cam.AddComponent<Camera>().farClipPlane = 1500.f;
    const auto renderers = root->GetComponentsInChildren<MeshRenderer>();
    std::vector<size_t> drawn;
    for (int level : {0, 3}) {
        QualitySettings::SetQualityLevel(level);
        frames(1);
        drawn.push_back(static_cast<size_t>(
            std::count_if(renderers.begin(), renderers.end(), [](const MeshRenderer* r) { return r->isVisible(); })));
    }
    EXPECT_GT(drawn[0], 0u);
    EXPECT_LT(drawn[0], drawn[1]);
    EXPECT_LT(drawn[1], renderers.size());
}

}  // namespace

namespace {

class ChunkLoad : public test::EngineTest {
protected:
    // The game's own frames from asking for the chunk to its being live (held frames, in
    // which the game stands still, do not count).
    long gameFramesToLoad(const w::Chunk& c) {
        registerChunkScenes(w::sharedWorld());
        const long first = Time::frameCount();
        auto op = SceneManager::LoadSceneAsync(c.name, LoadSceneMode::Additive);
        for (int i = 0; i < 100000 && !op->isDone(); ++i) frames(1);
        EXPECT_TRUE(op->isDone());
        const long taken = Time::frameCount() - first;
        SceneManager::UnloadSceneAsync(c.name);
        frames(10);
        return taken;
    }
};

// A seeded trip meets the same traffic only if a load takes as many of the game's frames on
// a busy machine as on a quiet one: a town chunk loaded with this thread, the build's workers
// and fifteen spinning threads all on one core takes the frames it takes alone.
TEST_F(ChunkLoad, TakesAsManyGameFramesOnABusyMachineAsOnAQuietOne) {
    const w::Chunk& town = w::sharedWorld().chunks[0];
    ASSERT_FALSE(town.towns.empty());
    gameFramesToLoad(town);  // the caches it fills (textures, sounds) are filled for both runs
    const long quiet = gameFramesToLoad(town);

    cpu_set_t before;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(0, sched_getcpu()), &one);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
    constexpr int kSpinners = 15;
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;  // threads take the affinity of the thread that makes them
    for (int i = 0; i < kSpinners; ++i)
        spinners.emplace_back([&stop] {
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    const long busy = gameFramesToLoad(town);
    stop = true;
    for (std::thread& t : spinners) t.join();
    pthread_setaffinity_np(pthread_self(), sizeof before, &before);

    EXPECT_EQ(busy, quiet);
}

// A chunk built on its own, without a trip (a benchmark's, a picture's), has no car pools:
// its spawners place nothing and say nothing, however long the player stands in it.
TEST_F(ChunkLoad, WithoutATripItsSpawnersPlaceNoCarsQuietly) {
    const w::Chunk& town = w::sharedWorld().chunks[0];
    ASSERT_FALSE(town.teleport.empty());
    GameObject& player = GameObject::Create("Player");
    player.setTag("Player");
    player.transform().setPosition(town.teleport.front().pose.position);
    LogCapture log;
    registerChunkScenes(w::sharedWorld());
    auto op = SceneManager::LoadSceneAsync(town.name, LoadSceneMode::Additive);
    for (int i = 0; i < 100000 && !op->isDone(); ++i) frames(1);
    ASSERT_TRUE(op->isDone());
    advance(5.f);
    EXPECT_EQ(log.count("No RecyclerManager"), 0);
    EXPECT_TRUE(CarAIController::alive().empty());
}

}  // namespace
