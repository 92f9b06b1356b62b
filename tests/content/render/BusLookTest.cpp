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

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

using namespace lj;
using namespace lj::content;

namespace {

// Stands catalogue buses on a flat ground under one sun, draws them into a small offscreen frame
// and reads the pixels back, to check where the livery lands, how the lamps look off and on, and
// when a bus swaps to its simpler body. A test that draws calls scene first, since the bus settles
// on its collider and the camera takes its sky colour; then bus, then look, then renderFrame. The
// fixture keeps one camera and one sun, which the tests move between frames. Materials from
// busLooks are shared by the copies of a bus, so a change to one shows on them all. The standard
// livery test needs no scene, as it reads the texture directly.
class BusLook : public test::RenderTest {
protected:
    static constexpr int kPw = 640, kPh = 360;
    void SetUp() override {
        // The last argument 0 leaves a video driver already chosen in the environment as it is.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // Named in full, so a SetUp of RenderTest itself would not run; the display is opened here
        // instead, at this fixture's own size.
        test::EngineTest::SetUp();
        DisplayOptions o;
        o.width = kPw;
        o.height = kPh;
        o.vsync = false;
        o.hidden = true;
        ASSERT_TRUE(Display::open(o)) << "no offscreen GL context";
        // Kept equal to the display's size, because the tests use the results of
        // WorldToScreenPoint as pixel positions in the frame.
        Screen::setSize(kPw, kPh);
    }
    void scene(const Color& sky) {
        RenderSettings::ambientSkyColor = Color(0.62f, 0.66f, 0.72f, 1.f);
        RenderSettings::ambientGroundColor = Color(0.35f, 0.33f, 0.3f, 1.f);
        RenderSettings::fog = false;
        RenderSettings::skybox = nullptr;
        // With yaw 145 the light travels toward +x and -z, so it falls on the left side and the
        // front of a bus at the origin. The pointer is kept so that tests can turn the sun to the
        // end they look at.
        sun_ = &sun({50.f, 145.f, 0.f}, 1.1f);
        GameObject& g = GameObject::Create("Ground");
        g.AddComponent<MeshFilter>().sharedMesh = MeshBuilder::Plane(200.f, 200.f);
        g.AddComponent<MeshRenderer>().setSharedMaterial(paint("Aspal test", Color(0.32f, 0.32f, 0.33f), 0.1f));
        // The collider is its own two-triangle square with the same 200 m sides as the drawn
        // plane. Without it the buses would have nothing to settle on.
        auto mesh = std::make_shared<CollisionMesh>();
        const float h = 100.f;
        mesh->vertices = {{-h, 0.f, -h}, {h, 0.f, -h}, {h, 0.f, h}, {-h, 0.f, h}};
        // Wound so that the first edge crossed with the second points to +y in both triangles,
        // which makes the top the face the wheels meet.
        mesh->indices = {0, 2, 1, 0, 3, 2};
        auto& c = g.AddComponent<MeshCollider>();
        c.mesh = mesh;
        c.sharedMaterial = hardGround();
        sky_ = sky;
    }
    // For the pictures: a two-lane asphalt road along z with its lines, the bus in the
    // left lane (x = 0), grass beyond the shoulders.
    void road() {
        // The world's looks take their colour from the mesh, their pictures add the grain.
        auto plane = [](const char* name, float width, float length, float x, float y, float uvAcross, float uvAlong,
                        const std::shared_ptr<Material>& m, const Color& tint) {
            // Stretches the UVs before the upload: where the plane's own UVs run from 0 to 1, a
            // length of 200 with uvAlong 200 / 8 repeats the picture 25 times, once every 8 m.
            auto mesh = MeshBuilder::Plane(width, length);
            for (size_t i = 0; i < mesh->vertices.size(); ++i)
                mesh->uv[i] = {mesh->uv[i].x * uvAcross, mesh->uv[i].y * uvAlong};
            mesh->UploadMeshData();
            mesh->colors.assign(mesh->vertices.size(), tint);
            GameObject& g = GameObject::Create(name);
            g.transform().setPosition({x, y, 0.f});
            g.AddComponent<MeshFilter>().sharedMesh = mesh;
            g.AddComponent<MeshRenderer>().setSharedMaterial(m);
        };
        // The left lane spans x -1.75 to 1.75 and the right one 1.75 to 5.25. The asphalt, 8 m
        // wide about x = 1.75, reaches from -2.25 to 5.75, just where the two shoulders begin. The
        // heights rise in small steps from grass (0.002) through shoulder and asphalt to the lines
        // (0.014), so that no two layers lie in one plane and flicker.
        const float lane = 3.5f, L = 200.f;
        plane("Rumput", L, L, 0.f, 0.002f, L / 8.f, L / 8.f, worldMaterial("terrain"), Color(0.36f, 0.55f, 0.22f));
        plane("Aspal", 2.f * lane + 1.f, L, lane * 0.5f, 0.01f, 1.f, L / 8.f, worldMaterial("road_asphalt"), Color(0.3f, 0.3f, 0.31f));
        plane("Bahu kiri", 1.2f, L, -lane * 0.5f - 1.1f, 0.008f, 1.f, L / 4.f, worldMaterial("road_shoulder"), Color(0.62f, 0.57f, 0.47f));
        plane("Bahu kanan", 1.2f, L, lane * 1.5f + 1.1f, 0.008f, 1.f, L / 4.f, worldMaterial("road_shoulder"), Color(0.62f, 0.57f, 0.47f));
        const auto line = worldMaterial("road_marking");
        plane("Garis tepi", 0.12f, L, -lane * 0.5f + 0.1f, 0.014f, 1.f, 1.f, line, Color(0.95f, 0.95f, 0.92f));
        plane("Garis tepi", 0.12f, L, lane * 1.5f - 0.1f, 0.014f, 1.f, 1.f, line, Color(0.95f, 0.95f, 0.92f));
        // Dashes 3 m long every 8 m leave gaps of 5 m; they start at z = -100 and the last one is
        // centred at 92.
        for (float z = -L * 0.5f; z < L * 0.5f; z += 8.f) {
            GameObject& dash = GameObject::Create("Garis tengah");
            dash.transform().setPosition({lane * 0.5f, 0.014f, z});
            auto m = MeshBuilder::Plane(0.12f, 3.f);
            m->colors.assign(m->vertices.size(), Color(0.95f, 0.95f, 0.92f));
            m->UploadMeshData();
            dash.AddComponent<MeshFilter>().sharedMesh = m;
            dash.AddComponent<MeshRenderer>().setSharedMaterial(line);
        }
    }
    // Places the bus at the origin and runs one simulated second. The index is a place in the
    // catalogue and is not range-checked. Needs the ground from scene, or the bus would fall
    // during those frames.
    GameObject& bus(int index) {
        GameObject* b = Instantiate(vehiclePrefab(vehicleCatalogue()[static_cast<size_t>(index)]), Vector3::zero(),
                                    Quaternion::identity());
        EXPECT_NE(b, nullptr);
        for (int i = 0; i < 60; ++i) Engine::instance().frame(1.f / 60.f);  // settled on its springs
        return *b;
    }
    // Creates the camera on the first call and moves that same one afterwards, so two pictures
    // with no look between them share their view pixel for pixel.
    Camera& look(const Vector3& from, const Vector3& at, float fov = 40.f) {
        if (!cam_) cam_ = &camera(from, at, sky_);
        cam_->transform().setPosition(from);
        cam_->transform().LookAt(at);
        cam_->fieldOfView = fov;
        // Close enough that the cab's surfaces right in front of the driver's eye are not cut
        // away.
        cam_->nearClipPlane = 0.05f;
        return *cam_;
    }
    // Null until the first look.
    Camera* cam_ = nullptr;
    Light* sun_ = nullptr;
    // Read only when look creates the camera; a later change does not reach it.
    Color sky_;
};

// Which of the pattern's four colours a pixel shows: 0 red, 1 green, 2 blue, 3 yellow.
int quadrant(const Color& c) {
    // Compares channels by ratio, so shading that darkens them alike changes little: (0.3, 0.05,
    // 0.05) is still red. Yellow goes first because a warm yellow such as (0.6, 0.25, 0.05) would
    // pass the red test too. Greys and black match nothing and give -1.
    if (c.r > 2.f * c.b && c.g > 2.f * c.b && c.r > 0.15f && c.g > 0.15f) return 3;
    if (c.r > 2.f * c.g && c.r > 2.f * c.b) return 0;
    if (c.g > 2.f * c.r && c.g > 2.f * c.b) return 1;
    if (c.b > 2.f * c.r && c.b > 2.f * c.g) return 2;
    return -1;
}

TEST_F(BusLook, ATestPatternLiveryShowsEachQuadrantOnItsOwnSideAndEnd) {
    // A black sky gives -1 in quadrant, so a spot that misses the body cannot pass for a colour.
    scene(Color(0.f, 0.f, 0.f));
    const CatalogueEntry& e = vehicleCatalogue()[2];  // the intercity coach: plain panels below the windows
    // Top half: red toward the front, green toward the rear (the left side); bottom half:
    // yellow toward the front, blue toward the rear (the right side).
    auto pattern = std::make_shared<Texture2D>(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // The front lies at low x in the top half but at high x in the bottom half, as the two
            // sides run opposite ways. So (10, 20) is red, the left front, while (10, 5) is blue,
            // the right rear.
            const bool top = y >= 16, front = top ? x < 32 : x >= 32;
            pattern->SetPixel(x, y, top ? (front ? Color(1, 0, 0) : Color(0, 1, 0)) : (front ? Color(1, 1, 0) : Color(0, 0, 1)));
        }
    pattern->Apply();
    const BusLooks& looks = busLooks(e);
    const auto standard = looks.body->mainTexture();
    // Set on the shared material, so the bus made next wears the pattern without being touched
    // itself.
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
    // The numbers are those of quadrant. Both ends are expected in the left side's colours: red at
    // the nose, green at the tail.
    const View views[] = {
        {"left", {-25.f, panelY, 0.f}, {{{-1.3f, panelY, fz}, 0}, {{-1.3f, panelY, rz}, 1}}},
        {"right", {25.f, panelY, 0.f}, {{{1.3f, panelY, fz}, 3}, {{1.3f, panelY, rz}, 2}}},
        {"front", {0.f, panelY, zf + 20.f}, {{{0.f, panelY - 0.3f, zf + 0.05f}, 0}}},
        {"rear", {0.f, panelY + 0.5f, zr - 20.f}, {{{0.f, panelY + 0.5f, zr - 0.05f}, 1}}},
    };
    for (const View& v : views) {
        // Side views have their eye at z = 0 and aim at the middle of the bus; the others aim at
        // the end they face.
        Camera& c = look(v.eye, Vector3(0.f, panelY, v.eye.z == 0.f ? 0.f : v.eye.z > 0.f ? zf : zr));
        const test::Pixels px = renderFrame();
        for (const auto& [at, want] : v.spots) {
            // The spots are in the bus's own space, so going through its transform takes in how
            // far it sank on its springs. A z above 0 means the point is in front of the camera.
            const Vector3 s = c.WorldToScreenPoint(b.transform().TransformPoint(at));
            ASSERT_GT(s.z, 0.f) << v.name;
            const Color seen = px.mean(static_cast<int>(s.x), static_cast<int>(s.y), 1);
            EXPECT_EQ(quadrant(seen), want) << v.name << " at z " << at.z << ": " << seen.r << " " << seen.g << " " << seen.b;
        }
    }
    // The pattern would otherwise stay on the material that other copies of this coach share.
    looks.body->setMainTexture(standard);
}

// What a lamp's lens looks like in a picture.
enum class Lens { Red, Amber, Clear, Other };
Lens lensOf(const Color& c) {
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    // Red is tried before amber, since a deep orange-red such as (0.5, 0.15, 0.05) meets both
    // tests. An indicator's (0.8, 0.45, 0.1) fails here, 0.8 being below 2.5 x 0.45, and passes as
    // amber; (0.7, 0.72, 0.75) is bright with a spread of 0.05, so clear.
    if (c.r > 0.2f && c.r > 2.5f * c.g && c.r > 2.5f * c.b) return Lens::Red;
    if (c.r > 0.35f && c.g > 0.12f && c.r > 1.3f * c.g && c.g > 1.8f * c.b) return Lens::Amber;
    if (lo > 0.45f && hi - lo < 0.15f) return Lens::Clear;
    return Lens::Other;
}

// Unlit, the lamps read as what they are in daylight: the tail lamps red, the indicators
// amber, the head lamps clear glass; lit, they glow brighter, the red ones still red.
TEST_F(BusLook, UnlitLampsShowTheirLensesAndLitOnesGlowInTheirColour) {
    scene(Color(0.55f, 0.72f, 0.92f));
    GameObject& b = bus(2);
    auto* vm = b.GetComponent<VehicleManager>();
    ASSERT_NE(vm, nullptr);
    const VehicleTuning& t = vehicleCatalogue()[2].tuning;
    const float L = t.bodySize.z;
    struct Case {
        const char* name;
        // A pointer to member, so each row of the table can name its lamp before it is looked up
        // on the bus.
        Ref<Renderer> VehicleLamps::*lamp;
        bool front;
        Lens lens;
        std::function<void()> light;
    };
    const Case cases[] = {
        {"head lamp", &VehicleLamps::LampuDepan, true, Lens::Clear, [&] { vm->HeadLamps(true); }},
        {"front indicator", &VehicleLamps::LampuRetingKiri, true, Lens::Amber, [&] { vm->Indicators(true, false); }},
        {"tail lamp", &VehicleLamps::LampuBelakang, false, Lens::Red, [&] { vm->BrakeLamps(true); }},
        {"upper tail lamp", &VehicleLamps::LampuBelakangG, false, Lens::Red, [&] { vm->BrakeLamps(true); }},
        {"rear indicator", &VehicleLamps::LampuRetingKiriG, false, Lens::Amber, [&] { vm->Indicators(true, false); }},
    };
    for (const Case& c : cases) {
        // Lamps lit by the case before would otherwise still shine in this one's unlit picture.
        vm->HeadLamps(false);
        vm->BrakeLamps(false);
        vm->Indicators(false, false);
        Renderer* r = (static_cast<VehicleLamps&>(*vm).*c.lamp).get();
        ASSERT_NE(r, nullptr) << c.name;
        // The lamp on the left (kerb) side, seen square from its end in the sun.
        const float z = c.front ? L * 0.5f + 8.f : -L * 0.5f - 8.f;
        // Yaw 200 sends the light toward -z onto the front end, yaw 20 toward +z onto the rear, so
        // the lens in view is the sunlit one.
        sun_->transform().setEulerAngles({40.f, c.front ? 200.f : 20.f, 0.f});
        const Mesh& mesh = *r->gameObject().GetComponent<MeshFilter>()->sharedMesh;
        // Starts inside out, so the first vertex sets both corners. If no vertex lies on the left,
        // lo stays above hi and the assertion after the loop stops the test.
        Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (const Vector3& v : mesh.vertices) {
            const Vector3 w = r->transform().TransformPoint(v);
            // One mesh can hold the lamps of both sides; a box around both would have its middle
            // between them, on the bodywork.
            if (w.x > 0.f) continue;
            lo = Vector3(std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z));
            hi = Vector3(std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z));
        }
        ASSERT_LT(lo.x, hi.x) << c.name << " has a left half";
        const Vector3 mid = (lo + hi) * 0.5f;
        Camera& cam = look({mid.x, mid.y + 0.3f, z}, mid);
        // Run once unlit and once lit with the camera still, so both results cover the same
        // pixels. Gives the share of pixels that read as the expected lens and their mean
        // luminance.
        auto sample = [&] {
            const test::Pixels px = renderFrame();
            // The middle half of the lamp's picture.
            const Vector3 a = cam.WorldToScreenPoint(lo + (hi - lo) * 0.25f), e = cam.WorldToScreenPoint(lo + (hi - lo) * 0.75f);
            int n = 0, match = 0;
            float bright = 0.f;
            // Seen from the front, world x runs the other way across the screen, hence the min and
            // max. Both ends are included, so even a tiny lamp gives at least one pixel.
            for (int y = static_cast<int>(std::min(a.y, e.y)); y <= static_cast<int>(std::max(a.y, e.y)); ++y)
                for (int x = static_cast<int>(std::min(a.x, e.x)); x <= static_cast<int>(std::max(a.x, e.x)); ++x) {
                    const Color col = px.at(x, y);
                    ++n;
                    match += lensOf(col) == c.lens;
                    bright += test::luminance(col);
                }
            return std::pair{n > 0 ? static_cast<float>(match) / static_cast<float>(n) : 0.f, n > 0 ? bright / static_cast<float>(n) : 0.f};
        };
        const auto [offShare, offBright] = sample();
        EXPECT_GT(offShare, 0.6f) << c.name << " unlit";
        c.light();
        Engine::instance().frame(1.f / 60.f);
        const auto [onShare, onBright] = sample();
        EXPECT_GT(onBright, offBright + 0.05f) << c.name << " lit is brighter";
        // Only the red lamps must keep their colour when lit; head lamps and indicators need only
        // be brighter.
        if (c.lens == Lens::Red) {
            EXPECT_GT(onShare, 0.6f) << c.name << " lit keeps its colour";
        }
    }
}

