// Chunk changes: the darkening and its timing, the move to the entry point, the one-load latch,
// the interstitial on every change but the first.
#include "TripFixture.h"

#include <cmath>

namespace lj::test {
namespace {

using ChunkStreamingTest = TripTest;

TEST_F(ChunkStreamingTest, AChunkChangeDarkensForFourSecondsPlusTheLoadAndLandsAtTheEntryPoint) {
    GameManager& m = trip();
    startUp();
    ASSERT_TRUE(SceneManager::IsLoaded("Terrain2"));
    EXPECT_EQ(ads->count("interstitial"), 0);

    moveTo(exitOf(2));
    // Follow the screen frame by frame.
    const float dt = 1.f / 60.f;
    float t = 0.f, black = -1.f, clearing = -1.f, clear = -1.f, panelUp = -1.f, panelDown = -1.f, moved = -1.f;
    float interstitialAt = -1.f;
    while (t < 12.f) {
        frames(1, dt);
        t += dt;
        float a = fade();
        if (black < 0.f && a >= 1.f) black = t;
        if (black >= 0.f && clearing < 0.f && a < 1.f) clearing = t;
        if (clearing >= 0.f && clear < 0.f && a <= 0.f) clear = t;
        if (panelUp < 0.f && shown(m.CanvasLoading)) panelUp = t;
        if (panelUp >= 0.f && panelDown < 0.f && !shown(m.CanvasLoading)) panelDown = t;
        if (interstitialAt < 0.f && ads->count("interstitial") > 0) interstitialAt = t;
        if (moved < 0.f && (player()->transform().position() - baseOf(3)).magnitude() < 0.01f) moved = t;
        if (clear >= 0.f) break;
    }
    // Darkens over 1 s, black for 4 s plus the load (a frame or two here), clears over 1 s.
    EXPECT_NEAR(black, 1.f, 0.1f);
    EXPECT_NEAR(clearing - black, 4.f, 0.15f);
    EXPECT_NEAR(clear - clearing, 1.f, 0.1f);
    // The loading panel and the interstitial come 2 s in, the move 1 s and the load later.
    EXPECT_NEAR(panelUp, 2.f, 0.1f);
    EXPECT_NEAR(interstitialAt, 2.f, 0.1f);
    EXPECT_NEAR(moved, 3.f, 0.15f);
    EXPECT_NEAR(panelDown, clearing, 0.05f);
    EXPECT_EQ(ads->count("interstitial"), 1);

    EXPECT_FALSE(SceneManager::IsLoaded("Terrain2"));
    EXPECT_TRUE(SceneManager::IsLoaded("Terrain3"));
    EXPECT_LT(Quaternion::Angle(player()->transform().rotation(), Quaternion::Euler(0.f, 90.f, 0.f)), 0.01f);
    EXPECT_TRUE(m.loadingSekali);
    ASSERT_EQ(m.teleportPositions.size(), 3u);
    EXPECT_EQ(m.teleportPositions[0]->name(), "Terrain3/T0");
    EXPECT_EQ(m.currentScene, "Terrain2");
    EXPECT_EQ(m.nextScene, "Terrain3");
}

TEST_F(ChunkStreamingTest, ReenteringTheExitDuringALoadStartsNothingAndAfterItTheNextExitWorks) {
    GameManager& m = trip();
    startUp();
    moveTo(exitOf(2));
    advance(0.5f);
    EXPECT_FALSE(m.loadingSekali);
    EXPECT_TRUE(m.teleportPositions.empty());  // emptied at the start of the change
    // Out and back in while the screen is dark.
    moveTo(baseOf(2));
    advance(0.5f);
    EXPECT_FALSE(m.loadingScene);
    moveTo(exitOf(2));
    advance(0.5f);
    EXPECT_TRUE(m.loadingScene);
    advance(6.f);
    EXPECT_EQ(ads->count("interstitial"), 1);
    EXPECT_TRUE(SceneManager::IsLoaded("Terrain3"));
    EXPECT_FALSE(SceneManager::IsLoaded("Terrain2"));
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_FLOAT_EQ(fade(), 0.f);
    ASSERT_TRUE(m.loadingSekali);

    // The next chunk's exit starts the next change, with its own interstitial.
    moveTo(exitOf(3));
    advance(7.f);
    EXPECT_EQ(ads->count("interstitial"), 2);
    EXPECT_TRUE(SceneManager::IsLoaded("Terrain4"));
    EXPECT_FALSE(SceneManager::IsLoaded("Terrain3"));
    EXPECT_EQ((player()->transform().position() - baseOf(4)).magnitude(), 0.f);
}

TEST_F(ChunkStreamingTest, TheMoveToTheEntryPointKeepsTheVehiclesVelocity) {
    Options o;
    o.dynamicVehicle = true;
    trip(o);
    startUp();
    auto* body = player()->GetComponent<Rigidbody>();
    player()->transform().setPosition(exitOf(2) - Vector3(0.f, 0.f, 4.f));
    body->setVelocity({0.f, 0.f, 8.f});
    Vector3 before;
    float t = runUntil([&] {
        before = body->velocity();
        return std::fabs(player()->transform().position().x - baseOf(3).x) < 1.f;
    }, 8.f);
    ASSERT_LT(t, 8.f) << "the vehicle never reached the next chunk";
    // Placed at the entry point, and still moving as before (in world terms).
    Vector3 p = player()->transform().position();
    EXPECT_LT((p - baseOf(3)).magnitude(), 8.f * 0.05f);
    EXPECT_LT((body->velocity() - Vector3(0.f, 0.f, 8.f)).magnitude(), 0.05f);
}

TEST_F(ChunkStreamingTest, AnExitToAChunkThatDoesNotExistKeepsTheVehicleWhereItIsAndWorksAgainAfterLeaving) {
    chunk("Terrain2", "Terrain99", baseOf(2));  // an exit that leads nowhere
    GameManager& m = trip();
    startUp();
    LogCapture log;
    moveTo(exitOf(2));
    advance(7.f);
    EXPECT_TRUE(log.contains("Terrain99"));
    EXPECT_TRUE(SceneManager::IsLoaded("Terrain2"));  // the chunk under the vehicle stays
    EXPECT_EQ(player()->transform().position(), exitOf(2));
    EXPECT_EQ(ads->count("interstitial"), 1);
    EXPECT_FLOAT_EQ(fade(), 0.f);
    EXPECT_EQ(m.teleportPositions.size(), 3u);
    // Standing in the exit does not try again and again.
    advance(7.f);
    EXPECT_EQ(ads->count("interstitial"), 1);
    // Leaving and coming back tries once more.
    moveTo(baseOf(2));
    advance(0.2f);
    moveTo(exitOf(2));
    advance(1.f);
    EXPECT_FALSE(m.loadingSekali);
    advance(6.f);
    EXPECT_EQ(ads->count("interstitial"), 2);
}

TEST_F(ChunkStreamingTest, TheExitRemembersItsChunkAndTheEntryPoint) {
    trip();
    startUp();
    GameObject* trig = GameObject::FindWithTag("SpawnPoint");
    ASSERT_NE(trig, nullptr);
    auto* loader = trig->GetComponent<SceneLoader>();
    EXPECT_EQ(loader->currentScene, "Terrain2");
    EXPECT_EQ(loader->nextScene, "Terrain3");
    ASSERT_TRUE(loader->Parent && loader->posisi);
    EXPECT_EQ(loader->Parent->name(), "Terrain2/Exit");
    EXPECT_EQ(loader->posisi->name(), "Entry");
    // The sensor copies it on entry, and the leave clears only its flag.
    auto* sm = player()->GetComponent<SpawnManager>();
    moveTo(exitOf(2));
    settle();
    EXPECT_TRUE(sm->loadingScene);
    EXPECT_EQ(sm->Tanda.get(), trig);
    EXPECT_EQ(sm->posisi.get(), loader->posisi.get());
    EXPECT_EQ(sm->nextScene, "Terrain3");
    moveTo(baseOf(2));
    settle();
    EXPECT_FALSE(sm->loadingScene);
    EXPECT_EQ(sm->nextScene, "Terrain3");
}

TEST_F(ChunkStreamingTest, WithoutLoadingPanelBarOrFadeTheChunksStillChange) {
    Options o;
    o.hud = false;
    GameManager& m = trip(o);
    advance(3.5f);
    moveTo(exitOf(2));
    advance(7.f);
    EXPECT_TRUE(SceneManager::IsLoaded("Terrain3"));
    EXPECT_FALSE(SceneManager::IsLoaded("Terrain2"));
    EXPECT_EQ(player()->transform().position(), baseOf(3));
    EXPECT_TRUE(m.loadingSekali);
}

TEST_F(ChunkStreamingTest, AnExitKnowsItsEntryPointAsSoonAsItsChunkWakes) {
    SceneManager::LoadScene("Terrain5");
    frames(1);  // loaded at the end of this frame: awake, not yet started
    GameObject* trig = GameObject::FindWithTag("SpawnPoint");
    ASSERT_NE(trig, nullptr);
    auto* loader = trig->GetComponent<SceneLoader>();
    ASSERT_FALSE(loader->started());
    EXPECT_EQ(loader->currentScene, "Terrain5");
    ASSERT_TRUE(loader->posisi);
    EXPECT_EQ(loader->posisi->transform().position(), baseOf(6));
}

TEST_F(ChunkStreamingTest, AChunkWithoutTeleportOrCinematicGroupsStillLoads) {
    SceneManager::RegisterScene("Terrain2", [](Scene&) { GameObject::Create("JustGround"); });
    GameManager& m = trip();
    startUp();
    EXPECT_TRUE(SceneManager::IsLoaded("Terrain2"));
    EXPECT_FALSE(m.TeleportParent);
    EXPECT_FALSE(m.CinematicParent);
    EXPECT_TRUE(m.teleportPositions.empty());
    EXPECT_FALSE(shown(m.CanvasLoading));
}

}  // namespace
}  // namespace lj::test
