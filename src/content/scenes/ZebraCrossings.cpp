/*
 * Builds the crossings of one chunk as game objects, zebra by zebra. Each zebra's road gives a
 * centre point, a direction and two kerbs, and the markers, walkers, gates and walk lamps are all
 * placed from these. A zebra that belongs to a junction also takes its bearings from that
 * junction's approach and is tied to the lamp controller at the same index. The pieces that act
 * together are handed to one Penyeberangan, while the small builders in the anonymous namespace
 * only create and place objects. Random choices come from a generator seeded per zebra, so the
 * same chunk gives the same people and paths each time.
 */
#include "content/scenes/ZebraCrossings.h"

#include "content/audio/RoadsideSounds.h"
#include "content/scenes/Intersections.h"
#include "content/scenes/Looks.h"
#include "content/scenes/People.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "world/AmbientLife.h"
#include "world/AmbientSound.h"
#include "world/Penyeberangan.h"
#include "world/Perempatan.h"
#include "world/Waypoint.h"
#include "world/WaypointMover.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lj::content {

using namespace world;

namespace {

// The crossings' own draws, so that building them leaves the game's random alone.
struct Draws {
    uint32_t s;
    explicit Draws(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
    // Gives 0 up to but not including 1: the low 8 bits, the least random ones of such a
    // generator, are dropped, and the 24 that remain fit a float exactly.
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

// An FNV-1a hash of the chunk's name, mixed with the zebra's index so that crossings of one chunk
// draw different numbers.
uint32_t seedOf(const std::string& text, size_t index) {
    uint32_t h = 2166136261u;
    for (char ch : text) h = (h ^ static_cast<uint8_t>(ch)) * 16777619u;
    return h ^ static_cast<uint32_t>(index * 7919u);
}

// Direction in the ground plane. A vector with almost no horizontal length, such as one pointing
// straight up, gives forward instead of a division by nearly zero.
Vector3 flatUnit(Vector3 v) {
    v.y = 0.f;
    return v.sqrMagnitude() > 1e-8f ? v.normalized() : Vector3::forward();
}

GameObject& part(Transform& parent, const char* name, const std::shared_ptr<Mesh>& mesh,
                 const std::shared_ptr<Material>& look, const Vector3& at, const Quaternion& turn, const Vector3& size) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().SetPositionAndRotation(at, turn);
    g.transform().setLocalScale(size);
    g.AddComponent<MeshFilter>().sharedMesh = mesh;
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(look);
    r.castShadows = false;
    return g;
}

// A walk lamp on a light pole, facing the people on the far kerb: a red standing figure's
// lens over a green walking one's, each lit under its group.
void walkLamp(Transform& junction, const Vector3& at, const Vector3& facing, Transform& redGroup, Transform& greenGroup) {
    static const auto housing = paint("lampu_orang_rumah", Color::Bytes(34, 36, 38), 0.4f);
    static const auto darkRed = paint("lampu_orang_merah_mati", Color::Bytes(60, 20, 18), 0.8f);
    static const auto darkGreen = paint("lampu_orang_hijau_mati", Color::Bytes(14, 46, 28), 0.8f);
    static const auto litRed = glow("lampu_orang_merah_nyala", Color(1.f, 0.15f, 0.1f), 3.f);
    static const auto litGreen = glow("lampu_orang_hijau_nyala", Color(0.2f, 1.f, 0.5f), 3.f);
    const Quaternion turn = Quaternion::LookRotation(facing);
    part(junction, "Lampu orang", unitBox(), housing, at, turn, {0.34f, 0.66f, 0.2f});
    // k = 0 is the red lens, 0.16 above the housing's centre, and k = 1 the green, as far below.
    // The housing's front face lies 0.1 out from its centre, so a dark lens centred at 0.105 pokes
    // through it. The lit box reaches 0.132 against the dark lens's 0.115, so it covers the lens
    // while its group is active.
    for (int k = 0; k < 2; ++k) {
        const Vector3 c = at + Vector3(0.f, k == 0 ? 0.16f : -0.16f, 0.f) + facing * 0.105f;
        part(junction, "Kaca orang", unitBox(), k == 0 ? darkRed : darkGreen, c, turn, {0.22f, 0.24f, 0.02f});
        part(k == 0 ? redGroup : greenGroup, "Nyala orang", unitBox(), k == 0 ? litRed : litGreen, c + facing * 0.012f, turn,
             {0.22f, 0.24f, 0.03f});
    }
}

// Makes the marker inactive, so it stops nobody until something switches it on. The box is centred
// halfway between the two marker heights and therefore spans exactly from kMarkerBottom to
// kMarkerTop above the given point; its width lies across the travel direction.
GameObject& giveWayMarker(Transform& parent, const Vector3& at, const Vector3& travel, float width) {
    GameObject& g = GameObject::Create("Beri jalan", &parent);
    g.setTag("LampuMerah");
    g.setLayer(kStopMarkerLayer);
    g.transform().SetPositionAndRotation(at + Vector3(0.f, (kMarkerBottom + kMarkerTop) * 0.5f, 0.f),
                                         Quaternion::LookRotation(travel));
    auto& box = g.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {width, kMarkerTop - kMarkerBottom, 1.f};
    g.SetActive(false);
    return g;
}

// The box looks along the road, so depth runs with the road and the thin 0.8 side lies in the
// walkers' way. It is centred 1 m up and 2 m tall, so it stands on the kerb point.
void gate(Transform& parent, const Vector3& kerb, const Vector3& along, float depth) {
    GameObject& g = GameObject::Create("ezlink", &parent);
    g.setLayer(Layers::IgnoreRaycast);
    g.transform().SetPositionAndRotation(kerb + Vector3(0.f, 1.f, 0.f), Quaternion::LookRotation(along));
    auto& box = g.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {0.8f, 2.f, depth};
    // People are moved by their paths, not by physics: a still body lets the two meet.
    g.AddComponent<Rigidbody>().setIsKinematic(true);
    auto& src = g.AddComponent<AudioSource>();
    src.playOnAwake = false;
    src.spatialBlend = 1.f;
    src.minDistance = 2.f;
    src.maxDistance = 30.f;
    src.volume = 0.5f;
    g.AddComponent<ezlink>().sound = RoadsideSounds::get("ezlink_bip");
}

}  // namespace

ZebraCounts addZebraCrossings(Transform& parent, const Chunk& c, const TerrainSampler& terrain,
                              const std::vector<Perempatan*>& lights) {
    ZebraCounts n;
    const std::vector<Intersection> xs = intersectionsOf(c, false);
    const std::vector<Zebra> zebras = zebrasOf(c, xs);
    // Leaves before the group is created, so a chunk without zebras gets no empty object.
    if (zebras.empty()) return n;
    GameObject& group = GameObject::Create("Penyeberangan", &parent);
    auto ground = [&](Vector3 p) {
        p.y = terrain.heightAt(p.x, p.z);
        return p;
    };
    for (size_t zi = 0; zi < zebras.size(); ++zi) {
        const Zebra& z = zebras[zi];
        const Road* r = c.road(z.road);
        // A zebra whose road the chunk lacks is passed over and not counted. Seeds and names use
        // zi rather than the count, so the other crossings keep theirs.
        if (!r) continue;
        const Intersection* x = nullptr;
        Perempatan* lamp = nullptr;
        for (size_t i = 0; i < xs.size(); ++i)
            if (xs[i].id == z.junction) {
                x = &xs[i];
                // The lights are matched to junctions by index, so both lists must be in the same
                // order. A short list or a null entry leaves lamp null: such a crossing is still
                // laid out as a junction arm, but gets no controller and no walk lamps.
                lamp = i < lights.size() ? lights[i] : nullptr;
            }
        const Vector3 mid = r->centre.at(z.s), along = flatUnit(r->centre.tangentAt(z.s)), right = rightOf(along);
        const float hw = r->halfWidth();
        const Vector3 kerbA = mid - right * (hw + 0.2f), kerbB = mid + right * (hw + 0.2f);
        Draws rnd(seedOf(c.name, zi));

        GameObject& g = GameObject::Create("Penyeberangan " + std::to_string(zi + 1), &group.transform());
        g.transform().setPosition(mid);
        auto& pc = g.AddComponent<Penyeberangan>();
        pc.kerbA = kerbA;
        pc.kerbB = kerbB;
        pc.halfDepth = z.halfDepth;
        if (lamp && x) {
            pc.lampu = *lamp;
            // Approaches count from 0 here but from 1 in jalur and jalurLawan.
            pc.jalur = z.approach + 1;
            // The approach driving the other way: its cars come on over this zebra.
            const float dir = x->approaches[static_cast<size_t>(z.approach)].direction;
            // DeltaAngle takes the short way round, so wrapping past 360 does no harm: for dir 350
            // the target is 530, and an approach at 165 is only 5 degrees off and matches. With no
            // approach within 30 degrees jalurLawan keeps its default.
            for (size_t a = 0; a < 4; ++a)
                if (std::fabs(Mathf::DeltaAngle(x->approaches[a].direction, dir + 180.f)) < 30.f) pc.jalurLawan = static_cast<int>(a) + 1;
        }

        // Give-way markers before the zebra, for the traffic that would cross it: on a
        // junction's arm for the cars coming in (held at the line once their green comes
        // while someone is still crossing) and for those leaving the junction.
        Vector3 away = along;  // from the zebra along the road, where the pavements lead
        if (x) {
            const Approach& a = x->approaches[static_cast<size_t>(z.approach)];
            away = flatUnit(mid - x->centre);
            const Vector3 inSide = flatUnit(a.stopKerb - a.stopInner);
            // For cars leaving the junction: between its centre and the zebra, on the half
            // opposite the stop line. With hw 4 and halfDepth 2 it stands 3.5 m before the middle
            // and 2 m to the side, 3.7 m wide.
            pc.giveWay.emplace_back(giveWayMarker(g.transform(), mid - away * (z.halfDepth + 1.5f) - inSide * (hw * 0.5f), away,
                                                  hw - 0.3f));
            // For cars coming in: beyond the zebra as seen from the junction, on the stop line's
            // half, and facing back towards the centre.
            pc.giveWay.emplace_back(giveWayMarker(g.transform(), mid + away * (z.halfDepth + 0.6f) + inSide * (hw * 0.5f),
                                                  away * -1.f, hw - 0.3f));
        } else {
            // Traffic keeps left: along the road on its left half, against it on the right.
            pc.giveWay.emplace_back(giveWayMarker(g.transform(), mid - along * (z.halfDepth + 2.f) - right * (hw * 0.5f), along,
                                                  hw - 0.3f));
            pc.giveWay.emplace_back(giveWayMarker(g.transform(), mid + along * (z.halfDepth + 2.f) + right * (hw * 0.5f),
                                                  along * -1.f, hw - 0.3f));
        }

        // People pacing between the two pavements, each its own way out along them.
        const int people = 3;
        for (int k = 0; k < people; ++k) {
            // Shifts of -1, 0 and 1 m keep the three walkers on parallel lines over the stripes.
            const Vector3 shift = along * (static_cast<float>(k - 1) * 1.f);
            const float outA = rnd.range(1.f, 5.f), outB = rnd.range(1.f, 5.f);
            // At a junction the pavement end always lies away from its centre; elsewhere a coin
            // toss picks the side. Only the pavement ends are set to the terrain's height, while
            // the kerb points keep the height of the road's middle.
            const Vector3 pavA = ground(kerbA + shift - right * 1.6f + away * (x ? outA : (rnd.next() < 0.5f ? outA : -outA)));
            const Vector3 pavB = ground(kerbB + shift + right * 1.6f + away * (x ? outB : (rnd.next() < 0.5f ? outB : -outB)));
            auto& path = GameObject::Create("Jalur", &g.transform()).AddComponent<WaypointsHolder>();
            path.CreateWaypoint(pavA, "Trotoar").delay = rnd.range(3.f, 12.f);
            path.CreateWaypoint(kerbA + shift, "Tepi");
            path.CreateWaypoint(kerbB + shift, "Tepi");
            path.CreateWaypoint(pavB, "Trotoar").delay = rnd.range(3.f, 12.f);
            GameObject& person = buildPerson(&g.transform(), static_cast<uint32_t>(rnd.next() * 1e6f));
            person.setTag("People");
            person.setLayer(Layers::IgnoreRaycast);
            // Even walkers begin at kerb A's side and odd ones at B's. StartFromNearestWaypoint
            // below depends on this placing to start each from its own end of the path.
            person.transform().setPosition(k % 2 == 0 ? pavA : pavB);
            auto& cap = person.AddComponent<CapsuleCollider>();
            cap.isTrigger = true;
            cap.radius = 0.3f;
            cap.height = 1.7f;
            // Half the height, so the capsule's foot is at the person's origin.
            cap.center = {0.f, 0.85f, 0.f};
            auto& m = person.AddComponent<WaypointMover>();
            m.waypointsHolder = path;
            m.loopingType = LoopType::PingPong;
            m.followingType = FollowType::Facing;
            // Brisker over a junction's arm, where the lights give them a short while.
            m.movementSpeed = x ? rnd.range(1.4f, 1.7f) : rnd.range(1.2f, 1.5f);
            m.waypointActivationDistance = 0.3f;
            m.StartFromNearestWaypoint = true;
            person.AddComponent<CharacterWalk>();
            pc.walkers.emplace_back(m);
            ++n.walkers;
        }
        for (const Vector3& k : {kerbA, kerbB}) {
            // Reaches half a metre past the zebra at both ends, so walkers on the shifted lines
            // pass through it too.
            gate(g.transform(), k, along, z.halfDepth * 2.f + 1.f);
            ++n.gates;
        }
        // The walk lamps, on the light pole by this arm's kerb, facing across the road.
        if (lamp && x) {
            const Approach& ap = x->approaches[static_cast<size_t>(z.approach)];
            GameObject& walk = GameObject::Create("HijauOrang", &g.transform());
            GameObject& stand = GameObject::Create("MerahOrang", &g.transform());
            const Vector3 across = flatUnit(ap.stopInner - ap.stopKerb);
            // The lamp hangs 2.4 m up the pole and 0.16 m out towards the road, looking from the
            // kerb to the inner end of the stop line. The red group is passed first, then the
            // green.
            walkLamp(g.transform(), ap.pole + Vector3(0.f, 2.4f, 0.f) + across * 0.16f, across, stand.transform(), walk.transform());
            // Green starts off and red stays on, so the crossing begins at stand.
            walk.SetActive(false);
            pc.HijauOrang = walk;
            pc.MerahOrang = stand;
        }
        ++n.crossings;
    }

    return n;
}

}  // namespace lj::content
