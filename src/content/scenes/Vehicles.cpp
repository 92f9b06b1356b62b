#include "content/scenes/Vehicles.h"

#include "content/audio/Sounds.h"
#include "content/scenes/Atmosphere.h"
#include "content/scenes/BusBody.h"
#include "content/scenes/LiveryTexture.h"
#include "content/scenes/Looks.h"
#include "content/scenes/RouteLife.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/core/DataField.h"
#include "platform/core/UserFile.h"
#include "platform/render/Animator.h"
#include "platform/render/GltfModel.h"
#include "platform/render/Light.h"
#include "platform/render/LodSwitch.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "trip/SpawnManager.h"
#include "vehicle/LampuReting.h"
#include "vehicle/PapanTrayek.h"
#include "vehicle/Pintu.h"
#include "vehicle/PintuTengah.h"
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
#include <filesystem>
#include <functional>
#include <map>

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
    float middleDoorZ = 0.f;  // the city bus's middle door's front edge
    Transform* cabin = nullptr;  // the inside, hidden from afar
};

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

// A lamp body whose parts carry their lens's colour in the mesh: the lamp looks the
// rules switch (off, white, red, amber) are shared by every lamp, so an unlit tail lamp
// still reads as a red lens, an indicator as amber, a head lamp as clear glass over a
// chrome reflector; lit, the look's glow takes the lens's tint.
struct LampPart {
    Vector3 centre, size;
    Color lens;
};
const Color kLensClear(0.93f, 0.95f, 0.98f), kLensRed(0.82f, 0.08f, 0.06f), kLensAmber(1.f, 0.56f, 0.1f);

