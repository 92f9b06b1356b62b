#include "content/scenes/TripMap.h"

#include "camera/Cam360.h"
#include "camera/CamMapManager.h"
#include "camera/MapScreens.h"
#include "camera/MiniMap.h"
#include "common/Keys.h"
#include "content/scenes/Hud.h"
#include "content/world/RoadGraph.h"
#include "content/world/WorldLoader.h"
#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/store/PersistentStore.h"
#include "trip/GameManager.h"

#include <cmath>

namespace lj::content {

namespace {

namespace w = world;

// The models float far above the world, out of reach of its cameras' far planes as well.
constexpr float kMapY = 20000.f;
const Color kSea(0.16f, 0.38f, 0.6f, 1.f);
const Color kLand(0.36f, 0.6f, 0.3f, 1.f);
const Color kTown(0.86f, 0.8f, 0.66f, 1.f);
const Color kRoad(0.96f, 0.96f, 0.94f, 1.f);
const Color kRoute(1.f, 0.72f, 0.1f, 1.f);
const Color kCity(0.85f, 0.15f, 0.12f, 1.f);

std::shared_ptr<Material> flat(const std::string& name, const Color& c) {
    auto m = std::make_shared<Material>("Unlit", name);
    m->setColor(c);
    return m;
}

GameObject& piece(Transform& parent, const char* name, std::shared_ptr<Mesh> mesh, const std::shared_ptr<Material>& m,
                  int layer) {
    GameObject& g = GameObject::Create(name, &parent);
    g.setLayer(layer);
    g.AddComponent<MeshFilter>().sharedMesh = std::move(mesh);
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(m);
    r.castShadows = false;
    return g;
}

// Seen only from above, whichever way round: both windings.
void addQuad(Mesh& m, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    const uint32_t i = static_cast<uint32_t>(m.vertices.size());
    for (const Vector3& v : {a, b, c, d}) {
        m.vertices.push_back(v);
        m.normals.push_back(Vector3::up());
        m.uv.push_back({0.f, 0.f});
    }
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) m.triangles.push_back(i + k);
}

void addDisc(Mesh& m, const Vector3& c, float r, int sides = 24) {
    const uint32_t i = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back(c);
    m.normals.push_back(Vector3::up());
    m.uv.push_back({0.f, 0.f});
    for (int k = 0; k < sides; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(sides);
        m.vertices.push_back(c + Vector3(std::cos(a) * r, 0.f, std::sin(a) * r));
        m.normals.push_back(Vector3::up());
        m.uv.push_back({0.f, 0.f});
    }
    for (int k = 0; k < sides; ++k) {
        const uint32_t a = i + 1 + static_cast<uint32_t>(k), b = i + 1 + static_cast<uint32_t>((k + 1) % sides);
        for (uint32_t v : {i, a, b, i, b, a}) m.triangles.push_back(v);
    }
}

// A band along a line on the ground plane, `half` either side, at height y.
void addRibbon(Mesh& m, const std::vector<Vector3>& pts, float half, float y, size_t step = 1) {
    if (pts.size() < 2) return;
    std::vector<Vector3> p;
    for (size_t i = 0; i < pts.size(); i += step) p.push_back(pts[i]);
    if (p.back() != pts.back()) p.push_back(pts.back());
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const Vector3 a(p[i].x, y, p[i].z), b(p[i + 1].x, y, p[i + 1].z);
        Vector3 d = b - a;
        d.y = 0.f;
        const float len = d.magnitude();
        if (len < 1e-3f) continue;
        const Vector3 n = Vector3(-d.z, 0.f, d.x) * (half / len);
        // A little past each end, so the joints of a bend leave no gaps.
        const Vector3 e = d * (half * 0.5f / len);
        addQuad(m, a - e - n, a - e + n, b + e + n, b + e - n);
    }
}

