#include "content/scenes/Roadside.h"

#include "content/audio/RoadsideSounds.h"
#include "content/scenes/Looks.h"
#include "content/scenes/People.h"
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
#include "vehicle/Flashers.h"
#include "world/NightLights.h"
#include "world/Waypoint.h"
#include "world/WaypointMover.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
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

// A part the bus runs into: a collider the size of its unit box (it takes the part's scale).
GameObject& solid(GameObject& part) {
    part.AddComponent<BoxCollider>().sharedMaterial = hardSolid();
    return part;
}

bool inTown(const Town& t, const Vector3& p) {
    const float dx = p.x - t.centre.x, dz = p.z - t.centre.y;
    return dx * dx + dz * dz <= t.radius * t.radius;
}

// A cloth waving from its pole as `kFrames` meshes of one wave's cycle: `w` wide from the
// pole (u 0) out, `h` tall, its colour by place on the cloth, drooping by `droop` at the
// free edge.
template <class Colour>
std::vector<std::shared_ptr<Mesh>> clothFrames(const char* name, float w, float h, float droop, int ny, Colour colourAt) {
    std::vector<std::shared_ptr<Mesh>> out;
    constexpr int nx = 10, kFrames = 12;
    for (int f = 0; f < kFrames; ++f) {
        auto m = std::make_shared<Mesh>(name);
        const float phase = 6.2831853f * static_cast<float>(f) / kFrames;
        for (int y = 0; y <= ny; ++y)
            for (int x = 0; x <= nx; ++x) {
                const float u = static_cast<float>(x) / nx, v = static_cast<float>(y) / static_cast<float>(ny);
                // Fixed at the pole; the wave grows along the cloth.
                const float wave = 0.18f * u * std::sin(phase - u * 5.f + v * 0.8f * h);
                m->vertices.push_back({u * w, v * h - droop * u * u, wave});
                m->uv.push_back({u, v});
                m->colors.push_back(colourAt(u, v));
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
}

// The red-and-white flag.
const std::vector<std::shared_ptr<Mesh>>& flagFrames() {
    static const std::vector<std::shared_ptr<Mesh>> frames = clothFrames("Bendera", 1.5f, 1.f, 0.06f, 6, [](float, float v) {
        return v >= 0.5f ? Color(0.85f, 0.08f, 0.1f) : Color(0.97f, 0.97f, 0.97f);
    });
    return frames;
}

// The tall banner (umbul-umbul) hung along its pole at a town's gate, in bands of colour.
const std::vector<std::shared_ptr<Mesh>>& bannerFrames() {
    static const std::vector<std::shared_ptr<Mesh>> frames = clothFrames("Umbul-umbul", 0.6f, 3.6f, 0.f, 16, [](float, float v) {
        static const Color bands[] = {Color(0.95f, 0.8f, 0.1f), Color(0.85f, 0.1f, 0.12f), Color(0.15f, 0.55f, 0.25f),
                                      Color(0.15f, 0.35f, 0.8f)};
        return bands[std::min(3, static_cast<int>(v * 4.f))];
    });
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
    // A walking animal nods with each step, a running one faster.
    add("walk", -8.f, 8.f, 1.f);
    add("run", -12.f, 12.f, 0.5f);
    return c;
}

template <class Controller>
GameObject& animal(Transform& parent, const char* kind, const Vector3& at, float yaw, const Vector3& bodySize, const Color& col,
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
    if constexpr (std::is_base_of_v<StandingAnimal, Controller>) root.AddComponent<Controller>().animNames = {"idle", "eat", "look"};
    else root.AddComponent<Controller>();
    return root;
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
// back whenever it has made this many objects (about 5 ms of a frame here). Counted, not
// timed: a load must take as many frames on a busy machine as on a quiet one, or a seeded
// trip meets other traffic.
constexpr size_t kObjectsPerFrame = 600;

struct Placer {
    Transform& life;
    const Chunk& c;
    const TerrainSampler& terrain;
    std::vector<Ref<GameObject>> lamps;  // shown only while the night's lamps are on
    RoadsideCounts n;
    size_t resumedAt = Engine::instance().objectCount();  // objects in the game when the share began
    std::shared_ptr<Material> lampGlow = paint("Kepala lampu jalan", Color(1.f, 0.93f, 0.75f), 0.4f);
    std::shared_ptr<Material> pole = paint("Tiang lampu", Color(0.55f, 0.57f, 0.6f), 0.3f);
    std::shared_ptr<Material> flagPole = paint("Tiang bendera", Color(0.92f, 0.92f, 0.9f), 0.3f);
    std::shared_ptr<Material> cloth = paint("Kain bendera", Color::white(), 0.05f);
    std::shared_ptr<Material> tyre = paint("Ban sepeda", Color(0.08f, 0.08f, 0.08f), 0.2f);
    std::shared_ptr<Material> frame = paint("Rangka sepeda", Color(0.25f, 0.25f, 0.28f), 0.6f);
    std::shared_ptr<Material> hood = paint("Atap becak", Color(0.9f, 0.85f, 0.7f), 0.2f);
    GameObject* flagFramesHolder = nullptr;
    GameObject* bannerFramesHolder = nullptr;

    void streetLamp(const Vector3& base, const Vector3& towardRoad, bool withLight) {
        GameObject& g = GameObject::Create("Lampu jalan", &life);
        g.transform().setPosition(base);
        g.transform().setRotation(Quaternion::LookRotation(towardRoad));
        solid(box(g.transform(), "Tiang", {0.f, 3.f, 0.f}, {0.14f, 6.f, 0.14f}, pole));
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
        solid(box(g.transform(), "Tiang", {0.f, 3.5f, 0.f}, {0.07f, 7.f, 0.07f}, flagPole));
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

    // Its waving draws from `seed`, not the game's random, so a chunk's banners never
    // shift what else is drawn after them (the traffic's choices).
    void banner(const Vector3& base, uint32_t seed) {
        if (!bannerFramesHolder) {
            bannerFramesHolder = &GameObject::Create("Bingkai umbul-umbul", &life);
            for (const auto& m : bannerFrames())
                GameObject::Create("Bingkai", &bannerFramesHolder->transform()).AddComponent<MeshFilter>().sharedMesh = m;
            bannerFramesHolder->SetActive(false);
        }
        GameObject& g = GameObject::Create("Umbul-umbul", &life);
        g.transform().setPosition(base);
        solid(box(g.transform(), "Tiang", {0.f, 4.f, 0.f}, {0.08f, 8.f, 0.08f}, flagPole));
        GameObject& kain = GameObject::Create("Kain", &g.transform());
        kain.transform().setLocalPosition({0.05f, 4.2f, 0.f});
        kain.AddComponent<MeshFilter>().sharedMesh = bannerFrames().front();
        auto& r = kain.AddComponent<MeshRenderer>();
        r.setSharedMaterial(cloth);
        r.castShadows = false;
        auto& f = kain.AddComponent<FlagAnimatedMesh>();
        f.meshContainerFBX = *bannerFramesHolder;
        f.playSpeed = 10.f;
        f.playSpeedRandom = 2.f;
        f.randomRotateY = true;
        f.seed = seed == 0 ? 1u : seed;
        ++n.banners;
    }

    // A path `off` metres to the right of a road's centre line, from `s` on for `len` metres
    // (bending with the road), on the ground; with `andBack`, it returns on the other side.
    WaypointsHolder& pathAlong(const Polyline& line, float s, float len, float off, bool andBack = false) {
        auto& h = GameObject::Create("Jalur", &life).AddComponent<WaypointsHolder>();
        // Near the road's end the path starts earlier, so it is never a single point.
        s = std::clamp(s, 0.f, std::max(0.f, line.length() - len));
        const float end = std::min(s + len, line.length());
        auto add = [&](float d, float o) {
            Vector3 q = line.at(d) + rightOf(line.tangentAt(d)) * o;
            q.y = terrain.heightAt(q.x, q.z);
            h.CreateWaypoint(q, "Titik");
        };
        for (float d = s;; d = std::min(d + 6.f, end)) {
            add(d, off);
            if (d >= end) break;
        }
        if (andBack)
            for (float d = end;; d = std::max(d - 6.f, s)) {
                add(d, -off);
                if (d <= s) break;
            }
        return h;
    }

    // Someone on their way along a path, over and over; walking, cycling or pedalling a
    // becak shows in the figure's animation while its follower moves it.
    template <class Walk>
    GameObject& onTheWay(GameObject& g, WaypointsHolder& path, float speed, LoopType loop) {
        g.transform().setPosition(path.at(0)->transform().position());
        auto& m = g.AddComponent<WaypointMover>();
        m.waypointsHolder = path;
        m.loopingType = loop;
        m.followingType = FollowType::Facing;
        m.movementSpeed = speed;
        m.waypointActivationDistance = 0.5f;
        g.AddComponent<Walk>();
        return g;
    }

    // A person strolling along the pavement.
    void stroller(const Polyline& line, float s, float off, Rand& rnd) {
        GameObject& person = buildPerson(&life, static_cast<uint32_t>(rnd.next() * 1e6f));
        person.setTag("People");
        onTheWay<CharacterWalk>(person, pathAlong(line, s, 30.f, off), rnd.range(1.1f, 1.5f), LoopType::PingPong);
        ++n.walkers;
    }

    // A cyclist, or a becak with its rider behind the passengers' seat, on the shoulder.
    void rider(const Polyline& line, float s, float off, Rand& rnd, bool becak) {
        GameObject& person = buildPerson(&life, static_cast<uint32_t>(rnd.next() * 1e6f));
        person.GetComponent<Animator>()->runtimeAnimatorController = riderStates();
        GameObject& ride = GameObject::Create(becak ? "Becak" : "Sepeda", &person.transform());
        const Vector3 size = person.transform().GetChild(0)->localScale();  // the figure's height
        ride.transform().setLocalScale(Vector3(size.y / 1.65f, size.y / 1.65f, size.y / 1.65f));
        Transform& r = ride.transform();
        auto wheel = [&](const Vector3& at, float radius) {
            GameObject& w = shape(r, "Roda", unitCylinder(), at, {radius * 2.f, 0.05f, radius * 2.f}, tyre);
            w.transform().setLocalRotation(Quaternion::Euler(0.f, 0.f, 90.f));
        };
        if (becak) {
            static const Color paints[] = {Color(0.2f, 0.45f, 0.8f), Color(0.8f, 0.2f, 0.2f), Color(0.2f, 0.6f, 0.35f)};
            const auto body = paint("Becak " + std::to_string(n.riders % 3), paints[n.riders % 3], 0.5f);
            wheel({0.f, 0.33f, -0.35f}, 0.33f);
            for (float x : {-0.55f, 0.55f}) wheel({x, 0.33f, 1.05f}, 0.33f);
            box(r, "Sadel", {0.f, 0.8f, -0.05f}, {0.18f, 0.06f, 0.25f}, frame);
            box(r, "Rangka", {0.f, 0.55f, 0.45f}, {0.08f, 0.08f, 1.1f}, frame);
            box(r, "Kursi", {0.f, 0.72f, 1.1f}, {1.05f, 0.5f, 0.75f}, body);
            box(r, "Sandaran", {0.f, 1.1f, 0.78f}, {1.05f, 0.5f, 0.1f}, body);
            for (float x : {-0.5f, 0.5f}) box(r, "Tiang atap", {x, 1.2f, 0.8f}, {0.04f, 0.7f, 0.04f}, frame);
            box(r, "Atap", {0.f, 1.55f, 1.05f}, {1.1f, 0.06f, 0.8f}, hood);
        } else {
            for (float z : {-0.5f, 0.55f}) wheel({0.f, 0.33f, z}, 0.33f);
            box(r, "Rangka", {0.f, 0.6f, 0.05f}, {0.05f, 0.05f, 0.95f}, frame);
            box(r, "Sadel", {0.f, 0.8f, -0.1f}, {0.14f, 0.06f, 0.24f}, frame);
            box(r, "Setang", {0.f, 1.0f, 0.48f}, {0.5f, 0.04f, 0.04f}, frame);
        }
        // Up one side and back down the other, keeping left both ways.
        onTheWay<BicycleRun>(person, pathAlong(line, s, 60.f, off, true), becak ? rnd.range(2.f, 2.8f) : rnd.range(3.5f, 4.5f),
                             LoopType::Cycled);
        ++n.riders;
    }

    // Roadworks by a country road's left shoulder: cones along the shoulder's edge, a
    // striped barrier whose two amber lamps flash in turn, a warning sign ahead with a
    // slow lamp of its own, a heap of gravel and a worker. Nothing of it stands on the road.
    void roadworks(const Road& r, float s) {
        const Polyline& line = r.centre;
        const float edge = r.halfWidth() + r.shoulder;
        // A spot `along` metres on from the site and `out` metres beyond the road's edge on
        // the left, on the ground, facing the way the near lane drives: the road bends.
        const auto spot = [&](GameObject& g, float along, float out, float turn = 0.f) {
            const float d = std::clamp(s + along, 0.f, line.length());
            const Vector3 tan = line.tangentAt(d);
            Vector3 w = line.at(d) - rightOf(tan) * (edge + out);
            w.y = terrain.heightAt(w.x, w.z);
            g.transform().SetPositionAndRotation(w, Quaternion::LookRotation(tan) * Quaternion::Euler(0.f, turn, 0.f));
            return &g;
        };
        GameObject& site = GameObject::Create("Perbaikan jalan", &life);
        spot(site, 0.f, 2.f);
        Transform& t = site.transform();
        const auto orange = paint("Kerucut", Color(1.f, 0.45f, 0.05f), 0.4f);
        const auto white = paint("Garis putih", Color(0.95f, 0.95f, 0.95f), 0.4f);
        const auto red = paint("Palang merah", Color(0.85f, 0.1f, 0.08f), 0.4f);
        const auto amber = glow("Lampu kuning", Color(1.f, 0.6f, 0.05f), 3.f);
        for (float z = -12.f; z <= 12.f; z += 3.f) {
            GameObject& cone = *spot(GameObject::Create("Kerucut", &t), z, 0.4f);
            shape(cone.transform(), "Badan", unitCylinder(), {0.f, 0.35f, 0.f}, {0.3f, 0.7f, 0.3f}, orange);
            shape(cone.transform(), "Garis", unitCylinder(), {0.f, 0.45f, 0.f}, {0.31f, 0.1f, 0.31f}, white);
        }
        // The barrier faces the traffic coming, in red and white stripes, its two amber
        // lamps flashing in turn.
        GameObject& bar = *spot(GameObject::Create("Palang", &t), -13.f, 2.f);
        for (int i = 0; i < 4; ++i)
            box(bar.transform(), "Papan palang", {-0.9f + 0.6f * static_cast<float>(i), 0.9f, 0.f}, {0.6f, 0.3f, 0.08f}, i % 2 ? white : red);
        for (float x : {-1.2f, 1.2f}) box(bar.transform(), "Kaki palang", {x, 0.5f, 0.f}, {0.08f, 1.f, 0.08f}, white);
        GameObject& kiri = GameObject::Create("Lampu palang kiri", &bar.transform());
        GameObject& kanan = GameObject::Create("Lampu palang kanan", &bar.transform());
        shape(kiri.transform(), "Lampu", unitSphere(), {-1.2f, 1.15f, 0.f}, {0.22f, 0.22f, 0.22f}, amber);
        shape(kanan.transform(), "Lampu", unitSphere(), {1.2f, 1.15f, 0.f}, {0.22f, 0.22f, 0.22f}, amber);
        kanan.SetActive(false);
        for (GameObject* lamp : {&kiri, &kanan}) bar.AddComponent<Blinker>().flashing_Label = *lamp;
        // The sign, 40 m before the works, read by the traffic coming.
        GameObject& sign = *spot(GameObject::Create("Rambu perbaikan", &t), -40.f, 1.f, 180.f);
        box(sign.transform(), "Tiang", {0.f, 1.f, 0.f}, {0.08f, 2.f, 0.08f}, white);
        box(sign.transform(), "Papan", {0.f, 2.1f, 0.f}, {1.4f, 0.7f, 0.04f}, orange);
        GameObject& words = GameObject::Create("Tulisan rambu", &sign.transform());
        words.transform().setLocalPosition({0.f, 2.1f, 0.03f});
        words.transform().setLocalEulerAngles({0.f, 180.f, 0.f});
        auto& tm = words.AddComponent<TextMesh>();
        tm.text = "HATI-HATI\nADA PERBAIKAN\nJALAN";
        tm.characterSize = 0.14f;
        tm.anchor = TextAnchor::MiddleCenter;
        tm.alignment = TextAlignment::Center;
        tm.color = Color(0.05f, 0.05f, 0.05f);
        tm.castShadows = false;
        GameObject& slow = GameObject::Create("Lampu rambu", &sign.transform());
        shape(slow.transform(), "Lampu", unitSphere(), {0.f, 2.6f, 0.f}, {0.2f, 0.2f, 0.2f}, amber);
        sign.AddComponent<Blinking>().flashing_Label = slow;
        GameObject& heap = *spot(GameObject::Create("Kerikil", &t), 4.f, 3.f);
        shape(heap.transform(), "Tumpukan", unitSphere(), {0.f, 0.f, 0.f}, {2.2f, 0.9f, 3.f}, paint("Kerikil", Color(0.5f, 0.47f, 0.43f), 0.05f));
        GameObject& worker = buildPerson(&t, static_cast<uint32_t>(s * 7.f) + 11u);
        spot(worker, -2.f, 2.f, -90.f);  // facing the heap's side of the works, back to the road
        ++n.roadworks;
    }

    // One site a chunk, on a long country road where nothing else stands near.
    void roadworksSite() {
        const auto near = [](const Vector3& a, const Vector3& b, float d) {
            const float dx = a.x - b.x, dz = a.z - b.z;
            return dx * dx + dz * dz < d * d;
        };
        const auto clear = [&](const Vector3& q) {
            for (const Town& t : c.towns)
                if (near(q, Vector3(t.centre.x, 0.f, t.centre.y), t.radius + 80.f)) return false;
            for (const auto* list : {&c.stops, &c.cargoPoints, &c.ferries, &c.crossings, &c.intersections})
                for (const Placement& pl : *list)
                    if (near(q, pl.pose.position, 150.f)) return false;
            for (const RiceField& f : c.riceFields)
                if (near(q, Vector3(f.centre.x, 0.f, f.centre.y), 80.f)) return false;
            for (const City& city : sharedWorld().cities)
                if (city.chunk == c.name && near(q, city.marker.position, 200.f)) return false;
            return true;
        };
        for (const Road& r : c.roads) {
            const float len = r.centre.length();
            if (r.centre.points.size() < 2 || len < 300.f) continue;
            for (float f : {0.5f, 0.35f, 0.65f, 0.2f, 0.8f})
                if (clear(r.centre.at(len * f)) && clear(r.centre.at(len * f - 40.f))) {
                    roadworks(r, len * f);
                    return;
                }
        }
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
        solid(box(g.transform(), "Bodi", {0.f, 0.7f, 0.f}, {1.7f, 0.8f, 4.2f}, body));
        solid(box(g.transform(), "Kabin", {0.f, 1.35f, -0.2f}, {1.5f, 0.55f, 2.2f}, paint("Kaca mobil", Color(0.15f, 0.2f, 0.25f), 0.9f)));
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

    bool frameSpent() const {
        const size_t now = Engine::instance().objectCount();
        return now > resumedAt && now - resumedAt >= kObjectsPerFrame;
    }
    void resume() { resumedAt = Engine::instance().objectCount(); }

    BuildTask town(const Town& t, size_t index) {
        Rand rnd(t.seed * 31u + 7u);
        const char* sounds[] = {"kota_pasar", "kota_stasiun", "kota_lalulintas"};
        const char* townSound = !c.sea.empty() ? "kota_laut" : sounds[index % 3];
        welcome(t, rnd);
        int lampNo = 0, fans = 0, cars = 0, walkers = 0, riders = 0;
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
                    // Banners either side of the way in.
                    for (float sd : {-1.f, 1.f})
                        banner(p + right * (sd * (side + 1.5f)), t.seed * 7919u + static_cast<uint32_t>(n.banners) * 104729u + 1u);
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
                // People on the pavements, and on the left shoulder (traffic keeps left)
                // a cyclist or a becak now and then.
                if (step % 7 == 4 && walkers < 4) {
                    stroller(line, s, (walkers % 2 == 0 ? 1.f : -1.f) * (side + 1.2f), rnd);
                    ++walkers;
                }
                if (step % 13 == 8 && riders < 2) {
                    rider(line, s, -(r.halfWidth() + r.shoulder * 0.5f), rnd, riders == 1);
                    ++riders;
                }
                if (step % 9 == 5 && cars < 2 && rnd.next() < 0.4f) {
                    // On the verge in front of the houses, beyond the lamp posts: a solid car half on
                    // the asphalt would stop a bus that keeps to its kerb.
                    parkedCar(p + right * (side + 1.6f), tan, rnd);
                    ++cars;
                }
                if (frameSpent()) {
                    co_yield 0.9f;
                    resume();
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
        // And one cow ambles up and down the verge beyond them, grazing at each end.
        auto& path = GameObject::Create("Jalur sapi", &life).AddComponent<WaypointsHolder>();
        const Vector3 beyond = o + out.normalized() * 5.f;
        for (float d : {-8.f, 8.f}) path.CreateWaypoint(ground(beyond + along * d), "Titik").delay = 6.f;
        GameObject& cow = animal<SapiWalk>(life, "Sapi", path.at(0)->transform().position(), 0.f, {0.9f, 0.8f, 2.f},
                                           Color(0.55f, 0.4f, 0.3f), 45.f);
        auto& m = cow.AddComponent<WaypointMover>();
        m.waypointsHolder = path;
        m.loopingType = LoopType::PingPong;
        m.followingType = FollowType::SmoothFacing;
        m.movementSpeed = 0.7f;
        m.waypointActivationDistance = 0.4f;
        n.animals += 9;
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
            p.resume();
        }
    for (size_t i = 0; i < c.riceFields.size() && i < 3; ++i) {
        p.field(c.riceFields[i]);
        if (p.frameSpent()) {
            co_yield 0.9f;
            p.resume();
        }
    }
    p.roadworksSite();
    // The night's switch comes last, so that its first look at the clock sees every lamp.
    auto& night = life.AddComponent<LampuMalam>();
    night.lamps = std::move(p.lamps);
    night.glows.push_back({p.lampGlow, Color(3.f, 2.6f, 1.8f)});
    if (counts) *counts = p.n;
}

}  // namespace lj::content
