// The four-way junctions: every town has one in the world data, each approach's stop
// line lies across its incoming lane(s), and in the built chunk the lights' stop markers
// meet a traffic car's forward ray while their approach has red and let it pass on green.
#include "content/scenes/ChunkScenes.h"
#include "content/scenes/Intersections.h"
#include "content/scenes/Vehicles.h"
#include "content/world/Junctions.h"
#include "content/world/WorldLoader.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "support/Support.h"
#include "vehicle/VehicleManager.h"
#include "world/Perempatan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace lj;
using namespace lj::content;
namespace w = lj::content::world;

namespace {

float flatDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(JunctionData, EveryTownHasAFourWayJunctionWithStopLinesAcrossItsIncomingLanes) {
    int junctions = 0;
    for (const w::Chunk& c : w::sharedWorld().chunks) {
        const std::vector<w::Intersection> xs = w::intersectionsOf(c);
        EXPECT_EQ(xs.size(), c.intersections.size()) << c.name << ": an entry was skipped";
        for (const w::Town& town : c.towns) {
            bool has = false;
            for (const w::Intersection& x : xs)
                has = has || std::hypot(x.centre.x - town.centre.x, x.centre.z - town.centre.y) < town.radius + 100.f;
            EXPECT_TRUE(has) << c.name << ": " << town.name << " has no four-way junction";
        }
        for (const w::Intersection& x : xs) {
            ++junctions;
            for (size_t i = 0; i < 4; ++i) {
                const w::Approach& a = x.approaches[i];
                SCOPED_TRACE(c.name + " " + x.id + " approach " + std::to_string(i + 1));
                const w::Road* r = c.road(a.road);
                ASSERT_NE(r, nullptr);
                // Four ways out, each its own direction, given green in turn round the junction.
                const w::Approach& next = x.approaches[(i + 1) % 4];
                const float turn = Mathf::Repeat360(next.direction - a.direction);
                EXPECT_GT(turn, 45.f);
                EXPECT_LT(turn, 135.f);
                // Incoming traffic drives toward the centre along the road's lanes.
                const Vector3 travel = a.travel();
                const Vector3 along = r->centre.tangentAt(a.s) * (a.incomingForward ? 1.f : -1.f);
                EXPECT_GT(Vector3::Dot(travel, along), 0.99f);
                const Vector3 toCentre = x.centre - a.stopCentre();
                EXPECT_GT(Vector3::Dot(Vector3(toCentre.x, 0.f, toCentre.z).normalized(), travel), 0.9f);
                // A few metres before the crossing, clear of the crossing road's asphalt.
                const float d = flatDistance(a.stopInner, x.centre);
                EXPECT_GT(d, 6.f);
                EXPECT_LT(d, 20.f);
                // From the centre line to the kerb, square to the travel, every incoming lane on it.
                EXPECT_LT(flatDistance(a.stopInner, r->centre.at(a.s)), 0.05f);
                EXPECT_NEAR(a.stopWidth(), r->halfWidth(), 0.05f);
                EXPECT_LT(std::fabs(Vector3::Dot((a.stopKerb - a.stopInner).normalized(), travel)), 0.02f);
                for (int lane = 0; lane < r->lanes; ++lane) {
                    const Vector3 l = r->lanePoint(a.s, a.incomingForward, lane);
                    const Vector3 ab = a.stopKerb - a.stopInner;
                    const float t = Vector3::Dot(l - a.stopInner, ab) / ab.sqrMagnitude();
                    EXPECT_GT(t, 0.f);
                    EXPECT_LT(t, 1.f);
                    EXPECT_LT(flatDistance(l, a.stopInner + ab * t), 0.05f) << "lane " << lane;
                }
                // The pole stands off the asphalt beside the incoming side.
                EXPECT_GT(flatDistance(a.pole, r->centre.at(a.s)), r->halfWidth());
                EXPECT_LT(flatDistance(a.pole, a.stopKerb), 3.f);
            }
        }
    }
    EXPECT_GT(junctions, 0);
}

TEST(JunctionData, ABrokenEntryIsSkippedWithALine) {
    w::Chunk c = w::sharedWorld().chunks.front();
    ASSERT_FALSE(c.intersections.empty());
    w::Placement good = c.intersections.front();
    struct Case {
        const char* what;
        void (*breakIt)(nlohmann::json&);
    };
    const Case cases[] = {
        {"three approaches", [](nlohmann::json& e) { e["approaches"].erase(e["approaches"].begin()); }},
        {"an unknown road", [](nlohmann::json& e) { e["approaches"][2]["road"] = "jalan_tikus"; }},
        {"a stop line off its road", [](nlohmann::json& e) { e["approaches"][1]["s"] = 1e9; }},
        {"no pole", [](nlohmann::json& e) { e["approaches"][3].erase("pole"); }},
        {"approaches not a list", [](nlohmann::json& e) { e["approaches"] = 7; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        w::Placement bad = good;
        bad.id = "Rusak";
        k.breakIt(bad.extra);
        c.intersections = {bad, good};
        LogCapture log;
        const auto xs = w::intersectionsOf(c);
        ASSERT_EQ(xs.size(), 1u);
        EXPECT_EQ(xs[0].id, good.id);
        EXPECT_TRUE(log.contains("junction 'Rusak'"));
    }
}

class JunctionScene : public test::EngineTest, public ::testing::WithParamInterface<int> {
protected:
    const w::Chunk& chunk() const { return w::sharedWorld().chunks[static_cast<size_t>(GetParam())]; }
    Scene* load() {
        registerChunkScenes(w::sharedWorld());
        auto op = SceneManager::LoadSceneAsync(chunk().name, LoadSceneMode::Additive);
        // The build takes as many frames as its workers need, a few milliseconds of each.
        for (int i = 0; i < 3000 && !op->isDone(); ++i) frames(1);
        EXPECT_TRUE(op->isDone());
        frames(2);
        return SceneManager::GetSceneByName(chunk().name);
    }
};

// What a traffic car on the approach lane, 15 m before the stop line, sees along its
// forward ray cast 1 m above its origin (on the road): the tag of the first thing hit
// within 40 m and how far.
std::pair<std::string, float> carRay(const w::Road& r, const w::Approach& a) {
    const float back = a.incomingForward ? -15.f : 15.f;
    const Vector3 car = r.lanePoint(a.s + back, a.incomingForward, r.lanes - 1);
    RaycastHit hit;
    if (!Physics::Raycast(car + Vector3(0.f, 1.f, 0.f), a.travel(), hit, 40.f)) return {"", 0.f};
    GameObject* g = hit.gameObject();
    return {g ? g->tag() : std::string(), hit.distance};
}

TEST_P(JunctionScene, StopMarkersMeetACarsRayOnRedAndLetItPassOnGreen) {
    Scene* s = load();
    ASSERT_NE(s, nullptr);
    const w::Chunk& c = chunk();
    const std::vector<w::Intersection> xs = w::intersectionsOf(c);
    int built = 0;
    for (const w::Intersection& x : xs) {
        GameObject* j = GameObject::Find("Perempatan " + x.id);
        ASSERT_NE(j, nullptr) << x.id;
        auto* lights = j->GetComponent<Perempatan>();
        ASSERT_NE(lights, nullptr);
        ++built;
        const Ref<GameObject>* markers[4] = {&lights->Lampu1, &lights->Lampu2, &lights->Lampu3, &lights->Lampu4};
        const Ref<GameObject>* reds[4] = {&lights->Merah1, &lights->Merah2, &lights->Merah3, &lights->Merah4};
        const Ref<GameObject>* greens[4] = {&lights->Hijau1, &lights->Hijau2, &lights->Hijau3, &lights->Hijau4};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(c.name + " " + x.id + " approach " + std::to_string(i + 1));
            GameObject* m = markers[i]->get();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->tag(), "LampuMerah");
            EXPECT_EQ(m->layer(), kStopMarkerLayer);
            auto* box = m->GetComponent<BoxCollider>();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isTrigger) << "a marker never stops the player's bus";
            EXPECT_EQ(m->GetComponent<MeshRenderer>(), nullptr) << "a marker is never drawn";
            // The lamps are lenses that glow.
            for (const Ref<GameObject>* lamp : {reds[i], greens[i]}) {
                ASSERT_TRUE(lamp->get());
                int lit = 0;
                for (MeshRenderer* mr : (*lamp)->GetComponentsInChildren<MeshRenderer>(true)) {
                    if (mr->sharedMaterial() && mr->sharedMaterial()->GetColor("_EmissionColor").r > 0.5f) ++lit;
                }
                EXPECT_GE(lit, 1);
            }
        }
        // Each approach in its turn: green lets the ray through, red stops it at the line.
        for (int green = 0; green < 4; ++green) {
            lights->timer = 10.f * static_cast<float>(green) + 1.f;
            frames(1);
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(c.name + " " + x.id + " approach " + std::to_string(i + 1) + ", green " +
                             std::to_string(green + 1));
                const w::Approach& a = x.approaches[static_cast<size_t>(i)];
                const w::Road* r = c.road(a.road);
                ASSERT_NE(r, nullptr);
                const auto [tag, distance] = carRay(*r, a);
                if (i == green) {
                    EXPECT_NE(tag, "LampuMerah");
                } else {
                    EXPECT_EQ(tag, "LampuMerah");
                    EXPECT_NEAR(distance, 14.5f, 0.6f);
                }
            }
        }
    }
    EXPECT_EQ(built, static_cast<int>(c.intersections.size()));
}

