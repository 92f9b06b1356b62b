/*
 * Exercises particle systems and text meshes. The rain and text tests render real frames and judge
 * them by counting pixels of a given brightness or colour, next to particle and vertex counts. The
 * test of play, stop and clear draws nothing: it steps the particles by hand and resets the engine
 * before and after.
 */
#include "RenderFixture.h"

#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Font.h"

namespace lj::test {

namespace {
// 3000 drops a second that live 1 s settle at about 3000 alive, below the cap of 5000, so the cap
// does not thin the rain.
ParticleSystem& rain(GameObject& g) {
    ParticleSystem& ps = g.AddComponent<ParticleSystem>();
    ps.rateOverTime = 3000.f;
    ps.maxParticles = 5000;
    ps.startLifetime = 1.f;
    ps.startSpeed = 12.f;
    ps.direction = Vector3::down();
    // No height: the drops are born in a flat 8 by 8 sheet around the object.
    ps.shapeBox = Vector3(8.f, 0.f, 8.f);
    ps.startSize = 0.03f;
    ps.velocityScale = 0.04f;
    ps.startColor = Color(0.8f, 0.85f, 1.f, 0.6f);
    return ps;
}
}  // namespace

TEST_F(RenderTest, RainStreaksFallAndStop) {
    Camera& cam = camera({0.f, 2.f, -6.f}, {0.f, 2.f, 0.f});
    GameObject& g = GameObject::Create("Rain");
    g.transform().setPosition({0.f, 8.f, 0.f});
    ParticleSystem& ps = rain(g);
    advance(1.f);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_GT(ps.particleCount(), 2000);
    EXPECT_LE(ps.particleCount(), 5000);
    Pixels p = renderFrame();
    int lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (luminance(p.at(x, y)) > 0.1f) ++lit;
    EXPECT_GT(lit, kW * kH / 50);  // streaks over the picture
    EXPECT_LT(lit, kW * kH / 2);   // but thin ones
    EXPECT_TRUE(ps.isVisible());
    // The whole system goes out in a single draw call, however many drops are alive.
    EXPECT_EQ(RenderSystem::instance().stats().drawCalls, 1);
    // Stopping ends the emission; the drops already falling run out.
    ps.Stop();
    EXPECT_FALSE(ps.isEmitting());
    // Longer than the 1 s lifetime, so even a drop born just before the stop is gone.
    advance(1.5f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    // The rain object hidden and shown again (a new rainy spell): it plays again.
    g.SetActive(false);
    EXPECT_FALSE(ps.isPlaying());
    // Activation alone restarts the emission; Play is not called.
    g.SetActive(true);
    EXPECT_TRUE(ps.isEmitting());
    // Half a second at 3000 a second gives about 1500 drops, none of them old enough to die.
    advance(0.5f);
    EXPECT_GT(ps.particleCount(), 1000);
    g.SetActive(false);
    // Hiding drops the particles at once, with no frame in between.
    EXPECT_EQ(ps.particleCount(), 0);
    (void)cam;
}

TEST(ParticleSystemTest, PlayStopAndClearReachChildren) {
    Engine::instance().reset();
    GameObject& root = GameObject::Create("Effect");
    GameObject& child = GameObject::Create("Sparks", &root.transform());
    ParticleSystem& a = root.AddComponent<ParticleSystem>();
    ParticleSystem& b = child.AddComponent<ParticleSystem>();
    a.playOnAwake = false;
    // Called on the parent only, yet the child must stop as well; Play and Clear below are checked
    // the same way.
    a.Stop(true, true);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_FALSE(b.isPlaying());
    a.Play();
    EXPECT_TRUE(b.isPlaying());
    // Simulate moves a system's time on without an engine frame.
    a.Simulate(1.f);
    b.Simulate(1.f);
    EXPECT_GT(a.particleCount(), 0);
    a.Clear();
    EXPECT_EQ(a.particleCount(), 0);
    EXPECT_EQ(b.particleCount(), 0);
    a.maxParticles = 3;
    // Asks for more than the cap allows: 10 requested, 3 kept.
    a.Emit(10);
    EXPECT_EQ(a.particleCount(), 3);
    Engine::instance().reset();
}

TEST_F(RenderTest, TextMeshShowsItsText) {
    camera({0.f, 0.f, -3.f}, Vector3::zero());
    GameObject& g = GameObject::Create("Label");
    TextMesh& t = g.AddComponent<TextMesh>();
    t.text = "BUS 12";
    t.anchor = TextAnchor::MiddleCenter;
    t.alignment = TextAlignment::Center;
    t.characterSize = 0.5f;
    t.color = Color(1.f, 1.f, 0.f);
    Pixels p = renderFrame();
    ASSERT_TRUE(Font::Default().ok());
    EXPECT_EQ(t.drawMesh()->vertexCount(), 5 * 4);  // five glyphs with ink, the space has none
    int ink = 0, left = 0, right = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Color c = p.at(x, y);
            // Yellow text means red and green high with blue low, which separates ink from the
            // background.
            if (c.r > 0.5f && c.g > 0.5f && c.b < 0.3f) {
                ++ink;
                (x < kW / 2 ? left : right)++;
            }
        }
    EXPECT_GT(ink, 100);
    // Centred: ink on both halves.
    EXPECT_GT(left, ink / 5);
    EXPECT_GT(right, ink / 5);
    // The mesh's own bounds confirm the centring apart from the camera's projection.
    Bounds b = t.drawMesh()->bounds();
    EXPECT_NEAR(b.center.x, 0.f, 0.05f);
    EXPECT_NEAR(b.center.y, 0.f, 0.1f);
    t.text = "";
    // The changed text reaches the mesh when a frame is rendered, so a frame must come before the
    // vertex count is read.
    renderFrame();
    EXPECT_EQ(t.drawMesh()->vertexCount(), 0);
    // Malformed UTF-8 draws placeholders instead of failing.
    t.text = std::string("A\xC3") + "\xFF";
    // 0xC3 opens a two-byte sequence, but 0xFF cannot continue it and is not valid anywhere in
    // UTF-8.
    renderFrame();
    EXPECT_GT(t.drawMesh()->vertexCount(), 0);
}

}  // namespace lj::test
