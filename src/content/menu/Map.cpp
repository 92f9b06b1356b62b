// The map of Java for choosing the route: the island, its volcanoes and intercity roads,
// the eight cities (the only objects a tap can pick), the two route pins and the map's
// touch camera; and the panel over it that names the chosen origin and destination.
#include "common/Cities.h"
#include "common/Keys.h"
#include "content/audio/Sounds.h"
#include "content/menu/MenuScene.h"
#include "content/menu/Panels.h"
#include "content/menu/Widgets.h"
#include "content/scenes/Looks.h"
#include "content/world/Coast.h"
#include "menu/MenuManager.h"
#include "menu/PilihKota.h"
#include "menu/RouteMarkers.h"
#include "menu/TouchCamera.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/store/PersistentStore.h"

#include <algorithm>
#include <iterator>

namespace lj::content {

namespace {

// The map lies far from the stand, so the garage's camera never sees it.
const Vector3 kMapOrigin(0.f, 0.f, 3000.f);

Vector3 lonLat(float lon, float lat, float y = 0.f) { return {(lon - 109.9f) * 18.f, y, (lat + 7.3f) * 18.f}; }

std::shared_ptr<Mesh> islandMesh(float grow, float y) {
    auto m = std::make_shared<Mesh>("Pulau Jawa");
    for (const world::CoastSection& s : world::kJavaCoast) {
        m->vertices.push_back(lonLat(s.lon, s.north + grow, y));
        m->vertices.push_back(lonLat(s.lon, s.south - grow, y));
        m->normals.push_back(Vector3::up());
        m->normals.push_back(Vector3::up());
        m->uv.push_back({s.lon, 0.f});
        m->uv.push_back({s.lon, 1.f});
    }
    const uint32_t n = static_cast<uint32_t>(std::size(world::kJavaCoast));
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        // Both windings: the map is only ever seen from above, whichever way is front.
        for (uint32_t v : {a, c, b, b, c, d, a, b, c, b, d, c}) m->triangles.push_back(v);
    }
    m->UploadMeshData();
    return m;
}

// The roads lie at this height over the map; the names stand higher, tilted to the camera.
constexpr float kRoadY = 0.75f;
constexpr float kCityY = 0.9f;
constexpr float kLabelY = 3.f;
constexpr float kLabelTilt = 56.f;  // the camera's pitch, so a name faces it
constexpr float kMapHalfWidth = 92.f;  // names stay inside this much east and west of the centre

struct Box {
    float x0, z0, x1, z1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && z0 < o.z1 && o.z0 < z1; }
};

// Does the segment a-b (in the map's x, z) pass through the box? Clipped against its slabs.
bool crosses(const Box& b, float ax, float az, float bx, float bz) {
    float t0 = 0.f, t1 = 1.f;
    const float d[2] = {bx - ax, bz - az}, p[2] = {ax, az}, lo[2] = {b.x0, b.z0}, hi[2] = {b.x1, b.z1};
    for (int k = 0; k < 2; ++k) {
        if (std::abs(d[k]) < 1e-6f) {
            if (p[k] < lo[k] || p[k] > hi[k]) return false;
            continue;
        }
        float u = (lo[k] - p[k]) / d[k], v = (hi[k] - p[k]) / d[k];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return false;
    }
    return true;
}

// Where a name of `width` x `height` at `at` (from its city) shows on the road plane, seen
// along the camera's pitch: the tilted text and its height over the roads both shift it north.
Box footprint(const Vector3& city, const Vector3& at, float width, float height) {
    const float pitch = kLabelTilt * Mathf::Deg2Rad;
    const float slide = std::cos(pitch) / std::sin(pitch);  // northward shift per metre of height
    const float mid = city.z + at.z + slide * (kCityY + at.y - kRoadY);
    const float half = 0.5f * height * (std::sin(pitch) + slide * std::cos(pitch));
    return {city.x + at.x - 0.5f * width, mid - half, city.x + at.x + 0.5f * width, mid + half};
}

}  // namespace

const std::vector<MapCity>& mapCities() {
    static const std::vector<MapCity> cities = [] {
        std::vector<MapCity> list;
        for (const Cities::City& c : Cities::all()) list.push_back({c.name.data(), lonLat(c.longitude, c.latitude)});
        return list;
    }();
    return cities;
}