// The player's bus keeps no rule of the lights: it rolls through a red stop line at the
// speed it came, and none of its sensors takes the marker for anything.
class JunctionBus : public test::EngineTest {};

TEST_F(JunctionBus, ThePlayersBusRollsThroughARedStopLine) {
    registerChunkScenes(w::sharedWorld());
    auto op = SceneManager::LoadSceneAsync("Terrain5", LoadSceneMode::Additive);
    for (int i = 0; i < 3000 && !op->isDone(); ++i) Engine::instance().frame(1.f / 60.f);
    ASSERT_TRUE(op->isDone());
    const w::Chunk* c = w::sharedWorld().chunk("Terrain5");
    ASSERT_NE(c, nullptr);
    const auto xs = w::intersectionsOf(*c);
    const auto x = std::find_if(xs.begin(), xs.end(), [](const w::Intersection& i) { return i.id == "Semarang"; });
    ASSERT_NE(x, xs.end());
    auto* lights = GameObject::Find("Perempatan Semarang")->GetComponent<Perempatan>();
    const w::Approach& a = x->approaches[3];  // red while approach 1 has green
    const w::Road* r = c->road(a.road);
    ASSERT_NE(r, nullptr);
    lights->timer = 1.f;
    const Vector3 start = r->lanePoint(a.s + (a.incomingForward ? -30.f : 30.f), a.incomingForward, r->lanes - 1);
    GameObject& bus = *Instantiate(vehiclePrefab(vehicleCatalogue()[0]), start + Vector3(0.f, 0.4f, 0.f),
                                   Quaternion::Euler(0.f, a.direction, 0.f));
    auto* body = bus.GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    for (int i = 0; i < 30; ++i) Engine::instance().frame(1.f / 60.f);  // settle on the wheels
    body->setVelocity(a.travel() * 10.f);
    for (int i = 0; i < 240 && Vector3::Dot(bus.transform().position() - a.stopCentre(), a.travel()) < 8.f; ++i)
        Engine::instance().frame(1.f / 60.f);
    ASSERT_TRUE(lights->Lampu4->activeSelf()) << "the line is red";
    EXPECT_GT(Vector3::Dot(bus.transform().position() - a.stopCentre(), a.travel()), 8.f) << "past the stop line";
    EXPECT_GT(Vector3::Dot(body->velocity(), a.travel()), 8.f) << "not held back";
    auto* vm = bus.GetComponent<VehicleManager>();
    ASSERT_NE(vm, nullptr);
    EXPECT_FALSE(vm->Finish);
    EXPECT_FALSE(vm->Laut);
}

INSTANTIATE_TEST_SUITE_P(AllChunks, JunctionScene, ::testing::Range(0, 15), [](const ::testing::TestParamInfo<int>& p) {
    return w::sharedWorld().chunks[static_cast<size_t>(p.param)].name;
});

}  // namespace
