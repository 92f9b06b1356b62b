// The buses as the garage and the road show them, drawn by the real renderer on an
// offscreen GL context: the livery lands where its layout says, and (with LJ_PICTURES set
// to a folder) the pictures of every bus from both three-quarter views and of the cab.
#include "content/scenes/LiveryTexture.h"
#include "content/scenes/Looks.h"
#include "content/scenes/Vehicles.h"
#include "platform/render/LodSwitch.h"
#include "platform/render/RenderFixture.h"
#include "vehicle/VehicleManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace lj;
using namespace lj::content;

namespace {

class BusLook : public test::RenderTest {
protected:
    static constexpr int kPw = 640, kPh = 360;
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        test::EngineTest::SetUp();
        DisplayOptions o;
        o.width = kPw;
        o.height = kPh;
        o.vsync = false;
        o.hidden = true;
        ASSERT_TRUE(Display::open(o)) << "no offscreen GL context";
        Screen::setSize(kPw, kPh);
    }
    void scene(const Color& sky) {
        RenderSettings::ambientSkyColor = Color(0.62f, 0.66f, 0.72f, 1.f);
        RenderSettings::ambientGroundColor = Color(0.35f, 0.33f, 0.3f, 1.f);
        RenderSettings::fog = false;
        RenderSettings::skybox = nullptr;
        sun_ = &sun({50.f, 145.f, 0.f}, 1.1f);
        GameObject& g = GameObject::Create("Ground");
        g.AddComponent<MeshFilter>().sharedMesh = MeshBuilder::Plane(200.f, 200.f);
        g.AddComponent<MeshRenderer>().setSharedMaterial(paint("Aspal test", Color(0.32f, 0.32f, 0.33f), 0.1f));
        auto mesh = std::make_shared<CollisionMesh>();
        const float h = 100.f;
        mesh->vertices = {{-h, 0.f, -h}, {h, 0.f, -h}, {h, 0.f, h}, {-h, 0.f, h}};
        mesh->indices = {0, 2, 1, 0, 3, 2};
        auto& c = g.AddComponent<MeshCollider>();
        c.mesh = mesh;
        c.sharedMaterial = hardGround();
        sky_ = sky;
    }
    GameObject& bus(int index) {
        GameObject* b = Instantiate(vehiclePrefab(vehicleCatalogue()[static_cast<size_t>(index)]), Vector3::zero(),
                                    Quaternion::identity());
        EXPECT_NE(b, nullptr);
        for (int i = 0; i < 60; ++i) Engine::instance().frame(1.f / 60.f);  // settled on its springs
        return *b;
    }
    Camera& look(const Vector3& from, const Vector3& at, float fov = 40.f) {
        if (!cam_) cam_ = &camera(from, at, sky_);
        cam_->transform().setPosition(from);
        cam_->transform().LookAt(at);
        cam_->fieldOfView = fov;
        cam_->nearClipPlane = 0.05f;
        return *cam_;
    }
    Camera* cam_ = nullptr;
    Light* sun_ = nullptr;
    Color sky_;
};

// Which of the pattern's four colours a pixel shows: 0 red, 1 green, 2 blue, 3 yellow.
int quadrant(const Color& c) {
    if (c.r > 2.f * c.b && c.g > 2.f * c.b && c.r > 0.15f && c.g > 0.15f) return 3;
    if (c.r > 2.f * c.g && c.r > 2.f * c.b) return 0;
    if (c.g > 2.f * c.r && c.g > 2.f * c.b) return 1;
    if (c.b > 2.f * c.r && c.b > 2.f * c.g) return 2;
    return -1;
}

