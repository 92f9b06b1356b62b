#include "content/scenes/Vehicles.h"

#include "content/audio/Sounds.h"
#include "content/scenes/Atmosphere.h"
#include "content/scenes/Looks.h"
#include "content/scenes/RouteLife.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/core/DataField.h"
#include "platform/core/UserFile.h"
#include "platform/render/Animator.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "trip/SpawnManager.h"
#include "vehicle/LampuReting.h"
#include "vehicle/Pintu.h"
#include "vehicle/StroboLamp.h"
#include "vehicle/RetingSisi.h"
#include "vehicle/SpawnHold.h"
#include "vehicle/VehicleManager.h"
#include "vehicle/VehiclelInput.h"
#include "vehicle/WheelSpin.h"

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace lj::content {

namespace {

using nlohmann::json;

// Colours are [r, g, b] in 0..1.
Color readColor(DataEntry& e, const char* key, const Color& fallback) {
    float c[3] = {fallback.r, fallback.g, fallback.b};
    if (!e.numbers(key, c, 3, 0.f, 1.f)) return fallback;
    return Color(c[0], c[1], c[2], 1.f);
}

constexpr std::uint64_t kMaxCatalogueBytes = 16u << 20;

CatalogueEntry builtInCoach() {
    CatalogueEntry s;
    s.id = "intercity";
    s.name = "Antar Kota";
    return s;
}

// ---------------------------------------------------------------- model helpers

struct Parts {
    GameObject* root = nullptr;
    CatalogueEntry entry;
    float w = 2.5f, y0 = 0.75f, y1 = 3.35f, zf = 6.f, zr = -6.f;  // body box
    float floor = 0.9f;   // cab floor height
    float winLo = 1.8f;   // bottom of the (lower) window band
    float winHi = 3.0f;   // its top
};

GameObject& box(Transform& parent, const char* name, const Vector3& centre, const Vector3& size,
                const std::shared_ptr<Material>& m, bool shadows = true) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().setLocalPosition(centre);
    g.transform().setLocalScale(size);
    g.AddComponent<MeshFilter>().sharedMesh = unitBox();
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(m);
    r.castShadows = shadows;
    return g;
}

// One renderer for several boxes (a pair of lamps is one lamp body).
GameObject& boxes(Transform& parent, const char* name, const std::vector<std::pair<Vector3, Vector3>>& parts,
                  const std::shared_ptr<Material>& m) {
    auto mesh = std::make_shared<Mesh>(name);
    for (const auto& [c, s] : parts) {
        glm::mat4 t = glm::translate(glm::mat4(1.f), glm::vec3(c.x, c.y, c.z));
        t = glm::scale(t, glm::vec3(s.x, s.y, s.z));
        mesh->Append(*unitBox(), t);
    }
    mesh->UploadMeshData();
    GameObject& g = GameObject::Create(name, &parent);
    g.AddComponent<MeshFilter>().sharedMesh = mesh;
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(m);
    r.castShadows = false;
    return g;
}

GameObject& lightObject(Transform& parent, const char* name, LightType type, const Color& c, float intensity,
                        float range, const std::vector<Vector3>& at, const Vector3& euler = {}) {
    GameObject& g = GameObject::Create(name, &parent);
    for (const Vector3& p : at) {
        GameObject& l = GameObject::Create(std::string(name) + " sumber", &g.transform());
        l.transform().setLocalPosition(p);
        l.transform().setLocalEulerAngles(euler);
        Light& li = l.AddComponent<Light>();
        li.type = type;
        li.color = c;
        li.intensity = intensity;
        li.range = range;
        li.spotAngle = 60.f;
    }
    g.SetActive(false);  // the dashboard switches them on
    return g;
}

// The materials a livery paints, one pair per bus, shared by all its instances.
std::shared_ptr<Material> bodyPaint(const CatalogueEntry& s) { return paint("Cat " + s.id, s.body, 0.55f); }
std::shared_ptr<Material> glassPaint(const CatalogueEntry& s) { return paint("Kaca " + s.id, s.glass, 0.95f); }

// The body shell: lower panels, window band with pillars, roof, stripe, bumpers, and
// thin inner walls so that the cab is closed when seen from the driver's seat.
void buildBody(Parts& p, Transform& model) {
    const CatalogueEntry& s = p.entry;
    auto body = bodyPaint(s);
    auto stripe = paint("Strip " + s.id, s.stripe, 0.55f);
    auto roof = paint("Atap " + s.id, s.roof, 0.4f);
    auto glass = glassPaint(s);
    auto dark = paint("Hitam", Color(0.05f, 0.05f, 0.06f), 0.3f);
    auto inner = paint("Interior", Color(0.55f, 0.55f, 0.52f), 0.1f);
    const float L = p.zf - p.zr, zc = (p.zf + p.zr) * 0.5f, w = p.w;

    auto band = [&](float lo, float hi) {
        // Glass all round, pillars over it on both sides, a frame above and below.
        box(model, "Kaca", {0.f, (lo + hi) * 0.5f, zc}, {w - 0.02f, hi - lo, L - 0.02f}, glass);
        const int n = std::max(3, static_cast<int>((L - 2.5f) / 1.4f));
        for (int i = 0; i <= n; ++i) {
            const float z = p.zr + 0.4f + (L - 2.8f) * static_cast<float>(i) / static_cast<float>(n);
            for (int side = -1; side <= 1; side += 2)
                box(model, "Tiang", {static_cast<float>(side) * (w * 0.5f - 0.02f), (lo + hi) * 0.5f, z},
                    {0.06f, hi - lo, 0.14f}, body);
        }
        for (int side = -1; side <= 1; side += 2)  // corner pillars at the windscreen
            box(model, "Tiang depan", {static_cast<float>(side) * (w * 0.5f - 0.08f), (lo + hi) * 0.5f, p.zf - 0.04f},
                {0.16f, hi - lo, 0.1f}, body);
    };

    // Panels all round between two heights: thin walls, so the cab stays open inside.
    auto shell = [&](const char* name, float lo, float hi, float width, const std::shared_ptr<Material>& m, bool shadows) {
        const float t = 0.05f, y = (lo + hi) * 0.5f, h = hi - lo;
        for (int side = -1; side <= 1; side += 2)
            box(model, name, {static_cast<float>(side) * (width - t) * 0.5f, y, zc}, {t, h, L + width - w}, m, shadows);
        box(model, name, {0.f, y, p.zf + (width - w) * 0.5f - t * 0.5f}, {width, h, t}, m, shadows);
        box(model, name, {0.f, y, p.zr - (width - w) * 0.5f + t * 0.5f}, {width, h, t}, m, shadows);
    };
    // Lower panels up to the first window band (luggage bays on coaches).
    shell("Badan", p.y0, p.winLo, w, body, true);
    box(model, "Kolong", {0.f, p.y0 + 0.02f, zc}, {w, 0.04f, L}, dark);
    // The skirt down toward the road, open over the wheels.
    const VehicleTuning& t = s.tuning;
    const float skirtLo = std::min(p.y0, 0.35f);
    if (p.y0 - skirtLo > 0.05f) {
        const float gap = t.wheelRadius + 0.12f;
        const float cuts[4] = {t.rearAxleZ - gap, t.rearAxleZ + gap, t.frontAxleZ - gap, t.frontAxleZ + gap};
        const float from[3] = {p.zr, cuts[1], cuts[3]}, to[3] = {cuts[0], cuts[2], p.zf};
        const float y = (skirtLo + p.y0) * 0.5f, h = p.y0 - skirtLo + 0.02f;
        for (int k = 0; k < 3; ++k) {
            if (to[k] - from[k] < 0.05f) continue;
            for (int side = -1; side <= 1; side += 2)
                box(model, "Rok", {static_cast<float>(side) * (w - 0.05f) * 0.5f, y, (from[k] + to[k]) * 0.5f},
                    {0.05f, h, to[k] - from[k]}, body);
        }
        box(model, "Rok depan", {0.f, y, p.zf - 0.025f}, {w, h, 0.05f}, body);
        box(model, "Rok belakang", {0.f, y, p.zr + 0.025f}, {w, h, 0.05f}, body);
    }
    const float sy = p.y0 + (p.winLo - p.y0) * 0.55f;
    shell("Strip", sy - 0.11f, sy + 0.11f, w + 0.02f, stripe, false);
    if (s.style == "double") {
        const float mid = p.winHi + 0.35f;
        const float hi2 = p.y1 - 0.3f;
        band(p.winLo, p.winHi);
        shell("Badan tengah", p.winHi, mid, w, body, true);
        band(mid, hi2);
        shell("Badan atas", hi2, p.y1 - 0.12f, w, body, true);
    } else {
        band(p.winLo, p.winHi);
        shell("Badan atas", p.winHi, p.y1 - 0.12f, w, body, true);
    }
    box(model, "Atap", {0.f, p.y1 - 0.06f, zc}, {w - 0.05f, 0.12f, L - 0.1f}, roof);
    if (s.style == "coach" || s.style == "highdeck" || s.style == "tourist")
        box(model, "AC", {0.f, p.y1 + 0.12f, zc - 1.f}, {1.6f, 0.24f, 2.6f}, roof);
    box(model, "Bemper depan", {0.f, p.y0 + 0.2f, p.zf + 0.05f}, {w + 0.04f, 0.35f, 0.16f}, dark);
    box(model, "Bemper belakang", {0.f, p.y0 + 0.2f, p.zr - 0.05f}, {w + 0.04f, 0.35f, 0.16f}, dark);
    // The route board over the windscreen.
    box(model, "Papan trayek", {0.f, (p.winHi + p.y1) * 0.5f, p.zf + 0.012f}, {w * 0.7f, std::min(0.22f, (p.y1 - p.winHi) * 0.6f), 0.02f},
        dark, false);

    // Inside: floor, side walls below the windows, the ceiling and the rear wall.
    box(model, "Lantai", {0.f, p.floor - 0.03f, zc}, {w - 0.12f, 0.06f, L - 0.12f}, inner, false);
    const float ceil = s.style == "double" ? p.winHi + 0.05f : p.winHi + 0.05f;
    box(model, "Plafon", {0.f, ceil, zc}, {w - 0.12f, 0.04f, L - 0.2f}, inner, false);
    box(model, "Dinding belakang", {0.f, (p.floor + ceil) * 0.5f, p.zr + 0.1f}, {w - 0.12f, ceil - p.floor, 0.04f}, inner,
        false);
}

void buildCab(Parts& p, Transform& model, VehicleManager& vm) {
    auto dark = paint("Dasbor", Color(0.12f, 0.12f, 0.13f), 0.2f);
    auto seat = paint("Jok", Color(0.35f, 0.12f, 0.1f), 0.1f);
    auto seatPass = paint("Jok penumpang", Color(0.2f, 0.25f, 0.45f), 0.1f);
    const float w = p.w;
    const float dx = w * 0.5f - 0.65f;  // traffic keeps left: the driver sits on the right
    const float fz = p.zf;
    // Dashboard across the front below the windscreen.
    box(model, "Dasbor", {0.f, p.winLo - 0.08f, fz - 0.45f}, {w - 0.2f, 0.24f, 0.6f}, dark, false);
    box(model, "Dasbor muka", {0.f, (p.floor + p.winLo - 0.2f) * 0.5f, fz - 0.72f}, {w - 0.2f, p.winLo - 0.2f - p.floor, 0.06f},
        dark, false);
    // The driver's seat.
    const float sz = fz - 1.55f;
    box(model, "Jok sopir", {dx, p.floor + 0.45f, sz}, {0.55f, 0.12f, 0.5f}, seat, false);
    box(model, "Sandaran sopir", {dx, p.floor + 0.85f, sz - 0.25f}, {0.55f, 0.75f, 0.1f}, seat, false);
    // Passenger seats in pairs on both sides of the aisle.
    const float aisle = 0.25f;
    for (float z = sz - 1.2f; z > p.zr + 0.9f; z -= 0.85f)
        for (int side = -1; side <= 1; side += 2) {
            const float x = static_cast<float>(side) * (aisle + (w * 0.5f - aisle - 0.1f) * 0.5f);
            box(model, "Kursi", {x, p.floor + 0.42f, z}, {w * 0.5f - aisle - 0.15f, 0.12f, 0.45f}, seatPass, false);
            box(model, "Sandaran", {x, p.floor + 0.8f, z - 0.22f}, {w * 0.5f - aisle - 0.15f, 0.7f, 0.08f}, seatPass, false);
        }
    // The steering wheel: a pivot whose local Z is the column, tilted toward the driver.
    GameObject& pivot = GameObject::Create("Setir", &model);
    const float eyeY = p.winLo + (p.winHi - p.winLo) * 0.4f;
    pivot.transform().setLocalPosition({dx, eyeY - 0.5f, sz + 0.55f});
    // The column points forward and down into the dashboard; the rim faces the driver.
    pivot.transform().setLocalEulerAngles({55.f, 0.f, 0.f});
    auto rim = paint("Setir", Color(0.08f, 0.08f, 0.08f), 0.4f);
    GameObject& ring = GameObject::Create("Roda setir", &pivot.transform());
    ring.transform().setLocalEulerAngles({90.f, 0.f, 0.f});
    ring.transform().setLocalScale({0.46f, 0.04f, 0.46f});
    ring.AddComponent<MeshFilter>().sharedMesh = unitCylinder();
    ring.AddComponent<MeshRenderer>().setSharedMaterial(rim);
    box(pivot.transform(), "Jari setir", {0.f, 0.f, -0.03f}, {0.4f, 0.05f, 0.02f}, paint("Jari", Color(0.5f, 0.5f, 0.5f), 0.5f),
        false);
    box(pivot.transform(), "Tiang setir", {0.f, 0.f, 0.25f}, {0.06f, 0.06f, 0.5f}, rim, false);
    vm.steeringWheel = pivot;

    // The driver's eye: above the seat, looking ahead.
    GameObject& eye = GameObject::Create("driverView", &p.root->transform());
    eye.transform().setLocalPosition({dx, eyeY, sz + 0.05f});
    vm.driverView = eye;
}

void buildWheels(Parts& p, Transform& model, const std::vector<VehiclePhysics::Wheel>& wheels) {
    auto tyre = paint("Ban", Color(0.06f, 0.06f, 0.06f), 0.15f);
    auto rimMat = paint("Velg", Color(0.75f, 0.75f, 0.78f), 0.7f);
    const float r = p.entry.tuning.wheelRadius;
    for (const auto& wh : wheels) {
        WheelCollider* wc = wh.collider.get();
        if (!wc) continue;
        GameObject& g = GameObject::Create(wc->gameObject().name() + " model", &model);
        GameObject& t = GameObject::Create("Ban", &g.transform());
        t.transform().setLocalEulerAngles({0.f, 0.f, 90.f});  // the cylinder's axis along X
        t.transform().setLocalScale({2.f * r, 0.32f, 2.f * r});
        t.AddComponent<MeshFilter>().sharedMesh = unitCylinder();
        t.AddComponent<MeshRenderer>().setSharedMaterial(tyre);
        // Hub and one spoke each side, so the roll can be seen.
        const float side = wc->transform().localPosition().x < 0.f ? -1.f : 1.f;
        box(g.transform(), "Velg", {side * 0.165f, 0.f, 0.f}, {0.02f, r * 1.1f, r * 1.1f}, rimMat, false);
        box(g.transform(), "Jari velg", {side * 0.18f, 0.f, 0.f}, {0.02f, r * 1.6f, 0.08f}, tyre, false);
        g.AddComponent<WheelSpin>().wheel = wc;
    }
}

// Flash patterns for the strobe bar, as atlases of whole lit or dark frames (read left to
// right, top row first): a double flash, a triple flash and a slow pulse, each played
// over the six colours of the bar.
std::vector<StroboLamp::TAnimation> strobePatterns() {
    static const std::vector<StroboLamp::TAnimation> patterns = [] {
        const Color on = Color::white(), off = Color(0.f, 0.f, 0.f, 1.f);
        const std::vector<std::vector<Color>> frames = {
            {on, off, on, off, off, off, off, off},
            {on, off, on, off, on, off, off, off},
            {on, on, on, off, off, off, on, off},
        };
        std::vector<StroboLamp::TAnimation> out;
        for (const std::vector<Color>& f : frames) {
            StroboLamp::TAnimation a;
            a.AnimTexture = Texture2D::Atlas(4, 4, 2, f);
            a.XTiles = 4;
            a.YTiles = 2;
            a.FPS = 12.f;
            a.PlayCount = 6;
            out.push_back(a);
        }
        return out;
    }();
    return patterns;
}

void buildLamps(Parts& p, Transform& model, VehicleManager& vm) {
    const float w = p.w, zf = p.zf + 0.03f, zr = p.zr - 0.03f;
    const float hy = p.y0 + 0.55f;
    vm.LampuMati = paint("LampuMati", Color(0.35f, 0.35f, 0.33f), 0.8f);
    vm.LampuKuning = glow("LampuKuning", Color(1.f, 0.65f, 0.05f), 2.f);
    vm.LampuMerah = glow("LampuMerah", Color(0.95f, 0.05f, 0.03f), 2.f);
    vm.LampuPutih = glow("LampuPutih", Color(1.f, 0.97f, 0.88f), 2.f);
    vm.LampuStroboOff = paint("LampuStroboOff", Color(0.15f, 0.2f, 0.35f), 0.8f);
    vm.LampuStroboOn = glow("LampuStroboOn", Color(0.2f, 0.45f, 1.f), 3.f);
    const Vector3 lamp{0.42f, 0.2f, 0.06f}, ind{0.18f, 0.14f, 0.06f};
    const float lx = w * 0.5f - 0.35f, ix = w * 0.5f - 0.08f;
    auto renderer = [](GameObject& g) { return Ref<Renderer>(*g.GetComponent<Renderer>()); };
    vm.LampuDepan = renderer(boxes(model, "LampuDepan", {{{-lx, hy, zf}, lamp}, {{lx, hy, zf}, lamp}}, vm.LampuMati));
    vm.LampuBelakang = renderer(boxes(model, "LampuBelakang", {{{-lx, hy, zr}, lamp}, {{lx, hy, zr}, lamp}}, vm.LampuMati));
    const float uy = p.winHi - 0.1f;
    vm.LampuBelakangG = renderer(boxes(model, "LampuBelakangG", {{{-lx, uy, zr}, {0.3f, 0.12f, 0.06f}}, {{lx, uy, zr}, {0.3f, 0.12f, 0.06f}}},
                                       vm.LampuMati));
    vm.LampuRetingKanan = renderer(boxes(model, "LampuRetingKanan", {{{ix, hy, zf}, ind}}, vm.LampuMati));
    vm.LampuRetingKiri = renderer(boxes(model, "LampuRetingKiri", {{{-ix, hy, zf}, ind}}, vm.LampuMati));
    vm.LampuRetingKananG = renderer(boxes(model, "LampuRetingKananG", {{{ix, hy + 0.25f, zr}, ind}}, vm.LampuMati));
    vm.LampuRetingKiriG = renderer(boxes(model, "LampuRetingKiriG", {{{-ix, hy + 0.25f, zr}, ind}}, vm.LampuMati));
    // The strobe bar over the windscreen: its lamps and the strip they sit on.
    const float sy = p.y1 + 0.06f, sz = p.zf - 0.4f;
    std::vector<std::pair<Vector3, Vector3>> heads;
    for (int i = -2; i <= 2; ++i) heads.push_back({{static_cast<float>(i) * 0.3f, sy + 0.02f, sz}, {0.2f, 0.1f, 0.14f}});
    vm.StroboLamp = renderer(boxes(model, "StroboLamp", heads, vm.LampuStroboOff));
    vm.StroboList = renderer(boxes(model, "StroboList", {{{0.f, sy - 0.03f, sz}, {1.6f, 0.05f, 0.2f}}}, vm.LampuStroboOff));
    // While the bar is on (T) it plays flash patterns, a new colour on every pass; the
    // dashboard's strobe rule switches the player on and off with the lit look.
    if (Renderer* bar = vm.StroboLamp.get()) {
        auto& patterns = bar->gameObject().AddComponent<StroboLamp>();
        patterns.Animations = strobePatterns();
        patterns.setEnabled(false);
    }

    // Light sources, all off until the dashboard says so.
    Transform& root = p.root->transform();
    vm.LampuNyalaDepan = lightObject(root, "LampuNyalaDepan", LightType::Spot, Color(1.f, 0.95f, 0.85f), 2.f, 40.f,
                                     {{-lx, hy, zf + 0.1f}, {lx, hy, zf + 0.1f}}, {6.f, 0.f, 0.f});
    vm.LampuJauh = lightObject(root, "LampuJauh", LightType::Spot, Color(1.f, 0.97f, 0.9f), 3.f, 90.f, {{0.f, hy, zf + 0.1f}},
                               {2.f, 0.f, 0.f});
    vm.LampuNyalaBelakang = lightObject(root, "LampuNyalaBelakang", LightType::Point, Color(1.f, 0.1f, 0.05f), 1.f, 6.f,
                                        {{0.f, hy, zr - 0.3f}});
    // Indicators: while the dashboard holds Reting on, each side flashes its amber light
    // and a bright lamp face over its indicator bodies, but only the side whose bodies
    // the dashboard has lit.
    GameObject& reting = GameObject::Create("Reting", &root);
    auto flashLook = glow("Reting kedip", Color(1.f, 0.7f, 0.1f), 4.f);
    for (int side = -1; side <= 1; side += 2) {
        const float x = static_cast<float>(side) * ix;
        GameObject& group = GameObject::Create(side < 0 ? "Reting kiri" : "Reting kanan", &reting.transform());
        GameObject& gate = GameObject::Create("Sisi", &group.transform());
        GameObject& flash = GameObject::Create("Kedip", &gate.transform());
        boxes(flash.transform(), "Kedip lampu",
                                  {{{x, hy, zf + 0.01f}, ind * 1.1f}, {{x, hy + 0.25f, zr - 0.01f}, ind * 1.1f}}, flashLook);
        for (const Vector3& at : {Vector3(x, hy, zf + 0.3f), Vector3(x, hy + 0.25f, zr - 0.3f)}) {
            GameObject& l = GameObject::Create("Reting sumber", &flash.transform());
            l.transform().setLocalPosition(at);
            Light& li = l.AddComponent<Light>();
            li.type = LightType::Point;
            li.color = Color(1.f, 0.6f, 0.05f);
            li.intensity = 1.5f;
            li.range = 5.f;
        }
        auto& sisi = group.AddComponent<RetingSisi>();
        sisi.body = side < 0 ? vm.LampuRetingKiri : vm.LampuRetingKanan;
        sisi.lit = vm.LampuKuning;
        sisi.gate = gate;
        group.AddComponent<LampuReting>().flashing_Label = flash;
    }
    reting.SetActive(false);
    vm.Reting = reting;
}

// Door leaves hang on pivots at their hinges; the leaf models are children of the pivots.
void buildDoors(Parts& p, Transform& model, VehicleManager& vm) {
    auto body = paint("Cat " + p.entry.id, p.entry.body, 0.55f);
    const float w = p.w, doorW = p.entry.style == "minibus" ? 0.8f : 1.0f;
    const float doorH = p.winHi - p.y0 - 0.1f;
    // `reach` -1: the leaf reaches back from a hinge at its front edge; +1 forward from one
    // at its rear edge.
    auto leaf = [&](const char* name, const Vector3& hinge, float side, float len = 0.f, float reach = -1.f) -> GameObject& {
        if (len <= 0.f) len = doorW;
        GameObject& pivot = GameObject::Create(name, &model);
        pivot.transform().setLocalPosition(hinge);
        // Panel below the window line, glass above it, so the leaf does not hide the view.
        const float panelH = std::max(0.4f, p.winLo - hinge.y);
        box(pivot.transform(), "Daun pintu", {side * 0.03f, panelH * 0.5f, reach * len * 0.5f}, {0.05f, panelH, len}, body);
        // The window of the leaf is the body's glass behind it, clear from inside.
        box(pivot.transform(), "Bingkai pintu", {side * 0.03f, panelH + (doorH - panelH) * 0.5f, reach * (len - 0.04f)},
            {0.05f, doorH - panelH, 0.08f}, body, false);
        return pivot;
    };
    // The doorway behind the kerb door: dark steps and the inside, seen once the door opens.
    auto doorway = [&](float zFront, float len) {
        box(model, "Lubang pintu", {-w * 0.5f - 0.004f, p.y0 + 0.05f + doorH * 0.5f, zFront - len * 0.5f}, {0.01f, doorH, len},
            paint("Lubang pintu", Color(0.06f, 0.06f, 0.07f), 0.1f), false);
    };
    // Passengers board on the kerb side (left), the driver has his own door on the right.
    if (p.entry.style == "minibus") {
        doorway(p.zf - 0.3f, 1.1f);
        // The minibus's kerb door is two leaves opened together, as on an angkot: the rear
        // one swings out on its rear hinge, the front one folds flat forward along the body.
        // Its own component works them; the dashboard's left-door button reaches it.
        const float z = p.zf - 0.3f, half = 0.55f;
        GameObject& front = leaf("Pintu2", {-w * 0.5f - 0.07f, p.y0 + 0.05f, z}, -1.f, half, -1.f);
        GameObject& rear = leaf("Pintu1", {-w * 0.5f - 0.07f, p.y0 + 0.05f, z - 2.f * half}, -1.f, half, 1.f);
        auto& part = p.root->AddComponent<PintuAngkotPart>();
        part.Pintu1 = rear;
        part.Pintu2 = front;
        GameObject::Create("PintuAngkot", &p.root->transform()).AddComponent<PintuAngkot>();
    } else {
        doorway(p.zf - 0.3f, doorW);
        vm.PintuKiri = leaf("PintuKiri", {-w * 0.5f, p.y0 + 0.05f, p.zf - 0.3f}, -1.f);
    }
    vm.PintuKanan = leaf("PintuKanan", {w * 0.5f, p.y0 + 0.05f, p.zf - 0.3f}, 1.f);
    // At the back: the engine hatch hinged at its top and the lower hatch at its bottom.
    const float hw = w * 0.7f;
    GameObject& atas = GameObject::Create("PintuAtas", &model);
    atas.transform().setLocalPosition({0.f, p.y0 + 1.2f, p.zr - 0.03f});
    box(atas.transform(), "Tutup mesin", {0.f, -0.4f, -0.03f}, {hw, 0.8f, 0.05f}, body);
    vm.PintuAtas = atas;
    GameObject& bawah = GameObject::Create("PintuBawah", &model);
    bawah.transform().setLocalPosition({0.f, p.y0 + 0.05f, p.zr - 0.03f});
    box(bawah.transform(), "Tutup bagasi", {0.f, 0.17f, -0.03f}, {hw, 0.34f, 0.05f}, paint("Hitam", Color(0.05f, 0.05f, 0.06f), 0.3f));
    vm.PintuBawah = bawah;
}

std::shared_ptr<AnimatorController> wiperController(float from, float to) {
    auto c = std::make_shared<AnimatorController>("Wiper");
    c->AddState("Wipe", AnimationClip::Swing("Wipe", "", AnimProperty::RotationZ, from, to, 1.2f)).clip->loop = true;
    return c;
}

void buildWipers(Parts& p, Transform& model, VehicleManager& vm) {
    auto arm = paint("Wiper", Color(0.05f, 0.05f, 0.05f), 0.3f);
    auto make = [&](const char* name, float x, float from, float to) -> GameObject& {
        GameObject& pivot = GameObject::Create(name, &model);
        pivot.transform().setLocalPosition({x, p.winLo + 0.05f, p.zf + 0.02f});
        pivot.transform().setLocalEulerAngles({0.f, 0.f, from});
        const float len = std::min(0.9f, (p.winHi - p.winLo) * 0.85f);
        box(pivot.transform(), "Lengan", {0.f, len * 0.5f, 0.f}, {0.03f, len, 0.02f}, arm, false);
        auto& a = pivot.AddComponent<Animator>();
        a.runtimeAnimatorController = wiperController(from, to);
        a.setEnabled(false);  // still until the wiper button is pressed
        return pivot;
    };
    // Both rest flat toward the right and sweep up to the left.
    vm.WiperKiri = make("WiperKiri", -p.w * 0.3f, -80.f, 5.f);
    vm.WiperKanan = make("WiperKanan", p.w * 0.15f, -80.f, 5.f);
    GameObject& sound = GameObject::Create("SuaraWiper", &p.root->transform());
    auto& src = sound.AddComponent<AudioSource>();
    src.clip = Sounds::get("wiper_loop");
    src.loop = true;
    src.spatialBlend = 0.f;
    src.volume = 0.5f;
    sound.SetActive(false);
    vm.SuaraWiper = sound;
}

// The engine sound of each kind of bus. The simulated gearbox is set so that its top
// gear begins at three quarters of the vehicle's top speed; the petrol minibus revs
// higher and sounds lighter, a double-decker deeper and louder, the coaches quieter.
void tuneSound(const CatalogueEntry& entry, const VehicleTuning& t, VehicleManager& vm) {
    VehicleManager::Engine& e = vm.engine;
    const std::string& st = entry.style;
    if (st == "minibus") {
        e.idleRpm = 800.f, e.gearDownRpm = 1900.f, e.gearUpRpm = 3200.f, e.maxRpm = 4000.f, e.gears = 5;
        e.idlePitch = 0.6f, e.maxPitch = 2.5f, e.idleVolume = 0.3f, e.maxVolume = 0.6f;
        e.throttleRpmBoost = 300.f;
    } else {
        e.idleRpm = 600.f, e.gearDownRpm = 1200.f, e.gearUpRpm = 2000.f, e.maxRpm = 2600.f, e.gears = 6;
        e.throttleRpmBoost = 200.f;
        if (st == "double") {
            e.idlePitch = 0.45f, e.maxPitch = 1.9f, e.idleVolume = 0.45f, e.maxVolume = 0.8f;
        } else if (st == "city") {
            e.idlePitch = 0.5f, e.maxPitch = 2.2f, e.idleVolume = 0.4f, e.maxVolume = 0.7f;
        } else {  // coaches: the engine far behind, well insulated
            e.idlePitch = 0.5f, e.maxPitch = 2.1f, e.idleVolume = 0.3f, e.maxVolume = 0.55f;
        }
    }
    e.throttleVolumeBoost = 0.25f;
    const float topWheelRpm = 0.75f * t.topSpeed / std::max(t.wheelRadius, 0.1f) * 60.f / (2.f * 3.14159265f);
    const float topGearStart = (e.gearUpRpm - e.idleRpm) + static_cast<float>(e.gears - 2) * (e.gearUpRpm - e.gearDownRpm);
    e.wheelsToEngineRatio = std::max(1.f, topGearStart / std::max(topWheelRpm, 1.f));
}

GameObject& buildVehicle(const CatalogueEntry& entry, Transform* parent) {
    GameObject& root = GameObject::Create(entry.name, parent);
    root.setTag("Player");
    addHorn(root);
    VehiclePhysics& vp = VehiclePhysics::Build(root, entry.tuning);
    vp.processContacts = true;
    vp.extendedTyreData = true;
    const VehicleTuning& t = vp.tuning;

    Parts p;
    p.root = &root;
    p.entry = entry;
    p.entry.tuning = t;
    p.w = t.bodySize.x;
    p.y0 = t.bodyCenter.y - t.bodySize.y * 0.5f;
    p.y1 = t.bodyCenter.y + t.bodySize.y * 0.5f;
    p.zf = t.bodyCenter.z + t.bodySize.z * 0.5f;
    p.zr = t.bodyCenter.z - t.bodySize.z * 0.5f;
    const float h = p.y1 - p.y0;
    if (entry.style == "minibus") {
        p.floor = p.y0 + 0.1f;
        p.winLo = p.y0 + 0.75f;
        p.winHi = p.y1 - 0.3f;
    } else if (entry.style == "city") {
        p.floor = p.y0 + 0.1f;
        p.winLo = p.y0 + 0.85f;
        p.winHi = p.y1 - 0.35f;
    } else if (entry.style == "double") {
        p.floor = p.y0 + 0.1f;
        p.winLo = p.y0 + 0.8f;
        p.winHi = p.y0 + h * 0.45f;
    } else {  // coaches: a luggage bay under a raised floor
        const float bay = entry.style == "coach" ? 0.55f : 0.95f;
        p.floor = p.y0 + bay;
        p.winLo = p.floor + 0.8f;
        p.winHi = p.y1 - 0.3f;
    }

    auto& vm = root.AddComponent<VehicleManager>();
    vm.viewDistance = std::max(10.f, t.bodySize.z * 1.05f);
    vm.viewHeight = std::max(3.5f, h + 1.6f);
    GameObject& model = GameObject::Create("Model", &root.transform());
    buildBody(p, model.transform());
    buildCab(p, model.transform(), vm);
    buildWheels(p, model.transform(), vp.wheels);
    buildLamps(p, model.transform(), vm);
    buildDoors(p, model.transform(), vm);
    buildWipers(p, model.transform(), vm);

    // The sensors' volume: the body box from knee height up, clear of the road, so a
    // volume lying on the road surface is touched only when the bus is really in it.
    GameObject& sensor = GameObject::Create("Sensor", &root.transform());
    sensor.setLayer(Layers::IgnoreRaycast);
    sensor.transform().setLocalPosition({0.f, p.y0 + 0.4f + (h - 0.4f) * 0.5f, t.bodyCenter.z});
    auto& trig = sensor.AddComponent<BoxCollider>();
    trig.isTrigger = true;
    trig.size = {t.bodySize.x - 0.1f, h - 0.4f, t.bodySize.z - 0.1f};

    root.AddComponent<SpawnManager>();
    addBusRouteParts(root, BusFrame{entry.style, p.w, p.y0, p.floor, p.y1, p.zf, p.zr, p.zf - 2.75f});
    root.AddComponent<SpawnHold>();
    root.AddComponent<VehiclelInput>();
    // The engine's voice; the vehicle audio sets its pitch from the engine speed.
    GameObject& engine = GameObject::Create("Mesin", &root.transform());
    engine.transform().setLocalPosition({0.f, p.y0 + 0.6f, entry.style == "minibus" ? p.zf - 1.f : p.zr + 1.f});
    auto& src = engine.AddComponent<AudioSource>();
    src.clip = Sounds::get(entry.style == "minibus" ? "engine_petrol" : "engine_diesel");
    src.loop = true;
    src.spatialBlend = 1.f;
    src.volume = 0.4f;
    src.pitch = 0.5f;
    src.minDistance = 5.f;
    vm.engine.audioSource = src;
    tuneSound(entry, t, vm);

    // Tyres: one skid loop under the middle of the bus, silent until something slides.
    GameObject& ban = GameObject::Create("Suara ban", &root.transform());
    ban.transform().setLocalPosition({0.f, 0.3f, (t.frontAxleZ + t.rearAxleZ) * 0.5f});
    auto& skid = ban.AddComponent<AudioSource>();
    skid.clip = Sounds::get("tyre_skid");
    skid.loop = true;
    skid.volume = 0.f;
    skid.spatialBlend = 1.f;
    skid.minDistance = 4.f;
    vm.wheels.skidAudioSource = skid;
    vm.impacts.hardImpactAudioClip = Sounds::get("impact_hard");
    vm.impacts.softImpactAudioClip = Sounds::get("impact_soft");
    // The handbrake's air, at the rear axle; also the pattern of the impact sounds.
    GameObject& rem = GameObject::Create("Suara rem", &root.transform());
    rem.transform().setLocalPosition({0.f, 0.5f, t.rearAxleZ});
    auto& remSrc = rem.AddComponent<AudioSource>();
    remSrc.playOnAwake = false;
    remSrc.spatialBlend = 1.f;
    remSrc.minDistance = 4.f;
    vm.audioClipTemplate = remSrc;
    vm.soundRem = Sounds::get("brake_hiss");
    return root;
}

}  // namespace

