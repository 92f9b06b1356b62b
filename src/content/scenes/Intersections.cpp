#include "content/scenes/Intersections.h"

#include "content/scenes/Looks.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "world/Perempatan.h"

#include <string>

namespace lj::content {

using namespace world;

namespace {

constexpr float kPostHeight = 5.6f;
constexpr float kHeadHeight = 1.3f;  // a housing holding two lenses, red over green

GameObject& solid(Transform& parent, const char* name, const std::shared_ptr<Mesh>& mesh,
                  const std::shared_ptr<Material>& look, const Vector3& localPos, const Vector3& scale,
                  bool shadows = true) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().setLocalPosition(localPos);
    g.transform().setLocalScale(scale);
    g.AddComponent<MeshFilter>().sharedMesh = mesh;
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(look);
    r.castShadows = shadows;
    return g;
}

// A lamp housing on `parent` at `at` (local), lenses toward local +Z. The lit lenses go
// under `red` and `green`, which the lights switch; the dark lenses always show.
void lampHead(Transform& parent, const Vector3& at, Transform& red, Transform& green) {
    static const auto housing = paint("lampu_rumah", Color::Bytes(34, 36, 38), 0.4f);
    static const auto visor = paint("lampu_visor", Color::Bytes(22, 22, 24), 0.2f);
    static const auto darkRed = paint("lampu_merah_mati", Color::Bytes(70, 18, 16), 0.8f);
    static const auto darkGreen = paint("lampu_hijau_mati", Color::Bytes(14, 52, 30), 0.8f);
    static const auto litRed = glow("lampu_merah_nyala", Color(1.f, 0.12f, 0.08f), 3.f);
    static const auto litGreen = glow("lampu_hijau_nyala", Color(0.15f, 1.f, 0.45f), 3.f);
    solid(parent, "Rumah", unitBox(), housing, at, {0.56f, kHeadHeight, 0.34f});
    const float lens = 0.38f;
    for (int k = 0; k < 2; ++k) {
        const Vector3 c = at + Vector3(0.f, k == 0 ? 0.3f : -0.3f, 0.18f);
        solid(parent, "Kaca", unitSphere(), k == 0 ? darkRed : darkGreen, c, {lens, lens, 0.06f}, false);
        solid(parent, "Visor", unitBox(), visor, c + Vector3(0.f, 0.22f, 0.08f), {0.44f, 0.03f, 0.18f}, false);
        // The lit lens sits just in front of the dark one and hides it while on.
        Transform& owner = k == 0 ? red : green;
        // (`red` and `green` sit on `parent` with no offset of their own.)
        solid(owner, "Nyala", unitSphere(), k == 0 ? litRed : litGreen, c + Vector3(0.f, 0.f, 0.012f),
              {lens * 1.02f, lens * 1.02f, 0.07f}, false);
    }
}

struct Lamps {
    GameObject* red = nullptr;
    GameObject* green = nullptr;
    GameObject* marker = nullptr;
};

Lamps addApproach(Transform& junction, const Approach& a, int n) {
    static const auto metal = paint("tiang_lampu", Color::Bytes(92, 96, 100), 0.5f);
    static const auto stripe = paint("tiang_belang", Color::Bytes(230, 230, 222), 0.3f);
    const std::string num = std::to_string(n);
    Lamps out;

    // The pole stands at the kerb by the stop line; an arm reaches out over the
    // incoming lanes with the main head, and a second head on the post greets the
    // cars at the line.
    GameObject& pole = GameObject::Create("Tiang" + num, &junction);
    pole.transform().SetPositionAndRotation(a.pole, Quaternion::Euler(0.f, a.poleYaw, 0.f));
    Transform& pt = pole.transform();
    auto& post = solid(pt, "Tiang", unitCylinder(), metal, {0.f, kPostHeight * 0.5f, 0.f}, {0.2f, kPostHeight, 0.2f})
                     .AddComponent<CapsuleCollider>();
    post.height = 1.f;  // the unit cylinder's, scaled with it
    post.sharedMaterial = hardSolid();
    solid(pt, "Belang", unitCylinder(), stripe, {0.f, 0.6f, 0.f}, {0.22f, 0.5f, 0.22f});
    // Toward the road centre, in the pole's frame: the inner end of the stop line.
    Vector3 toRoad = pt.InverseTransformPoint(a.stopInner);
    toRoad.y = 0.f;
    const Vector3 side = toRoad.magnitude() > 0.1f ? toRoad.normalized() : Vector3(1.f, 0.f, 0.f);
    const float reach = Mathf::Clamp(a.halfWidth * 0.75f, 2.f, 6.f);
    const Vector3 armMid = side * (reach * 0.5f) + Vector3(0.f, kPostHeight - 0.2f, 0.f);
    GameObject& arm = solid(pt, "Lengan", unitBox(), metal, armMid, {0.12f, 0.12f, reach});
    arm.transform().setLocalRotation(Quaternion::LookRotation(side));

    GameObject& red = GameObject::Create("Merah" + num, &pt);
    GameObject& green = GameObject::Create("Hijau" + num, &pt);
    lampHead(pt, side * reach + Vector3(0.f, kPostHeight - 0.2f - kHeadHeight * 0.5f - 0.1f, 0.f), red.transform(),
             green.transform());
    lampHead(pt, side * 0.3f + Vector3(0.f, 3.f, 0.f), red.transform(), green.transform());
    out.red = &red;
    out.green = &green;

    // The stop marker: what traffic reads as a red light. Never drawn, casts nothing.
    GameObject& marker = GameObject::Create("Lampu" + num, &junction);
    marker.setTag("LampuMerah");
    marker.setLayer(kStopMarkerLayer);
    const Vector3 c = a.stopCentre();
    marker.transform().SetPositionAndRotation(c + Vector3(0.f, (kMarkerBottom + kMarkerTop) * 0.5f, 0.f),
                                              Quaternion::Euler(0.f, a.direction, 0.f));
    auto& box = marker.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {a.stopWidth() + 0.3f, kMarkerTop - kMarkerBottom, 1.f};
    out.marker = &marker;
    return out;
}

}  // namespace

std::vector<Perempatan*> addIntersections(Transform& parent, const Chunk& chunk) {
    std::vector<Perempatan*> out;
    const std::vector<Intersection> junctions = intersectionsOf(chunk);
    if (junctions.empty()) return out;
    GameObject& group = GameObject::Create("Perempatan", &parent);
    for (const Intersection& x : junctions) {
        GameObject& j = GameObject::Create("Perempatan " + x.id, &group.transform());
        j.transform().setPosition(x.centre);
        Lamps l[4];
        for (int i = 0; i < 4; ++i) l[i] = addApproach(j.transform(), x.approaches[static_cast<size_t>(i)], i + 1);
        auto& p = j.AddComponent<Perempatan>();
        p.Lampu1 = *l[0].marker, p.Merah1 = *l[0].red, p.Hijau1 = *l[0].green;
        p.Lampu2 = *l[1].marker, p.Merah2 = *l[1].red, p.Hijau2 = *l[1].green;
        p.Lampu3 = *l[2].marker, p.Merah3 = *l[2].red, p.Hijau3 = *l[2].green;
        p.Lampu4 = *l[3].marker, p.Merah4 = *l[3].red, p.Hijau4 = *l[3].green;
        out.push_back(&p);
    }
    return out;
}

}  // namespace lj::content