std::shared_ptr<Mesh> finish(std::shared_ptr<Mesh> m) {
    m->UploadMeshData();
    return m;
}

std::vector<Vector3> plannedRoute(std::string& destination) {
    std::string from = PersistentStore::GetString(Keys::KotaAsal), to = PersistentStore::GetString(Keys::KotaTujuan);
    // The trip's own defaults for a route never chosen.
    if (from.empty()) from = "Jakarta";
    if (to.empty()) to = "Bandung";
    destination = to;
    const w::RoadGraph graph(w::sharedWorld());
    const w::Route r = graph.planRoute(from, to);
    return r.found ? r.lane : std::vector<Vector3>{};
}

// One model of the world at a scale: the land, towns, roads, the route, the cities.
struct ModelScale {
    int layer;
    float roadHalf, routeHalf, cityRadius, nameSize;
};

GameObject& buildModel(const ModelScale& s, const std::vector<Vector3>& route, Ref<GameObject> (&cities)[8]) {
    const w::World& world = w::sharedWorld();
    GameObject& root = GameObject::Create(s.layer == kMapLayer ? "Peta" : "Peta dekat");
    root.setLayer(s.layer);
    auto land = std::make_shared<Mesh>("Daratan peta"), towns = std::make_shared<Mesh>("Kota kecil peta"),
         roads = std::make_shared<Mesh>("Jalan peta"), path = std::make_shared<Mesh>("Rute peta"),
         dots = std::make_shared<Mesh>("Kota peta");
    for (const w::Chunk& c : world.chunks) {
        const w::Rect& r = c.region;
        const float northW = c.terrain.hasWater ? c.terrain.waterZAt(r.minX, r) : r.maxZ;
        const float northE = c.terrain.hasWater ? c.terrain.waterZAt(r.maxX, r) : r.maxZ;
        addQuad(*land, {r.minX, kMapY, r.minZ}, {r.maxX, kMapY, r.minZ}, {r.maxX, kMapY, northE}, {r.minX, kMapY, northW});
        for (const w::Town& t : c.towns) addDisc(*towns, {t.centre.x, kMapY + 1.f, t.centre.y}, t.radius);
        for (const w::Road& road : c.roads) addRibbon(*roads, road.centre.points, std::max(s.roadHalf, road.halfWidth()), kMapY + 2.f, 2);
    }
    addRibbon(*path, route, s.routeHalf, kMapY + 3.f, 3);
    piece(root.transform(), "Daratan", finish(land), flat("Daratan peta", kLand), s.layer);
    piece(root.transform(), "Kota kecil", finish(towns), flat("Kota kecil peta", kTown), s.layer);
    piece(root.transform(), "Jalan", finish(roads), flat("Jalan peta", kRoad), s.layer);
    if (!route.empty()) piece(root.transform(), "Rute", finish(path), flat("Rute peta", kRoute), s.layer);
    size_t i = 0;
    for (const w::City& city : world.cities) {
        const Vector3 at(city.marker.position.x, kMapY + 4.f, city.marker.position.z);
        addDisc(*dots, at, s.cityRadius);
        GameObject& marker = GameObject::Create(city.name, &root.transform());
        marker.setLayer(s.layer);
        marker.transform().setPosition(at);
        if (i < 8) cities[i++] = marker;
        if (s.nameSize <= 0.f) continue;
        // The name lies flat, read from above with north up, under its dot; over it when a
        // city close by to the west already has its name there (Yogyakarta and Solo).
        bool above = false;
        for (const w::City& other : world.cities) {
            const Vector3 o = other.marker.position;
            if (&other != &city && o.x < at.x && at.x - o.x < s.nameSize * 6.f && std::fabs(o.z - at.z) < s.nameSize * 2.f)
                above = true;
        }
        const float off = s.cityRadius * 1.4f + s.nameSize * 0.6f;
        GameObject& name = GameObject::Create("Nama", &marker.transform());
        name.setLayer(s.layer);
        name.transform().SetPositionAndRotation(at + Vector3(0.f, 1.f, above ? off : -off), Quaternion::Euler(90.f, 0.f, 0.f));
        auto& t = name.AddComponent<TextMesh>();
        t.text = city.name;
        t.characterSize = s.nameSize;
        t.anchor = TextAnchor::MiddleCenter;
        t.alignment = TextAlignment::Center;
        t.color = Color::white();
        t.castShadows = false;
        // Cut out of the atlas rather than blended: a map's names lie flat on it, opaque.
        auto cut = std::make_shared<Material>("Unlit", "Nama peta");
        cut->SetFloat("_Cutoff", 0.4f);
        t.sharedMaterials.assign(1, cut);
    }
    piece(root.transform(), "Kota", finish(dots), flat("Kota peta", kCity), s.layer);
    return root;
}