TEST_F(BusLook, TheStandardLiveryPaintsTheBusColourTheNameAndTheStripes) {
    const CatalogueEntry& e = vehicleCatalogue()[0];
    const BusLooks& looks = busLooks(e);
    ASSERT_TRUE(looks.livery);
    // The same two-to-one shape as the 64 by 32 test pattern, with one half for each side of the
    // bus.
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
    // Climbs the side in steps of a hundredth of its range, so a stripe thinner than one step
    // could slip between samples. Only red and blue are compared with the stripe's colour.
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
        // The cast gives both returns the same type, which the lambda's deduced return type
        // requires.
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

    // About 15 m from the bus, near enough for the full body. The frame must be drawn before the
    // checks, which read what the switch chose for this view.
    look({-12.f, 3.f, 8.f}, {0.f, 1.5f, 0.f});
    renderFrame();
    // Compares pointers: the two copies must hold the very same mesh, not just equal ones.
    EXPECT_EQ(fa->sharedMesh, shellOf(*b)->sharedMesh);
    EXPECT_FALSE(lod->showingFar());
    EXPECT_TRUE(inside->activeSelf());
    // Keeps hold of the detailed mesh, because the filter's sharedMesh is about to change to the
    // far one.
    const std::shared_ptr<Mesh> near = fa->sharedMesh;

    look({-200.f, 3.f, 8.f}, {0.f, 1.5f, 0.f});
    renderFrame();
    EXPECT_TRUE(lod->showingFar());
    EXPECT_FALSE(inside->activeSelf());
    // At least a quarter of the triangles must go: from 10000, fewer than 7500 may remain.
    EXPECT_LT(fa->sharedMesh->triangleCount(), near->triangleCount() * 3 / 4);
    EXPECT_NEAR(fa->sharedMesh->bounds().size().z, near->bounds().size().z, 0.05f);  // the same bus, fewer faces

    // Coming back must restore the same mesh object and switch the inside on again.
    look({-12.f, 3.f, 8.f}, {0.f, 1.5f, 0.f});
    renderFrame();
    EXPECT_EQ(fa->sharedMesh, near);
    EXPECT_TRUE(inside->activeSelf());
}

