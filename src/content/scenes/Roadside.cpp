#include "content/scenes/Roadside.h"

#include "content/audio/RoadsideSounds.h"
#include "content/scenes/Looks.h"
#include "content/world/WorldLoader.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "world/AmbientLife.h"
#include "world/AmbientSound.h"
#include "world/HornFans.h"
#include "world/NightLights.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lj::content {

using namespace world;

namespace {

struct Rand {
    uint32_t s;
    explicit Rand(uint32_t seed) : s(seed * 2654435761u + 1u) {}
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

GameObject& box(Transform& parent, const char* name, const Vector3& at, const Vector3& size,
                const std::shared_ptr<Material>& m, bool shadows = true) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().setLocalPosition(at);
    g.transform().setLocalScale(size);
    g.AddComponent<MeshFilter>().sharedMesh = unitBox();
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(m);
    r.castShadows = shadows;
    return g;
}

GameObject& shape(Transform& parent, const char* name, const std::shared_ptr<Mesh>& mesh, const Vector3& at,
                  const Vector3& size, const std::shared_ptr<Material>& m) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().setLocalPosition(at);
    g.transform().setLocalScale(size);
    g.AddComponent<MeshFilter>().sharedMesh = mesh;
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(m);
    r.castShadows = false;
    return g;
}

Vector3 rightOf(const Vector3& t) { return {t.z, 0.f, -t.x}; }

bool inTown(const Town& t, const Vector3& p) {
    const float dx = p.x - t.centre.x, dz = p.z - t.centre.y;
    return dx * dx + dz * dz <= t.radius * t.radius;
}

// The red-and-white flag's cloth as it waves: `frames` meshes of one wave's cycle.
const std::vector<std::shared_ptr<Mesh>>& flagFrames() {
    static const std::vector<std::shared_ptr<Mesh>> frames = [] {
        std::vector<std::shared_ptr<Mesh>> out;
        constexpr int nx = 10, ny = 6, kFrames = 12;
        const float w = 1.5f, h = 1.f;
        for (int f = 0; f < kFrames; ++f) {
            auto m = std::make_shared<Mesh>("Bendera");
            const float phase = 6.2831853f * static_cast<float>(f) / kFrames;
            for (int y = 0; y <= ny; ++y)
                for (int x = 0; x <= nx; ++x) {
                    const float u = static_cast<float>(x) / nx, v = static_cast<float>(y) / ny;
                    // Fixed at the pole (u 0); the wave grows along the cloth and droops a little.
                    const float wave = 0.18f * u * std::sin(phase - u * 5.f + v * 0.8f);
                    m->vertices.push_back({u * w, v * h - 0.06f * u * u, wave});
                    m->uv.push_back({u, v});
                    m->colors.push_back(v >= 0.5f ? Color(0.85f, 0.08f, 0.1f) : Color(0.97f, 0.97f, 0.97f));
                }
            for (int y = 0; y < ny; ++y)
                for (int x = 0; x < nx; ++x) {
                    const int a = y * (nx + 1) + x, b = a + 1, c = a + nx + 1, d = c + 1;
                    // Both faces, so the cloth shows from either side.
                    for (int i : {a, c, b, b, c, d, a, b, c, b, d, c}) m->triangles.push_back(i);
                }
            m->RecalculateNormals();
            m->UploadMeshData();
            out.push_back(m);
        }
        return out;
    }();
    return frames;
}

// A figure of boxes, standing on its origin, facing +Z; arms hang from shoulder pivots.
struct Figure {
    GameObject* root = nullptr;
    GameObject* body = nullptr;
    GameObject* armL = nullptr;
    GameObject* armR = nullptr;
};

