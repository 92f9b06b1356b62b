#include "content/TownBlock.h"

#include "camera/CamInvert.h"
#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"

#include <cmath>
#include <memory>
#include <vector>

namespace lj::content {

namespace {

// A small deterministic generator, so the block is the same on every run.
struct Lcg {
    uint32_t s = 12345u;
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

std::shared_ptr<Texture2D> facade(const Color& wall, const Color& glass, Lcg& rnd) {
    auto t = std::make_shared<Texture2D>(64, 64, wall);
    t->name = "facade";
    for (int wy = 0; wy < 4; ++wy)
        for (int wx = 0; wx < 4; ++wx) {
            float lit = rnd.next();
            Color g = lit > 0.8f ? Color(1.f, 0.9f, 0.6f) : glass;
            for (int y = 4; y < 12; ++y)
                for (int x = 3; x < 13; ++x) t->SetPixel(wx * 16 + x, wy * 16 + y, g);
        }
    t->Apply();
    return t;
}

std::shared_ptr<Texture2D> roadTexture() {
    auto t = std::make_shared<Texture2D>(64, 128, Color(0.22f, 0.22f, 0.24f));
    t->name = "asphalt";
    Lcg rnd;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x) {
            float n = rnd.range(-0.03f, 0.03f);
            Color c(0.22f + n, 0.22f + n, 0.24f + n);
            if (x < 2 || x > 61) c = Color(0.85f, 0.85f, 0.8f);          // edge lines
            if (x >= 31 && x <= 32 && (y / 16) % 2 == 0) c = Color(0.95f, 0.85f, 0.2f);  // centre dashes
            t->SetPixel(x, y, c);
        }
    t->Apply();
    return t;
}

std::shared_ptr<Texture2D> grassTexture() {
    auto t = std::make_shared<Texture2D>(64, 64);
    t->name = "grass";
    Lcg rnd;
    rnd.s = 777;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) t->SetPixel(x, y, Color(0.25f + rnd.range(-0.05f, 0.05f), 0.45f + rnd.range(-0.07f, 0.07f), 0.18f));
    t->Apply();
    return t;
}

std::shared_ptr<Material> mat(const char* name, const Color& c, std::shared_ptr<Texture> tex = nullptr, float gloss = 0.1f) {
    auto m = std::make_shared<Material>("Standard", name);
    m->setColor(c);
    if (tex) m->setMainTexture(std::move(tex));
    m->SetFloat("_Glossiness", gloss);
    return m;
}

struct Builder {
    TownBlockInfo info;
    GameObject& add(const char* name, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& m, const Vector3& pos,
                    const Vector3& scale = Vector3::one(), Transform* parent = nullptr, float yaw = 0.f) {
        GameObject& g = GameObject::Create(name, parent);
        if (parent) g.transform().setLocalPosition(pos);
        else g.transform().setPosition(pos);
        g.transform().setLocalScale(scale);
        if (yaw != 0.f) g.transform().setLocalEulerAngles({0.f, yaw, 0.f});
        g.AddComponent<MeshFilter>().sharedMesh = mesh;
        g.AddComponent<MeshRenderer>().setSharedMaterial(m);
        ++info.objects;
        info.triangles += mesh->triangleCount();
        return g;
    }
};

}  // namespace

