// Railway crossings: a track across the road, two barriers, the bell, and a train that
// runs while the barriers are down.
#include "content/audio/Sounds.h"
#include "content/scenes/Looks.h"
#include "content/scenes/RouteLife.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/render/Renderer.h"
#include "vehicle/Flashers.h"
#include "world/Waypoint.h"
#include "world/WaypointMover.h"

#include <algorithm>
#include <memory>
#include <string>

namespace lj::content {

using namespace world;

namespace {

constexpr float kMarkerOut = 70.f;  // markers this far before the track on each side: time to stop (m)
constexpr float kTrainRun = 120.f;  // the train runs this far each way from the road (m)
constexpr float kBarrierTime = 3.f;  // seconds to lower or raise an arm
constexpr float kLampGap = 0.25f;    // each lamp this far either side of its post (m)
constexpr float kLampBlink = 0.5f;   // seconds each lamp of a pair stays lit

GameObject& piece(Transform& parent, const char* name, const std::shared_ptr<Mesh>& mesh, const Vector3& at,
                  const Vector3& size, const std::shared_ptr<Material>& m, bool shadows = true) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().setLocalPosition(at);
    g.transform().setLocalScale(size);
    g.AddComponent<MeshFilter>().sharedMesh = mesh;
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(m);
    r.castShadows = shadows;
    return g;
}

GameObject& marker(Transform& parent, const char* tag, float z, float across) {
    GameObject& g = GameObject::Create(tag, &parent);
    g.setTag(tag);
    g.setLayer(Layers::IgnoreRaycast);
    g.transform().setLocalPosition({0.f, 2.f, z});
    auto& b = g.AddComponent<BoxCollider>();
    b.isTrigger = true;
    b.size = {across, 4.f, 3.f};
    return g;
}

// An arm that swings about its pivot's z axis between `up` (open) and level (closed).
std::shared_ptr<AnimatorController> barrierStates(float up) {
    auto c = std::make_shared<AnimatorController>("Palang");
    c->AddState("Terbuka", AnimationClip::Hold("Terbuka", "", AnimProperty::RotationZ, up));
    c->AddState("KAclose", AnimationClip::Move("KAclose", "", AnimProperty::RotationZ, up, 0.f, kBarrierTime));
    c->AddState("KAopen", AnimationClip::Move("KAopen", "", AnimProperty::RotationZ, 0.f, up, kBarrierTime));
    c->defaultState = "Terbuka";
    return c;
}

GameObject& barrier(Transform& parent, const char* name, float side, float hw, float z, bool bell) {
    auto white = paint("Palang putih", Color(0.95f, 0.95f, 0.95f), 0.4f);
    auto red = paint("Palang merah", Color(0.85f, 0.1f, 0.1f), 0.4f);
    // side -1: the arm's pivot stands left of the road and reaches right across it.
    GameObject& pivot = GameObject::Create(name, &parent);
    pivot.transform().setLocalPosition({side * (hw + 0.7f), 1.1f, z});
    const float reach = hw + 0.4f;
    for (int i = 0; i < 6; ++i) {
        const float a = (static_cast<float>(i) + 0.5f) * reach / 6.f;
        piece(pivot.transform(), "Lengan", unitBox(), {-side * a, 0.f, 0.f}, {reach / 6.f, 0.12f, 0.08f}, i % 2 ? white : red);
    }
    const float up = side < 0.f ? 90.f : -90.f;
    auto& anim = pivot.AddComponent<Animator>();
    anim.runtimeAnimatorController = barrierStates(up);
    pivot.transform().setLocalEulerAngles({0.f, 0.f, up});
    if (bell) {
        auto& src = pivot.AddComponent<AudioSource>();
        src.clip = Sounds::get("crossing_bell");
        src.loop = true;
        src.playOnAwake = false;
        src.spatialBlend = 1.f;
        src.minDistance = 8.f;
    }
    return pivot;
}

void train(Transform& sensor) {
    auto loco = paint("Lokomotif", Color(0.85f, 0.45f, 0.1f), 0.5f);
    auto coach = paint("Gerbong", Color(0.85f, 0.85f, 0.85f), 0.5f);
    auto stripe = paint("Garis gerbong", Color(0.1f, 0.3f, 0.7f), 0.5f);
    auto glass = paint("Kaca kereta", Color(0.08f, 0.1f, 0.14f), 0.9f);
    GameObject& t = GameObject::Create("Kereta", &sensor);
    // Along the track (x), a locomotive and three coaches.
    for (int i = 0; i < 4; ++i) {
        const float x = -static_cast<float>(i) * 21.f;
        piece(t.transform(), i == 0 ? "Lokomotif" : "Gerbong", unitBox(), {x, 2.3f, 0.f}, {20.f, 3.4f, 2.9f}, i == 0 ? loco : coach);
        piece(t.transform(), "Garis", unitBox(), {x, 1.4f, 0.f}, {20.02f, 0.3f, 2.92f}, stripe, false);
        piece(t.transform(), "Jendela", unitBox(), {x, 2.9f, 0.f}, {i == 0 ? 4.f : 18.f, 0.8f, 2.94f}, glass, false);
    }
    auto& pathObj = GameObject::Create("Jalur kereta", &sensor);
    auto& path = pathObj.AddComponent<WaypointsHolder>();
    path.CreateWaypoint(sensor.TransformPoint({-kTrainRun, 0.f, 0.f}), "Barat");
    path.CreateWaypoint(sensor.TransformPoint({kTrainRun + 84.f, 0.f, 0.f}), "Timur");
    auto& m = t.AddComponent<WaypointMover>();
    m.waypointsHolder = &path;
    // One run through each time the crossing shuts (the follower starts when it does).
    m.loopingType = LoopType::Once;
    m.MoveOnWayImmediately = true;
    m.movementSpeed = 25.f;
    m.waypointActivationDistance = 2.f;
}

void track(Transform& parent, float hw) {
    // The posts the arms hang on, and the lamps' posts.
    auto post = paint("Tiang palang", Color(0.3f, 0.3f, 0.32f), 0.5f);
    for (float side : {-1.f, 1.f}) {
        piece(parent, "Tiang", unitBox(), {side * (hw + 0.7f), 0.6f, side * 4.f}, {0.3f, 1.2f, 0.3f}, post);
        piece(parent, "Tiang lampu", unitCylinder(), {side * (hw + 0.7f), 1.1f, side * 4.4f}, {0.1f, 2.2f, 0.1f}, post);
    }
    // The warning lamps' dark heads on their arm, seen while the crossing is open; the lit
    // faces sit over them while it is shut.
    auto head = paint("Kepala lampu", Color(0.12f, 0.1f, 0.1f), 0.6f);
    for (float side : {-1.f, 1.f}) {
        const float x = side * (hw + 0.7f);
        piece(parent, "Lengan lampu", unitBox(), {x, 2.3f, side * 4.4f}, {2.f * kLampGap + 0.3f, 0.08f, 0.08f}, post);
        for (float d : {-kLampGap, kLampGap})
            piece(parent, "Kepala lampu", unitSphere(), {x + d, 2.3f, side * 4.4f}, {0.28f, 0.28f, 0.28f}, head);
    }
    auto rail = paint("Rel", Color(0.55f, 0.55f, 0.58f), 0.8f);
    auto sleeper = paint("Bantalan", Color(0.35f, 0.3f, 0.25f), 0.1f);
    auto ballast = paint("Kerikil", Color(0.45f, 0.42f, 0.4f), 0.05f);
    auto plank = paint("Papan perlintasan", Color(0.2f, 0.2f, 0.2f), 0.1f);
    GameObject& g = GameObject::Create("Rel", &parent);
    const float len = 2.f * kTrainRun + 100.f;
    piece(g.transform(), "Kerikil", unitBox(), {0.f, 0.02f, 0.f}, {len, 0.2f, 3.2f}, ballast, false);
    for (float z : {-0.72f, 0.72f}) piece(g.transform(), "Rel", unitBox(), {0.f, 0.2f, z}, {len, 0.14f, 0.08f}, rail, false);
    // Sleepers near the road, where they are seen; the plank where the road crosses.
    for (float x = hw + 1.f; x < 60.f; x += 1.2f)
        for (float s : {-1.f, 1.f}) piece(g.transform(), "Bantalan", unitBox(), {s * x, 0.1f, 0.f}, {0.25f, 0.12f, 2.4f}, sleeper, false);
    piece(g.transform(), "Papan", unitBox(), {0.f, 0.12f, 0.f}, {2.f * hw, 0.16f, 2.6f}, plank, false);
}

}  // namespace