// Pictures for the README: LJ_PICTURES=folder.
TEST_F(BusLook, Pictures) {
    const char* out = std::getenv("LJ_PICTURES");
    // An unset and an empty variable both skip, before anything is built.
    if (!out || !*out) GTEST_SKIP() << "LJ_PICTURES not set";
    scene(Color(0.55f, 0.72f, 0.92f));
    road();
    for (size_t i = 0; i < vehicleCatalogue().size(); ++i) {
        GameObject& b = bus(static_cast<int>(i));
        const VehicleTuning& t = vehicleCatalogue()[i].tuning;
        const float L = t.bodySize.z, H = t.bodySize.y;
        const std::string id = vehicleCatalogue()[i].id;
        const auto& liv = busLooks(vehicleCatalogue()[i]).livery;
        ScreenCapture::WritePng(std::string(out) + "/" + id + "-livery.png", PixelImage{liv->width(), liv->height(), liv->pixels()});
        // The distance grows with the bus: a length of 12 gives 12.6, which puts the eye 7.8 to
        // the left and 10.1 ahead of the middle.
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
        // Back to the angles scene gave it, for the next bus's front view.
        sun_->transform().setEulerAngles({50.f, 145.f, 0.f});
        if (i == 2) {
            auto* vm = b.GetComponent<VehicleManager>();
            const Vector3 eye = vm->driverView->transform().position();
            // Aims 0.8 below a point 10 ahead, about 5 degrees down, with a wide 75-degree view to
            // take in the dashboard as well as the road.
            look(eye, eye + b.transform().forward() * 10.f - Vector3(0.f, 0.8f, 0.f), 75.f);
            p = renderFrame();
            ScreenCapture::WritePng(std::string(out) + "/cab.png", PixelImage{p.w, p.h, p.rgba});
        }
        // The next bus is placed at the same origin, so this one has to go first.
        Destroy(&b);
    }
}

}  // namespace
