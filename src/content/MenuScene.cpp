/*
 * Builds the whole menu scene in one pass: a garage stand with the bus on show, a map of Java far
 * from it, and a canvas of panels over both. Most buttons call one MenuManager, whose fields are
 * filled here with the panels, texts and cameras it works with. A tap on the map goes from
 * TouchCamera to PilihKota, which shares its two city labels with RouteMarkers, and that moves the
 * pins to the cities the labels name. Small behaviours read the store and the labels at every
 * update, so nothing has to notify them. City names tie the parts together: the map objects, the
 * labels and the stored route must spell them alike.
 */
#include "content/MenuScene.h"

#include "common/Cities.h"
#include "common/Keys.h"
#include "content/audio/Sounds.h"
#include "content/scenes/Hud.h"
#include "content/scenes/Looks.h"
#include "content/scenes/Vehicles.h"
#include "menu/ButtonClick.h"
#include "menu/MenuManager.h"
#include "menu/PilihKota.h"
#include "menu/TouchCamera.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "vehicle/SpawnHold.h"
#include "vehicle/VehiclelInput.h"

#include <cmath>
#include <functional>
#include <string>

namespace lj::content {

namespace {

// ---------------------------------------------------------------- looks

const Color kPanel(0.05f, 0.07f, 0.11f, 0.92f);
const Color kCard(0.1f, 0.13f, 0.19f, 0.9f);
const Color kPlay(0.96f, 0.62f, 0.08f, 1.f);
const Color kBlue(0.14f, 0.42f, 0.78f, 0.95f);
const Color kGreen(0.12f, 0.6f, 0.3f, 0.95f);
const Color kRed(0.75f, 0.16f, 0.12f, 0.95f);
const Color kGrey(0.28f, 0.3f, 0.35f, 0.95f);
const Color kGold(1.f, 0.84f, 0.3f, 1.f);
const Color kSoft(0.78f, 0.83f, 0.9f, 1.f);
// Green stands for the origin and red for the destination, on the pins and on the captions in the
// map's route bar alike.
const Color kAsal(0.2f, 0.85f, 0.4f, 1.f);
const Color kTujuan(0.95f, 0.3f, 0.25f, 1.f);

// The map lies far from the stand, so the garage's camera never sees it.
const Vector3 kMapOrigin(0.f, 0.f, 3000.f);

// Projects degrees onto the map's plane, 18 units to a degree on both axes, with east as +x, north
// as +z and the origin at 109.9 east, 7.3 south. Jakarta at (106.85, -6.2) lands at x = -54.9, z =
// 19.8. The result is relative to the map's root, not to the world.
Vector3 lonLat(float lon, float lat, float y = 0.f) { return {(lon - 109.9f) * 18.f, y, (lat + 7.3f) * 18.f}; }

// Expects an object that already has a RectTransform, since the component is used without a check.
RectTransform& place(GameObject& g, const Vector2& anchor, const Vector2& size, const Vector2& offset) {
    RectTransform& rt = *g.GetComponent<RectTransform>();
    rt.Anchor(anchor, size, offset);
    return rt;
}

// Returns the Text so that callers can hand it to a behaviour that rewrites it later, or change a
// setting the parameters do not cover, such as the wrapping of the garage's hint.
Text& textAt(const char* name, Transform* parent, const std::string& s, int size, const Color& c, const Vector2& anchor,
             const Vector2& box, const Vector2& offset, TextAnchor align = TextAnchor::MiddleCenter) {
    Text& t = label(name, parent, s, size, c, align);
    place(t.gameObject(), anchor, box, offset);
    return t;
}

// A menu button: rounded, labelled, with the press animation.
GameObject& btn(const char* name, Transform* parent, const std::string& text, const Vector2& anchor, const Vector2& size,
                const Vector2& offset, const Color& c, std::function<void()> fn, int fontSize = 22) {
    GameObject& g = button(name, parent, text, anchor, size, offset, c, std::move(fn));
    // The font size is set on the finished button's first Text, because button() is not given one
    // here; a button without a Text is left as it is.
    if (Text* t = g.GetComponentInChildren<Text>()) t->fontSize = fontSize;
    g.AddComponent<ButtonClick>();
    return g;
}

// The sliced image type keeps the rounded corners at their own size, so one sprite serves cards of
// every proportion, from the 280 by 60 money card to the 1180 by 78 route bar.
GameObject& card(const char* name, Transform* parent, const Vector2& anchor, const Vector2& size, const Vector2& offset,
                 const Color& c) {
    GameObject& g = CreateWidget(name, parent);
    place(g, anchor, size, offset);
    Image& i = g.AddComponent<Image>();
    i.sprite = roundedSprite();
    i.type = ImageType::Sliced;
    i.color = c;
    return g;
}

// A panel down the left side of the screen, over the home panel's buttons.
GameObject& sideColumn(const char* name, Transform* parent, float width) {
    GameObject& g = CreateWidget(name, parent);
    RectTransform& rt = *g.GetComponent<RectTransform>();
    // The two anchors span the parent's full height along its left edge, so sizeDelta.y = 0 means
    // exactly the parent's height while sizeDelta.x is the width itself. The pivot on the left
    // edge makes the column grow to the right.
    rt.anchorMin = {0.f, 0.f};
    rt.anchorMax = {0.f, 1.f};
    rt.pivot = {0.f, 0.5f};
    rt.sizeDelta = {width, 0.f};
    rt.anchoredPosition = {0.f, 0.f};
    g.AddComponent<Image>().color = Color(0.05f, 0.07f, 0.11f, 1.f);  // opaque: home lies beneath
    return g;
}

// A colour with alpha 0 adds no Image at all, so the panel is then just a stretched container that
// draws nothing. Callers that need the Image afterwards have to pass a visible colour.
GameObject& fullPanel(const char* name, Transform* parent, const Color& c) {
    GameObject& g = CreateWidget(name, parent);
    g.GetComponent<RectTransform>()->Stretch();
    if (c.a > 0.f) g.AddComponent<Image>().color = c;
    return g;
}

// Adds something to look at but no collider. Whatever has to be hit by a pick ray or rest on a
// surface needs its own collider beside it, as the cities and the stand's platform have.
GameObject& solid(Transform& parent, const char* name, const std::shared_ptr<Mesh>& mesh, const Vector3& at,
                  const Vector3& scale, const std::shared_ptr<Material>& m, bool shadows = true) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().setLocalPosition(at);
    g.transform().setLocalScale(scale);
    g.AddComponent<MeshFilter>().sharedMesh = mesh;
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(m);
    r.castShadows = shadows;
    return g;
}

// Position and angles are relative to the parent, so a city's name moves with its city. Shadows
// are off to keep the letters from darkening the ground around them.
TextMesh& word3d(Transform& parent, const std::string& s, const Vector3& at, const Vector3& euler, float size,
                 const Color& c) {
    GameObject& g = GameObject::Create("Tulisan " + s, &parent);
    g.transform().setLocalPosition(at);
    g.transform().setLocalEulerAngles(euler);
    auto& t = g.AddComponent<TextMesh>();
    t.text = s;
    t.characterSize = size;
    t.anchor = TextAnchor::MiddleCenter;
    t.alignment = TextAlignment::Center;
    t.color = c;
    t.castShadows = false;
    return t;
}

// ---------------------------------------------------------------- scene glue

// Turns the bus on the stand slowly and keeps it a showpiece: no physics, no driver
// input, no engine sound. The garage makes a new bus on each browse; it is found by tag.
class Showcase : public Behaviour {
public:
    Ref<GameObject> stand;
    // At 14 degrees a second a full turn takes about 26 seconds.
    float degreesPerSecond = 14.f;
    unsigned callbacks() const override { return kUpdate; }
    void Update() override {
        GameObject* bus = GameObject::FindWithTag("Player");
        if (!bus) return;
        // The set-up below runs once for each new bus: shown_ remembers the one already dealt
        // with, and a replacement made while browsing no longer matches it. Without this test the
        // components would be searched for again in every frame.
        if (bus != shown_.get()) {
            shown_ = *bus;
            // Update writes the bus's position and rotation itself, so the body is made kinematic;
            // otherwise gravity and collisions would work against those values between frames.
            if (auto* rb = bus->GetComponent<Rigidbody>()) rb->setIsKinematic(true);
            if (auto* in = bus->GetComponentInChildren<VehiclelInput>(true)) in->setEnabled(false);
            if (auto* hold = bus->GetComponentInChildren<SpawnHold>(true)) hold->setEnabled(false);
            bus->transform().forEachDescendant([](Transform& t) {
                // Stop ends a sound that is already playing, and disabling the source keeps it
                // from starting by itself.
                if (auto* a = t.gameObject().GetComponent<AudioSource>()) {
                    a->Stop();
                    a->setEnabled(false);
                }
            });
        }
        // Wrapping at 360 keeps the angle small, so the tiny step added in each frame does not
        // lose precision in a menu left open for hours.
        angle_ = std::fmod(angle_ + degreesPerSecond * Time::deltaTime(), 360.f);
        Vector3 at = stand ? stand->transform().position() : Vector3();
        // The pose is written in every frame, so a new bus is put on the stand at its first
        // update, wherever it was created. Without a stand the bus turns at the world origin. The
        // turn starts from 150 degrees.
        bus->transform().SetPositionAndRotation(at, Quaternion::Euler(0.f, 150.f + angle_, 0.f));
    }

private:
    Ref<GameObject> shown_;
    // Not reset when the bus changes, so the next one carries on from the angle at which the last
    // one stood.
    float angle_ = 0.f;
};

// The home panel's route card and the ads button's caption follow the store.
class HomeTexts : public Behaviour {
public:
    Ref<Text> rute;
    Ref<Text> bus;
    Ref<Text> iklan;
    // Vehicle names in catalogue order; the stored CarID is an index into this list.
    std::vector<std::string> names;
    unsigned callbacks() const override { return kUpdate; }
    // Reads the store at each update, so a city picked on the map, a vehicle chosen in the garage
    // or a switched ads setting shows up without any call from the code that changed it. The three
    // texts are independent, and a missing one is skipped.
    void Update() override {
        if (Text* t = rute.get())
            t->text = PersistentStore::GetString(Keys::KotaAsal, Cities::defaultOrigin()) + "  >  " +
                      PersistentStore::GetString(Keys::KotaTujuan, Cities::defaultDestination());
        if (Text* t = bus.get()) {
            const int id = PersistentStore::GetInt(Keys::CarID, 0);
            // The stored id is checked against both ends of the list before it is used: with five
            // names, -1 and 5 both give an empty caption instead of reading outside the vector.
            t->text = id >= 0 && id < static_cast<int>(names.size()) ? names[static_cast<size_t>(id)] : std::string();
        }
        // An absent key reads as 1, so a first launch shows the ads as switched on.
        if (Text* t = iklan.get())
            t->text = PersistentStore::GetInt(Keys::Iklan, 1) != 0 ? "IKLAN: TAMPIL" : "IKLAN: MATI";
    }
};

// Pins over the chosen origin and destination on the map, by the names that the city
// selection shows.
class RouteMarkers : public Behaviour {
public:
    Ref<Text> asal, tujuan;
    Ref<GameObject> pinAsal, pinTujuan;
    // Its children must carry the exact city names, because put() looks them up by the label's
    // text.
    Ref<GameObject> cities;  // parent of the city objects
    unsigned callbacks() const override { return kUpdate; }
    void Update() override {
        put(pinAsal, asal);
        put(pinTujuan, tujuan);
    }

private:
    // Looks the label's text up among the city objects and hides the pin when no city has that
    // name. When the pin, the parent or the label is gone, it returns early and leaves the pin as
    // it was.
    void put(const Ref<GameObject>& pin, const Ref<Text>& name) {
        GameObject* p = pin.get();
        GameObject* parent = cities.get();
        if (!p || !parent || !name) return;
        Transform* city = parent->transform().Find(name->text);
        p->SetActive(city != nullptr);
        if (city) {
            // The pin floats between 5.4 and 6.6 units above the city, with one swing about every
            // 2.1 seconds (2 pi / 3). Both positions are in world space, so the map's far origin
            // is already included.
            const float bob = 0.6f * std::sin(Time::time() * 3.f);
            p->transform().setPosition(city->position() + Vector3(0.f, 6.f + bob, 0.f));
        }
    }
};

// ---------------------------------------------------------------- the map of Java

struct Section {
    // All three in degrees. Latitudes are negative here, so north is the larger number: -6.2 lies
    // north of -6.95.
    float lon, north, south;
};
// The island from west to east: the north and south coast at each longitude.
const Section kJava[] = {
    {105.2f, -6.75f, -6.85f}, {105.6f, -6.2f, -6.95f},  {106.0f, -5.95f, -7.0f},  {106.5f, -6.0f, -7.1f},
    {107.0f, -6.05f, -7.45f}, {107.5f, -6.1f, -7.6f},   {108.0f, -6.3f, -7.75f},  {108.5f, -6.6f, -7.8f},
    {109.0f, -6.8f, -7.75f},  {109.5f, -6.85f, -7.85f}, {110.0f, -6.9f, -8.05f},  {110.5f, -6.7f, -8.15f},
    {111.0f, -6.45f, -8.25f}, {111.5f, -6.7f, -8.3f},   {112.0f, -6.85f, -8.35f}, {112.5f, -6.85f, -8.4f},
    {113.0f, -7.15f, -8.3f},  {113.5f, -7.65f, -8.4f},  {114.0f, -7.7f, -8.5f},   {114.4f, -7.85f, -8.7f},
    {114.6f, -8.3f, -8.6f},
};

// Makes a flat strip along the island, with one pair of vertices per section: 2i on the north
// coast and 2i + 1 on the south. `grow` pushes both coasts outwards by that many degrees, which
// lets the beach and the land share one outline. The western and eastern ends keep their
// longitude.
std::shared_ptr<Mesh> islandMesh(float grow, float y) {
    auto m = std::make_shared<Mesh>("Pulau Jawa");
    for (const Section& s : kJava) {
        m->vertices.push_back(lonLat(s.lon, s.north + grow, y));
        m->vertices.push_back(lonLat(s.lon, s.south - grow, y));
        // Every normal points up whichever way a triangle winds, so both sets of faces are lit as
        // ground seen from above.
        m->normals.push_back(Vector3::up());
        m->normals.push_back(Vector3::up());
        m->uv.push_back({s.lon, 0.f});
        m->uv.push_back({s.lon, 1.f});
    }
    const uint32_t n = static_cast<uint32_t>(std::size(kJava));
    // There is one strip fewer than there are sections, so the loop stops before the last one: 21
    // sections give 42 vertices and 20 strips.
    for (uint32_t i = 0; i + 1 < n; ++i) {
        // a and b are the north and south points of the strip's western edge, c and d those of its
        // eastern edge. Strip 0 uses vertices 0 to 3, and strip 19 uses 38 to 41.
        const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        // Both windings: the map is only ever seen from above, whichever way is front.
        for (uint32_t v : {a, c, b, b, c, d, a, b, c, b, d, c}) m->triangles.push_back(v);
    }
    m->UploadMeshData();
    return m;
}


// Carries the parts of the map that buildMenuScene has to wire to other objects. The pointers are
// plain because the struct is used only while the scene is being built; it owns nothing.
struct Map {
    GameObject* camera = nullptr;
    TouchCamera* kit = nullptr;
    GameObject* cities = nullptr;
    GameObject* pinAsal = nullptr;
    GameObject* pinTujuan = nullptr;
};

// Everything but the camera hangs under one root at kMapOrigin, so positions inside the map are
// local and can come straight from lonLat. The camera has no parent, and its position and limits
// therefore add kMapOrigin themselves.
Map buildMap() {
    Map out;
    GameObject& root = GameObject::Create("PetaJawa");
    root.transform().setPosition(kMapOrigin);
    Transform& r = root.transform();
    solid(r, "Laut", MeshBuilder::Plane(700.f, 420.f), {0.f, 0.f, -20.f}, Vector3::one(),
          paint("Laut peta", Color(0.12f, 0.36f, 0.58f), 0.7f), false);
    // The layers are told apart by height so that they do not flicker through one another: sea at
    // 0, beach at 0.3, land at 0.6, roads at 0.75, cities at 0.9. The beach is the land's outline
    // grown by 0.09 degrees, which leaves a rim of about 1.6 units along the north and south
    // coasts.
    solid(r, "Pantai", islandMesh(0.09f, 0.3f), {}, Vector3::one(), paint("Pantai peta", Color(0.86f, 0.8f, 0.6f), 0.1f));
    solid(r, "Daratan", islandMesh(0.f, 0.6f), {}, Vector3::one(), paint("Daratan peta", Color(0.3f, 0.6f, 0.28f), 0.15f));
    // Volcanoes along the spine of the island.
    // Placed clear of the cities' names.
    const float peaks[][2] = {{106.95f, -6.88f}, {108.0f, -7.3f},  {108.55f, -7.15f}, {109.2f, -7.25f},
                              {110.1f, -7.5f},   {111.25f, -7.7f}, {112.2f, -7.85f},  {113.15f, -7.95f},
                              {114.0f, -7.95f}};
    auto mountain = paint("Gunung peta", Color(0.42f, 0.45f, 0.3f), 0.1f);
    // Each sphere is flattened and centred at the land's height, so its lower half is hidden and
    // the rest looks like a low dome.
    for (const auto& p : peaks) solid(r, "Gunung", unitSphere(), lonLat(p[0], p[1], 0.6f), {8.f, 2.6f, 8.f}, mountain);
    // The intercity roads.
    auto road = paint("Jalan peta", Color(0.98f, 0.85f, 0.35f), 0.2f);
    for (const auto& [from, to] : Cities::mapRoads()) {
        // The road pairs are rows of the city table and mapCities() keeps that order, so a row can
        // be used as an index directly: {0, 1} joins Jakarta and Bandung.
        const Vector3 a = mapCities()[from].position + Vector3(0.f, 0.75f, 0.f);
        const Vector3 b = mapCities()[to].position + Vector3(0.f, 0.75f, 0.f);
        solid(r, "Jalan", MeshBuilder::RoadStrip({a, b}, 0.9f), {}, Vector3::one(), road, false);
    }

    // The cities: the only objects with colliders, named as the trip knows them.
    GameObject& cities = GameObject::Create("Kota", &r);
    auto disc = paint("Kota peta", Color(0.97f, 0.97f, 0.95f), 0.4f);
    auto ring = paint("Cincin kota peta", Color(0.1f, 0.12f, 0.16f), 0.3f);
    for (const MapCity& c : mapCities()) {
        // The object's name is the key by which RouteMarkers finds the city, so it must stay
        // identical to the name in the city table.
        GameObject& city = GameObject::Create(c.name, &cities.transform());
        city.transform().setLocalPosition(c.position + Vector3(0.f, 0.9f, 0.f));
        // Solo and Yogyakarta are the closest pair, 8.1 units apart in x and 4.1 in z, or 9.1 in
        // all. Two radii of 4.5 make 9, so the tap areas just stay apart; a larger radius would
        // let one city catch taps meant for the other.
        city.AddComponent<SphereCollider>().radius = 4.5f;
        solid(city.transform(), "Alas", unitCylinder(), {0.f, -0.1f, 0.f}, {5.2f, 0.4f, 5.2f}, ring, false);
        solid(city.transform(), "Titik", unitCylinder(), {0.f, 0.1f, 0.f}, {4.f, 0.6f, 4.f}, disc, false);
        // The name lies south of its disc, on the camera's side, and is tilted by the same 56
        // degrees as the map camera, so the letters face the viewer squarely.
        word3d(city.transform(), c.name, {0.f, 3.f, -6.5f}, {56.f, 0.f, 0.f}, 3.6f, Color::white());
    }
    out.cities = &cities;

    // Builds a pin from a head and a pole under the map's root. It gets no position here:
    // RouteMarkers places it over a city when it updates.
    auto pin = [&r](const char* name, const Color& c) -> GameObject& {
        GameObject& p = GameObject::Create(name, &r);
        solid(p.transform(), "Kepala", unitSphere(), {0.f, 1.5f, 0.f}, {3.4f, 3.4f, 3.4f}, glow(std::string(name), c, 0.8f));
        solid(p.transform(), "Tiang", unitCylinder(), {0.f, -1.f, 0.f}, {0.6f, 4.f, 0.6f}, glow(std::string(name) + " tiang", c, 0.6f));
        return p;
    };
    out.pinAsal = &pin("PinAsal", kAsal);
    out.pinTujuan = &pin("PinTujuan", kTujuan);

    GameObject& camGo = GameObject::Create("MapCamera");
    // At a height of 122 and a pitch of 56 degrees the line of sight meets the ground 122 / tan 56
    // = 82 units ahead. Starting 82 units south of the origin, the view is therefore centred on
    // the middle of the map.
    camGo.transform().setPosition(kMapOrigin + Vector3(5.f, 122.f, -82.f));
    camGo.transform().setEulerAngles({56.f, 0.f, 0.f});
    Camera& cam = camGo.AddComponent<Camera>();
    cam.fieldOfView = 42.f;
    cam.nearClipPlane = 1.f;
    cam.farClipPlane = 1200.f;
    cam.depth = 1.f;  // over the garage's view
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = Color(0.08f, 0.26f, 0.42f, 1.f);
    TouchCamera& kit = camGo.AddComponent<TouchCamera>();
    // The limits are world x and z. They reach 150 units south of the map's origin but only 10
    // north, because the camera looks northwards and stands well south of what it shows. The
    // starting point, at x +5, z -82 and height 122, lies within them.
    kit.boundsMin = {kMapOrigin.x - 95.f, kMapOrigin.z - 150.f};
    kit.boundsMax = {kMapOrigin.x + 95.f, kMapOrigin.z + 10.f};
    kit.minHeight = 25.f;
    kit.maxHeight = 170.f;
    // Starts switched off, so the garage's camera has the screen until the map is opened;
    // TouchCamera sits on the same object and rests with it.
    camGo.SetActive(false);
    out.camera = &camGo;
    out.kit = &kit;
    return out;
}

// ---------------------------------------------------------------- the stand

void buildStand(GameObject& stand) {
    // Everything is a child of the stand and placed relative to it. The stand's own origin is the
    // level on which the bus is shown, so the floor and the turntable lie at or below y = 0.
    Transform& s = stand.transform();
    solid(s, "Lantai", MeshBuilder::Plane(120.f, 120.f), {0.f, -0.32f, 0.f}, Vector3::one(),
          paint("Lantai garasi", Color(0.16f, 0.17f, 0.2f), 0.6f), false);
    solid(s, "Meja putar", unitCylinder(), {0.f, -0.16f, 0.f}, {17.f, 0.32f, 17.f},
          paint("Meja putar", Color(0.32f, 0.34f, 0.38f), 0.8f));
    // Slightly wider than the turntable and set a little lower, so it shows as a glowing rim
    // around it.
    solid(s, "Cincin", unitCylinder(), {0.f, -0.2f, 0.f}, {17.3f, 0.22f, 17.3f},
          glow("Cincin meja putar", Color(0.45f, 0.28f, 0.06f), 0.3f), false);
    GameObject& floor = GameObject::Create("Landasan", &s);
    floor.transform().setLocalPosition({0.f, -0.15f, 0.f});
    // The visible turntable has no collider, so this box supplies the surface. Centred at -0.15
    // and 0.3 high, it has its top exactly at y = 0, level with the stand's origin.
    floor.AddComponent<BoxCollider>().size = {17.f, 0.3f, 17.f};
    // The back wall with light strips.
    auto wall = paint("Dinding garasi", Color(0.1f, 0.11f, 0.14f), 0.2f);
    solid(s, "Dinding", unitBox(), {0.f, 15.f, 22.f}, {120.f, 31.f, 0.5f}, wall, false);
    // Nine strips, 8 units apart, from x = -32 to 32. Their z of 21.6 puts them just in front of
    // the wall, whose near face is at 22 - 0.25 = 21.75.
    for (int i = -4; i <= 4; ++i)
        solid(s, "Lampu dinding", unitBox(), {static_cast<float>(i) * 8.f, 5.f, 21.6f}, {0.18f, 7.f, 0.1f},
              glow("Lampu dinding", Color(0.45f, 0.6f, 0.85f), 0.7f), false);
    solid(s, "Garis dinding", unitBox(), {0.f, 1.2f, 21.6f}, {120.f, 0.12f, 0.1f},
          glow("Garis dinding", Color(0.9f, 0.55f, 0.1f), 0.6f), false);
    solid(s, "Lampu atap", unitBox(), {0.f, 14.f, 4.f}, {30.f, 0.2f, 1.2f}, glow("Lampu atap", Color(1.f, 0.97f, 0.9f), 2.f), false);

    // Returns the light so that the caller can change what the parameters leave out, which the
    // main light uses to turn its shadows on. The spot angle is set on every light but matters
    // only for the spot; likewise the main light passes a range of 0 because a directional light
    // has none.
    auto light = [&s](const char* name, LightType type, const Vector3& at, const Vector3& euler, const Color& c, float i,
                      float range) {
        GameObject& g = GameObject::Create(name, &s);
        g.transform().setLocalPosition(at);
        g.transform().setLocalEulerAngles(euler);
        Light& l = g.AddComponent<Light>();
        l.type = type;
        l.color = c;
        l.intensity = i;
        l.range = range;
        l.spotAngle = 60.f;
        return &l;
    };
    light("Lampu utama", LightType::Directional, {}, {42.f, 35.f, 0.f}, Color(1.f, 0.96f, 0.9f), 1.05f, 0.f)->shadows = true;
    light("Lampu kiri", LightType::Point, {-11.f, 7.f, -9.f}, {}, Color(1.f, 0.85f, 0.65f), 1.6f, 30.f);
    light("Lampu kanan", LightType::Point, {12.f, 6.f, 6.f}, {}, Color(0.6f, 0.75f, 1.f), 1.4f, 30.f);
    light("Lampu sorot", LightType::Spot, {0.f, 13.f, -2.f}, {90.f, 0.f, 0.f}, Color::white(), 1.4f, 25.f);
}

}  // namespace