// A camera looking straight down, north up, drawing one layer into a picture of its own.
Camera& topCamera(GameObject& g, int layer, float halfHeight, int w, int h) {
    g.transform().setRotation(Quaternion::LookRotation(Vector3::down(), Vector3::forward()));
    Camera& c = g.AddComponent<Camera>();
    c.orthographic = true;
    c.orthographicSize = halfHeight;
    c.fog = false;  // a map, not a view through air
    c.useDrawDistance = false;
    c.nearClipPlane = 1.f;
    c.farClipPlane = 200.f;
    c.clearFlags = CameraClearFlags::SolidColor;
    c.backgroundColor = kSea;
    c.cullingMask = 1 << layer;
    c.depth = -2.f;
    c.targetTexture = std::make_shared<RenderTexture>(w, h);
    return c;
}

// Fills the parent but for margins: `from` the bottom-left corner in, `to` from the top-right.
void inset(GameObject& g, const Vector2& from, const Vector2& to) {
    RectTransform& rt = *g.GetComponent<RectTransform>();
    rt.anchorMin = {0.f, 0.f};
    rt.anchorMax = {1.f, 1.f};
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = to - from;
    rt.anchoredPosition = (from + to) * 0.5f;
}

// A screen widget showing a camera's picture.
RawImage& screen(GameObject& g, const Camera& cam) {
    RawImage& img = g.AddComponent<RawImage>();
    UiTexture t;
    t.width = cam.targetTexture->width();
    t.height = cam.targetTexture->height();
    if (Display::hasGl()) t.glId = cam.targetTexture->glId();
    t.owner = cam.targetTexture;
    img.texture = t;
    img.raycastTarget = false;
    return img;
}

// The arrow of the bus at a screen's centre, turned to the heading.
void headingArrow(Transform& parent, float size) {
    GameObject& a = CreateWidget("Panah", &parent);
    a.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {size, size});
    Image& img = a.AddComponent<Image>();
    img.sprite = pictureOf(64, [](float u, float v) {
        // A chevron pointing up: inside the triangle, outside its notch.
        const float x = std::fabs(u - 0.5f);
        const bool inside = v > 0.1f && v < 0.95f && x < (0.95f - v) * 0.45f;
        const bool notch = v < 0.4f && x < (0.4f - v) * 0.5f;
        return inside && !notch ? 1.f : 0.f;
    });
    img.color = Color(1.f, 0.25f, 0.15f, 1.f);
    img.raycastTarget = false;
    a.AddComponent<MiniMap>();
}