Figure figure(Transform& parent, const Vector3& at, float yaw, float height, const Color& shirt, Rand& rnd) {
    Figure f;
    GameObject& root = GameObject::Create("Orang", &parent);
    root.setTag("People");
    root.transform().setPosition(at);
    root.transform().setEulerAngles({0.f, yaw, 0.f});
    root.transform().setLocalScale(Vector3(height / 1.7f, height / 1.7f, height / 1.7f));
    f.root = &root;
    GameObject& body = GameObject::Create("Badan", &root.transform());
    f.body = &body;
    const auto skin = paint(rnd.next() < 0.5f ? "Kulit sawo" : "Kulit kuning", rnd.next() < 0.5f ? Color(0.62f, 0.42f, 0.28f) : Color(0.76f, 0.55f, 0.38f), 0.2f);
    const auto cloth = paint("Baju " + std::to_string(static_cast<int>(shirt.r * 10) * 100 + static_cast<int>(shirt.g * 10) * 10 +
                                                          static_cast<int>(shirt.b * 10)),
                             shirt, 0.1f);
    const auto trousers = paint("Celana", Color(0.15f, 0.17f, 0.25f), 0.1f);
    box(body.transform(), "Kaki", {0.f, 0.42f, 0.f}, {0.32f, 0.84f, 0.2f}, trousers);
    box(body.transform(), "Tubuh", {0.f, 1.12f, 0.f}, {0.42f, 0.56f, 0.24f}, cloth);
    shape(body.transform(), "Kepala", unitSphere(), {0.f, 1.55f, 0.f}, {0.26f, 0.3f, 0.26f}, skin);
    for (int side = -1; side <= 1; side += 2) {
        GameObject& pivot = GameObject::Create(side < 0 ? "Bahu kiri" : "Bahu kanan", &body.transform());
        pivot.transform().setLocalPosition({static_cast<float>(side) * 0.27f, 1.36f, 0.f});
        box(pivot.transform(), "Lengan", {0.f, -0.28f, 0.f}, {0.1f, 0.56f, 0.1f}, cloth);
        (side < 0 ? f.armL : f.armR) = &pivot;
    }
    return f;
}

void signBoard(Transform& arm, const char* text) {
    auto board = paint("Papan telolet", Color(0.98f, 0.96f, 0.85f), 0.1f);
    GameObject& g = GameObject::Create("Papan", &arm);
    g.transform().setLocalPosition({0.f, 0.6f, 0.2f});
    box(g.transform(), "Karton", {0.f, 0.f, 0.f}, {1.1f, 0.5f, 0.02f}, board, false);
    GameObject& t = GameObject::Create("Tulisan papan", &g.transform());
    t.transform().setLocalPosition({0.f, 0.f, 0.02f});
    t.transform().setLocalEulerAngles({0.f, 180.f, 0.f});
    auto& tm = t.AddComponent<TextMesh>();
    tm.text = text;
    tm.characterSize = 0.14f;
    tm.anchor = TextAnchor::MiddleCenter;
    tm.alignment = TextAlignment::Center;
    tm.color = Color(0.8f, 0.05f, 0.05f);
    tm.castShadows = false;
}

std::shared_ptr<AnimatorController> animalMoves(const char* kind, float headDip) {
    auto c = std::make_shared<AnimatorController>(kind);
    auto add = [&](const char* name, float from, float to, float period) {
        auto clip = AnimationClip::Swing(name, "Kepala", AnimProperty::RotationX, from, to, period);
        clip->loop = true;
        c->AddState(name, clip);
    };
    add("idle", -5.f, 5.f, 3.f);
    add("eat", headDip * 0.8f, headDip, 1.2f);
    add("look", -15.f, -5.f, 2.f);
    return c;
}

template <class Controller>
void animal(Transform& parent, const char* kind, const Vector3& at, float yaw, const Vector3& bodySize, const Color& col,
            float headDip) {
    GameObject& root = GameObject::Create(kind, &parent);
    root.transform().setPosition(at);
    root.transform().setEulerAngles({0.f, yaw, 0.f});
    const auto m = paint(std::string("Hewan ") + kind, col, 0.1f);
    const float legH = bodySize.y * 0.9f;
    box(root.transform(), "Tubuh", {0.f, legH + bodySize.y * 0.5f, 0.f}, bodySize, m);
    for (float x : {-1.f, 1.f})
        for (float z : {-1.f, 1.f})
            box(root.transform(), "Kaki", {x * bodySize.x * 0.35f, legH * 0.5f, z * bodySize.z * 0.38f},
                {bodySize.x * 0.18f, legH, bodySize.x * 0.18f}, m);
    GameObject& head = GameObject::Create("Kepala", &root.transform());
    head.transform().setLocalPosition({0.f, legH + bodySize.y * 0.8f, bodySize.z * 0.5f});
    box(head.transform(), "Muka", {0.f, 0.f, bodySize.z * 0.15f}, bodySize * 0.45f, m);
    root.AddComponent<Animator>().runtimeAnimatorController = animalMoves(kind, headDip);
    root.AddComponent<Controller>().animNames = {"idle", "eat", "look"};
}