// Built on the first call and kept from then on. The order is that of Cities::all(), which the
// road drawing relies on, and the positions are relative to the map's root. Passing data() without
// a length works because the table's names are string literals and so end in a zero.
const std::vector<MapCity>& mapCities() {
    static const std::vector<MapCity> cities = [] {
        std::vector<MapCity> list;
        for (const Cities::City& c : Cities::all()) list.push_back({c.name.data(), lonLat(c.longitude, c.latitude)});
        return list;
    }();
    return cities;
}

// The order matters in places: the map comes before the manager that takes its camera, the manager
// before the buttons whose callbacks capture it, and the panels before the behaviours that are
// given their texts. The scene argument is not used.
void buildMenuScene(Scene&) {
    // These settings are shared by the whole program, so they are set here in full rather than
    // left with the sky, fog or light that another scene may have chosen.
    RenderSettings::skybox = nullptr;
    RenderSettings::fog = false;
    RenderSettings::lightingFromSky = false;
    RenderSettings::ambientSkyColor = Color(0.5f, 0.55f, 0.65f, 1.f);
    RenderSettings::ambientGroundColor = Color(0.2f, 0.2f, 0.22f, 1.f);

    const auto& catalogue = vehicleCatalogue();

    // The garage's view of the stand: the bus sits right of centre, the panels on the left.
    GameObject& stand = GameObject::Create("RespawnPoint");
    buildStand(stand);
    GameObject& camGo = GameObject::Create("Main Camera");
    camGo.setTag("MainCamera");
    // The camera and the point it looks at share x = -5.5, so the view runs straight along z. The
    // bus at x = 0, 19 units away, then appears about 16 degrees to the right, clear of the
    // panels.
    camGo.transform().setPosition({-5.5f, 4.2f, -19.f});
    camGo.transform().LookAt({-5.5f, 1.7f, 0.f});
    Camera& cam = camGo.AddComponent<Camera>();
    cam.fieldOfView = 42.f;
    cam.nearClipPlane = 0.3f;
    cam.farClipPlane = 250.f;
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = Color(0.06f, 0.07f, 0.1f, 1.f);
    camGo.AddComponent<AudioListener>();
    GameObject& showGo = GameObject::Create("Showcase");
    showGo.AddComponent<Showcase>().stand = stand;

    Map map = buildMap();

    GameObject& mmGo = GameObject::Create("MenuManager");
    MenuManager& mm = mmGo.AddComponent<MenuManager>();
    // A spatial blend of 0 plays clicks at the same loudness wherever the listener stands.
    mmGo.AddComponent<AudioSource>().spatialBlend = 0.f;
    mm.kliksound = Sounds::get("menu_click");
    mm.RespawnPoint = stand;
    mm.MapCamera = *map.camera;
    // One loop fills both lists, so an index means the same vehicle in the names and in the
    // prices. The names given to HomeTexts further down follow the same order.
    for (const CatalogueEntry& v : catalogue) {
        mm.vehicleNames.push_back(v.name);
        mm.Values.push_back(v.price);
    }
    mm.vehicles = vehiclePrefabs();
    // The button callbacks capture this plain pointer and use it without a check, so the manager
    // has to live as long as the buttons do.
    MenuManager* m = &mm;

    GameObject& canvasGo = GameObject::Create("Canvas");
    canvasGo.AddComponent<Canvas>();
    // Panels under one canvas are drawn in the order they are created. Home comes first so that
    // the others cover it, and the dialogs come after the garage so that they lie over it.
    Transform* c = &canvasGo.transform();

    // ---- home
    GameObject& home = fullPanel("CanvasHome", c, Color(0.f, 0.f, 0.f, 0.f));
    Transform* h = &home.transform();
    GameObject& shade = CreateWidget("Bayang", h);
    {
        RectTransform& rt = *shade.GetComponent<RectTransform>();
        rt.anchorMin = {0.f, 0.f};
        rt.anchorMax = {0.f, 1.f};
        rt.pivot = {0.f, 0.5f};
        rt.sizeDelta = {560.f, 0.f};
        Image& i = shade.AddComponent<Image>();
        i.color = Color(0.02f, 0.03f, 0.05f, 0.55f);
        // The shade is decoration as wide as the garage's column; it must not take clicks.
        i.raycastTarget = false;
    }
    mm.Judul = textAt("Judul", h, "", 66, kGold, {0.f, 1.f}, {520.f, 84.f}, {40.f, -60.f}, TextAnchor::MiddleLeft);
    textAt("Slogan", h, "Bus antar kota di Pulau Jawa", 24, kSoft, {0.f, 1.f}, {520.f, 36.f}, {42.f, -140.f},
           TextAnchor::MiddleLeft);
    GameObject& rute = card("KartuRute", h, {0.f, 1.f}, {470.f, 120.f}, {40.f, -196.f}, kCard);
    textAt("Keterangan", &rute.transform(), "RUTE BERIKUTNYA", 16, kSoft, {0.f, 1.f}, {430.f, 26.f}, {20.f, -10.f},
           TextAnchor::MiddleLeft);
    // Left empty on purpose: HomeTexts fills the route and the bus name from the store at its
    // first update.
    Text& ruteText = textAt("TeksRute", &rute.transform(), "", 32, Color::white(), {0.f, 1.f}, {440.f, 44.f},
                            {20.f, -38.f}, TextAnchor::MiddleLeft);
    Text& busText = textAt("TeksBus", &rute.transform(), "", 20, kGold, {0.f, 1.f}, {440.f, 30.f}, {20.f, -82.f},
                           TextAnchor::MiddleLeft);
    btn("TombolPlay", h, "MAIN", {0.f, 1.f}, {470.f, 112.f}, {40.f, -334.f}, kPlay, [m] { m->TombolPlay(); }, 52);
    // The small buttons form two columns of 230 with a gap of 10, at x = 40 and x = 280, so
    // together they are as wide as the 470 of the play button above.
    btn("TombolGarage", h, "GARASI", {0.f, 1.f}, {230.f, 64.f}, {40.f, -464.f}, kBlue, [m] { m->TombolGarage(); });
    btn("TombolMap", h, "PETA", {0.f, 1.f}, {230.f, 64.f}, {280.f, -464.f}, kBlue, [m] { m->TombolMap(); });
    btn("TombolSettings", h, "PENGATURAN", {0.f, 1.f}, {230.f, 64.f}, {40.f, -538.f}, kGrey, [m] { m->TombolSettings(); });
    btn("TombolAbout", h, "TENTANG", {0.f, 1.f}, {230.f, 64.f}, {280.f, -538.f}, kGrey, [m] { m->TombolAbout(); });
    GameObject& uang = card("KartuUang", h, {1.f, 1.f}, {280.f, 60.f}, {-24.f, -56.f}, kCard);
    textAt("Rp", &uang.transform(), "Rp", 24, kSoft, {0.f, 0.5f}, {60.f, 50.f}, {16.f, 0.f}, TextAnchor::MiddleLeft);
    mm.Uang = textAt("Uang", &uang.transform(), "0", 30, kGold, {1.f, 0.5f}, {200.f, 50.f}, {-16.f, 0.f},
                     TextAnchor::MiddleRight);
    // The stand's caption: the bus's name and price under it.
    GameObject& caption = CreateWidget("KeteranganBus", h);
    // The anchor at 0.68 of the width keeps the caption near the bus, whose centre the camera's
    // sideways offset puts at about 0.71 of a 16:9 screen.
    place(caption, {0.68f, 0.f}, {560.f, 110.f}, {0.f, 28.f});
    mm.vehicleNameText = textAt("NamaBus", &caption.transform(), "", 38, Color::white(), {0.5f, 1.f}, {560.f, 56.f},
                                {0.f, 0.f});
    textAt("HargaLabel", &caption.transform(), "Harga  Rp", 22, kSoft, {0.5f, 0.f}, {200.f, 44.f}, {-104.f, 6.f},
           TextAnchor::MiddleRight);
    mm.vehiclePriceText = textAt("HargaBus", &caption.transform(), "", 28, kGold, {0.5f, 0.f}, {220.f, 44.f},
                                 {120.f, 6.f}, TextAnchor::MiddleLeft);
    // Home is the one panel of this canvas left active; the others are switched off once they are
    // built.
    mm.CanvasHome = home;

    // ---- garage (over home)
    GameObject& garage = fullPanel("CanvasGarage", c, Color(0.f, 0.f, 0.f, 0.f));
    Transform* g = &garage.transform();
    GameObject& gcol = sideColumn("KolomGarasi", g, 560.f);
    Transform* gc = &gcol.transform();
    textAt("Judul", gc, "GARASI", 52, kGold, {0.f, 1.f}, {480.f, 70.f}, {40.f, -60.f}, TextAnchor::MiddleLeft);
    textAt("Petunjuk", gc, "Geser bus dengan panah, beli dengan uang dari setiap rute.", 20, kSoft, {0.f, 1.f},
           {480.f, 60.f}, {40.f, -130.f}, TextAnchor::MiddleLeft)
        .horizontalOverflow = HorizontalWrapMode::Wrap;
    mm.Play = btn("TombolPilih", gc, "PILIH BUS INI", {0.f, 1.f}, {480.f, 90.f}, {40.f, -210.f}, kGreen,
                  [m] { m->SelectCar(); }, 30);
    // Takes exactly the same rectangle as the select button. The manager holds both, as Play and
    // Buy, and has to show one at a time.
    mm.Buy = btn("TombolBeli", gc, "BELI BUS INI", {0.f, 1.f}, {480.f, 90.f}, {40.f, -210.f}, kPlay,
                 [m] { m->KonfirmasiMobil(); }, 30);
    btn("TombolBusGratis", gc, "BUS GRATIS (TONTON VIDEO)", {0.f, 1.f}, {480.f, 60.f}, {40.f, -320.f}, kBlue,
        [m] { m->Freemobil(); }, 20);
    btn("TombolUangGratis", gc, "UANG +500 (TONTON VIDEO)", {0.f, 1.f}, {480.f, 60.f}, {40.f, -392.f}, kBlue,
        [m] { m->FreeMoney(); }, 20);
    btn("TombolHapus", gc, "HAPUS DATA", {0.f, 0.f}, {230.f, 60.f}, {40.f, 40.f}, kRed, [m] { m->konfirmasi(); }, 20);
    btn("TombolKembaliGarasi", gc, "KEMBALI", {0.f, 0.f}, {230.f, 60.f}, {290.f, 40.f}, kGrey, [m] { m->TombolHome(); });
    // The arrows belong to the panel rather than to the column, so they can stand on either side
    // of the bus.
    btn("TombolPrev", g, "<", {0.5f, 0.5f}, {80.f, 110.f}, {20.f, 30.f}, kGrey, [m] { m->PrevCar(); }, 44);
    btn("TombolNext", g, ">", {1.f, 0.5f}, {80.f, 110.f}, {-30.f, 30.f}, kGrey, [m] { m->NextCar(); }, 44);
    garage.SetActive(false);
    mm.CanvasGarage = garage;

    // Makes a hidden dialog: a dimmed full-screen panel whose first child is the box with the
    // title and text. Callers add their buttons to that box through GetChild(0), so nothing may be
    // created under the panel before it.
    auto dialog = [c](const char* name, const std::string& title, const std::string& body) -> GameObject& {
        GameObject& d = fullPanel(name, c, Color(0.f, 0.f, 0.f, 0.6f));
        GameObject& box = card("Kotak", &d.transform(), {0.5f, 0.5f}, {620.f, 320.f}, {0.f, 0.f}, kPanel);
        textAt("Judul", &box.transform(), title, 36, Color::white(), {0.5f, 1.f}, {580.f, 60.f}, {0.f, -24.f});
        textAt("Isi", &box.transform(), body, 22, kSoft, {0.5f, 0.5f}, {560.f, 90.f}, {0.f, 20.f});
        d.SetActive(false);
        return d;
    };
    GameObject& shop = dialog("Shop", "Uang belum cukup", "Tonton satu video untuk mendapat Rp 500,\natau jalankan rute lagi.");
    Transform* shopBox = shop.transform().GetChild(0);
    Ref<GameObject> shopRef = shop, garageRef = garage;
    btn("TombolTontonIklan", shopBox, "TONTON +500", {0.5f, 0.f}, {260.f, 64.f}, {-140.f, 30.f}, kGreen,
        [m] { m->FreeMoney(); });
    // Closing brings the garage back whichever panel was active. The click sound is asked for
    // explicitly because this callback switches the panels itself. The references are tested
    // first, in case a panel no longer exists.
    btn("TombolTutupShop", shopBox, "TUTUP", {0.5f, 0.f}, {260.f, 64.f}, {140.f, 30.f}, kGrey, [shopRef, garageRef, m] {
        if (shopRef) shopRef->SetActive(false);
        if (garageRef) garageRef->SetActive(true);
        m->PlayAudio();
    });
    mm.Shop = shop;
    GameObject& konf = dialog("Konfirmasi", "Hapus semua data?", "Uang kembali ke 1.000 dan semua bus\nyang sudah dibeli hilang.");
    Ref<GameObject> konfRef = konf;
    btn("TombolYaHapus", konf.transform().GetChild(0), "YA, HAPUS", {0.5f, 0.f}, {260.f, 64.f}, {-140.f, 30.f}, kRed,
        [m, konfRef] {
            m->Hapus();
            if (konfRef) konfRef->SetActive(false);
        });
    btn("TombolBatalHapus", konf.transform().GetChild(0), "BATAL", {0.5f, 0.f}, {260.f, 64.f}, {140.f, 30.f}, kGrey,
        [konfRef] {
            if (konfRef) konfRef->SetActive(false);
        });
    mm.Konfirmasi = konf;
    GameObject& konfm = dialog("Konfirmasimobil", "Beli bus ini?", "Harganya dipotong dari uangmu.");
    Ref<GameObject> konfmRef = konfm;
    btn("TombolYaBeli", konfm.transform().GetChild(0), "YA, BELI", {0.5f, 0.f}, {260.f, 64.f}, {-140.f, 30.f}, kPlay,
        [m, konfmRef] {
            // The dialog is hidden before the purchase runs. It was created after Shop and would
            // be drawn over it, so a panel that BuyCar opened would otherwise appear beneath the
            // question.
            if (konfmRef) konfmRef->SetActive(false);
            m->BuyCar();
        });
    btn("TombolBatalBeli", konfm.transform().GetChild(0), "BATAL", {0.5f, 0.f}, {260.f, 64.f}, {140.f, 30.f}, kGrey,
        [konfmRef] {
            if (konfmRef) konfmRef->SetActive(false);
        });
    mm.Konfirmasimobil = konfm;

    // ---- settings (over home)
    GameObject& settings = fullPanel("CanvasSettings", c, Color(0.f, 0.f, 0.f, 0.f));
    GameObject& scol = sideColumn("KolomPengaturan", &settings.transform(), 640.f);
    Transform* sc = &scol.transform();
    textAt("Judul", sc, "PENGATURAN", 48, kGold, {0.f, 1.f}, {560.f, 70.f}, {40.f, -56.f}, TextAnchor::MiddleLeft);
    struct Choice {
        const char* name;
        const char* text;
        std::function<void()> fn;
    };
    // Lays out a title and, 34 units below its top, a line of equally wide buttons across 560
    // units. Three choices get (560 - 20) / 3 = 180 each at x = 40, 230 and 420; two get 275 each
    // at x = 40 and 325. It needs at least one choice, since the width divides by their number and
    // size() - 1 is unsigned.
    auto row = [sc](const char* title, float y, std::vector<Choice> choices) {
        textAt("Judul", sc, title, 22, kSoft, {0.f, 1.f}, {560.f, 30.f}, {40.f, y}, TextAnchor::MiddleLeft);
        float x = 40.f;
        const float w = (560.f - 10.f * static_cast<float>(choices.size() - 1)) / static_cast<float>(choices.size());
        for (Choice& ch : choices) {
            // The vector was passed by value, so each callback can be moved out of it instead of
            // copied.
            btn(ch.name, sc, ch.text, {0.f, 1.f}, {w, 56.f}, {x, y - 34.f}, kBlue, std::move(ch.fn), 20);
            x += w + 10.f;
        }
    };
    // Rows are 100 units apart. The buttons of this one end at -130 - 34 - 56 = -220, which leaves
    // 10 before the next title.
    row("Kemudi", -130.f,
        {{"TombolSetirTombol", "TOMBOL", [m] { m->SetirTombol(); }},
         {"TombolSetirTilt", "MIRING", [m] { m->SetirTilt(); }},
         {"TombolSetirKiri", "SETIR", [m] { m->SetirKiri(); }}});
    row("Grafis", -230.f,
        {{"TombolGrafisRendah", "RENDAH", [m] { m->GraphicLow(); }},
         {"TombolGrafisSedang", "SEDANG", [m] { m->GraphicMedium(); }},
         {"TombolGrafisTinggi", "TINGGI", [m] { m->GraphicHigh(); }}});
    row("Lalu lintas", -330.f,
        {{"TombolLaluLintasSepi", "SEPI", [m] { m->TrafficLow(); }},
         {"TombolLaluLintasSedang", "SEDANG", [m] { m->TrafficMedium(); }},
         {"TombolLaluLintasRamai", "RAMAI", [m] { m->TrafficHigh(); }}});
    row("Waktu", -430.f,
        {{"TombolSiang", "SIANG", [m] { m->daynight(0); }}, {"TombolMalam", "MALAM", [m] { m->daynight(1); }}});
    textAt("JudulIklan", sc, "Iklan banner dan layar penuh", 22, kSoft, {0.f, 1.f}, {560.f, 30.f}, {40.f, -530.f},
           TextAnchor::MiddleLeft);
    // The caption is empty here and HomeTexts writes it from the stored ads setting. The widths
    // and positions match those of a two-button row.
    GameObject& iklan = btn("TombolIklan", sc, "", {0.f, 1.f}, {275.f, 56.f}, {40.f, -564.f}, kGrey, [m] { m->TombolIklan(); }, 20);
    Text& iklanText = label("Label", &iklan.transform(), "", 20, Color::white());
    btn("TombolKembaliPengaturan", sc, "KEMBALI", {0.f, 1.f}, {275.f, 56.f}, {325.f, -564.f}, kGrey,
        [m] { m->TombolHome(); });
    settings.SetActive(false);
    mm.CanvasSettings = settings;

    // ---- about (over home)
    GameObject& about = fullPanel("CanvasAbout", c, Color(0.f, 0.f, 0.f, 0.f));
    GameObject& acol = sideColumn("KolomTentang", &about.transform(), 600.f);
    Transform* ac = &acol.transform();
    mm.DataJudul = textAt("DataJudul", ac, "", 46, kGold, {0.f, 1.f}, {520.f, 64.f}, {40.f, -56.f}, TextAnchor::MiddleLeft);
    mm.DataVersi = textAt("DataVersi", ac, "", 22, kSoft, {0.f, 1.f}, {520.f, 32.f}, {42.f, -120.f}, TextAnchor::MiddleLeft);
    textAt("LabelDeveloper", ac, "Pengembang", 18, kSoft, {0.f, 1.f}, {200.f, 28.f}, {42.f, -166.f}, TextAnchor::MiddleLeft);
    mm.Developer = textAt("Developer", ac, "", 24, Color::white(), {0.f, 1.f}, {320.f, 28.f}, {230.f, -166.f},
                          TextAnchor::MiddleLeft);
    textAt("LabelPublisher", ac, "Penerbit", 18, kSoft, {0.f, 1.f}, {200.f, 28.f}, {42.f, -200.f}, TextAnchor::MiddleLeft);
    mm.Publisher = textAt("Publisher", ac, "", 24, Color::white(), {0.f, 1.f}, {320.f, 28.f}, {230.f, -200.f},
                          TextAnchor::MiddleLeft);
    btn("TombolInstagram", ac, "INSTAGRAM", {0.f, 1.f}, {255.f, 56.f}, {40.f, -250.f}, kBlue, [m] { m->TombolInstagram(); }, 20);
    btn("TombolYoutube", ac, "YOUTUBE", {0.f, 1.f}, {255.f, 56.f}, {305.f, -250.f}, kBlue, [m] { m->TombolYoutube(); }, 20);
    btn("TombolMore", ac, "GAME LAIN", {0.f, 1.f}, {255.f, 56.f}, {40.f, -316.f}, kBlue, [m] { m->TombolMore(); }, 20);
    btn("TombolRate", ac, "BERI NILAI", {0.f, 1.f}, {255.f, 56.f}, {305.f, -316.f}, kPlay, [m] { m->TombolRate(); }, 20);
    textAt("LabelPromo", ac, "Dari penerbit yang sama", 18, kSoft, {0.f, 1.f}, {520.f, 28.f}, {42.f, -392.f},
           TextAnchor::MiddleLeft);
    for (int i = 0; i < 8; ++i) {
        const std::string name = "TombolPromo" + std::to_string(i + 1);
        // The caption counts from 1 while the callback passes i from 0, captured by value so that
        // each button keeps its own number. With a step of 66 the last button starts at 502 and
        // ends at 560, in line with the buttons above.
        btn(name.c_str(), ac, std::to_string(i + 1), {0.f, 1.f}, {58.f, 58.f},
            {40.f + static_cast<float>(i) * 66.f, -426.f}, kGrey, [m, i] { m->TombolPromo(i); }, 22);
    }
    btn("TombolKembaliTentang", ac, "KEMBALI", {0.f, 0.f}, {255.f, 60.f}, {40.f, 40.f}, kGrey, [m] { m->TombolHome(); });
    about.SetActive(false);
    mm.CanvasAbout = about;

    // ---- panels of later features: a place and a way back
    auto later = [c, m](const char* name) -> GameObject& {
        // Gives the manager's gallery, music and video fields a real panel each, so that opening
        // one shows a message and a way home.
        GameObject& p = fullPanel(name, c, Color(0.f, 0.f, 0.f, 0.f));
        GameObject& col = sideColumn("Kolom", &p.transform(), 560.f);
        textAt("Isi", &col.transform(), "Segera hadir", 36, kSoft, {0.5f, 0.5f}, {480.f, 60.f}, {0.f, 0.f});
        btn("TombolKembali", &col.transform(), "KEMBALI", {0.f, 0.f}, {230.f, 60.f}, {40.f, 40.f}, kGrey, [m] { m->TombolHome(); });
        p.SetActive(false);
        return p;
    };
    mm.CanvasGallery = later("CanvasGallery");
    mm.CanvasMP3 = later("CanvasMP3");
    mm.CanvasVideo = later("CanvasVideo");

    // ---- the map (replaces home; the map camera draws the island behind it)
    GameObject& mapPanel = fullPanel("CanvasMap", c, Color(0.f, 0.f, 0.f, 0.f));
    // The panel's colour is fully transparent, so it has no Image of its own: the island drawn by
    // the map camera shows through, and just the bar, the hints and the buttons cover it.
    Transform* mp = &mapPanel.transform();
    GameObject& bar = card("BarRute", mp, {0.5f, 1.f}, {1180.f, 78.f}, {0.f, -50.f}, kPanel);
    Transform* b = &bar.transform();
    textAt("Judul", b, "PILIH RUTE", 30, kGold, {0.f, 0.5f}, {260.f, 60.f}, {24.f, 0.f}, TextAnchor::MiddleLeft);
    textAt("LabelAsal", b, "ASAL", 18, kAsal, {0.f, 0.5f}, {80.f, 60.f}, {300.f, 0.f}, TextAnchor::MiddleLeft);
    // Both labels start from the stored route, with the same defaults as the home card.
    // RouteMarkers reads them too, and an empty label would leave its pin hidden.
    Text& kotaAsal = textAt("KotaAsal", b, PersistentStore::GetString(Keys::KotaAsal, Cities::defaultOrigin()), 30, Color::white(),
                            {0.f, 0.5f}, {260.f, 60.f}, {370.f, 0.f}, TextAnchor::MiddleLeft);
    textAt("LabelTujuan", b, "TUJUAN", 18, kTujuan, {0.f, 0.5f}, {90.f, 60.f}, {650.f, 0.f}, TextAnchor::MiddleLeft);
    Text& kotaTujuan = textAt("KotaTujuan", b, PersistentStore::GetString(Keys::KotaTujuan, Cities::defaultDestination()), 30,
                              Color::white(), {0.f, 0.5f}, {260.f, 60.f}, {740.f, 0.f}, TextAnchor::MiddleLeft);
    GameObject& indAsal = card("IndikatorAsal", mp, {0.5f, 1.f}, {520.f, 48.f}, {0.f, -140.f}, Color(0.1f, 0.45f, 0.22f, 0.92f));
    textAt("Teks", &indAsal.transform(), "Ketuk kota ASAL di peta", 22, Color::white(), {0.5f, 0.5f}, {500.f, 44.f}, {0.f, 0.f});
    // The hint lies over the map, so it must let through taps meant for a city beneath it.
    indAsal.GetComponent<Image>()->raycastTarget = false;
    GameObject& indTujuan = card("IndikatorTujuan", mp, {0.5f, 1.f}, {520.f, 48.f}, {0.f, -140.f}, Color(0.55f, 0.14f, 0.1f, 0.92f));
    textAt("Teks", &indTujuan.transform(), "Ketuk kota TUJUAN di peta", 22, Color::white(), {0.5f, 0.5f}, {500.f, 44.f}, {0.f, 0.f});
    indTujuan.GetComponent<Image>()->raycastTarget = false;
    // Both hints occupy the same place. The origin's is shown first and the destination's waits,
    // so the choice begins with the origin.
    indTujuan.SetActive(false);
    btn("TombolKembaliPeta", mp, "KEMBALI", {0.f, 0.f}, {200.f, 70.f}, {40.f, 36.f}, kGrey, [m] { m->TombolHome(); });
    btn("TombolGarasiPeta", mp, "GARASI", {0.f, 0.f}, {200.f, 70.f}, {260.f, 36.f}, kBlue, [m] { m->TombolGarage(); });
    btn("TombolMainPeta", mp, "MAIN", {1.f, 0.f}, {300.f, 90.f}, {-40.f, 36.f}, kPlay, [m] { m->TombolPlay(); }, 44);
    textAt("Petunjuk", mp, "Geser untuk menggeser peta, cubit atau roda tetikus untuk zoom", 18, kSoft, {0.5f, 0.f},
           {700.f, 30.f}, {0.f, 12.f});
    mapPanel.SetActive(false);
    mm.CanvasMap = mapPanel;

    GameObject& pkGo = GameObject::Create("PilihKota");
    PilihKota& pk = pkGo.AddComponent<PilihKota>();
    pkGo.AddComponent<AudioSource>().spatialBlend = 0.f;
    pk.IndikatorAsal = indAsal;
    pk.IndikatorTujuan = indTujuan;
    pk.KotaAsal = kotaAsal;
    pk.KotaTujuan = kotaTujuan;
    pk.klikSound = Sounds::get("menu_click");
    pk.falseSound = Sounds::get("menu_refuse");
    Ref<PilihKota> pkRef = pk;
    // Connects a tap on the map to the city choice. The listener holds a reference that it tests
    // on each call, so a pick made after PilihKota is gone does nothing.
    map.kit->onItemPicked.AddListener([pkRef](const RaycastHit& hit) {
        if (PilihKota* p = pkRef.get()) p->SelectCity(hit);
    });
    auto& markers = pkGo.AddComponent<RouteMarkers>();
    // These are the very labels PilihKota was given above, so the pins follow its choice without a
    // direct link between the two.
    markers.asal = kotaAsal;
    markers.tujuan = kotaTujuan;
    markers.pinAsal = *map.pinAsal;
    markers.pinTujuan = *map.pinTujuan;
    markers.cities = *map.cities;

    // Sits on the canvas rather than on a panel because its texts belong to two of them: the route
    // and bus are on home, the ads caption is in the settings. This way it keeps running whichever
    // panel is open.
    auto& texts = canvasGo.AddComponent<HomeTexts>();
    texts.rute = ruteText;
    texts.bus = busText;
    texts.iklan = iklanText;
    for (const CatalogueEntry& v : catalogue) texts.names.push_back(v.name);

    // ---- the fade over everything, and the loading panel over the fade
    GameObject& fadeCanvas = GameObject::Create("CanvasFade");
    fadeCanvas.AddComponent<Canvas>().sortingOrder = 10;
    // Passed as opaque so that fullPanel adds an Image; with alpha 0 there would be none, and the
    // next line would dereference null. The colour is made transparent straight afterwards, so the
    // menu starts unfaded.
    GameObject& fade = fullPanel("screenFade", &fadeCanvas.transform(), Color(0.f, 0.f, 0.f, 1.f));
    Image& fadeImg = *fade.GetComponent<Image>();
    fadeImg.color = Color(0.f, 0.f, 0.f, 0.f);
    // The fade covers the whole screen even while it is invisible, so as a raycast target it would
    // swallow the clicks meant for the buttons.
    fadeImg.raycastTarget = false;
    mm.screenFade = fadeImg;

    GameObject& loading = GameObject::Create("CanvasLoading");
    loading.AddComponent<Canvas>().sortingOrder = 20;
    fullPanel("Latar", &loading.transform(), Color(0.03f, 0.05f, 0.08f, 1.f));
    textAt("Judul", &loading.transform(), "Lintas Jawa", 64, Color::white(), {0.5f, 0.5f}, {800.f, 100.f}, {0.f, 80.f});
    textAt("Memuat", &loading.transform(), "Memuat...", 26, kSoft, {0.5f, 0.5f}, {800.f, 50.f}, {0.f, -10.f});
    GameObject& track = CreateWidget("Jalur", &loading.transform());
    place(track, {0.5f, 0.5f}, {640.f, 18.f}, {0.f, -70.f});
    track.AddComponent<Image>().color = Color(0.2f, 0.22f, 0.25f, 1.f);
    GameObject& barGo = CreateWidget("loadingBar", &track.transform());
    // Stretched over the whole track; the visible length comes from fillAmount, from 0 for empty
    // to 1 for full, and not from the widget's size.
    barGo.GetComponent<RectTransform>()->Stretch();
    Image& barImg = barGo.AddComponent<Image>();
    barImg.color = Color(1.f, 0.78f, 0.15f, 1.f);
    barImg.type = ImageType::Filled;
    barImg.fillAmount = 0.f;
    // Built in advance and kept hidden, so the manager has the finished panel and its bar at hand
    // when loading begins.
    loading.SetActive(false);
    mm.CanvasLoading = loading;
    mm.loadingBar = barImg;

    GameObject::Create("EventSystem").AddComponent<EventSystem>();
}

}  // namespace lj::content