TownBlockInfo BuildTownBlock(TimeOfDay time) {
    Builder b;
    Lcg rnd;
    const int blocks = 6;
    const float blockSize = 40.f, road = 10.f, pitch = blockSize + road;
    const float extent = blocks * pitch;

    // Sky and sun for the time of day; the sky material sets the ambient light, the fog's
    // colour and how strong the sun shines.
    GameObject& sunGo = GameObject::Create("Sun");
    Light& sun = sunGo.AddComponent<Light>();
    sun.type = LightType::Directional;
    sun.shadows = true;
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::ExponentialSquared;
    switch (time) {
    case TimeOfDay::Day:
        RenderSettings::skybox = Skies::Day();
        sunGo.transform().setEulerAngles({50.f, 35.f, 0.f});
        sun.color = Color(1.f, 0.96f, 0.88f);
        sun.intensity = 1.1f;
        RenderSettings::fogDensity = 0.004f;
        break;
    case TimeOfDay::Dusk:
        RenderSettings::skybox = Skies::Dusk();
        sunGo.transform().setEulerAngles({8.f, -60.f, 0.f});
        sun.color = Color(1.f, 0.6f, 0.35f);
        sun.intensity = 0.8f;
        RenderSettings::fogDensity = 0.005f;
        break;
    case TimeOfDay::Night:
        RenderSettings::skybox = Skies::Night();
        sunGo.transform().setEulerAngles({40.f, 120.f, 0.f});
        sun.color = Color(0.5f, 0.55f, 0.8f);
        sun.shadows = false;
        RenderSettings::fogDensity = 0.006f;
        break;
    }
    bool night = time != TimeOfDay::Day;

    // Ground: a gently rolling grid under everything.
    int cells = 200;
    float cell = (extent + 40.f) / static_cast<float>(cells);
    std::vector<float> heights(static_cast<size_t>((cells + 1) * (cells + 1)));
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            heights[static_cast<size_t>(z * (cells + 1) + x)] = -0.05f + 0.04f * std::sin(static_cast<float>(x) * 0.3f) * std::cos(static_cast<float>(z) * 0.25f);
    b.add("Ground", MeshBuilder::TerrainGrid(cells, cells, cell, heights, 4.f), mat("Grass", Color::white(), grassTexture(), 0.f),
          {-20.f, 0.f, -20.f});

    // Streets: one strip per grid line each way.
    auto asphalt = mat("Asphalt", Color::white(), roadTexture(), 0.25f);
    for (int i = 0; i <= blocks; ++i) {
        float c = static_cast<float>(i) * pitch - road * 0.5f;
        auto ns = MeshBuilder::RoadStrip({{c, 0.02f, -road}, {c, 0.02f, extent}}, road, 10.f);
        auto ew = MeshBuilder::RoadStrip({{-road, 0.03f, c}, {extent, 0.03f, c}}, road, 10.f);
        b.add("Road", ns, asphalt, Vector3::zero());
        b.add("Road", ew, asphalt, Vector3::zero());
    }

    // Buildings: shared materials of four facades.
    std::vector<std::shared_ptr<Material>> facades = {
        mat("Facade cream", Color::white(), facade(Color(0.85f, 0.8f, 0.68f), Color(0.25f, 0.3f, 0.38f), rnd)),
        mat("Facade brick", Color::white(), facade(Color(0.62f, 0.32f, 0.24f), Color(0.2f, 0.25f, 0.3f), rnd)),
        mat("Facade white", Color::white(), facade(Color(0.9f, 0.9f, 0.88f), Color(0.3f, 0.4f, 0.5f), rnd)),
        mat("Facade teal", Color::white(), facade(Color(0.35f, 0.6f, 0.58f), Color(0.15f, 0.2f, 0.25f), rnd)),
    };
    auto box = MeshBuilder::Box();
    for (int bz = 0; bz < blocks; ++bz)
        for (int bx = 0; bx < blocks; ++bx) {
            float x0 = static_cast<float>(bx) * pitch, z0 = static_cast<float>(bz) * pitch;
            for (int k = 0; k < 16; ++k) {
                int gx = k % 4, gz = k / 4;
                if (gx > 0 && gx < 3 && gz > 0 && gz < 3) continue;  // a courtyard in the middle
                float w = rnd.range(6.f, 8.f), d = rnd.range(6.f, 8.f), h = rnd.range(6.f, 24.f);
                Vector3 p(x0 + 7.25f + static_cast<float>(gx) * 8.5f, h * 0.5f, z0 + 7.25f + static_cast<float>(gz) * 8.5f);
                auto& m = facades[static_cast<size_t>(rnd.next() * 3.99f)];
                // Each building has its own mesh so that its windows keep their size.
                b.add("Building", MeshBuilder::Box({w, h, d}, 12.f), m, p);
            }
        }

    // Trees and street lamps along the streets.
    auto trunk = MeshBuilder::Cylinder(0.18f, 3.f, 10);
    auto crown = MeshBuilder::Sphere(1.6f, 28, 14);
    auto bark = mat("Bark", Color(0.4f, 0.28f, 0.18f));
    auto leaves = mat("Leaves", Color(0.2f, 0.45f, 0.18f), nullptr, 0.05f);
    auto pole = MeshBuilder::Cylinder(0.08f, 5.f, 8);
    auto metal = mat("Metal", Color(0.35f, 0.36f, 0.38f), nullptr, 0.6f);
    auto lampHead = MeshBuilder::Box({0.5f, 0.15f, 0.3f});
    auto lampGlow = std::make_shared<Material>("Standard", "Lamp glow");
    lampGlow->setColor(Color(0.9f, 0.9f, 0.8f));
    lampGlow->SetColor("_EmissionColor", night ? Color(1.5f, 1.3f, 0.9f) : Color(0.f, 0.f, 0.f));
    // Along every street, both sides, alternating a tree and a lamp every 12.5 m.
    int trees = 0, lamps = 0;
    for (int i = 0; i <= blocks && (trees < 300 || lamps < 300); ++i)
        for (int dir = 0; dir < 2; ++dir)
            for (int j = 0; j < blocks * 4; ++j)
                for (int side = -1; side <= 1; side += 2) {
                    float c = static_cast<float>(i) * pitch - road * 0.5f;
                    float along = static_cast<float>(j) * (pitch / 4.f) + 6.f;
                    if (static_cast<int>(along) % static_cast<int>(pitch) > static_cast<int>(blockSize)) continue;
                    float across = c + static_cast<float>(side) * (road * 0.5f + 1.2f);
                    auto at = [&](float y) { return dir == 0 ? Vector3(across, y, along) : Vector3(along, y, across); };
                    bool tree = (j + side + dir) % 2 == 0;
                    if (tree && trees < 300) {
                        float sc = rnd.range(0.8f, 1.2f);
                        b.add("Tree trunk", trunk, bark, at(1.5f * sc), {sc, sc, sc});
                        b.add("Tree crown", crown, leaves, at(3.6f * sc), {sc, sc * 1.1f, sc});
                        ++trees;
                    } else if (!tree && lamps < 300) {
                        b.add("Lamp pole", pole, metal, at(2.5f));
                        b.add("Lamp head", lampHead, lampGlow, at(5.05f), Vector3::one(), nullptr, dir == 0 ? 0.f : 90.f);
                        ++lamps;
                    }
                }

    // Parked cars along the first avenues.
    std::vector<std::shared_ptr<Material>> paints = {mat("Paint red", Color(0.7f, 0.1f, 0.1f), nullptr, 0.7f),
                                                     mat("Paint blue", Color(0.1f, 0.2f, 0.6f), nullptr, 0.7f),
                                                     mat("Paint silver", Color(0.7f, 0.72f, 0.75f), nullptr, 0.8f),
                                                     mat("Paint black", Color(0.05f, 0.05f, 0.06f), nullptr, 0.8f)};
    auto glass = mat("Glass", Color(0.1f, 0.12f, 0.15f), nullptr, 0.9f);
    for (int i = 0; i < 200; ++i) {
        int lane = i % 7;
        float c = static_cast<float>(lane) * pitch - road * 0.5f + 3.2f;
        float z = 12.f + static_cast<float>(i / 7) * 13.f + rnd.range(0.f, 4.f);
        auto& paint = paints[static_cast<size_t>(rnd.next() * 3.99f)];
        b.add("Car", box, paint, {c, 0.75f, z}, {1.8f, 0.9f, 4.2f});
        b.add("Car cabin", box, glass, {c, 1.45f, z - 0.2f}, {1.6f, 0.6f, 2.2f});
    }

    // Bollards at the corners of every block.
    auto bollard = MeshBuilder::Cylinder(0.12f, 0.9f, 12);
    for (int bz = 0; bz < blocks; ++bz)
        for (int bx = 0; bx < blocks; ++bx)
            for (int k = 0; k < 4; ++k) {
                float x = static_cast<float>(bx) * pitch + (k % 2 ? blockSize - 0.6f : 0.6f);
                float z = static_cast<float>(bz) * pitch + (k / 2 ? blockSize - 0.6f : 0.6f);
                b.add("Bollard", bollard, metal, {x, 0.45f, z});
            }

    // The bus: driver's camera, head lamps, and a rear-view mirror on a small screen.
    // Traffic keeps left: the bus in the left lane, the driver on the right.
    Vector3 busPos(3.f * pitch - road * 0.5f - 2.5f, 0.f, 1.f * pitch + 8.f);
    GameObject& bus = GameObject::Create("Bus");
    bus.transform().setPosition(busPos);
    b.add("Bus body", box, mat("Bus paint", Color(0.95f, 0.75f, 0.1f), nullptr, 0.6f), {0.f, 1.9f, -5.f}, {2.5f, 3.f, 11.f}, &bus.transform());
    GameObject& camGo = GameObject::Create("Driver camera", &bus.transform());
    camGo.setTag("MainCamera");
    camGo.transform().setLocalPosition({0.6f, 2.3f, 0.9f});
    camGo.transform().setLocalEulerAngles({4.f, -4.f, 0.f});
    Camera& cam = camGo.AddComponent<Camera>();
    cam.fieldOfView = 60.f;
    cam.nearClipPlane = 0.1f;
    cam.farClipPlane = 1500.f;
    b.info.mainCamera = &cam;

    for (int side = -1; side <= 1; side += 2) {
        GameObject& lampGo = GameObject::Create("Head lamp", &bus.transform());
        lampGo.transform().setLocalPosition({static_cast<float>(side) * 0.9f, 0.9f, 0.6f});
        lampGo.transform().setLocalEulerAngles({8.f, 0.f, 0.f});
        Light& l = lampGo.AddComponent<Light>();
        l.type = LightType::Spot;
        l.color = Color(1.f, 0.95f, 0.85f);
        l.intensity = night ? 3.f : 1.f;
        l.range = 45.f;
        l.spotAngle = 55.f;
        ++b.info.localLights;
    }
    // Six street lamps near the bus carry real lights.
    int withLight = 0;
    for (auto& o : Engine::instance().objects()) {
        if (withLight >= 6 || o->name() != "Lamp head") continue;
        if (Vector3::Distance(o->transform().position(), busPos) > 60.f) continue;
        Light& l = o->AddComponent<Light>();
        l.type = LightType::Point;
        l.color = Color(1.f, 0.85f, 0.6f);
        l.intensity = night ? 2.5f : 0.6f;
        l.range = 16.f;
        ++withLight;
        ++b.info.localLights;
    }

    // Mirror: a camera looking back, drawn into a texture shown at the top of the view.
    GameObject& mirrorGo = GameObject::Create("Mirror camera", &bus.transform());
    mirrorGo.transform().setLocalPosition({0.f, 3.2f, -10.8f});
    mirrorGo.transform().setLocalEulerAngles({4.f, 180.f, 0.f});
    Camera& mirror = mirrorGo.AddComponent<Camera>();
    mirror.targetTexture = std::make_shared<RenderTexture>(320, 96);
    mirror.fieldOfView = 35.f;
    mirror.farClipPlane = 400.f;
    mirrorGo.AddComponent<CamInvert>();  // flipped left to right, front faces kept
    b.info.mirrorCamera = &mirror;
    auto mirrorMat = std::make_shared<Material>("Unlit", "Mirror");
    mirrorMat->setMainTexture(mirror.targetTexture);
    auto frame = mat("Mirror frame", Color(0.05f, 0.05f, 0.05f));
    GameObject& screen = b.add("Mirror", MeshBuilder::Quad(0.56f, 0.17f), mirrorMat, {0.f, 0.27f, 0.8f}, Vector3::one(), &camGo.transform());
    screen.GetComponent<MeshRenderer>()->castShadows = false;
    b.add("Mirror frame", MeshBuilder::Quad(0.6f, 0.2f), frame, {0.f, 0.27f, 0.801f}, Vector3::one(), &camGo.transform())
        .GetComponent<MeshRenderer>()->castShadows = false;
    return b.info;
}

void RegisterTownBlockScene() {
    SceneManager::RegisterScene("TownBlock", [](Scene&) { BuildTownBlock(TimeOfDay::Dusk); });
}

}  // namespace lj::content