void chicken(Transform& parent, const Vector3& at, float yaw) {
    GameObject& root = GameObject::Create("Ayam", &parent);
    root.transform().setPosition(at);
    root.transform().setEulerAngles({0.f, yaw, 0.f});
    const auto m = paint("Hewan ayam", Color(0.72f, 0.42f, 0.2f), 0.1f);
    box(root.transform(), "Tubuh", {0.f, 0.25f, 0.f}, {0.22f, 0.22f, 0.32f}, m, false);
    GameObject& head = GameObject::Create("Kepala", &root.transform());
    head.transform().setLocalPosition({0.f, 0.38f, 0.14f});
    box(head.transform(), "Muka", {0.f, 0.f, 0.03f}, {0.1f, 0.12f, 0.1f}, paint("Jengger", Color(0.8f, 0.1f, 0.08f), 0.2f), false);
    root.AddComponent<Animator>().runtimeAnimatorController = animalMoves("ayam", 50.f);
    root.AddComponent<ChickenController>().animNames = {"idle", "eat", "look"};
}

// Placing a town's life costs the frame tens of milliseconds; the builder hands the frame
// back whenever this much of it has gone.
constexpr auto kFrameShare = std::chrono::milliseconds(6);

struct Placer {
    Transform& life;
    const Chunk& c;
    const TerrainSampler& terrain;
    std::vector<Ref<GameObject>> lamps;  // shown only while the night's lamps are on
    RoadsideCounts n;
    std::chrono::steady_clock::time_point resumed = std::chrono::steady_clock::now();
    std::shared_ptr<Material> lampGlow = paint("Kepala lampu jalan", Color(1.f, 0.93f, 0.75f), 0.4f);
    std::shared_ptr<Material> pole = paint("Tiang lampu", Color(0.55f, 0.57f, 0.6f), 0.3f);
    std::shared_ptr<Material> flagPole = paint("Tiang bendera", Color(0.92f, 0.92f, 0.9f), 0.3f);
    std::shared_ptr<Material> cloth = paint("Kain bendera", Color::white(), 0.05f);
    GameObject* flagFramesHolder = nullptr;

    void streetLamp(const Vector3& base, const Vector3& towardRoad, bool withLight) {
        GameObject& g = GameObject::Create("Lampu jalan", &life);
        g.transform().setPosition(base);
        g.transform().setRotation(Quaternion::LookRotation(towardRoad));
        box(g.transform(), "Tiang", {0.f, 3.f, 0.f}, {0.14f, 6.f, 0.14f}, pole);
        box(g.transform(), "Lengan", {0.f, 6.f, 0.8f}, {0.08f, 0.08f, 1.6f}, pole, false);
        box(g.transform(), "Kap", {0.f, 5.93f, 1.5f}, {0.3f, 0.1f, 0.5f}, lampGlow, false);
        ++n.lamps;
        if (!withLight) return;
        GameObject& l = GameObject::Create("Cahaya lampu jalan", &g.transform());
        l.transform().setLocalPosition({0.f, 5.6f, 1.5f});
        Light& li = l.AddComponent<Light>();
        li.type = LightType::Point;
        li.color = Color(1.f, 0.82f, 0.55f);
        li.intensity = 1.6f;
        li.range = 16.f;
        lamps.emplace_back(l);
        ++n.lights;
    }

    void flag(const Vector3& base) {
        if (!flagFramesHolder) {
            // The frames the flags swap through: a hidden holder of one mesh per frame.
            flagFramesHolder = &GameObject::Create("Bingkai bendera", &life);
            for (const auto& m : flagFrames())
                GameObject::Create("Bingkai", &flagFramesHolder->transform()).AddComponent<MeshFilter>().sharedMesh = m;
            flagFramesHolder->SetActive(false);
        }
        GameObject& g = GameObject::Create("Bendera", &life);
        g.transform().setPosition(base);
        box(g.transform(), "Tiang", {0.f, 3.5f, 0.f}, {0.07f, 7.f, 0.07f}, flagPole);
        GameObject& kain = GameObject::Create("Kain", &g.transform());
        kain.transform().setLocalPosition({0.04f, 5.9f, 0.f});
        kain.AddComponent<MeshFilter>().sharedMesh = flagFrames().front();
        auto& r = kain.AddComponent<MeshRenderer>();
        r.setSharedMaterial(cloth);
        r.castShadows = false;
        auto& f = kain.AddComponent<FlagAnimatedMesh>();
        f.meshContainerFBX = *flagFramesHolder;
        f.playSpeed = 14.f;
        f.playSpeedRandom = 3.f;
        f.randomRotateY = true;  // each flag blows its own way a little
        ++n.flags;
    }