// A small screen of the dashboard (GPS, 360) at the HUD's top left, with its close button.
GameObject& dashScreen(Transform& hud, const char* name, const Camera& cam, GameObject& camObject) {
    GameObject& frame = CreateWidget(name, &hud);
    // Below the help button, above the left mirror's place in the driver's view.
    frame.GetComponent<RectTransform>()->Anchor({0.f, 1.f}, {240.f, 135.f}, {16.f, -136.f});
    Image& back = frame.AddComponent<Image>();
    back.sprite = roundedSprite();
    back.type = ImageType::Sliced;
    back.color = Color(0.05f, 0.06f, 0.08f, 0.9f);
    GameObject& pic = CreateWidget("Layar", &frame.transform());
    inset(pic, {4.f, 4.f}, {-4.f, -4.f});
    screen(pic, cam);
    Ref<GameObject> self = frame, camRef = camObject;
    button("Tutup", &frame.transform(), "X", {1.f, 1.f}, {30.f, 30.f}, {-18.f, -18.f}, Color(0.2f, 0.2f, 0.22f, 0.85f),
           [self, camRef] {
               if (GameObject* f = self.get()) f->SetActive(false);
               if (GameObject* c = camRef.get()) c->SetActive(false);
           });
    return frame;
}

}  // namespace

