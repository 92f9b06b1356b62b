#include "RenderFixture.h"

#include "platform/render/Mesh.h"

#include <glm/gtc/matrix_transform.hpp>

namespace lj::test {

namespace {
// What a rear-view mirror camera does: mirror the projection before culling, and swap the
// culled faces while it renders.
class MirrorCam : public Component, public CameraListener {
public:
    bool invert = true;
    void OnPreCull(Camera& cam) override {
        cam.ResetWorldToCameraMatrix();
        cam.ResetProjectionMatrix();
        cam.setProjectionMatrix(cam.projectionMatrix() * glm::scale(glm::mat4(1.f), glm::vec3(-1.f, 1.f, 1.f)));
    }
    void OnPreRender(Camera&) override { GL::invertCulling = invert; }
    void OnPostRender(Camera&) override { GL::invertCulling = false; }
    unsigned callbacks() const override { return 0; }
};
}  // namespace

class CameraRenderTest : public RenderTest {
protected:
    void scene() {
        auto quad = MeshBuilder::Quad(1.f, 1.f);  // one-sided, facing the camera
        object(quad, unlit(Color::red()), {-1.f, 0.f, 0.f});
        object(quad, unlit(Color::green()), {1.f, 0.f, 0.f});
    }
};

TEST_F(CameraRenderTest, MirrorCameraFlipsLeftRightAndKeepsFrontFaces) {
    scene();
    Camera& cam = camera({0.f, 0.f, -4.f}, Vector3::zero());
    Pixels plain = renderFrame();
    int lx = static_cast<int>(cam.WorldToScreenPoint({-1.f, 0.f, 0.f}).x);
    int rx = static_cast<int>(cam.WorldToScreenPoint({1.f, 0.f, 0.f}).x);
    EXPECT_GT(plain.mean(lx, kH / 2).r, 0.9f);
    EXPECT_GT(plain.mean(rx, kH / 2).g, 0.9f);

    MirrorCam& mirror = cam.gameObject().AddComponent<MirrorCam>();
    Pixels flipped = renderFrame();
    Color left = flipped.mean(lx, kH / 2), right = flipped.mean(rx, kH / 2);
    EXPECT_GT(left.g, 0.9f);
    EXPECT_LT(left.r, 0.1f);
    EXPECT_GT(right.r, 0.9f);
    EXPECT_LT(right.g, 0.1f);
    EXPECT_FALSE(GL::invertCulling);  // switched back after the camera

    // Without swapping the culled faces the mirrored quads would show their backs: culled.
    mirror.invert = false;
    Pixels culled = renderFrame();
    EXPECT_LT(luminance(culled.mean(lx, kH / 2)), 0.05f);
    EXPECT_LT(luminance(culled.mean(rx, kH / 2)), 0.05f);
}

// A camera can draw into a texture (mirror, GPS screen) and only within its viewport rect.
TEST_F(CameraRenderTest, RenderTextureAndViewportRect) {
    scene();
    Camera& main = camera({0.f, 0.f, -4.f}, Vector3::zero(), Color(0.f, 0.f, 1.f));
    main.rect = Rect(0.5f, 0.f, 0.5f, 1.f);  // right half only
    GameObject& g = GameObject::Create("Screen camera");
    g.transform().setPosition({-1.f, 0.f, -2.f});
    Camera& rt = g.AddComponent<Camera>();
    rt.clearFlags = CameraClearFlags::SolidColor;
    rt.backgroundColor = Color::black();
    rt.targetTexture = std::make_shared<RenderTexture>(64, 64);
    Pixels p = renderFrame();
    // The left half of the screen was not drawn by any camera (cleared to black at open).
    EXPECT_LT(p.mean(kW / 8, kH / 2).b, 0.1f);
    EXPECT_GT(p.mean(kW - 4, 4).b, 0.9f);  // the main camera's background, right half
    std::vector<uint8_t> px = rt.targetTexture->ReadPixels();
    ASSERT_EQ(px.size(), 64u * 64u * 4u);
    size_t centre = (32u * 64u + 32u) * 4u;
    EXPECT_GT(px[centre], 230);      // looking straight at the red quad
    EXPECT_LT(px[centre + 1], 25);
    EXPECT_NE(rt.targetTexture->glId(), 0u);
}

TEST_F(CameraRenderTest, VisibilityFollowsCamerasAndEnabledState) {
    scene();
    GameObject& behind = object(MeshBuilder::Box(), unlit(Color::white()), {0.f, 0.f, -10.f});
    GameObject& far = object(MeshBuilder::Box(), unlit(Color::white()), {0.f, 0.f, 5000.f});
    Camera& cam = camera({0.f, 0.f, -4.f}, Vector3::zero());
    auto* front = GameObject::Find("Object")->GetComponent<MeshRenderer>();
    renderFrame();
    EXPECT_TRUE(front->isVisible());
    EXPECT_FALSE(behind.GetComponent<MeshRenderer>()->isVisible());
    EXPECT_FALSE(far.GetComponent<MeshRenderer>()->isVisible());  // past the draw distance
    cam.transform().LookAt(behind.transform().position());
    renderFrame();
    EXPECT_TRUE(behind.GetComponent<MeshRenderer>()->isVisible());
    EXPECT_FALSE(front->isVisible());
    behind.GetComponent<MeshRenderer>()->setEnabled(false);
    renderFrame();
    EXPECT_FALSE(behind.GetComponent<MeshRenderer>()->isVisible());
    cam.gameObject().SetActive(false);
    renderFrame();
    EXPECT_FALSE(front->isVisible());
}

// A detailed and a cheap version of the same thing share the view: each is drawn only
// while the camera's distance to its box lies in its band; a map from above, which ignores
// the draw distance, draws only what has no near bound.
TEST_F(CameraRenderTest, DistanceBandsHandOverBetweenVersions) {
    struct Case {
        float distance;  // from the camera to the near face of the boxes
        bool mapView;
        bool detailed, cheap;
    };
    const Case cases[] = {
        {20.f, false, true, false},  {159.f, false, true, false}, {161.f, false, false, true},
        {600.f, false, false, true}, {600.f, true, true, false},
    };
    GameObject& near = object(MeshBuilder::Box(), unlit(Color::white()), Vector3::zero());
    GameObject& far = object(MeshBuilder::Box(), unlit(Color::white()), Vector3::zero());
    auto* detailed = near.GetComponent<MeshRenderer>();
    auto* cheap = far.GetComponent<MeshRenderer>();
    detailed->farDistance = 160.f;
    cheap->nearDistance = 160.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " m" << (c.mapView ? ", map" : ""));
        Camera& cam = camera({0.f, 0.f, -(c.distance + 0.5f)}, Vector3::zero());
        cam.useDrawDistance = !c.mapView;
        cam.farClipPlane = 2000.f;
        renderFrame();
        EXPECT_EQ(detailed->isVisible(), c.detailed);
        EXPECT_EQ(cheap->isVisible(), c.cheap);
        cam.gameObject().SetActive(false);
    }
}