std::vector<CatalogueEntry> parseVehicleCatalogue(const std::string& text, const std::string& source) {
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("vehicles") || !doc["vehicles"].is_array() ||
        doc["vehicles"].empty()) {
        Debug::LogError("Vehicles: '{}' cannot be read as a vehicle list; only the built-in coach is offered", source);
        return {builtInCoach()};
    }
    std::vector<CatalogueEntry> out;
    int i = 0;
    for (const json& v : doc["vehicles"]) {
        CatalogueEntry s = builtInCoach();
        if (!v.is_object()) {
            Debug::LogWarning("Vehicles: entry {} of '{}' is not an object; the built-in coach takes its place", i,
                              source);
            out.push_back(s);
            ++i;
            continue;
        }
        // Every field goes through the checked reader: a player's typo costs that field
        // its default and one warning, never the game.
        DataEntry e(v, source, fmt::format("vehicle {}", i));
        s.id = e.text("id", "vehicle" + std::to_string(i));
        s.name = e.text("name", s.id);
        s.price = e.integer("price", 0, 0, 2000000000);
        s.style = e.text("style", "coach");
        float size[3] = {s.size.x, s.size.y, s.size.z};
        if (e.numbers("size", size, 3, 0.2f, 40.f)) s.size = {size[0], size[1], size[2]};
        s.seats = e.integer("seats", 40, 1, 999);
        if (const json* c = e.object("colors")) {
            DataEntry ce(*c, source, fmt::format("vehicle {} colors", i));
            s.body = readColor(ce, "body", s.body);
            s.stripe = readColor(ce, "stripe", s.stripe);
            s.roof = readColor(ce, "roof", s.roof);
            s.glass = readColor(ce, "glass", s.glass);
        }
        if (const json* t = e.object("tuning"))
            LoadVehicleTuning(t->dump(), s.tuning, fmt::format("{}' in '{}", s.name, source));
        out.push_back(std::move(s));
        ++i;
    }
    return out;
}

