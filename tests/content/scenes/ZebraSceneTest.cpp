// The zebra crossings in the world: one on every junction arm and more between junctions in
// the towns, painted and built with their people, gates and give-way markers; in a built
// chunk people cross both kinds within a couple of light cycles.
#include "content/scenes/ChunkScenes.h"
#include "content/world/Junctions.h"
#include "content/world/WorldLoader.h"
#include "platform/physics/Physics.h"
#include "support/Support.h"
#include "world/AmbientSound.h"
#include "world/Penyeberangan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace lj;
using namespace lj::content;
namespace w = lj::content::world;

namespace {

// Checks crossings first as data, then as live objects. The data test goes through the shared
// world's chunks and sorts what zebrasOf returns by its approach value; the scene test registers
// scenes from that same world, loads one additively and steps frames itself until people have
// walked. The resting state of gates, walkers and markers is checked before the timed steps,
// because the markers are expected to change once someone crosses. Distances are taken in x and z,
// so a height difference does not count.
float flatDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(ZebraData, EveryJunctionArmHasItsZebraAndTownsHaveMoreBetweenJunctions) {
    int between = 0, towns = 0;
    for (const w::Chunk& c : w::sharedWorld().chunks) {
        const auto xs = w::intersectionsOf(c);
        const auto zebras = w::zebrasOf(c, xs);
        int onArms = 0;
        for (const w::Zebra& z : zebras) {
            const w::Road* r = c.road(z.road);
            ASSERT_NE(r, nullptr) << c.name;
            ASSERT_GE(z.s, 0.f);
            ASSERT_LE(z.s, r->centre.length());
            // Zero or above ties the zebra to a junction arm; a negative value means it lies
            // between junctions, and only those go on to the distance and town checks.
            if (z.approach >= 0) {
                ++onArms;
                continue;
            }
            ++between;
            const Vector3 p = r->centre.at(z.s);
            for (const w::Intersection& x : xs) EXPECT_GT(flatDistance(p, x.centre), 40.f) << c.name << " " << z.road;
            bool inTown = false;
            // A town's centre is a 2D point whose y holds the world z.
            for (const w::Town& t : c.towns) inTown = inTown || std::hypot(p.x - t.centre.x, p.z - t.centre.y) < t.radius;
            EXPECT_TRUE(inTown) << c.name << " " << z.road << " at " << z.s;
        }
        // Two junctions must give exactly 8, and a chunk without junctions none.
        EXPECT_EQ(onArms, 4 * static_cast<int>(xs.size())) << c.name;
        towns += static_cast<int>(c.towns.size());
    }
    EXPECT_GE(between, towns) << "about one or more per town";
}

class ZebraScene : public test::EngineTest {};

TEST_F(ZebraScene, PeopleCrossBothKindsOfZebraWithTheMarkersUpWhileTheyAreOn) {
    registerChunkScenes(w::sharedWorld());
    auto op = SceneManager::LoadSceneAsync("Terrain5", LoadSceneMode::Additive);
    // The cap turns a load that never finishes into a failed assertion instead of an endless loop.
    for (int i = 0; i < 3000 && !op->isDone(); ++i) frames(1);
    ASSERT_TRUE(op->isDone());
    std::vector<Penyeberangan*> crossings;
    for (auto& go : Engine::instance().objects())
        if (auto* p = go->GetComponent<Penyeberangan>()) crossings.push_back(p);
    ASSERT_GE(crossings.size(), 5u) << "four arms and at least one between junctions";
    for (Penyeberangan* p : crossings) {
        EXPECT_EQ(p->walkers.size(), 3u);
        EXPECT_EQ(p->gameObject().GetComponentsInChildren<ezlink>().size(), 2u) << "a gate at each kerb";
        // An empty list would let the marker loops here and below pass without checking anything.
        ASSERT_FALSE(p->giveWay.empty());
        for (const auto& m : p->giveWay) {
            EXPECT_TRUE(m->CompareTag("LampuMerah"));
            EXPECT_FALSE(m->activeSelf()) << "nobody is on it yet";
        }
        for (const auto& m : p->walkers) {
            EXPECT_TRUE(m->gameObject().CompareTag("People"));
            EXPECT_EQ(m->gameObject().layer(), Layers::IgnoreRaycast) << "cars' rays pass through people";
        }
        if (p->lampu) {
            EXPECT_GE(p->jalur, 1);
            EXPECT_GE(p->jalurLawan, 1) << "the way opposite is known";
        }
    }
    bool crossedArm = false, crossedBetween = false;
    // 1560 steps of 0.05 s make 78 s, two spans of 39 s.
    for (int i = 0; i < 2 * 39 * 20; ++i) {
        frames(1, 0.05f);
        for (Penyeberangan* p : crossings) {
            const float len = flatDistance(p->kerbA, p->kerbB);
            for (const auto& m : p->walkers) {
                const float a = p->Along(m->transform().position());
                // The last unit at either kerb is left out: with kerbs 8 apart, only positions
                // between 1 and 7 count as on the zebra.
                if (a <= 1.f || a >= len - 1.f) continue;
                (p->lampu ? crossedArm : crossedBetween) = true;
                for (const auto& g : p->giveWay) EXPECT_TRUE(g->activeSelf()) << "someone on the zebra, the cars held";
            }
        }
    }
    EXPECT_TRUE(crossedArm);
    EXPECT_TRUE(crossedBetween);
}

}  // namespace