void buildTripMaps(GameManager& gm, Transform& hud, GameObject& mapPanel, GameObject& minimap) {
    std::string destination;
    const std::vector<Vector3> route = plannedRoute(destination);
    const Vector3 start = route.empty() ? Vector3::zero() : route.front();

    // The full map: a wide model and a camera that glides over it.
    Ref<GameObject> cities[8];
    buildModel({kMapLayer, 40.f, 70.f, 110.f, 170.f}, route, cities);
    GameObject& mapGo = GameObject::Create("KameraPeta");
    mapGo.transform().setPosition({start.x, kMapY + 60.f, start.z});
    auto& manager = mapGo.AddComponent<CamMapManager>();
    GameObject& camGo = GameObject::Create("MapCam", &mapGo.transform());
    Camera& mapCam = topCamera(camGo, kMapLayer, 1700.f, 1200, 480);
    manager.MapCam = camGo;
    const std::pair<std::string_view, Ref<GameObject>*> fields[] = {
        {"Jakarta", &manager.Jakarta}, {"Bandung", &manager.Bandung}, {"Semarang", &manager.Semarang},
        {"Solo", &manager.Solo}, {"Yogyakarta", &manager.Yogyakarta}, {"Surabaya", &manager.Surabaya},
        {"Malang", &manager.Malang}, {"Banyuwangi", &manager.Banyuwangi}};
    for (const Ref<GameObject>& c : cities)
        for (const auto& [name, field] : fields)
            if (c && c->name() == name) *field = c;
    GameObject& busMark = GameObject::Create("Bus peta");
    busMark.setLayer(kMapLayer);
    busMark.transform().setPosition({start.x, kMapY + 6.f, start.z});
    {
        auto arrow = std::make_shared<Mesh>("Panah bus");
        arrow->vertices = {{0.f, 0.f, 220.f}, {-130.f, 0.f, -150.f}, {0.f, 0.f, -70.f}, {130.f, 0.f, -150.f}};
        arrow->normals.assign(4, Vector3::up());
        arrow->uv.assign(4, Vector2(0.f, 0.f));
        arrow->triangles = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        piece(busMark.transform(), "Panah", finish(arrow), flat("Panah bus peta", Color(0.1f, 0.2f, 0.9f, 1.f)), kMapLayer);
    }
    busMark.AddComponent<MapMarker>();

    // The panel: the map's picture, its buttons; the camera draws only while it shows.
    Transform& p = mapPanel.transform();
    GameObject& pic = CreateWidget("GambarPeta", &p);
    inset(pic, {40.f, 100.f}, {-40.f, -100.f});
    screen(pic, mapCam);
    mapPanel.AddComponent<ShownWith>().companion = camGo;
    Ref<CamMapManager> mr = manager;
    struct B {
        const char* name;
        const char* text;
        void (CamMapManager::*op)();
    };
    const B buttons[] = {{"TombolKeTengah", "BUS", &CamMapManager::KeTengah},
                         {"TombolAwal", "AWAL", &CamMapManager::MovePlayer},
                         {"TombolAsal", "ASAL", &CamMapManager::MoveHome},
                         {"TombolTujuan", "TUJUAN", &CamMapManager::MoveTujuan}};
    for (size_t i = 0; i < 4; ++i) {
        const B b = buttons[i];
        button(b.name, &p, b.text, {0.5f, 0.f}, {170.f, 56.f}, {(static_cast<float>(i) - 1.5f) * 190.f, 24.f},
               Color(0.12f, 0.4f, 0.75f, 0.9f), [mr, b] {
                   if (CamMapManager* c = mr.get()) (c->*b.op)();
               });
    }

    // The near model for the minimap and the GPS screen: the roads at about their width.
    Ref<GameObject> nearCities[8];
    buildModel({kNearMapLayer, 5.f, 6.f, 25.f, 0.f}, route, nearCities);

    // The minimap: a top-down camera over the bus, its picture in the HUD's corner.
    GameObject& miniCam = GameObject::Create("KameraMinimap");
    miniCam.transform().setPosition({start.x, kMapY + 50.f, start.z});
    Camera& mc = topCamera(miniCam, kNearMapLayer, 160.f, 256, 256);
    miniCam.AddComponent<MiniMapCam>();
    GameObject& miniPic = CreateWidget("GambarMinimap", &minimap.transform());
    inset(miniPic, {6.f, 6.f}, {-6.f, -6.f});
    screen(miniPic, mc);
    headingArrow(minimap.transform(), 26.f);

    // The GPS screen: a wider view of the route ahead and the distance left.
    GameObject& gpsCam = GameObject::Create("CameraGPS");
    gpsCam.transform().setPosition({start.x, kMapY + 50.f, start.z});
    Camera& gc = topCamera(gpsCam, kNearMapLayer, 240.f, 480, 270);
    gpsCam.AddComponent<MiniMapCam>();
    GameObject& gps = dashScreen(hud, "LayarGPS", gc, gpsCam);
    headingArrow(gps.transform(), 22.f);
    GameObject& strip = CreateWidget("Strip", &gps.transform());
    strip.GetComponent<RectTransform>()->Anchor({0.5f, 0.f}, {232.f, 26.f}, {0.f, 4.f});
    Image& stripBack = strip.AddComponent<Image>();
    stripBack.color = Color(0.f, 0.f, 0.f, 0.55f);
    stripBack.raycastTarget = false;
    Text& left = label("Sisa", &strip.transform(), "", 16, Color::white());
    left.GetComponent<RectTransform>()->Stretch();
    auto& dist = gps.AddComponent<GpsDistance>();
    dist.route = route;
    dist.destination = destination;
    dist.label = left;

    // The 360 screen: the bus from above, as parking cameras show it.
    GameObject& topCam = GameObject::Create("Camera360");
    topCam.transform().SetPositionAndRotation({start.x, start.y + 9.f, start.z - 5.f}, Quaternion::Euler(60.f, 0.f, 0.f));
    Camera& tc = topCam.AddComponent<Camera>();
    tc.fieldOfView = 75.f;
    tc.nearClipPlane = 0.5f;
    tc.farClipPlane = 200.f;
    tc.cullingMask = kWorldMask;
    tc.depth = -2.f;
    tc.targetTexture = std::make_shared<RenderTexture>(480, 270);
    topCam.AddComponent<Cam360>();
    GameObject& l360 = dashScreen(hud, "Layar360", tc, topCam);

    // The screens lie under the full map when it opens.
    const int below = mapPanel.transform().GetSiblingIndex();
    gps.transform().SetSiblingIndex(below);
    l360.transform().SetSiblingIndex(below);
    for (GameObject* g : {&gps, &gpsCam, &l360, &topCam}) g->SetActive(false);
    gm.LayarGPS = gps;
    gm.CameraGPS = gpsCam;
    gm.Layar360 = l360;
    gm.Camera360 = topCam;
}

}  // namespace lj::content