void addCrossings(Transform& root, const Chunk& c) {
    for (const Placement& p : c.crossings) {
        float hw = 5.f;
        if (auto it = p.extra.find("halfWidth"); it != p.extra.end() && it->is_number()) hw = std::clamp(it->get<float>(), 2.f, 15.f);
        GameObject& x = GameObject::Create("Perlintasan " + p.id, &root);
        x.transform().SetPositionAndRotation(p.pose.position, p.pose.rotation());
        Transform& t = x.transform();
        marker(t, "KAclose", -kMarkerOut, 2.f * hw + 4.f);
        barrier(t, "Palang1", -1.f, hw, -4.f, true);
        barrier(t, "Palang2", 1.f, hw, 4.f, false);
        GameObject& sensor = GameObject::Create("Sensor", &t);
        // While the crossing is shut its lamps flash red, the two of each post in turn, and
        // traffic stops at the red light. The two halves start together and switch at the
        // same period, so one is lit while the other is dark.
        auto lamp = glow("Lampu perlintasan", Color(1.f, 0.1f, 0.05f), 2.f);
        GameObject& kiri = GameObject::Create("Lampu kiri", &sensor.transform());
        GameObject& kanan = GameObject::Create("Lampu kanan", &sensor.transform());
        kanan.SetActive(false);
        for (float side : {-1.f, 1.f}) {
            const float px = side * (hw + 0.7f);
            piece(kiri.transform(), "Lampu", unitSphere(), {px - kLampGap, 2.3f, side * 4.4f}, {0.3f, 0.3f, 0.3f}, lamp, false);
            piece(kanan.transform(), "Lampu", unitSphere(), {px + kLampGap, 2.3f, side * 4.4f}, {0.3f, 0.3f, 0.3f}, lamp, false);
        }
        for (GameObject* half : {&kiri, &kanan}) {
            auto& f = sensor.AddComponent<LampuStrobo>();
            f.interval = kLampBlink;
            f.flashing_Label = *half;
        }
        for (float side : {-1.f, 1.f}) {
            GameObject& red = GameObject::Create("LampuMerah", &sensor.transform());
            red.setTag("LampuMerah");
            red.setLayer(Layers::IgnoreRaycast);
            red.transform().setLocalPosition({side * hw * 0.5f, 1.f, side * 9.f});
            auto& b = red.AddComponent<BoxCollider>();
            b.isTrigger = true;
            b.size = {hw, 2.f, 2.f};
        }
        train(sensor.transform());
        sensor.SetActive(false);
        marker(t, "KAopen", kMarkerOut, 2.f * hw + 4.f);
        track(t, hw);
    }
}

}  // namespace lj::content