GameObject& lampBody(Transform& parent, const char* name, const std::vector<LampPart>& parts, const std::shared_ptr<Material>& m) {
    auto mesh = std::make_shared<Mesh>(name);
    for (const LampPart& l : parts) {
        glm::mat4 t = glm::translate(glm::mat4(1.f), glm::vec3(l.centre.x, l.centre.y, l.centre.z));
        t = glm::scale(t, glm::vec3(l.size.x, l.size.y, l.size.z));
        const size_t from = mesh->vertices.size();
        mesh->Append(*unitBox(), t);
        mesh->colors.resize(mesh->vertices.size(), l.lens);
        for (size_t i = from; i < mesh->colors.size(); ++i) mesh->colors[i] = l.lens;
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

BusShape shapeOf(const Parts& p) {
    const CatalogueEntry& e = p.entry;
    const VehicleTuning& t = e.tuning;
    BusShape b;
    b.width = p.w;
    // The skirt comes down toward the road; the city bus's low floor sits lowest.
    b.bottom = std::min(p.y0, e.style == "city" ? 0.3f : 0.38f);
    b.top = p.y1;
    b.front = p.zf;
    b.rear = p.zr;
    b.rake = e.shape.rake;
    b.bulge = e.shape.bulge;
    b.noseRadius = e.shape.noseRadius;
    b.tailRadius = e.shape.tailRadius;
    b.roofFrontRadius = e.shape.roofFrontRadius;
    b.roofRearRadius = e.shape.roofRearRadius;
    b.roofRadius = e.shape.roofRadius;
    b.windscreenLo = p.winLo - (e.style == "double" ? 0.f : 0.2f);
    b.windscreenHi = e.style == "double" ? p.y1 - 0.3f : p.y1 - 0.32f;
    if (e.style == "double") {
        b.rearGlassLo = p.winHi + 0.35f;
        b.rearGlassHi = p.y1 - 0.3f;
    } else if (e.style == "city" || e.style == "minibus") {
        b.rearGlassLo = p.winLo + 0.05f;
        b.rearGlassHi = p.winHi - 0.05f;
    } else {  // a coach's engine sits under a short rear window
        b.rearGlassLo = p.winLo + 0.35f;
        b.rearGlassHi = p.winHi - 0.1f;
    }
    b.axles = {t.frontAxleZ, t.rearAxleZ};
    if (t.axles == 3) b.axles.push_back(t.thirdAxleZ);
    b.wheelCentre = t.wheelRadius + 0.02f;
    b.archRadius = t.wheelRadius + 0.07f;
    return b;
}

// The doors' places along the sides, front to rear: where the side windows leave a gap.
struct DoorGap {
    int side;
    float zFront, zRear;
};
std::vector<DoorGap> doorGaps(const Parts& p) {
    const float z = p.zf - 0.3f;
    const float kerb = p.entry.style == "minibus" ? 1.1f : 1.0f;
    std::vector<DoorGap> g = {{-1, z + 0.05f, z - kerb - 0.05f}, {1, z + 0.05f, z - 1.05f}};
    if (p.entry.style == "city") g.push_back({-1, p.middleDoorZ + 0.05f, p.middleDoorZ - 1.25f});
    return g;
}

// The side windows between their pillars, skipping the doors.
std::vector<WindowPane> sidePanes(const Parts& p, float lo, float hi, bool doors) {
    std::vector<WindowPane> out;
    const float pillar = 0.12f;
    const float zFront = p.zf - 0.1f, zRear = p.zr + (p.entry.style == "minibus" ? 0.45f : 0.3f);
    const float paneLen = p.entry.style == "city" ? 1.3f : p.entry.style == "minibus" ? 1.0f : 1.55f;
    for (int side = -1; side <= 1; side += 2) {
        // Spans of the side free of doors.
        std::vector<std::pair<float, float>> spans = {{zFront, zRear}};
        if (doors)
            for (const DoorGap& g : doorGaps(p)) {
                if (g.side != side) continue;
                std::vector<std::pair<float, float>> next;
                for (auto [a, b] : spans) {
                    if (g.zRear >= a || g.zFront <= b) {
                        next.push_back({a, b});
                        continue;
                    }
                    if (a - g.zFront > 0.2f) next.push_back({a, g.zFront});
                    if (g.zRear - b > 0.2f) next.push_back({g.zRear, b});
                }
                spans = std::move(next);
            }
        for (auto [a, b] : spans) {
            const int n = std::max(1, static_cast<int>(std::round((a - b) / paneLen)));
            const float len = (a - b) / static_cast<float>(n);
            for (int k = 0; k < n; ++k) {
                const float zf = a - len * static_cast<float>(k) - (k == 0 ? 0.f : pillar * 0.5f);
                const float zr = a - len * static_cast<float>(k + 1) + (k == n - 1 ? 0.f : pillar * 0.5f);
                out.push_back({side, zf, zr, lo, hi});
            }
        }
    }
    return out;
}

GameObject& meshObject(Transform& parent, const char* name, const std::shared_ptr<Mesh>& mesh,
                       std::vector<std::shared_ptr<Material>> mats, bool shadows = true) {
    GameObject& g = GameObject::Create(name, &parent);
    g.AddComponent<MeshFilter>().sharedMesh = mesh;
    auto& r = g.AddComponent<MeshRenderer>();
    r.sharedMaterials = std::move(mats);
    r.castShadows = shadows;
    return g;
}

TextMesh& routeText(Transform& parent, const std::string& text, const Vector3& at, float yaw, float size, const Color& c) {
    GameObject& g = GameObject::Create("Tulisan trayek", &parent);
    g.transform().setLocalPosition(at);
    g.transform().setLocalEulerAngles({0.f, yaw, 0.f});
    auto& t = g.AddComponent<TextMesh>();
    t.text = text;
    t.characterSize = size;
    t.anchor = TextAnchor::MiddleCenter;
    t.alignment = TextAlignment::Center;
    t.color = c;
    t.castShadows = false;
    return t;
}

std::string shapeKey(const BusShape& b) {
    std::string k = fmt::format("{} {} {} {} {} {} {} {} {} {} {} {} {} {} {} {} {} {} {} {}", b.width, b.bottom, b.top,
                                b.front, b.rear, b.noseRadius, b.tailRadius, b.roofFrontRadius, b.roofRearRadius, b.roofRadius,
                                b.bevel, b.rake, b.bulge, b.rearRake, b.windscreenLo, b.windscreenHi, b.rearGlassLo,
                                b.rearGlassHi, b.wheelCentre, b.archRadius);
    for (float a : b.axles) k += fmt::format(" {}", a);
    return k;
}

std::shared_ptr<Mesh> cachedMesh(const std::string& key, const std::function<std::shared_ptr<Mesh>()>& make) {
    static std::map<std::string, std::shared_ptr<Mesh>> made;
    if (auto it = made.find(key); it != made.end()) return it->second;
    return made.emplace(key, make()).first->second;
}

void buildFittings(Parts& p, Transform& model, const BusShape& shape);

// A modder's glTF body in place of the modelled one: parts whose material is named for
// glass take the window material, the rest the body's. False (logged once per file) when
// there is none or it cannot be used.
bool buildModelBody(Parts& p, Transform& model, const BusLooks& looks) {
    const std::string& path = p.entry.model;
    if (path.empty()) return false;
    static std::map<std::string, std::optional<std::vector<GltfPart>>> loaded;
    auto it = loaded.find(path);
    if (it == loaded.end()) {
        std::string why;
        it = loaded.emplace(path, LoadGltf(path, why)).first;
        if (!it->second)
            Debug::LogWarning("Vehicles: the model '{}' of '{}' cannot be used ({}); the bus keeps its modelled body", path,
                              p.entry.name, why);
    }
    if (!it->second) return false;
    GameObject& holder = GameObject::Create("Badan", &model);
    for (const GltfPart& part : *it->second) {
        std::string m = part.material;
        std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const bool glass = m.find("glass") != std::string::npos || m.find("kaca") != std::string::npos ||
                           m.find("window") != std::string::npos;
        meshObject(holder.transform(), "Bagian model", part.mesh, {glass ? looks.glass : looks.body});
    }
    return true;
}

// The body: the modelled shell with its windows, then what stands on it (bumpers,
// grille, mirrors, the roof's air conditioning, the destination board), and the thin
// walls inside that close the cab when seen from the driver's seat.
void buildBody(Parts& p, Transform& model) {
    const CatalogueEntry& s = p.entry;
    const BusLooks& looks = busLooks(s);
    auto dark = paint("Hitam", Color(0.05f, 0.05f, 0.06f), 0.3f);
    const float L = p.zf - p.zr, w = p.w;
    const BusShape shape = shapeOf(p);
    BusBody body(shape, 2);
    auto& lod = p.root->AddComponent<LodSwitch>();
    lod.detail.push_back(Ref<GameObject>(p.cabin->gameObject()));
    lod.distance = 45.f + 3.f * L;
    if (buildModelBody(p, model, looks)) {
        buildFittings(p, model, shape);
        return;
    }
    // Copies of one bus share their meshes, so the renderer draws them as one run.
    const std::string key = shapeKey(shape) + s.style;
    auto near = cachedMesh(key + "/near", [&] { return body.shell(("Badan " + s.id).c_str()); });
    auto far = cachedMesh(key + "/far", [&] { return BusBody(shape, 1).shell(("Badan jauh " + s.id).c_str()); });
    GameObject& shell = meshObject(model, "Badan", near, {looks.body, looks.glass, dark});
    lod.filters.push_back(Ref<MeshFilter>(*shell.GetComponent<MeshFilter>()));
    lod.nearMeshes.push_back(near);
    lod.farMeshes.push_back(far);
    std::vector<WindowPane> panes = sidePanes(p, p.winLo, p.winHi, true);
    if (s.style == "double") {
        const std::vector<WindowPane> upper = sidePanes(p, p.winHi + 0.35f, p.y1 - 0.3f, false);
        panes.insert(panes.end(), upper.begin(), upper.end());
        // The band between the decks across the windscreen.
        box(model, "Badan tengah", {0.f, p.winHi + 0.17f, p.zf - 0.02f}, {w - 0.2f, 0.3f, 0.06f},
            paint("Cat " + s.id, s.body, 0.55f));
    }
    meshObject(model, "Kaca", cachedMesh(key + "/panes", [&] { return body.panes(("Kaca " + s.id).c_str(), panes); }),
               {looks.glass}, false);
    buildFittings(p, model, shape);
}

// What stands on the body, and the inside.
void buildFittings(Parts& p, Transform& model, const BusShape& shape) {
    const CatalogueEntry& s = p.entry;
    auto dark = paint("Hitam", Color(0.05f, 0.05f, 0.06f), 0.3f);
    auto chrome = paint("Krom", Color(0.7f, 0.72f, 0.75f), 0.8f);
    auto roof = paint("Atap " + s.id, s.roof, 0.4f);
    auto inner = paint("Interior", Color(0.55f, 0.55f, 0.52f), 0.1f);
    const float L = p.zf - p.zr, zc = (p.zf + p.zr) * 0.5f, w = p.w;
    const BusBody body(shape, 2);  // the shell's own profile, for what stands on its front

    // Bumpers wrap the corners; the grille and the number plate sit between the lamps.
    const float by = shape.bottom + 0.22f;
    box(model, "Bemper depan", {0.f, by, p.zf + 0.04f}, {w - 0.04f, 0.3f, 0.14f}, dark);
    box(model, "Bemper belakang", {0.f, by, p.zr - 0.04f}, {w - 0.04f, 0.3f, 0.14f}, dark);
    const float gy = std::min(p.y0 + 0.55f, shape.windscreenLo - 0.35f);
    if (s.style != "city") {
        std::vector<std::pair<Vector3, Vector3>> bars;
        for (int i = 0; i < 4; ++i)
            bars.push_back({{0.f, gy - 0.12f + 0.08f * static_cast<float>(i), p.zf + 0.02f}, {w * 0.42f, 0.035f, 0.03f}});
        boxes(model, "Gril", bars, chrome);
    }
    boxes(model, "Plat nomor", {{{0.f, by + 0.02f, p.zf + 0.115f}, {0.6f, 0.16f, 0.01f}}, {{0.f, by + 0.02f, p.zr - 0.115f}, {0.6f, 0.16f, 0.01f}}},
          paint("Plat", Color(0.06f, 0.06f, 0.07f), 0.4f));

    // Mirrors on arms ahead of the windscreen: coaches' hang from above like rabbit ears,
    // the minibus and city bus stand on short side arms.
    const bool ears = s.style != "minibus" && s.style != "city";
    for (int side = -1; side <= 1; side += 2) {
        const float sd = static_cast<float>(side);
        if (ears) {
            // The arm leaves the body at the windscreen's top corner and reaches forward.
            const float y = shape.windscreenHi - 0.05f;
            const float zTop = p.zf - shape.rake * std::clamp((y - shape.windscreenLo) / std::max(0.1f, p.y1 - shape.windscreenLo), 0.f, 1.f);
            const float zEnd = p.zf + 0.4f;
            box(model, "Lengan spion", {sd * (w * 0.5f - 0.1f), y, (zTop + zEnd) * 0.5f}, {0.05f, 0.05f, zEnd - zTop + 0.05f}, dark, false);
            box(model, "Spion", {sd * (w * 0.5f + 0.02f), y - 0.35f, zEnd}, {0.1f, 0.6f, 0.22f}, dark);
            box(model, "Lengan spion", {sd * (w * 0.5f - 0.05f), y - 0.05f, zEnd}, {0.04f, 0.12f, 0.04f}, dark, false);
        } else {
            const float y = p.winLo + 0.25f;
            box(model, "Lengan spion", {sd * (w * 0.5f + 0.15f), y, p.zf - 0.15f}, {0.3f, 0.04f, 0.04f}, dark, false);
            box(model, "Spion", {sd * (w * 0.5f + 0.3f), y + 0.1f, p.zf - 0.15f}, {0.06f, 0.35f, 0.2f}, dark);
        }
    }
    // The roof's air conditioning: a long low pod on the coaches, a short one on the city
    // bus, none on the minibus (its cargo rack sits there).
    if (s.style != "minibus") {
        const bool city = s.style == "city";
        const float len = city ? 2.6f : std::min(4.f, L * 0.3f);
        const float acz = city ? zc + 1.f : zc - 0.5f;
        box(model, "AC", {0.f, p.y1 + 0.1f, acz}, {w * 0.62f, 0.2f, len}, roof);
        box(model, "AC kisi", {0.f, p.y1 + 0.205f, acz}, {w * 0.45f, 0.02f, len * 0.7f}, paint("Kisi AC", Color(0.3f, 0.3f, 0.32f), 0.2f), false);
    }
    // The destination board with the route, on the windscreen's top edge and leaning back
    // with the glass.
    const float boardH = std::clamp((shape.windscreenHi - shape.windscreenLo) * 0.16f, 0.16f, 0.26f);
    const float boardY = shape.windscreenHi - boardH * 0.5f - 0.03f;
    const float lean = std::atan2(shape.rake, std::max(0.1f, p.y1 - shape.windscreenLo)) * 57.2958f;
    GameObject& board = GameObject::Create("Papan trayek", &model);
    board.transform().setLocalPosition({0.f, boardY, body.frontAt(boardY) + 0.02f});
    board.transform().setLocalEulerAngles({-lean, 0.f, 0.f});
    box(board.transform(), "Papan", {0.f, 0.f, 0.f}, {w * 0.66f, boardH, 0.03f}, dark, false);
    // Its housing's back, as the driver sees it above the windscreen.
    box(board.transform(), "Papan belakang", {0.f, 0.f, -0.025f}, {w * 0.66f + 0.02f, boardH + 0.02f, 0.02f},
        paint("Tiang kabin", Color(0.42f, 0.42f, 0.43f), 0.2f), false);
    TextMesh& words = routeText(board.transform(), PapanTrayek::RouteText(), {0.f, 0.f, 0.02f}, 180.f, boardH * 0.6f,
                                Color(1.f, 0.62f, 0.1f));
    board.AddComponent<PapanTrayek>().text = words;

    // Inside: floor, walls below and above the windows, the ceiling and the rear wall.
    Transform& cab = *p.cabin;
    const float ceil = p.winHi + 0.05f;
    box(cab, "Lantai", {0.f, p.floor - 0.03f, zc}, {w - 0.12f, 0.06f, L - 0.12f}, inner, false);
    box(cab, "Plafon", {0.f, ceil, zc}, {w - 0.12f, 0.04f, L - 0.2f}, inner, false);
    for (int side = -1; side <= 1; side += 2) {
        const float x = static_cast<float>(side) * (w * 0.5f - 0.07f);
        box(cab, "Dinding", {x, (p.floor + p.winLo) * 0.5f, zc - 0.6f}, {0.03f, p.winLo - p.floor, L - 1.6f}, inner, false);
    }
    box(cab, "Dinding belakang", {0.f, (p.floor + ceil) * 0.5f, p.zr + 0.1f}, {w - 0.12f, ceil - p.floor, 0.04f}, inner,
        false);
}

void buildCab(Parts& p, Transform& model, VehicleManager& vm) {
    // Mid greys rather than black: the cab lies in the roof's shadow, and from the seat the
    // dashboard's top, the wheel and the pillars must still read against the road.
    auto dark = paint("Dasbor", Color(0.26f, 0.26f, 0.28f), 0.25f);
    auto trim = paint("Tiang kabin", Color(0.42f, 0.42f, 0.43f), 0.2f);
    auto seat = paint("Jok", Color(0.35f, 0.12f, 0.1f), 0.1f);
    auto seatPass = paint("Jok penumpang", Color(0.2f, 0.25f, 0.45f), 0.1f);
    const float w = p.w;
    const float dx = w * 0.5f - 0.65f;  // traffic keeps left: the driver sits on the right
    const float fz = p.zf;
    // Dashboard across the front below the windscreen.
    box(model, "Dasbor", {0.f, p.winLo - 0.08f, fz - 0.45f}, {w - 0.2f, 0.24f, 0.6f}, dark, false);
    box(model, "Dasbor muka", {0.f, (p.floor + p.winLo - 0.2f) * 0.5f, fz - 0.72f}, {w - 0.2f, p.winLo - 0.2f - p.floor, 0.06f},
        dark, false);
    // The windscreen's pillars and header as the driver sees them, leaning back with the
    // glass; the instruments in a hood before the wheel.
    const BusShape shape = shapeOf(p);
    const float wsH = std::max(0.3f, p.y1 - 0.1f - shape.windscreenLo);
    const float lean = std::atan2(shape.rake, wsH) * 57.2958f;
    for (int side = -1; side <= 1; side += 2) {
        GameObject& pillar = box(model, "Tiang kaca", {static_cast<float>(side) * (w * 0.5f - 0.1f), shape.windscreenLo + wsH * 0.5f,
                                                       fz - 0.08f - shape.rake * 0.5f},
                                 {0.14f, std::hypot(wsH, shape.rake), 0.1f}, trim, false);
        pillar.transform().setLocalEulerAngles({-lean, 0.f, 0.f});
    }
    box(model, "Plafon depan", {0.f, p.y1 - 0.2f, fz - shape.rake - 0.25f}, {w - 0.15f, 0.25f, 0.5f}, trim, false);
    // A soft lamp over the driver fills the cab as the daylight through its windows would.
    GameObject& fill = GameObject::Create("Lampu kabin", &model);
    fill.transform().setLocalPosition({dx * 0.5f, p.winHi - 0.05f, fz - 1.1f});
    Light& fl = fill.AddComponent<Light>();
    fl.type = LightType::Point;
    fl.color = Color(1.f, 0.96f, 0.9f);
    fl.intensity = 0.9f;
    fl.range = 2.4f;
    // The instruments sit in the dashboard's face below its top, where the trip's own
    // gauge covers them from the seat; the view over the dashboard stays clear.
    const float dashTop = p.winLo - 0.16f;
    box(model, "Panel instrumen", {dx, dashTop + 0.08f, fz - 0.78f}, {0.62f, 0.2f, 0.14f}, dark, false);
    // Speedometer and rev counter: lit faces with a needle each.
    auto dial = glow("Muka meter", Color(0.55f, 0.6f, 0.62f), 0.3f);
    auto needle = glow("Jarum", Color(1.f, 0.35f, 0.1f), 1.f);
    for (int k = -1; k <= 1; k += 2) {
        const float x = dx + static_cast<float>(k) * 0.15f;
        GameObject& g = GameObject::Create("Meter", &model);
        g.transform().setLocalPosition({x, dashTop + 0.08f, fz - 0.86f});
        g.transform().setLocalEulerAngles({90.f, 0.f, 0.f});
        g.transform().setLocalScale({0.14f, 0.01f, 0.14f});
        g.AddComponent<MeshFilter>().sharedMesh = unitCylinder();
        g.AddComponent<MeshRenderer>().setSharedMaterial(dial);
        GameObject& n = box(model, "Jarum meter", {x - 0.02f, dashTop + 0.095f, fz - 0.87f}, {0.05f, 0.008f, 0.004f}, needle, false);
        n.transform().setLocalEulerAngles({0.f, 0.f, -30.f});
    }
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
    auto rim = paint("Setir", Color(0.16f, 0.16f, 0.17f), 0.45f);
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
    auto hubMat = paint("Tromol", Color(0.22f, 0.22f, 0.24f), 0.5f);
    const float r = p.entry.tuning.wheelRadius;
    for (const auto& wh : wheels) {
        WheelCollider* wc = wh.collider.get();
        if (!wc) continue;
        GameObject& g = GameObject::Create(wc->gameObject().name() + " model", &model);
        // Tyre, the rim inside it, the hub and its wheel nuts: the nuts show the roll.
        const float side = wc->transform().localPosition().x < 0.f ? -1.f : 1.f;
        auto disc = [&](const char* name, float diameter, float width, float at, const std::shared_ptr<Material>& m) {
            GameObject& d = GameObject::Create(name, &g.transform());
            d.transform().setLocalPosition({side * at, 0.f, 0.f});
            d.transform().setLocalEulerAngles({0.f, 0.f, 90.f});  // the cylinder's axis along X
            d.transform().setLocalScale({diameter, width, diameter});
            d.AddComponent<MeshFilter>().sharedMesh = unitCylinder();
            d.AddComponent<MeshRenderer>().setSharedMaterial(m);
        };
        disc("Ban", 2.f * r, 0.3f, 0.f, tyre);
        disc("Velg", 1.3f * r, 0.3f, 0.006f, rimMat);
        disc("Tromol", 0.5f * r, 0.3f, 0.012f, hubMat);
        std::vector<std::pair<Vector3, Vector3>> nuts;
        for (int k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * 0.785398f;
            nuts.push_back({{side * 0.165f, std::sin(a) * r * 0.42f, std::cos(a) * r * 0.42f}, {0.03f, 0.06f, 0.06f}});
        }
        boxes(g.transform(), "Mur roda", nuts, hubMat);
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
    // Off is a clear, glossy look: each lamp body's parts tint it with their lens.
    vm.LampuMati = paint("LampuMati", Color(0.6f, 0.6f, 0.6f), 0.92f);
    vm.LampuKuning = glow("LampuKuning", Color(1.f, 0.65f, 0.05f), 2.f);
    vm.LampuMerah = glow("LampuMerah", Color(0.95f, 0.05f, 0.03f), 2.f);
    vm.LampuPutih = glow("LampuPutih", Color(1.f, 0.97f, 0.88f), 2.f);
    vm.LampuStroboOff = paint("LampuStroboOff", Color(0.15f, 0.2f, 0.35f), 0.8f);
    vm.LampuStroboOn = glow("LampuStroboOn", Color(0.2f, 0.45f, 1.f), 3.f);
    const Vector3 lamp{0.42f, 0.2f, 0.06f}, ind{0.18f, 0.14f, 0.06f};
    const float lx = w * 0.5f - 0.35f, ix = w * 0.5f - 0.08f;
    auto renderer = [](GameObject& g) { return Ref<Renderer>(*g.GetComponent<Renderer>()); };
    // Dark housings behind the clusters, so that the lenses stand out on a pale body.
    auto housing = paint("Rumah lampu", Color(0.07f, 0.07f, 0.08f), 0.5f);
    const float uy = p.winHi - 0.1f;
    std::vector<std::pair<Vector3, Vector3>> housings;
    for (float sd : {-1.f, 1.f}) {
        const float inner = lx - lamp.x * 0.5f - 0.03f, outer = w * 0.5f - 0.02f;
        const float cx = sd * (inner + outer) * 0.5f, cw = outer - inner;
        housings.push_back({{cx, hy, zf - 0.015f}, {cw, lamp.y + 0.06f, 0.05f}});
        housings.push_back({{cx, hy + 0.125f, zr + 0.015f}, {cw, lamp.y + ind.y + 0.12f, 0.05f}});
        housings.push_back({{sd * lx, uy, zr + 0.015f}, {0.36f, 0.18f, 0.05f}});
    }
    boxes(model, "Rumah lampu", housings, housing);
    vm.LampuDepan = renderer(lampBody(model, "LampuDepan", {{{-lx, hy, zf}, lamp, kLensClear}, {{lx, hy, zf}, lamp, kLensClear}}, vm.LampuMati));
    // The tail lamps' inner quarter is the clear reversing lamp.
    const Vector3 tail{lamp.x * 0.72f, lamp.y, lamp.z}, rev{lamp.x * 0.26f, lamp.y, lamp.z};
    std::vector<LampPart> rear;
    for (float sd : {-1.f, 1.f}) {
        rear.push_back({{sd * (lx + lamp.x * 0.14f), hy, zr}, tail, kLensRed});
        rear.push_back({{sd * (lx - lamp.x * 0.37f), hy, zr}, rev, kLensClear});
    }
    vm.LampuBelakang = renderer(lampBody(model, "LampuBelakang", rear, vm.LampuMati));
    vm.LampuBelakangG = renderer(lampBody(model, "LampuBelakangG", {{{-lx, uy, zr}, {0.3f, 0.12f, 0.06f}, kLensRed}, {{lx, uy, zr}, {0.3f, 0.12f, 0.06f}, kLensRed}},
                                          vm.LampuMati));
    vm.LampuRetingKanan = renderer(lampBody(model, "LampuRetingKanan", {{{ix, hy, zf}, ind, kLensAmber}}, vm.LampuMati));
    vm.LampuRetingKiri = renderer(lampBody(model, "LampuRetingKiri", {{{-ix, hy, zf}, ind, kLensAmber}}, vm.LampuMati));
    vm.LampuRetingKananG = renderer(lampBody(model, "LampuRetingKananG", {{{ix, hy + 0.25f, zr}, ind, kLensAmber}}, vm.LampuMati));
    vm.LampuRetingKiriG = renderer(lampBody(model, "LampuRetingKiriG", {{{-ix, hy + 0.25f, zr}, ind, kLensAmber}}, vm.LampuMati));
    // The strobe bar over the windscreen: its lamps and the strip they sit on.
    // On the roof just behind the windscreen's top.
    const float sy = p.y1 + 0.06f, sz = p.zf - std::max(0.4f, p.entry.shape.rake + 0.3f);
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
    auto flashLook = glow("Reting kedip", Color(1.f, 0.38f, 0.02f), 1.2f);  // bright, and still amber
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

// Door leaves hang on pivots at their hinges; the leaf models are children of the pivots,
// painted with the livery where they stand so a shut door continues the side's picture.
// Shut, a leaf lies flush on the side, cut to the body's outline (the windscreen's rake,
// the roof's edge, a wheel arch); the dark doorway behind it shows only as the seam round
// its edges. Its hinge is on its outer face, so a leaf folded back lies flat on the side.
void buildDoors(Parts& p, Transform& model, VehicleManager& vm) {
    const BusLooks& looks = busLooks(p.entry);
    const BusBody body(shapeOf(p), 1);
    const float w = p.w, doorW = p.entry.style == "minibus" ? 0.8f : 1.0f;
    const float sill = std::min(p.y0 + 0.05f, p.floor - 0.35f);
    const float doorTop = p.winHi;
    constexpr float kOut = 0.035f, kThick = 0.03f, kSeam = 0.012f, kFrame = 0.06f;
    // `reach` -1: the leaf reaches back from a hinge at its front edge; +1 forward from one
    // at its rear edge.
    auto leaf = [&](const char* name, float hingeZ, int side, float len = 0.f, float reach = -1.f) -> GameObject& {
        if (len <= 0.f) len = doorW;
        const float sd = static_cast<float>(side);
        const Vector3 hinge(sd * (w * 0.5f + kOut), sill, hingeZ);
        GameObject& pivot = GameObject::Create(name, &model);
        pivot.transform().setLocalPosition(hinge);
        const float z0 = hingeZ + reach * kSeam, z1 = hingeZ + reach * (len - kSeam);
        const float lo = sill + kSeam, hi = doorTop - kSeam;
        // A painted panel below the window line, the window above it in a painted frame.
        const float panelTop = std::max(sill + 0.4f, p.winLo);
        auto piece = [&](float za, float zb, float ya, float yb, float band = 0.f) {
            BusBody::Slab sl;
            sl.side = side, sl.z0 = za, sl.z1 = zb, sl.y0 = ya, sl.y1 = yb;
            sl.out = kOut, sl.thick = kThick, sl.topGap = 0.04f + kSeam, sl.band = band;
            return sl;
        };
        const Vector3 panelAt(hinge.x - sd * kThick * 0.5f, (lo + panelTop) * 0.5f, (z0 + z1) * 0.5f);
        auto painted = std::make_shared<Mesh>("Daun pintu");
        const float fz0 = std::min(z0, z1), fz1 = std::max(z0, z1);
        for (const BusBody::Slab& sl : {piece(fz0, fz1, lo, panelTop), piece(fz0, fz0 + kFrame, panelTop, hi),
                                        piece(fz1 - kFrame, fz1, panelTop, hi), piece(fz0, fz1, panelTop, hi, kFrame)})
            if (auto part = body.slab("Daun pintu", sl, panelAt)) painted->Append(*part, glm::mat4(1.f));
        GameObject& panel = GameObject::Create("Daun pintu", &pivot.transform());
        panel.transform().setLocalPosition(panelAt - hinge);
        panel.AddComponent<MeshFilter>().sharedMesh = painted;
        panel.AddComponent<MeshRenderer>().setSharedMaterial(looks.body);
        BusBody::Slab pane = piece(fz0 + kFrame, fz1 - kFrame, panelTop, hi);
        pane.topGap += kFrame;
        pane.out = kOut - 0.004f;
        pane.outerOnly = true;
        if (auto glass = body.slab("Kaca pintu", pane, panelAt)) {
            GameObject& g = GameObject::Create("Kaca pintu", &pivot.transform());
            g.transform().setLocalPosition(panelAt - hinge);
            g.AddComponent<MeshFilter>().sharedMesh = glass;
            g.AddComponent<MeshRenderer>().setSharedMaterial(looks.glass);
        }
        return pivot;
    };
    // The doorway behind the leaves: dark, cut to the outline like them, seen round their
    // edges when shut and as the way in once they open.
    auto doorway = [&](float zFront, float len) {
        BusBody::Slab sl;
        sl.side = -1, sl.z0 = zFront - len, sl.z1 = zFront, sl.y0 = sill, sl.y1 = doorTop;
        sl.out = 0.004f, sl.outerOnly = true;
        if (auto m = body.slab("Lubang pintu", sl, Vector3::zero()))
            meshObject(model, "Lubang pintu", m, {paint("Lubang pintu", Color(0.06f, 0.06f, 0.07f), 0.1f)}, false);
    };
    // Passengers board on the kerb side (left), the driver has his own door on the right.
    if (p.entry.style == "minibus") {
        doorway(p.zf - 0.3f, 1.1f);
        // The minibus's kerb door is two leaves opened together, as on an angkot: the rear
        // one swings out on its rear hinge, the front one folds flat forward along the body.
        // Its own component works them; the dashboard's left-door button reaches it.
        // The front leaf is the narrower, so that folded forward it stays behind the nose.
        const float z = p.zf - 0.3f, frontLen = 0.32f, rearLen = 1.1f - frontLen;
        GameObject& front = leaf("Pintu2", z, -1, frontLen, -1.f);
        GameObject& rear = leaf("Pintu1", z - 1.1f, -1, rearLen, 1.f);
        auto& part = p.root->AddComponent<PintuAngkotPart>();
        part.Pintu1 = rear;
        part.Pintu2 = front;
        GameObject::Create("PintuAngkot", &p.root->transform()).AddComponent<PintuAngkot>();
    } else {
        doorway(p.zf - 0.3f, doorW);
        vm.PintuKiri = leaf("PintuKiri", p.zf - 0.3f, -1);
    }
    vm.PintuKanan = leaf("PintuKanan", p.zf - 0.3f, 1);
    if (p.entry.style == "city") {
        // The city bus's middle door: two leaves meeting in the middle of the doorway,
        // opened and shut with the kerb door.
        doorway(p.middleDoorZ, 1.2f);
        GameObject& a = leaf("PintuTengah depan", p.middleDoorZ, -1, 0.6f, -1.f);
        GameObject& b = leaf("PintuTengah belakang", p.middleDoorZ - 1.2f, -1, 0.6f, 1.f);
        auto& middle = p.root->AddComponent<PintuTengah>();
        middle.leader = vm.PintuKiri;
        middle.depan = a;
        middle.belakang = b;
    }
    // At the back: the engine hatch hinged at its top and the lower hatch at its bottom.
    auto dark = paint("Hitam", Color(0.05f, 0.05f, 0.06f), 0.3f);
    const float hw = w * 0.7f;
    GameObject& atas = GameObject::Create("PintuAtas", &model);
    atas.transform().setLocalPosition({0.f, p.y0 + 1.2f, p.zr - 0.03f});
    boxes(atas.transform(), "Kisi mesin", {{{0.f, -0.3f, -0.03f}, {hw, 0.04f, 0.04f}}, {{0.f, -0.45f, -0.03f}, {hw, 0.04f, 0.04f}},
                                          {{0.f, -0.6f, -0.03f}, {hw, 0.04f, 0.04f}}}, dark);
    vm.PintuAtas = atas;
    GameObject& bawah = GameObject::Create("PintuBawah", &model);
    bawah.transform().setLocalPosition({0.f, p.y0 + 0.05f, p.zr - 0.03f});
    box(bawah.transform(), "Tutup bagasi", {0.f, 0.17f, -0.03f}, {hw, 0.3f, 0.03f}, dark, false);
    vm.PintuBawah = bawah;
}

std::shared_ptr<AnimatorController> wiperController(float from, float to) {
    auto c = std::make_shared<AnimatorController>("Wiper");
    c->AddState("Wipe", AnimationClip::Swing("Wipe", "", AnimProperty::RotationZ, from, to, 1.2f)).clip->loop = true;
    return c;
}

void buildWipers(Parts& p, Transform& model, VehicleManager& vm) {
    auto arm = paint("Wiper", Color(0.05f, 0.05f, 0.05f), 0.3f);
    // The arms lie on the windscreen: their pivots sit at its foot, tilted back with its rake.
    const BusShape shape = shapeOf(p);
    const float foot = shape.windscreenLo + 0.06f;
    const float tilt = std::atan2(shape.rake, std::max(0.1f, shape.top - shape.windscreenLo)) * 57.2958f;
    auto make = [&](const char* name, float x, float from, float to) -> GameObject& {
        GameObject& seat = GameObject::Create(std::string(name) + " dudukan", &model);
        seat.transform().setLocalPosition({x, foot, p.zf + 0.03f});
        seat.transform().setLocalEulerAngles({-tilt, 0.f, 0.f});
        GameObject& pivot = GameObject::Create(name, &seat.transform());
        pivot.transform().setLocalEulerAngles({0.f, 0.f, from});
        const float len = std::min(0.9f, (shape.windscreenHi - shape.windscreenLo) * 0.75f);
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
        p.middleDoorZ = t.rearAxleZ + 2.1f;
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
    p.cabin = &GameObject::Create("Kabin", &model.transform()).transform();
    buildBody(p, model.transform());
    buildCab(p, *p.cabin, vm);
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
        s.operatorName = e.text("operator", s.operatorName, 40);
        if (e.has("model")) {
            // A model beside the catalogue or below it, never elsewhere on the disk.
            const std::string name = e.text("model", "", 512);
            const std::filesystem::path rel(name);
            bool escapes = rel.is_absolute() || name.empty();
            for (const auto& part : rel) escapes = escapes || part == "..";
            if (escapes)
                Debug::LogWarning("Vehicles: the model '{}' of vehicle {} in '{}' is not a path inside the catalogue's "
                                  "folder; the bus keeps its modelled body",
                                  name, i, source);
            else
                s.model = (std::filesystem::path(source).parent_path() / rel).string();
        }
        if (const json* sh = e.object("shape")) {
            DataEntry se(*sh, source, fmt::format("vehicle {} shape", i));
            CatalogueEntry::Shape& f = s.shape;
            f.rake = se.number("rake", f.rake, 0.f, 2.f);
            f.bulge = se.number("bulge", f.bulge, 0.f, 0.4f);
            f.noseRadius = se.number("noseRadius", f.noseRadius, 0.f, 1.f);
            f.tailRadius = se.number("tailRadius", f.tailRadius, 0.f, 1.f);
            f.roofFrontRadius = se.number("roofFrontRadius", f.roofFrontRadius, 0.f, 1.5f);
            f.roofRearRadius = se.number("roofRearRadius", f.roofRearRadius, 0.f, 1.5f);
            f.roofRadius = se.number("roofRadius", f.roofRadius, 0.02f, 0.6f);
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

const BusLooks& busLooks(const CatalogueEntry& e) {
    // Keyed by everything the looks are made of: a modder's second bus with the same id
    // but other colours gets its own.
    static std::map<std::string, BusLooks> made;
    const std::string key = fmt::format("{}|{}|{}|{}|{} {} {}|{} {} {}|{} {} {}|{} {} {}|{}", e.id, e.name, e.operatorName,
                                        e.style, e.body.r, e.body.g, e.body.b, e.stripe.r, e.stripe.g, e.stripe.b, e.roof.r,
                                        e.roof.g, e.roof.b, e.glass.r, e.glass.g, e.glass.b, e.tuning.bodySize.y);
    if (auto it = made.find(key); it != made.end()) return it->second;
    BusLooks l;
    LiveryLook look{e.name, e.operatorName, e.body, e.stripe, e.roof, e.style};
    // The windows' bottom as a share of the body's height, so the logo sits under them.
    const VehicleTuning& t = e.tuning;
    const float y0 = t.bodyCenter.y - t.bodySize.y * 0.5f, y1 = t.bodyCenter.y + t.bodySize.y * 0.5f;
    const float bottom = std::min(y0, e.style == "city" ? 0.3f : 0.38f);
    const float bay = e.style == "coach" ? 1.35f : (e.style == "highdeck" || e.style == "tourist") ? 1.75f : 0.8f;
    look.windowLo = std::clamp((y0 + bay - bottom) / std::max(0.1f, y1 - bottom), 0.2f, 0.9f);
    l.livery = makeLiveryTexture(look);
    l.body = std::make_shared<Material>(*paint("Livery", Color::white(), 0.55f));
    l.body->name = "Livery " + e.id;
    l.body->setMainTexture(l.livery);
    // Tinted glass: the livery shows through only faintly, as a film on the window would.
    const Color g = e.glass;
    l.glass = std::make_shared<Material>(*paint("Kaca", Color::white(), 0.95f));
    l.glass->name = "Kaca " + e.id;
    l.glass->setColor(Color(g.r * 1.6f + 0.05f, g.g * 1.6f + 0.05f, g.b * 1.6f + 0.06f));
    l.glass->setMainTexture(l.livery);
    return made.emplace(key, std::move(l)).first->second;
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