std::vector<CatalogueEntry> loadVehicleCatalogue(const std::string& path) {
    std::string why;
    auto text = UserFile::readRegular(path, kMaxCatalogueBytes, why);
    if (!text) {
        Debug::LogError("Vehicles: '{}' cannot be read ({}); only the built-in coach is offered", path, why);
        return {builtInCoach()};
    }
    return parseVehicleCatalogue(*text, path);
}

const std::vector<CatalogueEntry>& vehicleCatalogue() {
    static const std::vector<CatalogueEntry> c = loadVehicleCatalogue(std::string(LJ_ASSET_DIR) + "/vehicles.json");
    return c;
}

VehicleLiveryMaterials vehicleLiveryMaterials(const CatalogueEntry& entry) {
    VehicleLiveryMaterials m{bodyPaint(entry), glassPaint(entry), nullptr};
    m.standard = m.body->mainTexture() ? m.body->mainTexture() : Texture2D::whiteTexture();
    return m;
}

Prefab vehiclePrefab(const CatalogueEntry& entry) {
    return Prefab{entry.name, [entry](Transform* parent) -> GameObject& { return buildVehicle(entry, parent); }};
}

std::vector<Prefab> vehiclePrefabs() {
    std::vector<Prefab> out;
    for (const CatalogueEntry& s : vehicleCatalogue()) out.push_back(vehiclePrefab(s));
    return out;
}

}  // namespace lj::content
