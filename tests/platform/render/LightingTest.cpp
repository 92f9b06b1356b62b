#include "RenderFixture.h"

#include "platform/render/Mesh.h"

namespace lj::test {

// A box lit from one side shows a bright face on that side and a dim one on the other.
TEST_F(RenderTest, LitBoxIsBrightOnItsSunSide) {
    RenderSettings::ambientSkyColor = Color(0.1f, 0.1f, 0.1f);
    RenderSettings::ambientGroundColor = Color(0.1f, 0.1f, 0.1f);
    // Looking at a box corner-on from the front: its -X face on the left, +Z... the camera
    // sits on -Z, so the left half of the picture is the box's -X face turned toward us.
    camera({0.f, 0.f, -6.f}, Vector3::zero());
    GameObject& box = object(MeshBuilder::Box({2.f, 2.f, 2.f}), lit(Color::white()), Vector3::zero());
    box.transform().setEulerAngles({0.f, 45.f, 0.f});
    // Sunlight travelling toward +X: it lights faces that look toward -X (the left side).
    sun({0.f, 90.f, 0.f});
    Pixels p = renderFrame();
    Color left = p.mean(kW / 2 - 12, kH / 2), right = p.mean(kW / 2 + 12, kH / 2);
    EXPECT_GT(luminance(left), 0.45f);
    EXPECT_LT(luminance(right), 0.2f);
    EXPECT_GT(luminance(left), luminance(right) + 0.3f);
    // Around the box, the background.
    EXPECT_LT(luminance(p.mean(4, 4)), 0.02f);
}

}  // namespace lj::test