    void fan(const Vector3& at, const Vector3& towardRoad, Rand& rnd, bool withSign, float maxTurn = 40.f) {
        static const Color shirts[] = {Color(0.9f, 0.2f, 0.2f), Color(0.2f, 0.45f, 0.85f), Color(0.95f, 0.8f, 0.2f),
                                       Color(0.25f, 0.7f, 0.35f), Color(0.95f, 0.95f, 0.95f)};
        const bool child = rnd.next() < 0.7f;
        // Facing the road, turned a little toward one way or the other, to watch the buses come.
        const float turn = rnd.range(-maxTurn, maxTurn);
        Figure f = figure(life, at, yawOf(towardRoad) + turn, child ? rnd.range(1.05f, 1.35f) : rnd.range(1.55f, 1.75f),
                          shirts[static_cast<size_t>(rnd.next() * 4.99f)], rnd);
        auto& s = f.root->AddComponent<SorakTelolet>();
        s.body = *f.body;
        s.armLeft = *f.armL;
        s.armRight = *f.armR;
        if (withSign) {
            // Held up in both hands above the head.
            GameObject& hold = GameObject::Create("Pegangan", &f.body->transform());
            hold.transform().setLocalPosition({0.f, 1.5f, 0.15f});
            signBoard(hold.transform(), "OM TELOLET OM!");
            s.sign = hold;
        }
        // A trigger for the crossings' gates and whoever counts pedestrians.
        auto& cap = f.root->AddComponent<CapsuleCollider>();
        cap.isTrigger = true;
        cap.radius = 0.3f;
        cap.height = 1.7f;
        cap.center = {0.f, 0.85f, 0.f};
        f.root->setLayer(Layers::IgnoreRaycast);
        ++n.people;
    }

    void entrance(const Vector3& at, const Vector3& along, const Road& r, const char* clip) {
        GameObject& g = GameObject::Create("SuaraKota", &life);
        g.transform().SetPositionAndRotation(at + Vector3(0.f, 2.5f, 0.f), Quaternion::LookRotation(along));
        g.setLayer(Layers::IgnoreRaycast);
        auto& b = g.AddComponent<BoxCollider>();
        b.isTrigger = true;
        b.size = {r.width + 2.f * r.shoulder + 2.f, 5.f, 4.f};
        auto& src = g.AddComponent<AudioSource>();
        src.playOnAwake = false;
        src.spatialBlend = 0.f;
        src.volume = 0.6f;
        auto& k = g.AddComponent<SuaraKota>();
        k.sound = RoadsideSounds::get(clip);
        k.audioSource = src;
        ++n.entrances;
    }

    void parkedCar(const Vector3& at, const Vector3& along, Rand& rnd) {
        static const Color paints[] = {Color(0.8f, 0.8f, 0.82f), Color(0.1f, 0.12f, 0.15f), Color(0.6f, 0.1f, 0.1f)};
        GameObject& g = GameObject::Create("Mobil parkir", &life);
        g.transform().SetPositionAndRotation(at, Quaternion::LookRotation(along));
        const auto body = paint("Mobil parkir " + std::to_string(n.parkedCars % 3), paints[n.parkedCars % 3], 0.6f);
        box(g.transform(), "Bodi", {0.f, 0.7f, 0.f}, {1.7f, 0.8f, 4.2f}, body);
        box(g.transform(), "Kabin", {0.f, 1.35f, -0.2f}, {1.5f, 0.55f, 2.2f}, paint("Kaca mobil", Color(0.15f, 0.2f, 0.25f), 0.9f));
        GameObject& snd = GameObject::Create("Suara mobil", &g.transform());
        snd.setLayer(Layers::IgnoreRaycast);
        auto& sphere = snd.AddComponent<SphereCollider>();
        sphere.isTrigger = true;
        sphere.radius = 14.f;
        auto& src = snd.AddComponent<AudioSource>();
        src.clip = RoadsideSounds::get(rnd.next() < 0.5f ? "radio_mobil" : "radio_mobil");
        src.loop = true;
        src.spatialBlend = 1.f;
        src.minDistance = 3.f;
        src.maxDistance = 30.f;
        src.volume = 0.5f;
        snd.AddComponent<ColliderSound>().carAudioSource = src;
        ++n.parkedCars;
    }

    bool frameSpent() const { return std::chrono::steady_clock::now() - resumed > kFrameShare; }

