// Bus stops and cargo points along the roads.
#include "content/audio/Sounds.h"
#include "content/scenes/Looks.h"
#include "content/scenes/People.h"
#include "content/scenes/RouteLife.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "trip/PenumpangMover.h"
#include "vehicle/Tulisan.h"
#include "world/WaypointMover.h"

#include <algorithm>
#include <string>

namespace lj::content {

using namespace world;

namespace {

constexpr int kMaxWaiting = 8;  // one seat path each, in seat order

// The meshes are one unit in size, so the scale is the size in metres. Hang nothing under a part:
// its children would be stretched by the same scale. That is why signs and groups get unscaled
// parents.
GameObject& part(Transform& parent, const char* name, const std::shared_ptr<Mesh>& mesh, const Vector3& at,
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

GameObject& words(Transform& parent, const std::string& text, const Vector3& at, float size, const Color& c, float yaw) {
    GameObject& g = GameObject::Create("Tulisan", &parent);
    g.transform().setLocalPosition(at);
    g.transform().setLocalRotation(Quaternion::Euler(0.f, yaw, 0.f));
    auto& t = g.AddComponent<TextMesh>();
    t.text = text;
    t.anchor = TextAnchor::MiddleCenter;
    t.alignment = TextAlignment::Center;
    t.color = c;
    t.characterSize = size;
    t.castShadows = false;
    return g;
}

// The trigger the bus stands in, on the layer casts skip.
GameObject& zone(Transform& parent, const char* tag, const Vector3& size) {
    GameObject& g = GameObject::Create("Tanda", &parent);
    g.setTag(tag);
    g.setLayer(Layers::IgnoreRaycast);
    // Lifted by half its height so that the box stands on the ground: a height of 4 puts the
    // centre at 2 and covers 0 to 4.
    g.transform().setLocalPosition({0.f, size.y * 0.5f, 0.f});
    auto& b = g.AddComponent<BoxCollider>();
    b.isTrigger = true;
    b.size = size;
    return g;
}

// A missing key and a value of another type, such as the text "4", both give the fallback. The
// range is not checked here; callers clamp where it matters.
float number(const Placement& p, const char* key, float fallback) {
    auto it = p.extra.find(key);
    return it != p.extra.end() && it->is_number() ? it->get<float>() : fallback;
}

// One bad axis drops the whole size, not just that axis: {10, 0, 20} becomes {8, 4, 16}.
Vector3 zoneSize(const Placement& p) {
    return p.size.x > 0.f && p.size.y > 0.f && p.size.z > 0.f ? p.size : Vector3(8.f, 4.f, 16.f);
}

// The shelter on the kerb at the left of the bus (x < 0), open toward the road.
void shelter(Transform& parent, float kerb, const std::string& town) {
    auto roof = paint("Atap halte", Color(0.15f, 0.35f, 0.6f), 0.4f);
    auto post = paint("Tiang halte", Color(0.75f, 0.75f, 0.78f), 0.6f);
    auto bench = paint("Bangku halte", Color(0.55f, 0.35f, 0.2f), 0.2f);
    auto slab = paint("Lantai halte", Color(0.6f, 0.6f, 0.58f), 0.1f);
    GameObject& g = GameObject::Create("Bangunan", &parent);
    // The shelter's centre line. With a kerb of 4 it is at -5.6, and the 3 wide floor runs from
    // -7.1 to -4.1, just behind the kerb.
    const float x = -(kerb + 1.6f);
    // Its top is at 0.2, the height at which addStops places the waiting people; change both
    // together.
    part(g.transform(), "Lantai", unitBox(), {x, 0.1f, 0.f}, {3.f, 0.2f, 7.f}, slab, false);
    // One box round the posts, the glass and the roof: the bus stops against the shelter.
    GameObject& body = GameObject::Create("Padat", &g.transform());
    body.transform().setLocalPosition({x, 1.4f, 0.f});
    auto& walls = body.AddComponent<BoxCollider>();
    // Half the width is 1.6, the same as the offset in x, so the road side of the box lies exactly
    // on the kerb line and does not reach into the lane.
    walls.size = {3.2f, 2.8f, 7.4f};
    walls.sharedMaterial = hardSolid();
    // The posts run from 0.1 to 2.6, ending inside the floor slab and just inside the roof, so no
    // gap shows at either end.
    for (float z : {-3.f, 3.f})
        for (float dx : {-1.2f, 1.2f}) part(g.transform(), "Tiang", unitCylinder(), {x + dx, 1.35f, z}, {0.1f, 2.5f, 0.1f}, post);
    part(g.transform(), "Atap", unitBox(), {x, 2.65f, 0.f}, {3.2f, 0.12f, 7.4f}, roof);
    part(g.transform(), "Dinding", unitBox(), {x - 1.25f, 1.35f, 0.f}, {0.06f, 2.3f, 6.f}, paint("Kaca halte", Color(0.6f, 0.75f, 0.8f, 0.6f), 0.8f));
    part(g.transform(), "Bangku", unitBox(), {x - 0.8f, 0.55f, 0.f}, {0.5f, 0.08f, 5.f}, bench);
    // The sign at the front end, facing the buses that come.
    auto& signPost = part(g.transform(), "Tiang rambu", unitCylinder(), {-kerb - 0.3f, 1.4f, 4.5f}, {0.08f, 2.8f, 0.08f}, post)
                         .AddComponent<CapsuleCollider>();
    signPost.height = 1.f;  // the unit cylinder's, scaled with it
    signPost.sharedMaterial = hardSolid();
    part(g.transform(), "Rambu", unitBox(), {-kerb - 0.3f, 2.6f, 4.5f}, {0.9f, 0.6f, 0.05f}, roof);
    // The board is 0.05 thick, so its near face is at 4.475; the words float 0.005 before it, or
    // the two surfaces would flicker.
    words(g.transform(), "HALTE", {-kerb - 0.3f, 2.66f, 4.47f}, 0.11f, Color::white(), 0.f);
    words(g.transform(), "BUS", {-kerb - 0.3f, 2.46f, 4.47f}, 0.07f, Color::white(), 0.f);
    // The name board under the roof is named after its stop and shows that name.
    if (!town.empty()) {
        GameObject& board = GameObject::Create("Halte " + town, &g.transform());
        words(board.transform(), "", {x, 2.4f, -3.72f}, 0.07f, Color::white(), 0.f).AddComponent<tulisan>();
    }
}

}  // namespace

void addStops(Transform& root, const Chunk& c) {
    uint32_t n = 0;
    for (const Placement& p : c.stops) {
        GameObject& stop = GameObject::Create("Halte " + p.id, &root);
        stop.transform().SetPositionAndRotation(p.pose.position, p.pose.rotation());
        // The distance from the stop's origin to the kerb, which lies on the negative x side. The
        // clamp keeps a wrong value from putting the shelter on the origin or far off the road.
        const float kerb = std::clamp(number(p, "kerb", 4.f), 1.f, 10.f);
        // The trigger has to be created before the group of people, because the two are reached by
        // child index, 0 and 1.
        zone(stop.transform(), "Penumpang", zoneSize(p));
        GameObject& group = GameObject::Create("Penumpang", &stop.transform());
        // The fraction is cut off before the clamp: 4.9 gives 4 people, 12 gives 8 and -1 gives
        // none.
        const int waiting = std::clamp(static_cast<int>(number(p, "passengers", 4.f)), 0, kMaxWaiting);
        // `++n` is worked out even when the data has a seed, so the fallback is the stop's place
        // in the list, from 1. Giving one stop a seed leaves the others' fallbacks as they were.
        const uint32_t seed = static_cast<uint32_t>(number(p, "seed", static_cast<float>(++n)));
        for (int i = 0; i < waiting; ++i) {
            GameObject& person = buildPerson(&group.transform(), seed + static_cast<uint32_t>(i) * 7919u);
            // In a loose row under the roof and beside it, facing the road.
            const float z = -2.6f + 5.2f * static_cast<float>(i) / static_cast<float>(std::max(waiting - 1, 1));
            // People 1, 4 and 7 stand 0.7 further back, which breaks up the line. Along the road
            // four people stand at about -2.6, -0.87, 0.87 and 2.6; the divisor of at least 1 lets
            // a single person stand at -2.6 without dividing by zero.
            const float x = -(kerb + 0.9f + (i % 3 == 1 ? 0.7f : 0.f));
            person.transform().setLocalPosition({x, 0.2f, z});
            // 90 degrees looks along positive x, at the road; the remainder turns people to 78, 90
            // or 102.
            person.transform().setLocalRotation(Quaternion::Euler(0.f, 90.f + static_cast<float>(i % 3) * 12.f - 12.f, 0.f));
            auto& m = person.AddComponent<WaypointMover>();
            m.penumpang = true;
            // Seats count from 1, so the people of one stop get different seats, 8 at the highest.
            m.tempatDuduk = i + 1;
            m.followingType = FollowType::Facing;
            m.movementSpeed = 1.4f;
            m.waypointActivationDistance = 0.3f;
            // The seat paths move with the bus: follow them where they are now.
            m.dynamicWaypointsUpdate = true;
            m.setEnabled(false);
            auto& src = person.AddComponent<AudioSource>();
            // Otherwise the source could sound as soon as the chunk is built, not when the
            // passenger needs it.
            src.playOnAwake = false;
            src.spatialBlend = 1.f;
            src.minDistance = 3.f;
            auto& pm = person.AddComponent<PenumpangMover>();
            pm.sound = Sounds::get("coin");
            // Most ride to the finish; some get off at the next stop or the one after.
            const uint32_t h = (seed + static_cast<uint32_t>(i) * 2654435761u) >> 7;
            // Remainders 0 to 2 give 0, 3 gives 1 and 4 gives 2. With seed 1 the first person has
            // h = 0 and rides to the finish; the second has h = 20737779, remainder 4, and gets 2.
            // The sum may wrap, which is well defined for unsigned numbers.
            pm.halteLagi = h % 5 == 3 ? 1 : h % 5 == 4 ? 2 : 0;
        }
        // `contains` must be asked first: the placement is const, and [] on a const json object
        // needs an existing key. An empty name makes the shelter leave out its name board.
        shelter(stop.transform(), kerb, p.extra.contains("town") && p.extra["town"].is_string() ? p.extra["town"].get<std::string>() : "");
    }
}

namespace {

// Builds around the parent's origin, on the ground. A kind other than "motor" or "karung", the
// empty one included, becomes crates.
void cargo(Transform& parent, const std::string& kind) {
    auto wood = paint("Peti kayu", Color(0.6f, 0.42f, 0.22f), 0.2f);
    auto sack = paint("Karung", Color(0.82f, 0.76f, 0.6f), 0.05f);
    auto metal = paint("Motor merah", Color(0.75f, 0.1f, 0.1f), 0.6f);
    auto tyre = paint("Ban motor", Color(0.05f, 0.05f, 0.05f), 0.2f);
    if (kind == "motor") {
        part(parent, "Badan motor", unitBox(), {0.f, 0.55f, 0.f}, {0.3f, 0.35f, 1.1f}, metal);
        part(parent, "Jok motor", unitBox(), {0.f, 0.78f, -0.15f}, {0.28f, 0.1f, 0.6f}, tyre);
        part(parent, "Stang", unitBox(), {0.f, 1.f, 0.5f}, {0.7f, 0.05f, 0.05f}, tyre);
        for (float z : {-0.6f, 0.6f}) {
            GameObject& w = part(parent, "Roda motor", unitCylinder(), {0.f, 0.3f, z}, {0.6f, 0.1f, 0.6f}, tyre);
            // The cylinder stands upright as made; this lays its axis across the bike. The radius
            // of 0.3 equals the height of the centre, so the wheel touches the ground.
            w.transform().setLocalEulerAngles({0.f, 0.f, 90.f});
        }
    } else if (kind == "karung") {
        // i / 4 is the layer: four sacks lie two by two on the ground, and the last two lie on the
        // pair at z = -0.5.
        for (int i = 0; i < 6; ++i)
            part(parent, "Karung", unitBox(), {-0.35f + 0.7f * static_cast<float>(i % 2), 0.2f + 0.38f * static_cast<float>(i / 4),
                                             -0.5f + 0.5f * static_cast<float>((i / 2) % 2)},
                 {0.6f, 0.36f, 0.45f}, sack);
    } else {
        // Four crates fill the ground layer. The fifth has its centre at 0.9, so its underside at
        // 0.6 rests on the top of the first.
        for (int i = 0; i < 5; ++i)
            part(parent, "Peti", unitBox(), {-0.35f + 0.7f * static_cast<float>(i % 2), 0.3f + 0.6f * static_cast<float>(i / 4),
                                           -0.35f + 0.7f * static_cast<float>((i / 2) % 2)},
                 {0.6f, 0.6f, 0.6f}, wood);
    }
}

}  // namespace

// Uses the same frame as a bus stop: the origin on the road, the kerb to the left at negative x,
// and the trigger made before the load so that they are children 0 and 1.
void addCargoPoints(Transform& root, const Chunk& c) {
    for (const Placement& p : c.cargoPoints) {
        GameObject& point = GameObject::Create("Pasar " + p.id, &root);
        point.transform().SetPositionAndRotation(p.pose.position, p.pose.rotation());
        const float kerb = std::clamp(number(p, "kerb", 4.f), 1.f, 10.f);
        zone(point.transform(), "Pickup", zoneSize(p));
        GameObject& load = GameObject::Create("Muatan " + p.kind, &point.transform());
        // The crates reach 0.65 to each side, so the load starts 0.55 behind the kerb. It stands
        // at the stall's front, whose roof begins at kerb + 1.4.
        load.transform().setLocalPosition({-(kerb + 1.2f), 0.f, 0.f});
        cargo(load.transform(), p.kind);
        // The stall: a roof on posts and its name board.
        auto roof = paint("Atap pasar", Color(0.7f, 0.3f, 0.15f), 0.3f);
        auto post = paint("Tiang pasar", Color(0.4f, 0.3f, 0.2f), 0.2f);
        GameObject& stall = GameObject::Create("Los", &point.transform());
        const float x = -(kerb + 3.5f);
        for (float z : {-3.f, 3.f})
            for (float dx : {-1.8f, 1.8f}) part(stall.transform(), "Tiang", unitBox(), {x + dx, 1.3f, z}, {0.15f, 2.6f, 0.15f}, post);
        part(stall.transform(), "Atap", unitBox(), {x, 2.7f, 0.f}, {4.2f, 0.15f, 7.f}, roof);
        // 1.6 wide and centred 0.8 behind the kerb, so it ends at the kerb line. At z = 3.6 it is
        // just past the roof's end at 3.5.
        part(stall.transform(), "Papan", unitBox(), {-kerb - 0.8f, 2.2f, 3.6f}, {1.6f, 0.5f, 0.05f}, post);
        words(stall.transform(), p.kind == "motor" ? "GUDANG" : "PASAR", {-kerb - 0.8f, 2.2f, 3.57f}, 0.11f, Color(1.f, 0.95f, 0.7f), 0.f);
    }
}

}  // namespace lj::content