TEST_F(BusLook, ATestPatternLiveryShowsEachQuadrantOnItsOwnSideAndEnd) {
    scene(Color(0.f, 0.f, 0.f));
    const CatalogueEntry& e = vehicleCatalogue()[2];  // the intercity coach: plain panels below the windows
    // Top half: red toward the front, green toward the rear (the left side); bottom half:
    // yellow toward the front, blue toward the rear (the right side).
    auto pattern = std::make_shared<Texture2D>(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool top = y >= 16, front = top ? x < 32 : x >= 32;
            pattern->SetPixel(x, y, top ? (front ? Color(1, 0, 0) : Color(0, 1, 0)) : (front ? Color(1, 1, 0) : Color(0, 0, 1)));
        }
    pattern->Apply();
    const BusLooks& looks = busLooks(e);
    const auto standard = looks.body->mainTexture();
    looks.body->setMainTexture(pattern);
    GameObject& b = bus(2);
    const VehicleTuning& t = e.tuning;
    const float zf = t.bodyCenter.z + t.bodySize.z * 0.5f, zr = t.bodyCenter.z - t.bodySize.z * 0.5f;
    const float panelY = t.bodyCenter.y - t.bodySize.y * 0.5f + 0.9f;  // the luggage bays' doors
    struct View {
        const char* name;
        Vector3 eye;
        std::vector<std::pair<Vector3, int>> spots;  // a point of the body, the colour it must show
    };
    const float fz = zf - 2.2f, rz = zr + 2.2f;  // clear of the corners and the wheels
    const View views[] = {
        {"left", {-25.f, panelY, 0.f}, {{{-1.3f, panelY, fz}, 0}, {{-1.3f, panelY, rz}, 1}}},
        {"right", {25.f, panelY, 0.f}, {{{1.3f, panelY, fz}, 3}, {{1.3f, panelY, rz}, 2}}},
        {"front", {0.f, panelY, zf + 20.f}, {{{0.f, panelY - 0.3f, zf + 0.05f}, 0}}},
        {"rear", {0.f, panelY + 0.5f, zr - 20.f}, {{{0.f, panelY + 0.5f, zr - 0.05f}, 1}}},
    };
    for (const View& v : views) {
        Camera& c = look(v.eye, Vector3(0.f, panelY, v.eye.z == 0.f ? 0.f : v.eye.z > 0.f ? zf : zr));
        const test::Pixels px = renderFrame();
        for (const auto& [at, want] : v.spots) {
            const Vector3 s = c.WorldToScreenPoint(b.transform().TransformPoint(at));
            ASSERT_GT(s.z, 0.f) << v.name;
            const Color seen = px.mean(static_cast<int>(s.x), static_cast<int>(s.y), 1);
            EXPECT_EQ(quadrant(seen), want) << v.name << " at z " << at.z << ": " << seen.r << " " << seen.g << " " << seen.b;
        }
    }
    looks.body->setMainTexture(standard);
}

TEST_F(BusLook, TheStandardLiveryPaintsTheBusColourTheNameAndTheStripes) {
    const CatalogueEntry& e = vehicleCatalogue()[0];
    const BusLooks& looks = busLooks(e);
    ASSERT_TRUE(looks.livery);
    EXPECT_EQ(looks.livery->width(), 2 * looks.livery->height());
    EXPECT_EQ(looks.body->mainTexture(), looks.livery);
    EXPECT_EQ(looks.glass->mainTexture(), looks.livery);
    EXPECT_EQ(&busLooks(e), &looks);  // one set of materials per bus, shared by stand and road
    // The middle of the left side's lower panels is the base colour or the name's ink;
    // somewhere along it lies the stripe.
    const Vector2 mid = liveryUvSide(-1, 0.8f, 0.5f);
    const Color c = looks.livery->GetPixelBilinear(mid.x, mid.y);
    EXPECT_NEAR(c.r, e.body.r, 0.05f);
    bool stripe = false;
    for (float up = 0.f; up < 1.f; up += 0.01f) {
        const Vector2 uv = liveryUvSide(1, 0.5f, up);
        const Color s = looks.livery->GetPixelBilinear(uv.x, uv.y);
        stripe = stripe || (std::fabs(s.r - e.stripe.r) < 0.05f && std::fabs(s.b - e.stripe.b) < 0.05f);
    }
    EXPECT_TRUE(stripe);
}