// The renderer keeps each object's matrix and box between frames: whatever moves it, a
// parent included, or reshapes its mesh must show in the next frame.
TEST_F(CameraRenderTest, DrawnWhereItsTransformAndMeshAreNow) {
    struct Case {
        const char* what;
        void (*change)(Transform& holder, Mesh& mesh);
        bool drawn;  // red at the centre of the screen
        bool visible;
    };
    const Case cases[] = {
        {"parent moved behind the camera", [](Transform& h, Mesh&) { h.setPosition({0.f, 0.f, -10.f}); }, false, false},
        {"parent scaled to nothing", [](Transform& h, Mesh&) { h.setLocalScale(Vector3::zero()); }, false, false},
        {"parent mirrored: still its front", [](Transform& h, Mesh&) { h.setLocalScale({-1.f, 1.f, 1.f}); }, true, true},
        {"parent turned round: its back, culled", [](Transform& h, Mesh&) { h.setEulerAngles({0.f, 180.f, 0.f}); },
         false, true},
        {"mesh moved far aside",
         [](Transform&, Mesh& m) {
             for (Vector3& v : m.vertices) v.x += 1000.f;
             m.UploadMeshData();
         },
         false, false},
    };
    camera({0.f, 0.f, -4.f}, Vector3::zero());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& holder = GameObject::Create("Holder");
        auto quad = MeshBuilder::Quad(2.f, 2.f);
        GameObject& g = object(quad, unlit(Color::red()), Vector3::zero());
        g.transform().SetParent(&holder.transform(), false);
        auto* r = g.GetComponent<MeshRenderer>();
        Pixels before = renderFrame();
        ASSERT_GT(before.mean(kW / 2, kH / 2).r, 0.9f);
        ASSERT_TRUE(r->isVisible());
        c.change(holder.transform(), *quad);
        Pixels after = renderFrame();
        EXPECT_EQ(after.mean(kW / 2, kH / 2).r > 0.9f, c.drawn);
        EXPECT_EQ(r->isVisible(), c.visible);
        holder.SetActive(false);  // out of the next case
    }
}