namespace menu {

Map buildMap() {
    Map out;
    GameObject& root = GameObject::Create("PetaJawa");
    root.transform().setPosition(kMapOrigin);
    Transform& r = root.transform();
    solid(r, "Laut", MeshBuilder::Plane(700.f, 420.f), {0.f, 0.f, -20.f}, Vector3::one(),
          paint("Laut peta", Color(0.12f, 0.36f, 0.58f), 0.7f), false);
    solid(r, "Pantai", islandMesh(0.09f, 0.3f), {}, Vector3::one(), paint("Pantai peta", Color(0.86f, 0.8f, 0.6f), 0.1f));
    solid(r, "Daratan", islandMesh(0.f, 0.6f), {}, Vector3::one(), paint("Daratan peta", Color(0.3f, 0.6f, 0.28f), 0.15f));
    // Volcanoes along the spine of the island, placed clear of the cities' names.
    const float peaks[][2] = {{106.95f, -6.88f}, {108.0f, -7.3f},  {108.55f, -7.15f}, {109.2f, -7.25f},
                              {110.1f, -7.5f},   {111.25f, -7.7f}, {112.2f, -7.85f},  {113.15f, -7.95f},
                              {114.0f, -7.95f}};
    auto mountain = paint("Gunung peta", Color(0.42f, 0.45f, 0.3f), 0.1f);
    for (const auto& p : peaks) solid(r, "Gunung", unitSphere(), lonLat(p[0], p[1], 0.6f), {8.f, 2.6f, 8.f}, mountain);
    // The intercity roads.
    auto road = paint("Jalan peta", Color(0.98f, 0.85f, 0.35f), 0.2f);
    for (const auto& [from, to] : Cities::mapRoads()) {
        const Vector3 a = mapCities()[from].position + Vector3(0.f, 0.75f, 0.f);
        const Vector3 b = mapCities()[to].position + Vector3(0.f, 0.75f, 0.f);
        solid(r, "Jalan", MeshBuilder::RoadStrip({a, b}, 0.9f), {}, Vector3::one(), road, false);
    }

    // The cities: the only objects with colliders, named as the trip knows them.
    GameObject& cities = GameObject::Create("Kota", &r);
    auto disc = paint("Kota peta", Color(0.97f, 0.97f, 0.95f), 0.4f);
    auto ring = paint("Cincin kota peta", Color(0.1f, 0.12f, 0.16f), 0.3f);
    std::vector<Box> taken;  // the dots and the names placed so far
    for (const MapCity& c : mapCities()) {
        const Vector3 p = c.position;
        taken.push_back({p.x - 2.8f, p.z - 2.8f, p.x + 2.8f, p.z + 2.8f});
    }
    for (size_t ci = 0; ci < mapCities().size(); ++ci) {
        const MapCity& c = mapCities()[ci];
        GameObject& city = GameObject::Create(c.name, &cities.transform());
        city.transform().setLocalPosition(c.position + Vector3(0.f, kCityY, 0.f));
        city.AddComponent<SphereCollider>().radius = 4.5f;
        solid(city.transform(), "Alas", unitCylinder(), {0.f, -0.1f, 0.f}, {5.2f, 0.4f, 5.2f}, ring, false);
        solid(city.transform(), "Titik", unitCylinder(), {0.f, 0.1f, 0.f}, {4.f, 0.6f, 4.f}, disc, false);
        // A dark copy just behind the name keeps it readable over the land and the sea.
        const Vector3 euler(kLabelTilt, 0.f, 0.f);
        TextMesh& shadow = word3d(city.transform(), c.name, {}, euler, 3.6f, Color(0.05f, 0.08f, 0.1f, 0.85f));
        TextMesh& name = word3d(city.transform(), c.name, {}, euler, 3.6f, Color::white());
        float width = 2.f * static_cast<float>(std::string_view(c.name).size()), height = 3.6f;
        if (const Mesh* m = name.drawMesh(); m && !m->vertices.empty()) {
            float lo = m->vertices[0].x, hi = lo, bottom = m->vertices[0].y, top = bottom;
            for (const Vector3& v : m->vertices) {
                lo = std::min(lo, v.x);
                hi = std::max(hi, v.x);
                bottom = std::min(bottom, v.y);
                top = std::max(top, v.y);
            }
            width = hi - lo;
            height = top - bottom;
        }
        // Under the dot unless a road or another name is there; then beside it, and above it last
        // (where the route's pins stand).
        const float side = 0.5f * width + 3.6f;
        const Vector3 spots[] = {{0.f, kLabelY, -6.5f}, {-side, kLabelY, -2.1f}, {side, kLabelY, -2.1f},
                                 {side, kLabelY, -5.f}, {-side, kLabelY, -5.f}, {0.f, kLabelY, 2.3f}};
        Vector3 at = spots[0];
        for (const Vector3& spot : spots) {
            Box b = footprint(c.position, spot, width, height);
            const Box grown{b.x0 - 1.2f, b.z0 - 1.2f, b.x1 + 1.2f, b.z1 + 1.2f};
            bool clear = true;
            for (const auto& [from, to] : Cities::mapRoads()) {
                const Vector3 a = mapCities()[from].position, e = mapCities()[to].position;
                clear = clear && !crosses(grown, a.x, a.z, e.x, e.z);
            }
            // A name sits next to its own dot, never on another's or past the island's ends.
            for (size_t k = 0; k < taken.size(); ++k) clear = clear && (k == ci || !b.overlaps(taken[k]));
            clear = clear && b.x0 > -kMapHalfWidth && b.x1 < kMapHalfWidth;
            if (clear) {
                at = spot;
                taken.push_back(b);
                break;
            }
        }
        name.transform().setLocalPosition(at);
        // Nudged towards the camera's view, so it lies behind the name from where the map is seen.
        shadow.transform().setLocalPosition(at + Vector3(0.25f, -0.39f, -0.04f));
    }
    out.cities = &cities;

    auto pin = [&r](const char* name, const Color& c) -> GameObject& {
        GameObject& p = GameObject::Create(name, &r);
        solid(p.transform(), "Kepala", unitSphere(), {0.f, 1.5f, 0.f}, {3.4f, 3.4f, 3.4f}, glow(std::string(name), c, 0.8f));
        solid(p.transform(), "Tiang", unitCylinder(), {0.f, -1.f, 0.f}, {0.6f, 4.f, 0.6f}, glow(std::string(name) + " tiang", c, 0.6f));
        return p;
    };
    out.pinAsal = &pin("PinAsal", kAsal);
    out.pinTujuan = &pin("PinTujuan", kTujuan);

    GameObject& camGo = GameObject::Create("MapCamera");
    camGo.transform().setPosition(kMapOrigin + Vector3(4.f, 122.f, -82.f));
    camGo.transform().setEulerAngles({56.f, 0.f, 0.f});
    Camera& cam = camGo.AddComponent<Camera>();
    cam.fieldOfView = 42.f;
    cam.nearClipPlane = 1.f;
    cam.farClipPlane = 1200.f;
    cam.depth = 1.f;  // over the garage's view
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = Color(0.08f, 0.26f, 0.42f, 1.f);
    TouchCamera& kit = camGo.AddComponent<TouchCamera>();
    kit.boundsMin = {kMapOrigin.x - 95.f, kMapOrigin.z - 150.f};
    kit.boundsMax = {kMapOrigin.x + 95.f, kMapOrigin.z + 10.f};
    // Java is long and thin: across, it needs about 74 degrees to show Banyuwangi's name as well
    // as the western tip, so a narrow screen gets a taller view rather than a cut island.
    kit.fieldOfView = 42.f;
    kit.minHorizontalFov = 74.f;
    cam.fieldOfView = kit.fitFieldOfView(static_cast<float>(Screen::width()) / static_cast<float>(std::max(Screen::height(), 1)));
    kit.minHeight = 25.f;
    kit.maxHeight = 170.f;
    camGo.SetActive(false);
    out.camera = &camGo;
    out.kit = &kit;
    return out;
}

RoutePanel buildMapPanel(MenuManager& mm, Transform* canvas) {
    MenuManager* m = &mm;
    RoutePanel out;
    // It replaces home; the map camera draws the island behind it.
    GameObject& mapPanel = fullPanel("CanvasMap", canvas, kClear);
    Transform* mp = &mapPanel.transform();
    GameObject& bar = card("BarRute", mp, {0.5f, 1.f}, {1180.f, 78.f}, {0.f, -50.f}, kPanel);
    Transform* b = &bar.transform();
    textAt("Judul", b, "PILIH RUTE", 30, kGold, {0.f, 0.5f}, {260.f, 60.f}, {24.f, 0.f}, TextAnchor::MiddleLeft);
    textAt("LabelAsal", b, "ASAL", 18, kAsal, {0.f, 0.5f}, {80.f, 60.f}, {300.f, 0.f}, TextAnchor::MiddleLeft);
    out.kotaAsal = &textAt("KotaAsal", b, PersistentStore::GetString(Keys::KotaAsal, Cities::defaultOrigin()), 30,
                           Color::white(), {0.f, 0.5f}, {260.f, 60.f}, {370.f, 0.f}, TextAnchor::MiddleLeft);
    textAt("LabelTujuan", b, "TUJUAN", 18, kTujuan, {0.f, 0.5f}, {90.f, 60.f}, {650.f, 0.f}, TextAnchor::MiddleLeft);
    out.kotaTujuan = &textAt("KotaTujuan", b, PersistentStore::GetString(Keys::KotaTujuan, Cities::defaultDestination()), 30,
                             Color::white(), {0.f, 0.5f}, {260.f, 60.f}, {740.f, 0.f}, TextAnchor::MiddleLeft);

    // What to tap next; the city selection shows one of the two.
    GameObject& indAsal = card("IndikatorAsal", mp, {0.5f, 1.f}, {520.f, 48.f}, {0.f, -140.f}, Color(0.1f, 0.45f, 0.22f, 0.92f));
    textAt("Teks", &indAsal.transform(), "Ketuk kota ASAL di peta", 22, Color::white(), {0.5f, 0.5f}, {500.f, 44.f}, {0.f, 0.f});
    indAsal.GetComponent<Image>()->raycastTarget = false;
    GameObject& indTujuan = card("IndikatorTujuan", mp, {0.5f, 1.f}, {520.f, 48.f}, {0.f, -140.f}, Color(0.55f, 0.14f, 0.1f, 0.92f));
    textAt("Teks", &indTujuan.transform(), "Ketuk kota TUJUAN di peta", 22, Color::white(), {0.5f, 0.5f}, {500.f, 44.f}, {0.f, 0.f});
    indTujuan.GetComponent<Image>()->raycastTarget = false;
    indTujuan.SetActive(false);
    out.indikatorAsal = &indAsal;
    out.indikatorTujuan = &indTujuan;
    // Why a tap was refused, over the indicator for a moment.
    GameObject& hint = card("PetunjukTolak", mp, {0.5f, 1.f}, {640.f, 48.f}, {0.f, -196.f}, Color(0.12f, 0.12f, 0.14f, 0.94f));
    hint.GetComponent<Image>()->raycastTarget = false;
    out.hintText = &textAt("Teks", &hint.transform(), "", 22, kGold, {0.5f, 0.5f}, {620.f, 44.f}, {0.f, 0.f});
    hint.SetActive(false);
    out.hint = &hint;

    btn("TombolKembaliPeta", mp, "KEMBALI", {0.f, 0.f}, {200.f, 70.f}, {40.f, 36.f}, kGrey, [m] { m->TombolHome(); });
    btn("TombolGarasiPeta", mp, "GARASI", {0.f, 0.f}, {200.f, 70.f}, {260.f, 36.f}, kBlue, [m] { m->TombolGarage(); });
    btn("TombolMainPeta", mp, "MAIN", {1.f, 0.f}, {300.f, 90.f}, {-40.f, 36.f}, kPlay, [m] { m->TombolPlay(); }, 44);
    textAt("Petunjuk", mp, "Geser untuk menggeser peta, cubit atau roda tetikus untuk zoom", 18, kSoft, {0.5f, 0.f},
           {700.f, 30.f}, {0.f, 12.f});
    mapPanel.SetActive(false);
    mm.CanvasMap = mapPanel;
    return out;
}

void buildRoutePicker(const Map& map, const RoutePanel& panel) {
    GameObject& pkGo = GameObject::Create("PilihKota");
    PilihKota& pk = pkGo.AddComponent<PilihKota>();
    pkGo.AddComponent<AudioSource>().spatialBlend = 0.f;
    pk.IndikatorAsal = *panel.indikatorAsal;
    pk.IndikatorTujuan = *panel.indikatorTujuan;
    pk.KotaAsal = *panel.kotaAsal;
    pk.KotaTujuan = *panel.kotaTujuan;
    if (panel.hint) pk.hint = *panel.hint;
    if (panel.hintText) pk.hintText = *panel.hintText;
    pk.klikSound = Sounds::get("menu_click");
    pk.falseSound = Sounds::get("menu_refuse");
    Ref<PilihKota> pkRef = pk;
    map.kit->onItemPicked.AddListener([pkRef](const RaycastHit& hit) {
        if (PilihKota* p = pkRef.get()) p->SelectCity(hit);
    });
    auto& markers = pkGo.AddComponent<RouteMarkers>();
    markers.asal = *panel.kotaAsal;
    markers.tujuan = *panel.kotaTujuan;
    markers.pinAsal = *map.pinAsal;
    markers.pinTujuan = *map.pinTujuan;
    markers.cities = *map.cities;
}

}  // namespace menu

}  // namespace lj::content