    BuildTask town(const Town& t, size_t index) {
        Rand rnd(t.seed * 31u + 7u);
        const char* sounds[] = {"kota_pasar", "kota_stasiun", "kota_lalulintas"};
        const char* townSound = !c.sea.empty() ? "kota_laut" : sounds[index % 3];
        welcome(t, rnd);
        int lampNo = 0, fans = 0, cars = 0;
        for (const Road& r : c.roads) {
            const Polyline& line = r.centre;
            if (line.points.size() < 2) continue;
            const float side = r.halfWidth() + r.shoulder + 0.6f;
            bool wasIn = inTown(t, line.at(0.f));
            for (float s = 0.f; s <= line.length(); s += 8.f) {
                const Vector3 p = line.at(s), tan = line.tangentAt(s), right = rightOf(tan);
                const bool in = inTown(t, p);
                if (in != wasIn) {
                    entrance(p, in ? tan : tan * -1.f, r, townSound);
                    // A village's animals graze on the verge just outside.
                    const Vector3 out = p + (in ? tan * -14.f : tan * 14.f);
                    herd(out, tan, right * (rnd.next() < 0.5f ? 1.f : -1.f) * (side + 3.5f), rnd);
                }
                wasIn = in;
                if (!in) continue;
                const int step = static_cast<int>(std::lround(s / 8.f));
                if (step % 4 == 0) {  // a lamp every 32 m, on alternate sides
                    const float sd = (lampNo % 2 == 0) ? 1.f : -1.f;
                    streetLamp(p + right * (sd * side), right * -sd, lampNo % 2 == 0);
                    ++lampNo;
                }
                if (step % 6 == 3) flag(p + right * (-(side + 0.6f)) * ((step / 6) % 2 == 0 ? 1.f : -1.f));
                if (step % 5 == 2 && fans < 6 && rnd.next() < 0.5f) {
                    const float sd = rnd.next() < 0.5f ? 1.f : -1.f;
                    fan(p + right * (sd * (side + 0.4f)), right * -sd, rnd, fans % 3 == 1);
                    ++fans;
                }
                if (step % 9 == 5 && cars < 2 && rnd.next() < 0.4f) {
                    parkedCar(p + right * (r.halfWidth() + r.shoulder * 0.5f), tan, rnd);
                    ++cars;
                }
                if (frameSpent()) {
                    co_yield 0.9f;
                    resumed = std::chrono::steady_clock::now();
                }
            }
        }
    }

    // Children wait where the buses pass the town's middle, a few each way, some with signs.
    void welcome(const Town& t, Rand& rnd) {
        // Where the trips of a city start, if it lies in this town; else the town's middle.
        Vector2 from = t.centre;
        for (const City& city : sharedWorld().cities)
            if (city.chunk == c.name && inTown(t, city.marker.position)) from = {city.marker.position.x, city.marker.position.z};
        const RoadHit hit = terrain.closestPointOnRoad(from.x, from.y);
        if (!hit) return;
        const Road& r = c.roads[static_cast<size_t>(hit.road)];
        const float side = r.halfWidth() + r.shoulder + 0.8f;
        for (float along : {-13.f, 13.f}) {
            const float s0 = std::clamp(hit.s + along, 0.f, r.centre.length());
            const Vector3 p = r.centre.at(s0), tan = r.centre.tangentAt(s0), right = rightOf(tan);
            for (int k = 0; k < 6; ++k) {
                const float sd = k % 2 == 0 ? 1.f : -1.f;
                const Vector3 at = p + right * (sd * (side + rnd.range(0.f, 1.f))) + tan * (static_cast<float>(k / 2) * 1.8f);
                // Toward the road and the bus coming from the middle of town.
                Vector3 look = right * -sd + tan * (along < 0.f ? 0.8f : -0.8f);
                fan(at, look.normalized(), rnd, k == 1 || k == 4, 0.f);
            }
        }
    }

    void herd(const Vector3& at, const Vector3& along, const Vector3& out, Rand& rnd) {
        auto ground = [&](Vector3 p) {
            p.y = terrain.heightAt(p.x, p.z);
            return p;
        };
        const Vector3 o = at + out;
        animal<CattleController>(life, "Sapi", ground(o + along * 2.f), rnd.range(0.f, 360.f), {0.9f, 0.8f, 2.f},
                                 Color(0.82f, 0.72f, 0.55f), 45.f);
        animal<CattleController>(life, "Sapi", ground(o + along * 5.5f + out.normalized() * 2.5f), rnd.range(0.f, 360.f),
                                 {0.9f, 0.8f, 2.f}, Color(0.35f, 0.25f, 0.18f), 45.f);
        for (int i = 0; i < 2; ++i)
            animal<GoatController>(life, "Kambing", ground(o - along * (3.f + 1.5f * i) + out.normalized() * 1.5f),
                                   rnd.range(0.f, 360.f), {0.4f, 0.4f, 0.9f}, Color(0.9f, 0.88f, 0.82f), 50.f);
        for (int i = 0; i < 4; ++i)
            chicken(life, ground(o - out.normalized() * rnd.range(1.5f, 3.f) + along * rnd.range(-3.f, 3.f)), rnd.range(0.f, 360.f));
        n.animals += 8;
    }