TEST_F(BusLook, CopiesShareTheirMeshesAndFarAwayDrawTheSimplerBodyWithoutTheirInsides) {
    scene(Color(0.5f, 0.7f, 0.9f));
    GameObject& a = bus(3);
    GameObject* b = Instantiate(vehiclePrefab(vehicleCatalogue()[3]), Vector3(5.f, 0.f, 0.f), Quaternion::identity());
    ASSERT_NE(b, nullptr);
    auto shellOf = [](GameObject& g) {
        for (MeshFilter* f : g.GetComponentsInChildren<MeshFilter>())
            if (f->gameObject().name() == "Badan") return f;
        return static_cast<MeshFilter*>(nullptr);
    };
    MeshFilter* fa = shellOf(a);
    ASSERT_TRUE(fa && shellOf(*b));
    auto* lod = a.GetComponent<LodSwitch>();
    ASSERT_NE(lod, nullptr);
    GameObject* inside = nullptr;
    for (Transform* t : a.transform().descendants())
        if (t->gameObject().name() == "Kabin") inside = &t->gameObject();
    ASSERT_NE(inside, nullptr);

    look({-12.f, 3.f, 8.f}, {0.f, 1.5f, 0.f});
    renderFrame();
    EXPECT_EQ(fa->sharedMesh, shellOf(*b)->sharedMesh);
    EXPECT_FALSE(lod->showingFar());
    EXPECT_TRUE(inside->activeSelf());
    const std::shared_ptr<Mesh> near = fa->sharedMesh;

    look({-200.f, 3.f, 8.f}, {0.f, 1.5f, 0.f});
    renderFrame();
    EXPECT_TRUE(lod->showingFar());
    EXPECT_FALSE(inside->activeSelf());
    EXPECT_LT(fa->sharedMesh->triangleCount(), near->triangleCount() * 3 / 4);
    EXPECT_NEAR(fa->sharedMesh->bounds().size().z, near->bounds().size().z, 0.05f);  // the same bus, fewer faces

    look({-12.f, 3.f, 8.f}, {0.f, 1.5f, 0.f});
    renderFrame();
    EXPECT_EQ(fa->sharedMesh, near);
    EXPECT_TRUE(inside->activeSelf());
}

// Pictures for the README: LJ_PICTURES=folder.
TEST_F(BusLook, Pictures) {
    const char* out = std::getenv("LJ_PICTURES");
    if (!out || !*out) GTEST_SKIP() << "LJ_PICTURES not set";
    scene(Color(0.55f, 0.72f, 0.92f));
    for (size_t i = 0; i < vehicleCatalogue().size(); ++i) {
        GameObject& b = bus(static_cast<int>(i));
        const VehicleTuning& t = vehicleCatalogue()[i].tuning;
        const float L = t.bodySize.z, H = t.bodySize.y;
        const std::string id = vehicleCatalogue()[i].id;
        const auto& liv = busLooks(vehicleCatalogue()[i]).livery;
        ScreenCapture::WritePng(std::string(out) + "/" + id + "-livery.png", PixelImage{liv->width(), liv->height(), liv->pixels()});
        const float d = L * 0.8f + 3.f;
        look({-d * 0.62f, H * 0.55f + 0.6f, d * 0.8f}, {0.f, H * 0.45f, 0.f});
        test::Pixels p = renderFrame();
        ScreenCapture::WritePng(std::string(out) + "/" + id + "-front.png", PixelImage{p.w, p.h, p.rgba});
        look({0.f, H * 0.8f, L * 0.5f + 5.f}, {0.f, H * 0.75f, 0.f}, 35.f);
        p = renderFrame();
        ScreenCapture::WritePng(std::string(out) + "/" + id + "-nose.png", PixelImage{p.w, p.h, p.rgba});
        sun_->transform().setEulerAngles({50.f, -35.f, 0.f});  // the sun behind the viewer again
        look({d * 0.62f, H * 0.55f + 0.6f, -d * 0.8f}, {0.f, H * 0.45f, 0.f});
        p = renderFrame();
        ScreenCapture::WritePng(std::string(out) + "/" + id + "-rear.png", PixelImage{p.w, p.h, p.rgba});
        sun_->transform().setEulerAngles({50.f, 145.f, 0.f});
        if (i == 2) {
            auto* vm = b.GetComponent<VehicleManager>();
            const Vector3 eye = vm->driverView->transform().position();
            look(eye, eye + b.transform().forward() * 10.f - Vector3(0.f, 0.8f, 0.f), 75.f);
            p = renderFrame();
            ScreenCapture::WritePng(std::string(out) + "/cab.png", PixelImage{p.w, p.h, p.rgba});
        }
        Destroy(&b);
    }
}

}  // namespace
