// The river crossing east of Cirebon and the harbour at Banyuwangi: the shut bridge with
// its barriers and sign, the quays on both banks, the ferries that carry the buses across
// (their ramps, triggers and paths), the river's water volume, and the moored ferry of the
// harbour.
#include "content/scenes/Looks.h"
#include "content/scenes/RouteLife.h"
#include "content/world/River.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "trip/KapalWalk.h"
#include "world/Waypoint.h"
#include "world/WaypointMover.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace lj::content {

using namespace world;

namespace {

constexpr float kRampTime = 3.f;      // s to lower or raise a ramp
constexpr float kFerrySpeed = 3.f;    // m/s across the river
constexpr float kBerthWait = 3.5f;    // s at the quay while the bow ramp comes down
constexpr float kFreeboard = 7.f;     // the hull's depth under the deck (m)

BoxCollider& solid(GameObject& g, const Vector3& centre, const Vector3& size, bool ground = false) {
    auto& b = g.AddComponent<BoxCollider>();
    b.center = centre;
    b.size = size;
    b.sharedMaterial = ground ? hardGround() : hardSolid();
    return b;
}

GameObject& trigger(Transform& parent, const char* name, const char* tag, const Vector3& at, const Vector3& size) {
    GameObject& g = GameObject::Create(name, &parent);
    g.setTag(tag);
    g.setLayer(Layers::IgnoreRaycast);
    g.transform().setLocalPosition(at);
    auto& b = g.AddComponent<BoxCollider>();
    b.isTrigger = true;
    b.size = size;
    return g;
}

// The angle about x that lays a ramp standing up at its hinge flat towards local -z
// (the stern) or +z (the bow).
float layFlat(bool bow) {
    const Vector3 turned = Quaternion::Euler(90.f, 0.f, 0.f) * Vector3::up();
    const bool towardsPlusZ = turned.z > 0.f;
    return towardsPlusZ == bow ? 90.f : -90.f;
}

// A ramp on its hinge at deck height: upright it closes the deck's end, lowered it lies on
// the quay. The animator's states: "Tertutup" (still, up), "Buka", "Tutup".
GameObject& ramp(Transform& parent, const char* name, float z, float width, bool bow, const std::shared_ptr<Material>& m) {
    GameObject& pivot = GameObject::Create(name, &parent);
    pivot.transform().setLocalPosition({0.f, 0.f, z});
    const float open = layFlat(bow);
    box(pivot.transform(), "Daun rampa", {0.f, 2.25f, 0.f}, {width, 4.5f, 0.25f}, m);
    // The shape on an unscaled child, so it keeps its size.
    solid(GameObject::Create("Padat rampa", &pivot.transform()), {0.f, 2.25f, 0.f}, {width, 4.5f, 0.25f}, true);
    auto states = std::make_shared<AnimatorController>("Rampa");
    states->AddState("Tertutup", AnimationClip::Hold("Tertutup", "", AnimProperty::RotationX, 0.f));
    states->AddState("Buka", AnimationClip::Move("Buka", "", AnimProperty::RotationX, 0.f, open, kRampTime));
    states->AddState("Tutup", AnimationClip::Move("Tutup", "", AnimProperty::RotationX, open, 0.f, kRampTime));
    states->defaultState = "Tertutup";
    pivot.AddComponent<Animator>().runtimeAnimatorController = states;
    return pivot;
}

GameObject& label(Transform& parent, const std::string& text, const Vector3& at, float yaw, float height, const Color& c) {
    GameObject& g = GameObject::Create("Tulisan " + text, &parent);
    g.transform().setLocalPosition(at);
    g.transform().setLocalEulerAngles({0.f, yaw, 0.f});
    auto& t = g.AddComponent<TextMesh>();
    t.text = text;
    t.anchor = TextAnchor::MiddleCenter;
    t.alignment = TextAlignment::Center;
    t.color = c;
    t.characterSize = height;
    t.castShadows = false;
    return g;
}

// The ship itself, deck top at the object's origin, bow along +z: hull, bulwarks, the
// bridge on its pillars high enough for a double-decker, the funnel, the name on both sides.
void ferryBody(Transform& f, float length, float beam, const std::string& name) {
    auto white = paint("Lambung kapal", Color(0.93f, 0.93f, 0.95f), 0.4f);
    auto blue = paint("Garis kapal", Color(0.1f, 0.25f, 0.6f), 0.4f);
    auto red = paint("Lunas kapal", Color(0.6f, 0.12f, 0.1f), 0.3f);
    auto deck = paint("Geladak", Color(0.33f, 0.35f, 0.36f), 0.1f);
    auto glass = paint("Kaca anjungan", Color(0.08f, 0.12f, 0.16f), 0.9f);
    auto orange = paint("Cerobong", Color(0.9f, 0.45f, 0.1f), 0.4f);
    box(f, "Lambung", {0.f, -kFreeboard * 0.5f - 0.05f, 0.f}, {beam, kFreeboard, length}, white);
    box(f, "Garis", {0.f, -1.2f, 0.f}, {beam + 0.04f, 0.6f, length + 0.04f}, blue, false);
    box(f, "Lunas", {0.f, -kFreeboard + 0.8f, 0.f}, {beam + 0.03f, 1.6f, length + 0.03f}, red, false);
    box(f, "Geladak", {0.f, -0.04f, 0.f}, {beam - 0.8f, 0.1f, length - 0.1f}, deck, false);
    GameObject& floor = GameObject::Create("Lantai geladak", &f);
    solid(floor, {0.f, -0.25f, 0.f}, {beam, 0.5f, length}, true);
    for (float side : {-1.f, 1.f}) {
        box(f, "Pagar", {side * (beam * 0.5f - 0.2f), 0.7f, 0.f}, {0.4f, 1.4f, length}, white);
        solid(GameObject::Create("Padat pagar", &f), {side * (beam * 0.5f - 0.2f), 0.7f, 0.f}, {0.4f, 1.4f, length});
        // The bridge's pillars stand in the bulwarks, clear of the lane.
        for (float z : {-2.5f, 2.5f}) box(f, "Tiang anjungan", {side * (beam * 0.5f - 0.3f), 3.2f, z}, {0.4f, 5.f, 0.4f}, white);
        label(f, name, {side * (beam * 0.5f + 0.05f), -2.6f, 0.f}, side > 0.f ? -90.f : 90.f, 1.2f, Color(0.1f, 0.2f, 0.5f));
    }
    box(f, "Lambung bawah", {0.f, -kFreeboard + 2.2f, 0.f}, {beam + 0.02f, 2.f, length + 0.02f}, blue, false);
    box(f, "Anjungan", {0.f, 6.8f, 0.f}, {beam, 2.4f, 6.f}, white);
    box(f, "Jendela anjungan", {0.f, 7.1f, 0.f}, {beam + 0.04f, 0.9f, 6.04f}, glass, false);
    // The passengers' cabin along one side, with its windows and life rings.
    const float cabinX = beam * 0.5f + 1.1f;
    box(f, "Kabin", {cabinX, 1.2f, -length * 0.1f}, {2.2f, 2.4f, length * 0.6f}, white);
    box(f, "Jendela kabin", {cabinX + 0.02f, 1.5f, -length * 0.1f}, {2.2f, 0.8f, length * 0.56f}, glass, false);
    box(f, "Lambung kabin", {cabinX, -kFreeboard * 0.5f + 1.f, -length * 0.1f}, {2.2f, kFreeboard - 2.f, length * 0.6f}, white);
    auto ring = paint("Pelampung", Color(0.95f, 0.35f, 0.1f), 0.4f);
    for (float z : {-length * 0.3f, length * 0.1f})
        box(f, "Pelampung", {cabinX + 1.15f, 0.1f, z}, {0.1f, 0.7f, 0.7f}, ring, false);
    GameObject& funnel = GameObject::Create("Cerobong", &f);
    funnel.transform().setLocalPosition({beam * 0.3f, 8.9f, -1.5f});
    funnel.transform().setLocalScale({1.2f, 2.f, 1.2f});
    funnel.AddComponent<MeshFilter>().sharedMesh = unitCylinder();
    funnel.AddComponent<MeshRenderer>().setSharedMaterial(orange);
}

Vector3 vec3Of(const nlohmann::json& j, const Vector3& fallback) {
    if (!j.is_array() || j.size() != 3) return fallback;
    for (const auto& v : j)
        if (!v.is_number() || !std::isfinite(v.get<float>())) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// A ferry that carries the vehicle across: see RouteLife.h for its children.
void ferry(Transform& root, const Placement& p) {
    const float length = std::clamp(p.extra.value("length", 30.f), 16.f, 60.f);
    const float beam = std::clamp(p.extra.value("beam", 11.f), 6.f, 20.f);
    const Vector3 from = p.pose.position;
    Vector3 to = vec3Of(p.extra.value("to", nlohmann::json()), from);
    if ((to - from).magnitude() < 1.f) {
        Debug::LogWarning("Ferry {}: no far quay to sail to; it stays at its own", p.id);
        to = from;
    }
    auto steel = paint("Rampa", Color(0.45f, 0.47f, 0.5f), 0.3f);
    GameObject& f = GameObject::Create("Kapal " + p.id, &root);
    f.transform().SetPositionAndRotation(from, p.pose.rotation());
    Transform& t = f.transform();
    ferryBody(t, length, beam, p.extra.value("name", std::string("KMP")));
    // The stern's door: its trigger on the quay, where the vehicle waits, and the ramp.
    GameObject& assembly = GameObject::Create("Pintu", &t);
    trigger(assembly.transform(), "Pintu trigger", "PintuKapal", {0.f, 2.f, -length * 0.5f - 9.f}, {8.f, 4.f, 4.f});
    ramp(assembly.transform(), "Pintu belakang", -length * 0.5f, beam - 1.6f, false, steel);
    // Once aboard the door shuts behind; at the front of the deck the go button shows.
    trigger(t, "Hambatan", "Hambatan", {0.f, 2.f, length * 0.5f - 9.f}, {beam - 1.f, 4.f, 1.f});
    trigger(t, "Berangkat", "Kapal", {0.f, 2.f, length * 0.5f - 4.5f}, {beam - 1.f, 4.f, 3.f});
    GameObject& bow = ramp(t, "Pintu depan", length * 0.5f, beam - 1.6f, true, steel);
    f.AddComponent<RampaKapal>().rampa = bow.GetComponent<Animator>();
    f.AddComponent<KapalWalk>();
    // The way across, laid in the chunk: at the far quay the bow ramp comes down, then the
    // vehicle is let go.
    GameObject& pathObj = GameObject::Create("Lintasan " + p.id, &root);
    auto& path = pathObj.AddComponent<WaypointsHolder>();
    Vector3 ahead = to - from;
    ahead.y = 0.f;
    ahead = ahead.magnitude() > 0.01f ? ahead.normalized() : p.pose.forward();
    path.CreateWaypoint((from + to) * 0.5f, "Tengah");
    Waypoint& berth = path.CreateWaypoint(to, "Sandar");
    berth.callFunction = "BukaRampa";
    berth.delay = kBerthWait;
    path.CreateWaypoint(to + ahead * 0.3f, "Turun").callFunction = "Hilang";
    auto& mover = f.AddComponent<WaypointMover>();
    mover.waypointsHolder = &path;
    mover.loopingType = LoopType::Once;
    mover.movementSpeed = kFerrySpeed;
    mover.waypointActivationDistance = 0.15f;
    mover.setEnabled(false);
}

// The shut bridge, its quays and the river's water volume.
void river(Transform& root, const River& r, float seaLevel) {
    GameObject& g = GameObject::Create("Sungai " + r.id, &root);
    const float yaw = yawOf(r.along);
    g.transform().SetPositionAndRotation(r.centre, Quaternion::Euler(0.f, yaw, 0.f));
    Transform& t = g.transform();  // local z across the river (a), local x to the right (-l)
    const float deck = 0.f, bed = seaLevel - r.bedDepth - r.centre.y;
    auto concrete = paint("Beton", Color(0.62f, 0.61f, 0.58f), 0.1f);
    auto railPaint = paint("Pagar jembatan", Color(0.85f, 0.85f, 0.82f), 0.3f);
    auto red = paint("Palang merah", Color(0.85f, 0.1f, 0.1f), 0.4f);
    auto white = paint("Palang putih", Color(0.95f, 0.95f, 0.95f), 0.4f);
    auto board = paint("Papan peringatan", Color(0.95f, 0.75f, 0.1f), 0.3f);
    auto cone = paint("Kerucut", Color(1.f, 0.45f, 0.05f), 0.4f);
    const float span = r.halfWidth + r.bank;
    const float hw = r.roadHalfWidth;
    // The bridge: its beam under the asphalt (on into the banks, under the ground's last
    // sloping cell), the piers in the water, the railings.
    box(t, "Gelagar", {0.f, deck - 0.8f, 0.f}, {2.f * hw + 0.6f, 1.4f, 2.f * (span + 16.f)}, concrete);
    for (float a = -r.halfWidth + 10.f; a <= r.halfWidth - 10.f + 0.1f; a += 20.f)
        for (float x : {-hw * 0.6f, hw * 0.6f})
            box(t, "Pilar", {x, (bed + deck - 1.5f) * 0.5f, a}, {1.4f, deck - 1.5f - bed, 1.4f}, concrete);
    for (float side : {-1.f, 1.f}) {
        box(t, "Pagar jembatan", {side * (hw + 0.15f), 0.5f, 0.f}, {0.3f, 1.f, 2.f * span}, railPaint);
        solid(GameObject::Create("Padat pagar", &t), {side * (hw + 0.15f), 0.5f, 0.f}, {0.3f, 1.f, 2.f * span});
    }
    // The barriers at both ends, the sign over them facing the traffic that comes, cones.
    for (float end : {-1.f, 1.f}) {
        const float a = end * (span + 4.f);
        GameObject& bar = GameObject::Create("Penghalang", &t);
        bar.transform().setLocalPosition({0.f, 0.f, a});
        for (int i = 0; i < 8; ++i) {
            const float x = -hw + (static_cast<float>(i) + 0.5f) * (2.f * hw / 8.f);
            box(bar.transform(), "Palang", {x, 0.9f, 0.f}, {2.f * hw / 8.f, 0.5f, 0.3f}, i % 2 ? white : red);
        }
        for (float x : {-hw + 0.3f, 0.f, hw - 0.3f}) box(bar.transform(), "Kaki", {x, 0.35f, 0.f}, {0.2f, 0.7f, 0.6f}, white);
        solid(bar, {0.f, 0.8f, 0.f}, {2.f * hw, 1.6f, 0.6f});
        // The board faces the way the traffic comes from: away from the river.
        for (float x : {-3.5f, 3.5f}) box(bar.transform(), "Tiang papan", {x, 1.9f, 0.f}, {0.15f, 1.6f, 0.15f}, white);
        box(bar.transform(), "Papan", {0.f, 3.1f, 0.f}, {9.f, 1.4f, 0.12f}, board);
        label(bar.transform(), r.text, {0.f, 3.1f, end * 0.08f}, end > 0.f ? 0.f : 180.f, 0.9f, Color(0.05f, 0.05f, 0.05f));
        for (int i = 0; i < 6; ++i) {
            const float x = -hw + 1.f + static_cast<float>(i) * (2.f * hw - 2.f) / 5.f;
            GameObject& k = GameObject::Create("Kerucut", &bar.transform());
            k.transform().setLocalPosition({x, 0.35f, end * 6.f});
            k.transform().setLocalScale({0.4f, 0.7f, 0.4f});
            k.AddComponent<MeshFilter>().sharedMesh = unitCylinder();
            k.AddComponent<MeshRenderer>().setSharedMaterial(cone);
        }
    }
    // A quay on each bank for each ferry's lane, level with the ferry's deck.
    const float quayWide = r.beam + 6.f;
    for (float l : {r.ferrySide, -r.ferrySide})
        for (float end : {-1.f, 1.f}) {
            const float a = end * (r.berth + r.quayDepth * 0.5f);
            const float height = deck - bed + 1.f;
            box(t, "Dermaga", {-l, deck - height * 0.5f, a}, {quayWide, height, r.quayDepth}, concrete);
            solid(GameObject::Create("Padat dermaga", &t), {-l, deck - height * 0.5f, a}, {quayWide, height, r.quayDepth}, true);
            for (float x : {-quayWide * 0.5f + 0.5f, quayWide * 0.5f - 0.5f})
                box(t, "Bolder", {-l + x, deck + 0.3f, end * (r.berth + 1.f)}, {0.4f, 0.6f, 0.4f}, railPaint);
        }
    // The river's water: a vehicle that ends up in it is in the sea.
    GameObject& laut = GameObject::Create("Laut", &t);
    laut.setTag("Laut");
    laut.setLayer(Layers::IgnoreRaycast);
    const float mid = (r.back + r.ahead) * 0.5f;
    laut.transform().setLocalPosition({-mid, seaLevel - 7.f - r.centre.y, 0.f});
    auto& water = laut.AddComponent<BoxCollider>();
    water.isTrigger = true;
    water.size = {r.ahead - r.back, 16.f, 2.f * r.halfWidth};
}

// A harbour: a pier out into the sea and a big ferry moored at its end.
void harbour(Transform& root, const Placement& p, float seaLevel) {
    const float pier = std::clamp(p.extra.value("pier", 160.f), 20.f, 400.f);
    const float length = std::clamp(p.extra.value("length", 60.f), 20.f, 120.f);
    const float beam = std::clamp(p.extra.value("beam", 16.f), 6.f, 30.f);
    GameObject& g = GameObject::Create("Pelabuhan " + p.id, &root);
    g.transform().SetPositionAndRotation({p.pose.position.x, seaLevel, p.pose.position.z}, p.pose.rotation());
    Transform& t = g.transform();
    auto concrete = paint("Beton", Color(0.62f, 0.61f, 0.58f), 0.1f);
    box(t, "Dermaga", {0.f, 2.f, pier * 0.5f}, {10.f, 1.f, pier}, concrete);
    for (float z = 10.f; z < pier; z += 15.f)
        for (float x : {-4.f, 4.f}) box(t, "Tiang dermaga", {x, -1.f, z}, {0.8f, 6.f, 0.8f}, concrete);
    GameObject& ship = GameObject::Create("Kapal " + p.extra.value("name", std::string("KMP")), &t);
    ship.transform().setLocalPosition({5.f + beam * 0.5f + 1.f, 3.f, pier - length * 0.5f - 5.f});
    ferryBody(ship.transform(), length, beam, p.extra.value("name", std::string("KMP")));
    auto steel = paint("Rampa", Color(0.45f, 0.47f, 0.5f), 0.3f);
    ramp(ship.transform(), "Pintu belakang", -length * 0.5f, beam - 1.6f, false, steel);
    ramp(ship.transform(), "Pintu depan", length * 0.5f, beam - 1.6f, true, steel);
}

}  // namespace

void addFerries(Transform& root, const Chunk& c) {
    for (const River& r : riversOf(c)) river(root, r, c.terrain.seaLevel);
    for (const Placement& p : c.ferries) {
        if (p.kind == "kapal") ferry(root, p);
        else if (p.kind == "pelabuhan") harbour(root, p, c.terrain.seaLevel);
    }
}

}  // namespace lj::content