    void field(const RiceField& f) {
        Rand rnd(f.seed * 17u + 3u);
        // The animals graze on the verge between the road and the field, where the road
        // passes nearest to it.
        Vector3 fwd = headingOf(f.yaw), right = rightOf(fwd);
        const Vector3 centre(f.centre.x, 0.f, f.centre.y);
        Vector3 corner = centre + fwd * (f.size.y * 0.5f + 6.f);
        if (const RoadHit hit = terrain.closestPointOnRoad(f.centre.x, f.centre.y); hit && hit.distance > 1.f) {
            const Road& r = c.roads[static_cast<size_t>(hit.road)];
            Vector3 out = centre - hit.point;
            out.y = 0.f;
            out = out.normalized();
            right = hit.tangent;
            fwd = out;
            corner = hit.point + out * std::min(hit.distance, r.halfWidth() + r.shoulder + 7.f);
        }
        auto ground = [&](Vector3 p) {
            p.y = terrain.heightAt(p.x, p.z);
            return p;
        };
        for (int i = 0; i < 2; ++i)
            animal<CattleController>(life, "Sapi", ground(corner + right * (4.f * i) + fwd * rnd.range(0.f, 2.f)),
                                     rnd.range(0.f, 360.f), {0.9f, 0.8f, 2.f}, Color(0.82f, 0.72f, 0.55f), 45.f);
        for (int i = 0; i < 2; ++i)
            animal<GoatController>(life, "Kambing", ground(corner + right * (-4.f - 2.f * i) + fwd * rnd.range(0.f, 2.f)),
                                   rnd.range(0.f, 360.f), {0.4f, 0.4f, 0.9f}, Color(0.9f, 0.88f, 0.82f), 50.f);
        for (int i = 0; i < 3; ++i)
            chicken(life, ground(corner + right * rnd.range(-3.f, 3.f) + fwd * rnd.range(-2.f, 0.f)), rnd.range(0.f, 360.f));
        n.animals += 7;
        // The fields' evening: birds settling and crickets, heard near by, at dusk and night.
        GameObject& g = GameObject::Create("Suara sawah", &life);
        g.transform().setPosition(ground(Vector3(f.centre.x, 0.f, f.centre.y)) + Vector3(0.f, 1.f, 0.f));
        for (const char* clip : {"burung", "jangkrik"}) {
            GameObject& s = GameObject::Create(clip, &g.transform());
            auto& src = s.AddComponent<AudioSource>();
            src.clip = RoadsideSounds::get(clip);
            src.loop = true;
            src.spatialBlend = 1.f;
            src.minDistance = 10.f;
            src.maxDistance = 90.f;
            src.volume = 0.35f;
        }
        lamps.emplace_back(g);
    }
};

}  // namespace

BuildTask buildRoadside(Transform& root, const Chunk& c, const TerrainSampler& terrain, RoadsideCounts* counts) {
    GameObject& life = GameObject::Create("Kehidupan", &root);
    Placer p{life.transform(), c, terrain, {}, {}};
    for (size_t i = 0; i < c.towns.size(); ++i)
        for (BuildTask town = p.town(c.towns[i], i); town.step();) {
            co_yield 0.9f;
            p.resumed = std::chrono::steady_clock::now();
        }
    for (size_t i = 0; i < c.riceFields.size() && i < 3; ++i) {
        p.field(c.riceFields[i]);
        if (p.frameSpent()) {
            co_yield 0.9f;
            p.resumed = std::chrono::steady_clock::now();
        }
    }
    // The night's switch comes last, so that its first look at the clock sees every lamp.
    auto& night = life.AddComponent<LampuMalam>();
    night.lamps = std::move(p.lamps);
    night.glows.push_back({p.lampGlow, Color(3.f, 2.6f, 1.8f)});
    if (counts) *counts = p.n;
}

}  // namespace lj::content