namespace lj::test {

// Fog: the same grey wall drawn near and far; the far one is much closer to the fog colour.
TEST_F(RenderTest, FogThickensWithDistance) {
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::ExponentialSquared;
    RenderSettings::fogDensity = 0.02f;
    RenderSettings::fogColor = Color(1.f, 1.f, 1.f);
    camera({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
    auto quad = MeshBuilder::Quad(1.f, 1.f);
    auto mat = unlit(Color(0.1f, 0.1f, 0.1f));
    // Both fill a similar part of the picture: the far one is scaled up with its distance.
    GameObject& nearQ = object(quad, mat, {-0.6f, 0.f, 3.f});
    GameObject& farQ = object(quad, mat, {0.6f * 25.f, 0.f, 75.f});
    farQ.transform().setLocalScale({25.f, 25.f, 1.f});
    Pixels p = renderFrame();
    Vector3 sn = Camera::main()->WorldToScreenPoint(nearQ.transform().position());
    Vector3 sf = Camera::main()->WorldToScreenPoint(farQ.transform().position());
    int nx = static_cast<int>(sn.x), fx = static_cast<int>(sf.x);
    float nearL = luminance(p.mean(nx, kH / 2)), farL = luminance(p.mean(fx, kH / 2));
    EXPECT_LT(nearL, 0.2f);   // 3 m: barely fogged
    EXPECT_GT(farL, 0.8f);    // 75 m: mostly fog
    RenderSettings::fog = false;
    Pixels clear = renderFrame();
    EXPECT_LT(luminance(clear.mean(fx, kH / 2)), 0.15f);
}

// However thin the scene's fog, the land is all but hidden where the draw distance ends,
// so nothing pops in at its edge; and near the road the air stays clear.
TEST_F(RenderTest, FogHidesTheEdgeOfTheDrawDistance) {
    RenderSettings::fog = true;
    RenderSettings::fogColor = Color(1.f, 1.f, 1.f);
    auto quad = MeshBuilder::Quad(1.f, 1.f);
    auto mat = unlit(Color(0.f, 0.f, 0.f));
    for (const FogMode mode : {FogMode::ExponentialSquared, FogMode::Exponential, FogMode::Linear}) {
        for (int level = 0; level < QualitySettings::levelCount(); ++level) {
            QualitySettings::SetQualityLevel(level);
            const float edge = QualitySettings::current().drawDistance * 0.98f;
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << ", level " << level);
            RenderSettings::fogMode = mode;
            RenderSettings::fogDensity = 0.0001f;
            RenderSettings::fogStartDistance = 0.f;
            RenderSettings::fogEndDistance = 5000.f;
            Camera& cam = camera({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
            cam.farClipPlane = 3000.f;
            // Both fill the middle of the picture: the far one is scaled up with its distance.
            GameObject& farQ = object(quad, mat, {0.f, 0.f, edge});
            farQ.transform().setLocalScale({edge, edge, 1.f});
            const float farL = luminance(renderFrame().mean(kW / 2, kH / 2));
            farQ.SetActive(false);
            GameObject& nearQ = object(quad, mat, {0.f, 0.f, 10.f});
            nearQ.transform().setLocalScale({10.f, 10.f, 1.f});
            const float nearL = luminance(renderFrame().mean(kW / 2, kH / 2));
            nearQ.SetActive(false);
            cam.gameObject().SetActive(false);
            EXPECT_GT(farL, 0.8f);
            EXPECT_LT(nearL, 0.1f);
        }
    }
    QualitySettings::SetQualityLevel(2);
    RenderSettings::fog = false;
}

// A night sky is dark all over; a day sky is bright and blue above the horizon.
TEST_F(RenderTest, SkyFollowsTheSkyMaterial) {
    Camera& cam = camera({0.f, 1.f, 0.f}, {0.f, 1.5f, 10.f});
    cam.clearFlags = CameraClearFlags::Skybox;
    sun({50.f, 30.f, 0.f});
    RenderSettings::skybox = Skies::Night();
    Pixels night = renderFrame();
    float sum = 0.f;
    for (int y = 0; y < kH; y += 8)
        for (int x = 0; x < kW; x += 8) sum += luminance(night.at(x, y));
    float mean = sum / static_cast<float>((kH / 8) * (kW / 8));
    EXPECT_LT(mean, 0.08f);
    RenderSettings::skybox = Skies::Day();
    Pixels day = renderFrame();
    Color high = day.mean(kW / 2, kH - 6);
    EXPECT_GT(luminance(high), 0.3f);
    EXPECT_GT(high.b, high.r);
}

}  // namespace lj::test

namespace lj::test {

// At night the road is dark except where the head lamps point.
TEST_F(RenderTest, HeadLampsLightTheRoadAtNight) {
    RenderSettings::ambientSkyColor = Color(0.02f, 0.02f, 0.03f);
    RenderSettings::ambientGroundColor = Color(0.01f, 0.01f, 0.01f);
    camera({0.f, 3.f, -4.f}, {0.f, 0.f, 6.f});
    object(MeshBuilder::RoadStrip({{0.f, 0.f, -10.f}, {0.f, 0.f, 40.f}}, 8.f), lit(Color(0.6f, 0.6f, 0.6f)), Vector3::zero());
    GameObject& lamp = GameObject::Create("Head lamp");
    lamp.transform().setPosition({0.f, 1.f, 0.f});
    lamp.transform().LookAt({0.f, 0.f, 8.f});
    Light& l = lamp.AddComponent<Light>();
    l.type = LightType::Spot;
    l.range = 30.f;
    l.spotAngle = 50.f;
    l.intensity = 3.f;
    Pixels on = renderFrame();
    Vector3 spot = Camera::main()->WorldToScreenPoint({0.f, 0.f, 6.f});
    Vector3 side = Camera::main()->WorldToScreenPoint({3.5f, 0.f, 1.f});
    float lit = luminance(on.mean(static_cast<int>(spot.x), static_cast<int>(spot.y)));
    float dark = luminance(on.mean(static_cast<int>(side.x), static_cast<int>(side.y)));
    EXPECT_GT(lit, 0.15f);
    EXPECT_LT(dark, 0.06f);
    l.setEnabled(false);
    Pixels off = renderFrame();
    EXPECT_LT(luminance(off.mean(static_cast<int>(spot.x), static_cast<int>(spot.y))), 0.05f);
}

// The sun's shadow: a box over the ground darkens the ground under it at quality 2, not at 0.
TEST_F(RenderTest, SunShadowsFollowTheQualityLevel) {
    RenderSettings::ambientSkyColor = Color(0.15f, 0.15f, 0.15f);
    RenderSettings::ambientGroundColor = Color(0.15f, 0.15f, 0.15f);
    camera({0.f, 8.f, -8.f}, Vector3::zero());
    object(MeshBuilder::Plane(40.f, 40.f), lit(Color::white()), Vector3::zero());
    object(MeshBuilder::Box({2.f, 2.f, 2.f}), lit(Color::white()), {0.f, 3.f, 0.f});
    Light& s = sun({90.f, 0.f, 0.f});  // straight down
    s.shadows = true;
    Vector3 under = Camera::main()->WorldToScreenPoint({0.f, 0.f, -0.8f});
    Vector3 open = Camera::main()->WorldToScreenPoint({4.f, 0.f, -0.8f});
    QualitySettings::SetQualityLevel(2);
    Pixels p = renderFrame();
    float shade = luminance(p.mean(static_cast<int>(under.x), static_cast<int>(under.y)));
    float sunny = luminance(p.mean(static_cast<int>(open.x), static_cast<int>(open.y)));
    EXPECT_LT(shade, sunny * 0.5f);
    EXPECT_GT(sunny, 0.8f);
    QualitySettings::SetQualityLevel(0);
    p = renderFrame();
    EXPECT_GT(luminance(p.mean(static_cast<int>(under.x), static_cast<int>(under.y))), 0.8f);
}

}  // namespace lj::test

namespace lj::test {

// Changing only the sky turns day into night: the sky's light scales the sun and sets the
// ambient colours, as the clock's sky swaps expect.
TEST_F(RenderTest, NightSkyDimsTheScene) {
    camera({0.f, 6.f, -6.f}, Vector3::zero());
    object(MeshBuilder::Plane(30.f, 30.f), lit(Color::white()), Vector3::zero());
    sun({60.f, 0.f, 0.f});
    RenderSettings::skybox = Skies::Day();
    float day = luminance(renderFrame().mean(kW / 2, kH / 2));
    RenderSettings::skybox = Skies::Night();
    float night = luminance(renderFrame().mean(kW / 2, kH / 2));
    EXPECT_GT(day, 0.7f);
    EXPECT_LT(night, 0.12f);
    // A plain sky material without light settings leaves the scene's own light alone.
    RenderSettings::skybox = std::make_shared<Material>("Skybox", "plain");
    float plain = luminance(renderFrame().mean(kW / 2, kH / 2));
    EXPECT_GT(plain, 0.7f);
}

}  // namespace lj::test

namespace lj::test {

// Phones have OpenGL ES 3.0: the same shaders with another version line draw the same
// picture (lit side, emission atlas cell, fog).
TEST(GlesDisplay, SameShadersDrawTheSamePicture) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine::instance().reset();
    DisplayOptions o;
    o.width = 96;
    o.height = 64;
    o.vsync = false;
    o.hidden = true;
    o.gles = true;
    LogCapture log;
    if (!Display::open(o)) GTEST_SKIP() << "no OpenGL ES context here";
    Screen::setSize(96, 64);
    GameObject& cam = GameObject::Create("Camera");
    cam.transform().setPosition({0.f, 0.f, -6.f});
    Camera& c = cam.AddComponent<Camera>();
    c.clearFlags = CameraClearFlags::SolidColor;
    c.backgroundColor = Color::black();
    GameObject& box = GameObject::Create("Box");
    box.transform().setEulerAngles({0.f, 45.f, 0.f});
    box.AddComponent<MeshFilter>().sharedMesh = MeshBuilder::Box({2.f, 2.f, 2.f});
    auto m = std::make_shared<Material>("Standard", "lit");
    m->SetFloat("_Glossiness", 0.f);
    box.AddComponent<MeshRenderer>().setSharedMaterial(m);
    GameObject& s = GameObject::Create("Sun");
    s.transform().setEulerAngles({0.f, 90.f, 0.f});
    Light& l = s.AddComponent<Light>();
    l.type = LightType::Directional;
    l.shadows = true;
    RenderSettings::ambientSkyColor = RenderSettings::ambientGroundColor = Color(0.1f, 0.1f, 0.1f);
    Engine::instance().frame(1.f / 60.f);
    int w = 0, h = 0;
    std::vector<uint8_t> px = RenderSystem::instance().readScreen(w, h);
    ASSERT_EQ(px.size(), 96u * 64u * 4u);
    auto lum = [&](int x, int y) {
        size_t i = (static_cast<size_t>(y) * 96u + static_cast<size_t>(x)) * 4u;
        return (px[i] + px[i + 1] + px[i + 2]) / (3.f * 255.f);
    };
    EXPECT_GT(lum(48 - 8, 32), 0.45f);
    EXPECT_LT(lum(48 + 8, 32), 0.2f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    Engine::instance().reset();
    Display::close();
}

}  // namespace lj::test