// Level 0 draws fewer pixels and scales them up; level 3 draws every pixel.
TEST_F(CameraRenderTest, QualityLevelZeroRendersAtLowerResolution) {
    camera({0.f, 0.f, -4.f}, Vector3::zero());
    // A fine checker: drawn at half resolution it loses its single-pixel contrast.
    auto mat = unlit(Color::white());
    mat->setMainTexture(Texture2D::Checker(kW, kW, Color::black(), Color::white()));
    std::static_pointer_cast<Texture2D>(mat->mainTexture())->filterMode = FilterMode::Point;
    GameObject& q = object(MeshBuilder::Quad(1.f, 1.f), mat, Vector3::zero());
    q.transform().setLocalScale({20.f, 20.f, 1.f});
    auto contrast = [](const Pixels& p) {
        float sum = 0.f;
        int n = 0;
        for (int y = 20; y < kH - 20; ++y)
            for (int x = 20; x < kW - 21; ++x) {
                sum += std::fabs(luminance(p.at(x, y)) - luminance(p.at(x + 1, y)));
                ++n;
            }
        return sum / static_cast<float>(n);
    };
    QualitySettings::SetQualityLevel(3);
    Pixels high = renderFrame();
    EXPECT_EQ(RenderSystem::instance().internalWidth(), kW);
    QualitySettings::SetQualityLevel(0);
    Pixels low = renderFrame();
    EXPECT_EQ(RenderSystem::instance().internalWidth(), kW / 2);
    EXPECT_EQ(RenderSystem::instance().internalHeight(), kH / 2);
    EXPECT_EQ(low.w, kW);  // the window keeps its size
    EXPECT_GT(contrast(high), 0.3f);
    EXPECT_LT(contrast(low), contrast(high) * 0.7f);
}

TEST_F(CameraRenderTest, ScreenPointsAndRays) {
    Camera& cam = camera({0.f, 0.f, -4.f}, Vector3::zero());
    Vector3 s = cam.WorldToScreenPoint(Vector3::zero());
    EXPECT_NEAR(s.x, kW / 2.f, 0.01f);
    EXPECT_NEAR(s.y, kH / 2.f, 0.01f);
    EXPECT_NEAR(s.z, 4.f, 1e-4f);
    Vector3 right = cam.WorldToScreenPoint({1.f, 1.f, 0.f});
    EXPECT_GT(right.x, s.x);  // +X is right on screen, +Y is up
    EXPECT_GT(right.y, s.y);
    Ray r = cam.ScreenPointToRay(right);
    Vector3 hit = r.GetPoint(Vector3::Distance(r.origin, {1.f, 1.f, 0.f}));
    EXPECT_NEAR(hit.x, 1.f, 1e-3f);
    EXPECT_NEAR(hit.y, 1.f, 1e-3f);
}

}  // namespace lj::test

namespace lj::test {

// The user interface draws after every camera, over the finished 3-D picture.
TEST_F(CameraRenderTest, OverlayDrawsAfterTheCameras) {
    camera({0.f, 0.f, -4.f}, Vector3::zero(), Color(1.f, 0.f, 0.f));
    GameObject& g = GameObject::Create("GPS camera");
    Camera& gps = g.AddComponent<Camera>();
    gps.targetTexture = std::make_shared<RenderTexture>(32, 32);
    gps.depth = 5.f;
    int calls = 0;
    Color seen;
    RenderSystem::instance().setOverlayDrawer([&] {
        ++calls;
        Pixels p;
        p.rgba = RenderSystem::instance().readScreen(p.w, p.h);
        seen = p.at(kW / 2, kH / 2);
    });
    renderFrame();
    renderFrame();
    RenderSystem::instance().setOverlayDrawer({});
    EXPECT_EQ(calls, 2);
    EXPECT_GT(seen.r, 0.95f);
    EXPECT_EQ(RenderSystem::instance().stats().cameras, 2);
}

}  // namespace lj::test

namespace lj::test {

TEST_F(CameraRenderTest, DisplayLoopCallsAreSafe) {
    camera({0.f, 0.f, -4.f}, Vector3::zero());
    for (int i = 0; i < 3; ++i) {
        DisplayEvents ev = Display::pumpEvents();
        EXPECT_FALSE(ev.quit);
        Engine::instance().frame(1.f / 60.f);
        EXPECT_GE(Display::present(), 0.f);
    }
    Application::setTargetFrameRate(30);  // paced by waiting when vsync is off
    EXPECT_GE(Display::present(), 0.f);
    Display::setVsync(false);
    Display::setTitle("Lintas Jawa test");
    EXPECT_TRUE(Display::isOpen());
    EXPECT_TRUE(Display::hasGl());
}

}  // namespace lj::test
