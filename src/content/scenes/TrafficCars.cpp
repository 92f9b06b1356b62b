/*
 * Turns a table of vehicle classes into the prefabs that the traffic pools are filled from. A
 * row's index is the key throughout: trafficCarTemplates captures it in a prefab, buildCar uses it
 * to read the row and to ask modelOf for the meshes, and modelOf runs buildModel the first time
 * that index is wanted. The meshes are then shared between copies, while bodies, wheels, lamps and
 * sound are made anew per car. Sizes are in metres around an origin on the road at the middle of
 * the car, with x to the right, y up and z forward, so the rear end has a negative z.
 */
#include "content/scenes/TrafficCars.h"

#include "content/audio/Sounds.h"
#include "content/scenes/Looks.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "world/CarEngineSound.h"
#include "world/CarLamps.h"
#include "world/CarLivery.h"
#include "world/CarMove.h"
#include "world/CarWheels.h"

#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <cmath>
#include <memory>

namespace lj::content {

namespace {

// ---------------------------------------------------------------- the classes

enum class Style {
    // Classes may share a style and differ in size, as the two Sedan rows do. A new style needs
    // its own case in buildModel: the switch has no default, so a car without one would get tyres
    // and no body.
    Sedan, Hatch, TallHatch, Mpv, Suv, Van, Angkot, Pickup, DoubleCab,
    BoxTruck, WoodTruck, Tanker, Tipper, Coach, CityBus, Moped, Scooter
};

// One row of the table below, filled by position, so a field added or moved here shifts the values
// of the rows. The palette needs at least one colour, because buildCar paints the body with the
// first, and axles needs a front and a back entry.
struct CarClass {
    const char* label;
    // The readable name that trafficCarKind returns for a label.
    const char* kind;
    Style style;
    float L, W, H;            // overall length, width, height, m
    float r, tyreW;           // wheel radius and tyre width
    // The order matters: the centre of mass is put midway between the first and the last entry,
    // and the mud flaps hang behind the last.
    std::vector<float> axles; // z of each axle, front first
    // Mass in kg. The torque is the full drive torque, from which buildCar also derives reverse,
    // brake and handbrake; topKph is in km/h, unlike soundTop.
    float mass, torque, topKph;
    CarDriveType drive;
    std::vector<Color> palette;
    // The key of the engine loop in Sounds. Both pitches, the gears and soundTop go to
    // CarEngineSound unchanged.
    const char* sound;
    float idlePitch, maxPitch;
    int gears;
    float soundTop;           // m/s at the top of the last gear
    float volume;
    // The limit of the pool and the least number of copies made ahead. The limits add up to 92
    // over the table, against the 90 cars that the High density counts on at most. With 6 and 1, a
    // Medium drive still makes (6 * 3 + 3) / 4 = 5 ahead, since preAllocate is just the lower
    // bound.
    int maxItems, preAllocate;
    // Decides much in buildCar: one wheel per axle instead of two, frozen rotation, less
    // suspension travel and a fixed ground clearance.
    bool twoWheels() const { return style == Style::Moped || style == Style::Scooter; }
};

// Takes channels from 0 to 255 and scales them to 0 to 1, without clamping.
Color rgb(int r, int g, int b) { return Color(static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f, static_cast<float>(b) / 255.f); }

// The colours cars wear in Java: white, silver and black lead, then greys, reds, blues.
const std::vector<Color>& carColours() {
    // Built on the first call and copied into the rows that use it.
    static const std::vector<Color> c = {rgb(236, 236, 232), rgb(178, 181, 186), rgb(30, 31, 34), rgb(110, 112, 118),
                                         rgb(150, 24, 28),   rgb(28, 52, 110),   rgb(200, 196, 184)};
    return c;
}

// Every pool's size: about a hundred cars in all, so seventy alive leave room.
const std::vector<CarClass>& carClasses() {
    using D = CarDriveType;
    const auto& cars = carColours();
    // Angkot wear their route's colour.
    const std::vector<Color> angkotA = {rgb(40, 110, 200), rgb(30, 140, 70), rgb(230, 190, 30), rgb(200, 60, 40)};
    const std::vector<Color> angkotB = {rgb(20, 60, 150), rgb(120, 180, 60), rgb(240, 130, 30), rgb(150, 40, 120)};
    const std::vector<Color> trucks = {rgb(230, 200, 40), rgb(40, 120, 60), rgb(230, 230, 225), rgb(30, 80, 160), rgb(190, 40, 35)};
    const std::vector<Color> buses = {rgb(235, 235, 235), rgb(200, 40, 40), rgb(30, 90, 170), rgb(30, 130, 80), rgb(240, 150, 30)};
    const std::vector<Color> bikes = {rgb(20, 20, 22), rgb(200, 30, 30), rgb(30, 70, 170), rgb(235, 235, 235), rgb(120, 120, 125)};
    // Built once, on the first call; later calls return the same rows, so references and indices
    // into it stay valid for the whole run. Labels must be unique, because trafficCarKind stops at
    // the first match and the paint materials are named after them.
    static const std::vector<CarClass> s = {
        {"Car1", "Sedan", Style::Sedan, 4.4f, 1.72f, 1.46f, 0.31f, 0.2f, {1.3f, -1.25f},
         1150.f, 1700.f, 110.f, D::FrontWheelDrive, cars, "engine_car", 0.42f, 1.9f, 5, 33.f, 0.45f, 6, 1},
        {"Car2", "Hatchback", Style::Hatch, 3.75f, 1.68f, 1.5f, 0.3f, 0.19f, {1.2f, -1.2f},
         950.f, 1400.f, 100.f, D::FrontWheelDrive, cars, "engine_car", 0.45f, 2.0f, 5, 30.f, 0.45f, 6, 1},
        {"Car3", "Mobil kota", Style::TallHatch, 3.6f, 1.6f, 1.66f, 0.28f, 0.18f, {1.15f, -1.2f},
         850.f, 1200.f, 95.f, D::FrontWheelDrive,
         {rgb(236, 236, 232), rgb(178, 181, 186), rgb(190, 40, 40), rgb(90, 160, 200), rgb(230, 120, 40)},
         "engine_car", 0.5f, 2.1f, 5, 28.f, 0.4f, 5, 1},
        {"Car4", "Sedan besar", Style::Sedan, 4.9f, 1.84f, 1.48f, 0.33f, 0.22f, {1.45f, -1.4f},
         1500.f, 2400.f, 120.f, D::RearWheelDrive,
         {rgb(20, 20, 22), rgb(178, 181, 186), rgb(236, 236, 232), rgb(60, 62, 68)}, "engine_car", 0.38f, 1.7f, 6, 36.f,
         0.4f, 4, 1},
        {"Car5", "MPV", Style::Mpv, 4.2f, 1.7f, 1.7f, 0.31f, 0.2f, {1.35f, -1.3f},
         1250.f, 2000.f, 105.f, D::RearWheelDrive, cars, "engine_car", 0.42f, 1.9f, 5, 32.f, 0.45f, 6, 1},
        {"Car6", "MPV besar", Style::Mpv, 4.75f, 1.84f, 1.8f, 0.34f, 0.22f, {1.45f, -1.4f},
         1700.f, 2800.f, 110.f, D::RearWheelDrive, cars, "engine_car", 0.4f, 1.8f, 5, 34.f, 0.45f, 5, 1},
        {"Car7", "SUV", Style::Suv, 4.8f, 1.86f, 1.85f, 0.38f, 0.25f, {1.45f, -1.4f},
         2000.f, 3400.f, 110.f, D::FourWheelDrive,
         {rgb(20, 20, 22), rgb(236, 236, 232), rgb(120, 122, 128), rgb(90, 60, 40)}, "engine_truck", 0.45f, 1.9f, 6, 34.f,
         0.45f, 4, 1},
        {"Car8", "Travel", Style::Van, 5.4f, 1.9f, 2.3f, 0.33f, 0.22f, {1.75f, -1.5f},
         2500.f, 3600.f, 100.f, D::RearWheelDrive, {rgb(236, 236, 232), rgb(178, 181, 186), rgb(30, 31, 34)},
         "engine_truck", 0.45f, 1.9f, 5, 30.f, 0.5f, 4, 1},
        {"Car9", "Angkot", Style::Angkot, 3.9f, 1.6f, 1.92f, 0.29f, 0.18f, {1.35f, -1.05f},
         1100.f, 1700.f, 90.f, D::RearWheelDrive, angkotA, "engine_petrol", 0.5f, 2.2f, 5, 26.f, 0.5f, 5, 1},
        {"Car10", "Angkot panjang", Style::Angkot, 4.4f, 1.7f, 2.0f, 0.3f, 0.19f, {1.55f, -1.2f},
         1300.f, 2000.f, 90.f, D::RearWheelDrive, angkotB, "engine_petrol", 0.5f, 2.2f, 5, 26.f, 0.5f, 5, 1},
        {"Car11", "Pikap", Style::Pickup, 4.2f, 1.66f, 1.86f, 0.3f, 0.19f, {1.4f, -1.1f},
         1200.f, 1900.f, 95.f, D::RearWheelDrive,
         {rgb(236, 236, 232), rgb(30, 60, 140), rgb(178, 181, 186), rgb(40, 40, 44)}, "engine_petrol", 0.5f, 2.2f, 5, 27.f,
         0.5f, 4, 1},
        {"Car12", "Kabin ganda", Style::DoubleCab, 5.3f, 1.86f, 1.82f, 0.37f, 0.25f, {1.65f, -1.45f},
         2000.f, 3400.f, 110.f, D::FourWheelDrive, {rgb(236, 236, 232), rgb(120, 122, 128), rgb(20, 20, 22), rgb(150, 24, 28)},
         "engine_truck", 0.45f, 1.9f, 6, 34.f, 0.5f, 4, 1},
        {"Car13", "Truk boks", Style::BoxTruck, 6.3f, 2.0f, 3.0f, 0.42f, 0.26f, {2.1f, -1.4f},
         4500.f, 4800.f, 90.f, D::RearWheelDrive, trucks, "engine_truck", 0.4f, 1.7f, 5, 25.f, 0.6f, 3, 1},
        {"Car14", "Truk bak kayu", Style::WoodTruck, 6.6f, 2.1f, 2.65f, 0.44f, 0.27f, {2.2f, -1.5f},
         5000.f, 5400.f, 85.f, D::RearWheelDrive, trucks, "engine_truck", 0.4f, 1.7f, 5, 24.f, 0.6f, 3, 1},
        {"Car15", "Truk tangki", Style::Tanker, 8.6f, 2.4f, 3.1f, 0.5f, 0.3f, {3.0f, -1.9f, -3.25f},
         11000.f, 10000.f, 80.f, D::RearWheelDrive,
         {rgb(236, 236, 232), rgb(200, 40, 40), rgb(30, 80, 160)}, "engine_diesel", 0.45f, 1.8f, 6, 23.f, 0.7f, 3, 1},
        {"Car16", "Truk jungkit", Style::Tipper, 7.6f, 2.4f, 3.0f, 0.5f, 0.3f, {2.6f, -1.6f, -2.95f},
         10000.f, 9500.f, 80.f, D::RearWheelDrive, {rgb(230, 200, 40), rgb(40, 120, 60), rgb(30, 80, 160), rgb(190, 40, 35)},
         "engine_diesel", 0.45f, 1.8f, 6, 23.f, 0.7f, 3, 1},
        {"Car17", "Bus antarkota", Style::Coach, 12.0f, 2.5f, 3.6f, 0.52f, 0.3f, {4.1f, -2.9f},
         12000.f, 11500.f, 95.f, D::RearWheelDrive, buses, "engine_diesel", 0.45f, 1.9f, 6, 27.f, 0.7f, 3, 1},
        {"Car18", "Bus kota", Style::CityBus, 11.5f, 2.5f, 3.2f, 0.5f, 0.3f, {3.5f, -2.6f},
         11000.f, 10500.f, 85.f, D::RearWheelDrive,
         {rgb(30, 90, 170), rgb(200, 60, 40), rgb(230, 160, 30), rgb(40, 140, 90)}, "engine_diesel", 0.5f, 2.0f, 5, 23.f,
         0.65f, 3, 1},
        {"Car19", "Motor bebek", Style::Moped, 1.95f, 0.7f, 1.62f, 0.3f, 0.09f, {0.62f, -0.62f},
         200.f, 300.f, 90.f, D::RearWheelDrive, bikes, "engine_motorbike", 0.5f, 2.0f, 4, 22.f, 0.5f, 8, 2},
        {"Car20", "Motor skuter", Style::Scooter, 1.9f, 0.72f, 1.62f, 0.27f, 0.1f, {0.64f, -0.62f},
         220.f, 300.f, 90.f, D::RearWheelDrive,
         {rgb(235, 235, 235), rgb(200, 30, 30), rgb(30, 70, 170), rgb(20, 20, 22), rgb(240, 200, 200)},
         "engine_motorbike", 0.55f, 2.1f, 1, 22.f, 0.45f, 8, 2},
    };
    return s;
}

// ---------------------------------------------------------------- mesh making

const Color kBlack(0.06f, 0.06f, 0.07f), kGrey(0.22f, 0.22f, 0.24f), kChrome(0.72f, 0.72f, 0.74f),
    kWhite(1.f, 1.f, 1.f), kShade(0.62f, 0.62f, 0.62f);

// A solid with a rectangular foot and a rectangular top, both level and centred on x:
// half widths, heights and the rear and front z of each. Faces are flat-shaded; a face
// that shrinks to nothing is left out.
void block(Mesh& m, const Color& c, float hw0, float y0, float zr0, float zf0, float hw1, float y1, float zr1, float zf1,
           float x = 0.f) {
    // The four corners of the foot, going round from rear left to front left. The top below uses
    // the same order, so corner i of one stands under corner i of the other and the side faces can
    // be joined by index.
    const std::array<Vector3, 4> lo = {Vector3(x - hw0, y0, zr0), Vector3(x + hw0, y0, zr0), Vector3(x + hw0, y0, zf0),
                                       Vector3(x - hw0, y0, zf0)};
    const std::array<Vector3, 4> hi = {Vector3(x - hw1, y1, zr1), Vector3(x + hw1, y1, zr1), Vector3(x + hw1, y1, zf1),
                                       Vector3(x - hw1, y1, zf1)};
    // The mean of the eight corners, each weighted 1/8. It lies inside the solid and tells the
    // faces which way is out.
    Vector3 centre;
    for (int i = 0; i < 4; ++i) centre = centre + (lo[i] + hi[i]) * 0.125f;
    auto quad = [&](const Vector3& a, const Vector3& b, const Vector3& cc, const Vector3& d) {
        // The normal comes from the first triangle. If that has no area, because two corners
        // coincide, the second triangle is tried, so a side that narrows to a triangle is still
        // drawn; if both are empty the face is dropped.
        Vector3 n = Vector3::Cross(b - a, cc - a);
        if (n.magnitude() < 1e-6f) n = Vector3::Cross(cc - a, d - a);
        if (n.magnitude() < 1e-6f) return;
        n = n.normalized();
        const Vector3 mid = (a + b + cc + d) * 0.25f;
        std::array<Vector3, 4> q = {a, b, cc, d};
        // A normal pointing toward the centre means that the corners run the wrong way round.
        // Swapping b and d reverses the winding, and the normal is turned with it so that the two
        // still agree. Callers can therefore list a face's corners in either direction.
        if (Vector3::Dot(n, mid - centre) < 0.f) {
            q = {a, d, cc, b};
            n = n * -1.f;
        }
        // Indices count from the vertices already in the mesh, which lets many blocks be added to
        // one mesh. Corners are not shared between faces, since each face needs its own normal: a
        // full block adds 24 vertices and 36 indices.
        const uint32_t base = static_cast<uint32_t>(m.vertices.size());
        const Vector2 uvs[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
        for (int i = 0; i < 4; ++i) {
            m.vertices.push_back(q[static_cast<size_t>(i)]);
            m.normals.push_back(n);
            m.uv.push_back(uvs[i]);
            m.colors.push_back(c);
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.triangles.push_back(base + i);
    };
    // The foot, the top, then the rear, right, front and left sides.
    quad(lo[0], lo[1], lo[2], lo[3]);
    quad(hi[0], hi[1], hi[2], hi[3]);
    quad(lo[0], lo[1], hi[1], hi[0]);
    quad(lo[1], lo[2], hi[2], hi[1]);
    quad(lo[2], lo[3], hi[3], hi[2]);
    quad(lo[3], lo[0], hi[0], hi[3]);
}

// A plain box by centre and size.
void box(Mesh& m, const Color& c, const Vector3& at, const Vector3& size) {
    const float hx = size.x * 0.5f, hy = size.y * 0.5f, hz = size.z * 0.5f;
    // The same half sizes at foot and top make the block's sides upright.
    block(m, c, hx, at.y - hy, at.z - hz, at.z + hz, hx, at.y + hy, at.z - hz, at.z + hz, at.x);
}

// A box on each side, mirrored across x = 0.
void pair(Mesh& m, const Color& c, const Vector3& at, const Vector3& size) {
    // The x given is the distance from the middle line and should not be 0, or the two boxes fall
    // on the same spot. A part for one side, such as the doors on the kerb side at negative x,
    // uses box instead.
    box(m, c, {-at.x, at.y, at.z}, size);
    box(m, c, {at.x, at.y, at.z}, size);
}

// Another mesh moved by `t`, all in one colour.
void shape(Mesh& m, const Mesh& part, const glm::mat4& t, const Color& c) {
    const size_t from = m.vertices.size();
    // A mesh that has fewer colours than vertices is first filled up with white. Otherwise the
    // colours added for the new part would land on older vertices.
    if (m.colors.size() < from) m.colors.resize(from, kWhite);
    m.Append(part, t);
    // Brings the colours to the length of the vertices whether or not the part had colours of its
    // own; the loop then overwrites any that came with it.
    m.colors.resize(m.vertices.size(), c);
    for (size_t i = from; i < m.colors.size(); ++i) m.colors[i] = c;
}

// A radius of 0.5 and a height of 1 give a unit size, so a scale is directly the diameter and the
// length in metres. Fourteen sides keep the tyres and tanks cheap.
const Mesh& lowCylinder() {
    static const std::shared_ptr<Mesh> m = MeshBuilder::Cylinder(0.5f, 1.f, 14);
    return *m;
}
// Also one metre across, so the size given to ball is the finished size.
const Mesh& lowSphere() {
    static const std::shared_ptr<Mesh> m = MeshBuilder::Sphere(0.5f, 10, 6);
    return *m;
}

// A cylinder lying along z (a tank), or along x (an axle-like part).
glm::mat4 along(float axisZ, const Vector3& at, float radius, float length) {
    // The matrices apply from right to left: the upright cylinder is scaled first, then laid down,
    // then moved. That is why the length sits in the y scale although the result lies along z or
    // x. The sign of axisZ is all that counts: above 0 picks z, anything else x.
    glm::mat4 t = glm::translate(glm::mat4(1.f), glm::vec3(at.x, at.y, at.z));
    t = glm::rotate(t, glm::radians(90.f), axisZ > 0.f ? glm::vec3(1.f, 0.f, 0.f) : glm::vec3(0.f, 0.f, 1.f));
    return glm::scale(t, glm::vec3(2.f * radius, length, 2.f * radius));
}
glm::mat4 ball(const Vector3& at, const Vector3& size) {
    return glm::scale(glm::translate(glm::mat4(1.f), glm::vec3(at.x, at.y, at.z)), glm::vec3(size.x, size.y, size.z));
}

// The five meshes of a template's model and its tyre.
struct Model {
    std::shared_ptr<Mesh> paint = std::make_shared<Mesh>("Cat");      // takes the livery's colour
    // Shares one white material between all classes, so the differences in colour have to be in
    // the vertices.
    std::shared_ptr<Mesh> trim = std::make_shared<Mesh>("Rangka");    // its own colours per vertex
    std::shared_ptr<Mesh> glass = std::make_shared<Mesh>("Kaca");
    // The lamps are meshes of their own so that CarLamps can be handed their renderers and change
    // their materials apart from the body's.
    std::shared_ptr<Mesh> rear = std::make_shared<Mesh>("Lampu belakang");
    std::shared_ptr<Mesh> head = std::make_shared<Mesh>("Lampu depan");
    // Modelled around its own centre with the axle along x, so the same mesh serves each wheel of
    // the car.
    std::shared_ptr<Mesh> tyre = std::make_shared<Mesh>("Ban");
};

// ---------------------------------------------------------------- bodies

struct Dims {
    float hw, zf, zr;  // half width, front and rear z
};
// The body is centred on z = 0: a length of 4.4 gives a front at 2.2 and a rear at -2.2.
Dims dims(const CarClass& s) { return {s.W * 0.5f, s.L * 0.5f, -s.L * 0.5f}; }

// A car with a bonnet: the lower body, the glasshouse and its roof, pillars, bumpers,
// grille and lamps. `windZ`/`rearZ`: where the windscreen and the rear glass meet the
// body; `roofF`/`roofR`: the roof's ends; `belt`: the window line.
struct CarLines {
    // Heights and z positions are absolute metres. From front to back they run windZ, roofF,
    // roofR, rearZ, which makes both screens lean in. Car1, 4.4 m long, gets 0.836, 0.044, -1.1
    // and -1.628.
    float sill, belt, roof, windZ, roofF, roofR, rearZ;
    // Added to belt where the bonnet and boot meet the glass: with a belt of 0.88 the glass stands
    // at 0.94.
    float hoodDrop = 0.06f;  // the bonnet and boot fall toward their ends
    int pillars = 1;         // between the doors
};

// Stacks lower body, bonnet and boot, glass and roof from bottom to top, with neighbouring pieces
// sharing an edge or overlapping a little so that no gap shows. The lower body runs the full
// length whatever the glasshouse does, which is what lets DoubleCab cut the cab short and lay a
// bed on top.
void carBody(const CarClass& s, Model& m, const CarLines& k) {
    const Dims d = dims(s);
    Mesh &p = *m.paint, &t = *m.trim, &g = *m.glass;
    // Lower body: the bonnet and boot lean a little toward the ends.
    block(p, kWhite, d.hw, k.sill, d.zr, d.zf, d.hw - 0.03f, k.belt, d.zr + 0.12f, d.zf - 0.18f);
    // The foot repeats the top of the lower body exactly, in width and in z, so the two join
    // without a step.
    block(p, kWhite, d.hw - 0.03f, k.belt, d.zr + 0.12f, d.zf - 0.18f, d.hw - 0.06f, k.belt + k.hoodDrop, k.rearZ - 0.05f,
          k.windZ + 0.05f);
    const float gy = k.belt + k.hoodDrop;
    // The glasshouse leans in toward the roof.
    block(g, kWhite, d.hw - 0.06f, gy, k.rearZ, k.windZ, d.hw - 0.17f, k.roof - 0.05f, k.roofR, k.roofF);
    // The roof starts 1 cm below the top of the glass and is 2 cm wider on either side there,
    // which hides the seam.
    block(p, kWhite, d.hw - 0.15f, k.roof - 0.06f, k.roofR - 0.03f, k.roofF + 0.03f, d.hw - 0.2f, k.roof, k.roofR + 0.05f,
          k.roofF - 0.05f);
    // Pillars between the side windows.
    for (int i = 1; i <= k.pillars; ++i) {
        // Divides the roof's length evenly without a pillar at its ends: one pillar stands at 1/2,
        // two at 1/3 and 2/3.
        const float f = static_cast<float>(i) / static_cast<float>(k.pillars + 1);
        const float z = k.roofF + (k.roofR - k.roofF) * f;
        // The glass leans from 0.06 inside the half width at its foot to 0.17 at its top. The
        // upright pillar takes the mean, 0.115, and its upper end disappears into the roof.
        pair(p, kWhite, {d.hw - 0.115f, (gy + k.roof) * 0.5f - 0.02f, z}, {0.09f, k.roof - gy - 0.04f, 0.1f});
    }
    // A dark sill, bumpers, grille and a number plate at each end.
    pair(t, kBlack, {d.hw - 0.01f, k.sill + 0.05f, 0.f}, {0.04f, 0.1f, s.L * 0.55f});
    // The bumper is 0.12 deep around a point 1 cm ahead of the body, so its face is 7 cm out.
    box(t, kGrey, {0.f, k.sill + 0.12f, d.zf + 0.01f}, {s.W - 0.04f, 0.24f, 0.12f});
    box(t, kGrey, {0.f, k.sill + 0.14f, d.zr - 0.01f}, {s.W - 0.04f, 0.24f, 0.12f});
    box(t, kBlack, {0.f, k.sill + 0.38f, d.zf + 0.005f}, {s.W * 0.42f, 0.16f, 0.04f});
    // Reaches to 8.5 cm ahead of the body, 1.5 cm beyond the bumper's face, or the bumper would
    // cover the plate.
    box(t, kWhite, {0.f, k.sill + 0.13f, d.zf + 0.075f}, {0.42f, 0.1f, 0.02f});
    box(t, kWhite, {0.f, k.sill + 0.36f, d.zr - 0.02f}, {0.42f, 0.1f, 0.02f});
    // Side mirrors at the foot of the windscreen.
    pair(t, kBlack, {d.hw + 0.06f, gy + 0.1f, k.windZ - 0.2f}, {0.12f, 0.1f, 0.06f});
    // Lamps.
    pair(*m.head, kWhite, {d.hw - 0.25f, k.sill + 0.38f, d.zf - 0.02f}, {0.34f, 0.13f, 0.1f});
    pair(*m.rear, kWhite, {d.hw - 0.17f, k.belt - 0.1f, d.zr + 0.02f}, {0.26f, 0.15f, 0.1f});
}

// A one-box body (vans, angkot, buses): lower panels, a window band that wraps round,
// the upper panels and roof; `nose` pulls the windscreen back at its top.
struct BoxLines {
    // Heights from the road, rising: the panels from sill to belt, the windows from belt to top,
    // the upper panels from top to roof.
    float sill, belt, top, roof;
    float nose = 0.25f;
    float pillarEvery = 0.9f;  // m between side window pillars
    float shade = 1.f;         // the lower panels, darker below a stripe when < 1
};

// Used for vans, angkot and buses. The glass is one solid band round the body, and the windows are
// made by setting painted pillars into it.
void boxBody(const CarClass& s, Model& m, const BoxLines& k) {
    const Dims d = dims(s);
    Mesh &p = *m.paint, &t = *m.trim, &g = *m.glass;
    block(p, kWhite, d.hw, k.sill, d.zr, d.zf, d.hw, k.belt, d.zr, d.zf - 0.05f);
    block(g, kWhite, d.hw - 0.02f, k.belt, d.zr + 0.02f, d.zf - 0.05f, d.hw - 0.05f, k.top, d.zr + 0.05f, d.zf - k.nose);
    block(p, kWhite, d.hw - 0.05f, k.top, d.zr + 0.05f, d.zf - k.nose, d.hw - 0.08f, k.roof, d.zr + 0.08f,
          d.zf - k.nose - 0.06f);
    // The number of gaps, cut to a whole number and at least 2, so short bodies still get three
    // pairs of pillars. The coach has (12 - 1.6) / 1.4 = 7.4, so 7 gaps and 8 pairs.
    const int n = std::max(2, static_cast<int>((s.L - 1.6f) / k.pillarEvery));
    for (int i = 0; i <= n; ++i) {
        // Spreads the pillars evenly from 0.3 ahead of the rear to 0.9 behind the windscreen's
        // top, so the real spacing differs from pillarEvery: on the coach they run from -5.7 to
        // 4.98, about 1.53 apart.
        const float z = d.zr + 0.3f + (d.zf - k.nose - 0.9f - d.zr - 0.3f) * static_cast<float>(i) / static_cast<float>(n);
        pair(p, kWhite, {d.hw - 0.03f, (k.belt + k.top) * 0.5f, z}, {0.06f, k.top - k.belt, 0.12f});
    }
    // The windscreen's corner pillars and the rear corners.
    const float mz = d.zf - 0.05f - (k.nose - 0.05f) * 0.5f;
    // Stands at mz, halfway between the foot and the top of the leaning windscreen.
    pair(p, kWhite, {d.hw - 0.08f, (k.belt + k.top) * 0.5f, mz}, {0.1f, k.top - k.belt, 0.08f});
    pair(p, kWhite, {d.hw - 0.06f, (k.belt + k.top) * 0.5f, d.zr + 0.06f}, {0.1f, k.top - k.belt, 0.1f});
    // A grey skin over the lower half of the panels, 5 mm outside them; in the same plane the two
    // surfaces would flicker. On the coach it reaches from 0.55 up to (0.55 + 1.55) / 2 = 1.05. A
    // shade of 1 leaves it out.
    if (k.shade < 1.f) {
        const Color sc(k.shade, k.shade, k.shade);
        block(p, sc, d.hw + 0.005f, k.sill, d.zr - 0.005f, d.zf + 0.005f, d.hw + 0.005f, (k.sill + k.belt) * 0.5f,
              d.zr - 0.005f, d.zf - 0.02f);
    }
    box(t, kGrey, {0.f, k.sill + 0.1f, d.zf + 0.02f}, {s.W, 0.22f, 0.1f});
    box(t, kGrey, {0.f, k.sill + 0.1f, d.zr - 0.02f}, {s.W, 0.22f, 0.1f});
    box(t, kWhite, {0.f, k.sill + 0.32f, d.zf + 0.01f}, {0.42f, 0.1f, 0.02f});
    box(t, kWhite, {0.f, k.sill + 0.32f, d.zr - 0.01f}, {0.42f, 0.1f, 0.02f});
    pair(t, kBlack, {d.hw + 0.08f, k.belt + 0.15f, d.zf - 0.3f}, {0.05f, 0.22f, 0.08f});
    pair(*m.head, kWhite, {d.hw - 0.25f, k.sill + 0.35f, d.zf + 0.005f}, {0.3f, 0.16f, 0.06f});
    pair(*m.rear, kWhite, {d.hw - 0.12f, k.sill + 0.45f, d.zr - 0.005f}, {0.16f, 0.3f, 0.06f});
}

// The cab of a truck or a flat-nosed pickup: a box with a windscreen band, `len` long
// from the front, `roof` high.
void cab(const CarClass& s, Model& m, float sill, float belt, float roof, float len) {
    // Makes the head lamps but no rear ones. These come from chassis, so a style built on a cab
    // must call both.
    const Dims d = dims(s);
    Mesh &p = *m.paint, &g = *m.glass, &t = *m.trim;
    // The load has to start behind this point. The callers leave a gap of 5 to 15 cm: the pickup's
    // cab is 1.55 long and its bed begins 1.6 from the front.
    const float back = d.zf - len;
    block(p, kWhite, d.hw, sill, back, d.zf, d.hw, belt, back, d.zf - 0.04f);
    block(g, kWhite, d.hw - 0.03f, belt, back + 0.05f, d.zf - 0.05f, d.hw - 0.08f, roof - 0.1f, back + 0.08f, d.zf - 0.2f);
    block(p, kWhite, d.hw - 0.08f, roof - 0.1f, back + 0.08f, d.zf - 0.2f, d.hw - 0.1f, roof, back + 0.1f, d.zf - 0.26f);
    // The door's pillar and the cab's back wall, painted.
    pair(p, kWhite, {d.hw - 0.05f, (belt + roof - 0.1f) * 0.5f, back + len * 0.45f}, {0.08f, roof - 0.1f - belt, 0.08f});
    // Closes the cab from inside the glass, so one does not see through the cab to the load.
    box(p, kWhite, {0.f, (belt + roof) * 0.5f - 0.05f, back + 0.07f}, {s.W - 0.16f, roof - 0.1f - belt, 0.06f});
    box(t, kBlack, {0.f, sill + 0.35f, d.zf + 0.01f}, {s.W * 0.5f, 0.28f, 0.03f});
    box(t, kGrey, {0.f, sill + 0.08f, d.zf + 0.03f}, {s.W + 0.02f, 0.2f, 0.1f});
    box(t, kWhite, {0.f, sill + 0.1f, d.zf + 0.085f}, {0.42f, 0.1f, 0.02f});
    pair(t, kBlack, {d.hw + 0.12f, belt + 0.2f, d.zf - 0.25f}, {0.05f, 0.3f, 0.1f});
    pair(*m.head, kWhite, {d.hw - 0.3f, sill + 0.32f, d.zf + 0.01f}, {0.34f, 0.18f, 0.04f});
}

// The chassis rails under a truck's load, the rear bumper and its lamps.
void chassis(const CarClass& s, Model& m, float y, float from) {
    // The rails run from `from` back to the rear end, so `from` must lie ahead of zr, or their
    // length turns negative. `y` is the height of their middle.
    const Dims d = dims(s);
    pair(*m.trim, kBlack, {d.hw * 0.45f, y, (from + d.zr) * 0.5f}, {0.14f, 0.22f, from - d.zr});
    box(*m.trim, kBlack, {0.f, y - 0.05f, d.zr + 0.08f}, {s.W - 0.1f, 0.16f, 0.12f});
    box(*m.trim, kWhite, {0.f, y - 0.05f, d.zr + 0.01f}, {0.42f, 0.1f, 0.02f});
    pair(*m.rear, kWhite, {d.hw - 0.3f, y - 0.05f, d.zr + 0.01f}, {0.3f, 0.12f, 0.04f});
    // Mud flaps behind the rear wheels.
    pair(*m.trim, kBlack, {d.hw - 0.25f, s.r * 0.9f, s.axles.back() - s.r - 0.15f}, {0.4f, s.r * 1.1f, 0.03f});
}

// A rider astride a two-wheeler: legs to the pegs, arms to the bars, a helmet.
void rider(Mesh& t, float seatY, float seatZ, float barY, float barZ, const Color& jacket, const Color& helmet,
           const Color& trousers) {
    // Everything above the seat is measured from these joints. With the seat at 0.8 the hips are
    // at 0.9 and the shoulders at 1.45, leaning 12 cm forward.
    const float hipY = seatY + 0.1f;
    const float shoulderY = hipY + 0.55f;
    const float shoulderZ = seatZ + 0.12f;
    block(t, trousers, 0.17f, seatY, seatZ - 0.15f, seatZ + 0.15f, 0.17f, hipY + 0.02f, seatZ - 0.15f, seatZ + 0.15f);
    // Thighs forward, shins down to the footboard.
    pair(t, trousers, {0.13f, hipY, seatZ + 0.25f}, {0.12f, 0.13f, 0.42f});
    pair(t, trousers, {0.14f, hipY - 0.27f, seatZ + 0.44f}, {0.11f, 0.45f, 0.12f});
    pair(t, kBlack, {0.14f, hipY - 0.5f, seatZ + 0.5f}, {0.1f, 0.08f, 0.22f});
    block(t, jacket, 0.18f, hipY, seatZ - 0.12f, seatZ + 0.1f, 0.21f, shoulderY, shoulderZ - 0.12f, shoulderZ + 0.08f);
    // Arms from the shoulders to the grips.
    for (int side = -1; side <= 1; side += 2) {
        // The arm is a unit box stretched to the distance from shoulder to grip and centred
        // between the two.
        const Vector3 a(static_cast<float>(side) * 0.23f, shoulderY - 0.08f, shoulderZ);
        const Vector3 b(static_cast<float>(side) * 0.28f, barY + 0.03f, barZ - 0.05f);
        const Vector3 mid = (a + b) * 0.5f, dir = b - a;
        const float len = dir.magnitude();
        glm::mat4 tr = glm::translate(glm::mat4(1.f), glm::vec3(mid.x, mid.y, mid.z));
        // The tilt in the side view. The 5 cm by which the hands are wider apart than the
        // shoulders is left out of the angle. On the moped the arm drops 0.32 over 0.63 forward,
        // about 27 degrees down.
        const float pitch = std::atan2(dir.y, dir.z);
        // The sign is turned because a positive rotation about x swings the front end down, while
        // a positive pitch means up.
        tr = glm::rotate(tr, -pitch, glm::vec3(1.f, 0.f, 0.f));
        tr = glm::scale(tr, glm::vec3(0.09f, 0.09f, len));
        shape(t, *unitBox(), tr, jacket);
    }
    shape(t, lowSphere(), ball({0.f, shoulderY + 0.2f, shoulderZ}, {0.28f, 0.3f, 0.3f}), helmet);
    box(t, kBlack, {0.f, shoulderY + 0.18f, shoulderZ + 0.13f}, {0.2f, 0.1f, 0.06f});  // visor
}

// Expects an empty model. It adds the style's body, then the tyre, and uploads the meshes last,
// when all their vertices are in.
void buildModel(const CarClass& s, Model& m) {
    const Dims d = dims(s);
    Mesh &p = *m.paint, &t = *m.trim;
    switch (s.style) {
        case Style::Sedan:
            // The z values are shares of the half length, so the proportions hold for both sedans.
            // The shares of zr give negative values, behind the middle.
            carBody(s, m, {0.3f, 0.88f, s.H, d.zf * 0.38f, d.zf * 0.02f, d.zr * 0.5f, d.zr * 0.74f});
            break;
        case Style::Hatch:
            carBody(s, m, {0.3f, 0.9f, s.H, d.zf * 0.42f, d.zf * 0.04f, d.zr * 0.88f, d.zr * 0.97f});
            break;
        case Style::TallHatch:
            carBody(s, m, {0.3f, 0.92f, s.H, d.zf * 0.5f, d.zf * 0.3f, d.zr * 0.92f, d.zr * 0.98f, 0.04f});
            break;
        case Style::Mpv: {
            // Two pillars instead of one leave three side windows, for a body with three rows.
            CarLines k{0.32f, 0.98f, s.H, d.zf * 0.55f, d.zf * 0.22f, d.zr * 0.94f, d.zr * 0.985f, 0.05f, 2};
            carBody(s, m, k);
            box(t, kBlack, {0.f, s.H + 0.03f, d.zr * 0.3f}, {0.06f, 0.05f, s.L * 0.45f});  // roof rails
            pair(t, kBlack, {d.hw - 0.3f, s.H + 0.04f, d.zr * 0.3f}, {0.04f, 0.05f, s.L * 0.45f});
            break;
        }
        case Style::Suv: {
            CarLines k{0.45f, 1.1f, s.H, d.zf * 0.45f, d.zf * 0.2f, d.zr * 0.92f, d.zr * 0.98f, 0.04f, 2};
            carBody(s, m, k);
            pair(t, kBlack, {d.hw - 0.3f, s.H + 0.05f, d.zr * 0.2f}, {0.05f, 0.06f, s.L * 0.5f});
            // The spare wheel on the tailgate, and black arches over the wheels.
            shape(t, lowCylinder(), along(1.f, {0.f, 0.95f, d.zr - 0.12f}, 0.36f, 0.22f), kBlack);
            // The arch's middle is 2 cm above the top of the tyre, here 0.76 + 0.02, and it is
            // longer than the wheel is wide.
            for (float z : s.axles) pair(t, kBlack, {d.hw + 0.02f, s.r * 2.f + 0.02f, z}, {0.06f, 0.08f, s.r * 2.4f});
            break;
        }
        case Style::Van: {
            BoxLines k{0.35f, 1.12f, 1.9f, s.H, 0.55f, 0.95f, 1.f};
            boxBody(s, m, k);
            box(t, kBlack, {0.f, 0.7f, d.zf + 0.035f}, {s.W * 0.55f, 0.22f, 0.04f});  // grille
            break;
        }
        case Style::Angkot: {
            BoxLines k{0.33f, 1.05f, 1.72f, s.H, 0.3f, 0.8f, 0.72f};
            boxBody(s, m, k);
            // The open side door on the kerb side, the route board and a white stripe.
            box(*m.glass, kBlack, {-d.hw - 0.005f, 1.2f, d.zr + s.L * 0.42f}, {0.02f, 1.3f, 0.78f});
            box(t, kWhite, {0.f, s.H + 0.1f, d.zf - 0.5f}, {s.W * 0.7f, 0.2f, 0.08f});
            box(t, kBlack, {0.f, s.H + 0.1f, d.zf - 0.455f}, {s.W * 0.55f, 0.08f, 0.01f});
            // Reaches 1.1 cm out from the panel, so it stands clear of the body's side.
            pair(t, kWhite, {d.hw + 0.006f, 0.82f, 0.f}, {0.01f, 0.06f, s.L - 0.1f});
            // A roof rack and a rear step.
            pair(t, kBlack, {d.hw - 0.15f, s.H + 0.05f, d.zr * 0.3f}, {0.04f, 0.06f, s.L * 0.5f});
            box(t, kGrey, {0.f, 0.35f, d.zr - 0.15f}, {s.W * 0.6f, 0.05f, 0.25f});
            break;
        }
        case Style::Pickup: {
            cab(s, m, 0.35f, 1.08f, s.H, 1.55f);
            // The bed runs from here to the rear: on this 4.2 m pickup from 0.5 to -2.1, 2.6 m
            // long.
            const float bz = d.zf - 1.6f, floorY = 0.72f, sideY = 1.15f;
            box(t, kGrey, {0.f, floorY, (bz + d.zr) * 0.5f}, {s.W - 0.06f, 0.06f, bz - d.zr});
            pair(p, kWhite, {d.hw - 0.03f, (floorY + sideY) * 0.5f, (bz + d.zr) * 0.5f}, {0.06f, sideY - floorY, bz - d.zr});
            box(p, kWhite, {0.f, (floorY + sideY) * 0.5f, d.zr + 0.03f}, {s.W, sideY - floorY, 0.06f});
            box(t, kGrey, {0.f, 1.5f, bz - 0.1f}, {s.W - 0.2f, 0.7f, 0.06f});  // the rack behind the cab
            chassis(s, m, 0.55f, bz);
            break;
        }
        case Style::DoubleCab: {
            // The roof's end and the rear glass are fixed in metres, not shares of the length,
            // because the bed starts at a fixed -0.8 right behind them. Move them together.
            CarLines k{0.45f, 1.08f, s.H, d.zf * 0.42f, d.zf * 0.12f, -0.65f, -0.72f, 0.05f, 1};
            // The cab part is a car body cut short at the back of the cab.
            carBody(s, m, k);
            // The bed: its floor at the belt, painted sides and a tailgate above it.
            const float bz = -0.8f, bedLen = bz - d.zr, top = k.belt + 0.3f;
            // Lies on the top of the lower body, which carBody has already drawn back to the rear
            // end.
            box(t, kGrey, {0.f, k.belt + 0.01f, (bz + d.zr) * 0.5f}, {s.W - 0.1f, 0.02f, bedLen - 0.1f});
            pair(p, kWhite, {d.hw - 0.04f, (k.belt + top) * 0.5f, (bz + d.zr) * 0.5f}, {0.08f, top - k.belt, bedLen});
            box(p, kWhite, {0.f, (k.belt + top) * 0.5f, d.zr + 0.04f}, {s.W, top - k.belt, 0.08f});
            box(t, kBlack, {0.f, k.belt + 0.45f, bz - 0.05f}, {s.W - 0.3f, 0.04f, 0.04f});  // the roll bar
            pair(t, kBlack, {d.hw - 0.2f, k.belt + 0.22f, bz - 0.05f}, {0.04f, 0.45f, 0.04f});
            for (float z : s.axles) pair(t, kBlack, {d.hw + 0.02f, s.r * 2.f + 0.05f, z}, {0.06f, 0.08f, s.r * 2.4f});
            break;
        }
        case Style::BoxTruck: {
            cab(s, m, 0.55f, 1.38f, 2.3f, 1.65f);
            const float bz = d.zf - 1.75f;
            // Covers 0.9 to 3.0 m in height by fixed numbers. The top matches the class's height
            // of 3.0 and does not follow it if that changes.
            box(t, Color(0.93f, 0.93f, 0.9f), {0.f, 1.95f, (bz + d.zr) * 0.5f}, {s.W + 0.04f, 2.1f, bz - d.zr});
            // Ribs along the box and its rear doors.
            for (int i = 1; i < 6; ++i)
                pair(t, kShade, {d.hw + 0.025f, 1.95f, bz + (d.zr - bz) * static_cast<float>(i) / 6.f}, {0.02f, 2.1f, 0.05f});
            box(t, kShade, {0.f, 1.95f, d.zr - 0.01f}, {0.04f, 2.0f, 0.02f});
            chassis(s, m, 0.7f, bz);
            break;
        }
        case Style::WoodTruck: {
            cab(s, m, 0.58f, 1.4f, 2.3f, 1.7f);
            const float bz = d.zf - 1.8f, floorY = 1.05f, topY = s.H;
            const Color wood(0.55f, 0.36f, 0.2f), plank(0.42f, 0.26f, 0.14f);
            box(t, plank, {0.f, floorY, (bz + d.zr) * 0.5f}, {s.W, 0.1f, bz - d.zr});
            pair(t, wood, {d.hw - 0.04f, (floorY + topY) * 0.5f, (bz + d.zr) * 0.5f}, {0.08f, topY - floorY, bz - d.zr});
            box(t, wood, {0.f, (floorY + topY) * 0.5f, d.zr + 0.04f}, {s.W, topY - floorY, 0.08f});
            // The headboard behind the cab rises 0.3 above the sides.
            box(t, wood, {0.f, (floorY + topY + 0.3f) * 0.5f, bz - 0.04f}, {s.W, topY + 0.3f - floorY, 0.08f});
            // The painted band of planks along the top, the truck's colour.
            pair(p, kWhite, {d.hw - 0.02f, topY - 0.15f, (bz + d.zr) * 0.5f}, {0.1f, 0.22f, bz - d.zr + 0.02f});
            box(p, kWhite, {0.f, topY - 0.15f, d.zr + 0.02f}, {s.W + 0.02f, 0.22f, 0.1f});
            for (int i = 1; i < 5; ++i)
                pair(t, plank, {d.hw + 0.005f, (floorY + topY) * 0.5f, bz + (d.zr - bz) * static_cast<float>(i) / 5.f},
                     {0.02f, topY - floorY, 0.07f});
            chassis(s, m, 0.75f, bz);
            break;
        }
        case Style::Tanker: {
            cab(s, m, 0.62f, 1.5f, 2.6f, 1.85f);
            const float bz = d.zf - 2.0f;
            // The tank's middle stands at 1.22 + tr, so its underside stays at 1.22, just above
            // the frame, when the radius changes. The walkway and hatches are placed from the same
            // sum and follow the top.
            const float tr = 0.98f;
            shape(t, lowCylinder(), along(1.f, {0.f, 1.22f + tr, (bz + d.zr) * 0.5f + 0.05f}, tr, bz - d.zr - 0.1f),
                  Color(0.85f, 0.86f, 0.88f));
            // A band in the company's colour, the walkway and the hatches on top.
            shape(p, lowCylinder(), along(1.f, {0.f, 1.22f + tr, (bz + d.zr) * 0.5f + 0.05f}, tr + 0.01f, 1.2f), kWhite);
            box(t, kGrey, {0.f, 1.22f + 2.f * tr + 0.02f, (bz + d.zr) * 0.5f}, {0.5f, 0.04f, bz - d.zr - 0.6f});
            // The hatches run from 1 m behind the tank's front to 1 m before its rear, with one in
            // the middle: at 1.3, -1.0 and -3.3 on this truck.
            for (int i = 0; i < 3; ++i)
                shape(t, lowCylinder(),
                      glm::scale(glm::translate(glm::mat4(1.f), glm::vec3(0.f, 1.22f + 2.f * tr + 0.06f,
                                                                          bz - 1.f + (d.zr - bz + 2.f) * static_cast<float>(i) / 2.f)),
                                 glm::vec3(0.45f, 0.1f, 0.45f)),
                      kGrey);
            box(t, kGrey, {0.f, 1.05f, (bz + d.zr) * 0.5f}, {s.W - 0.3f, 0.2f, bz - d.zr});
            chassis(s, m, 0.8f, bz);
            break;
        }
        case Style::Tipper: {
            cab(s, m, 0.62f, 1.5f, 2.6f, 1.85f);
            const float bz = d.zf - 2.0f, floorY = 1.25f;
            // The tipping body: a steel tub, wider at the top, in the truck's colour.
            block(p, kWhite, d.hw - 0.12f, floorY, d.zr + 0.1f, bz - 0.05f, d.hw, s.H, d.zr, bz);
            // Its load of sand heaped above the rim.
            const float lz0 = d.zr + 0.3f, lz1 = bz - 0.3f;
            block(t, Color(0.72f, 0.6f, 0.42f), d.hw - 0.08f, s.H - 0.02f, lz0, lz1, d.hw - 0.55f, s.H + 0.35f, lz0 + 0.8f,
                  lz1 - 0.6f);
            pair(t, kBlack, {d.hw - 0.04f, s.H + 0.02f, (bz + d.zr) * 0.5f}, {0.08f, 0.06f, bz - d.zr});
            box(p, kShade, {0.f, s.H + 0.25f, bz - 0.45f}, {s.W - 0.1f, 0.08f, 0.9f});  // the canopy over the cab
            for (int i = 1; i < 4; ++i)
                pair(t, kShade, {d.hw - 0.05f, (floorY + s.H) * 0.5f, bz + (d.zr - bz) * static_cast<float>(i) / 4.f},
                     {0.1f, s.H - floorY - 0.05f, 0.08f});
            chassis(s, m, 0.85f, bz);
            break;
        }
        case Style::Coach: {
            // The last number darkens the lower panels, as on the angkot; the city bus passes 1
            // and keeps a single colour.
            BoxLines k{0.55f, 1.55f, 3.0f, s.H, 0.12f, 1.4f, 0.6f};
            boxBody(s, m, k);
            box(t, kGrey, {0.f, s.H + 0.12f, d.zr * 0.2f}, {1.6f, 0.24f, 2.6f});  // the air conditioner
            box(t, kBlack, {0.f, 3.3f, d.zf + 0.005f}, {s.W * 0.7f, 0.2f, 0.02f});  // the route board
            box(*m.glass, kBlack, {-d.hw - 0.005f, 1.15f, d.zf - 0.9f}, {0.02f, 1.1f, 0.9f});  // the door
            break;
        }
        case Style::CityBus: {
            BoxLines k{0.4f, 1.15f, 2.75f, s.H, 0.1f, 1.6f, 1.f};
            boxBody(s, m, k);
            // Doors on the kerb side, a white band and the route board.
            box(*m.glass, kBlack, {-d.hw - 0.005f, 1.45f, d.zf - 1.0f}, {0.02f, 2.0f, 1.1f});
            box(*m.glass, kBlack, {-d.hw - 0.005f, 1.45f, 0.3f}, {0.02f, 2.0f, 1.1f});
            pair(t, kWhite, {d.hw + 0.006f, 0.95f, 0.f}, {0.01f, 0.16f, s.L - 0.1f});
            box(t, kBlack, {0.f, 2.95f, d.zf + 0.005f}, {s.W * 0.75f, 0.25f, 0.02f});
            box(t, Color(1.f, 0.75f, 0.1f), {0.f, 2.95f, d.zf + 0.012f}, {s.W * 0.5f, 0.1f, 0.01f});
            box(t, kGrey, {0.f, s.H + 0.1f, d.zr * 0.5f}, {1.5f, 0.2f, 2.f});
            break;
        }
        case Style::Moped:
        case Style::Scooter: {
            const bool scooter = s.style == Style::Scooter;
            // The body parts hang on the two axles, not on the overall length, so the forks and
            // mudguards stay over the wheels if the wheelbase changes.
            const float fz = s.axles.front(), rz = s.axles.back(), r = s.r;
            // The front fork, the bars and the head lamp on them.
            block(t, kChrome, 0.04f, r, fz - 0.02f, fz + 0.02f, 0.04f, 1.0f, fz - 0.12f, fz - 0.08f);
            // The rider's hands are placed from this height and z; the call to rider repeats both
            // numbers.
            box(t, kBlack, {0.f, 1.02f, fz - 0.12f}, {0.66f, 0.04f, 0.04f});
            box(p, kWhite, {0.f, 0.95f, fz - 0.06f}, {0.3f, 0.18f, 0.16f});
            box(*m.head, kWhite, {0.f, 0.93f, fz + 0.03f}, {0.16f, 0.1f, 0.04f});
            // The body: a leg shield and footboard on a scooter, a spine on a moped.
            if (scooter) {
                block(p, kWhite, 0.2f, 0.3f, fz - 0.3f, fz - 0.12f, 0.18f, 0.9f, fz - 0.22f, fz - 0.1f);
                box(t, kBlack, {0.f, 0.3f, (fz + rz) * 0.5f}, {0.36f, 0.05f, 0.55f});
                block(p, kWhite, 0.17f, 0.28f, rz - 0.28f, rz + 0.45f, 0.16f, 0.72f, rz - 0.32f, rz + 0.28f);
            } else {
                block(p, kWhite, 0.12f, 0.45f, fz - 0.45f, fz - 0.12f, 0.1f, 0.85f, fz - 0.25f, fz - 0.1f);
                block(t, kGrey, 0.1f, 0.3f, -0.2f, 0.2f, 0.12f, 0.55f, -0.25f, 0.2f);  // the engine
                block(p, kWhite, 0.15f, 0.5f, rz - 0.25f, rz + 0.5f, 0.14f, 0.72f, rz - 0.3f, rz + 0.35f);
                // A single box, because the exhaust is on the right side alone.
                box(t, kChrome, {0.14f, 0.32f, rz + 0.1f}, {0.07f, 0.07f, 0.6f});  // the exhaust
            }
            // Its top is at 0.8, the seat height given to rider.
            box(t, kBlack, {0.f, 0.76f, rz + 0.22f}, {0.26f, 0.08f, 0.62f});  // the seat
            box(t, kBlack, {0.f, r + 0.1f, fz}, {0.1f, 0.06f, r * 1.6f});      // the mudguards
            box(t, kBlack, {0.f, r + 0.08f, rz}, {0.12f, 0.06f, r * 1.5f});
            box(*m.rear, kWhite, {0.f, 0.72f, rz - 0.33f}, {0.14f, 0.07f, 0.04f});
            box(t, kWhite, {0.f, 0.55f, rz - 0.33f}, {0.18f, 0.09f, 0.02f});  // number plate
            pair(t, kChrome, {0.2f, 1.18f, fz - 0.16f}, {0.02f, 0.2f, 0.02f});  // mirrors
            const Color jacket = scooter ? rgb(70, 110, 160) : rgb(60, 70, 50);
            const Color helmet = scooter ? rgb(230, 230, 230) : rgb(30, 30, 30);
            // Sits the rider 0.32 ahead of the rear axle, over the seat. The rider goes into the
            // trim mesh and so keeps these colours whatever paint the bike gets.
            rider(t, 0.8f, rz + 0.32f, 1.02f, fz - 0.12f, jacket, helmet, rgb(40, 40, 50));
            break;
        }
    }
    // The tyre with a hub and a spoke, so the roll shows.
    const float r = s.r, w = s.tyreW;
    // The cylinder is scaled to diameter and width while upright, then turned so that its axle
    // lies along x.
    glm::mat4 tyreT = glm::scale(glm::rotate(glm::mat4(1.f), glm::radians(90.f), glm::vec3(0.f, 0.f, 1.f)),
                                 glm::vec3(2.f * r, w, 2.f * r));
    shape(*m.tyre, lowCylinder(), tyreT, kBlack);
    // The hub is 1 cm wider than the tyre and the spoke 2 cm, so either one shows on both faces.
    // The hub's corners reach 0.74 of the radius and the spoke's ends 0.8, so neither pokes
    // through the tread.
    box(*m.tyre, kChrome, {0.f, 0.f, 0.f}, {w + 0.01f, r * 1.05f, r * 1.05f});
    box(*m.tyre, kGrey, {0.f, 0.f, 0.f}, {w + 0.02f, r * 1.6f, 0.07f});
    for (Mesh* mesh : {m.paint.get(), m.trim.get(), m.glass.get(), m.rear.get(), m.head.get(), m.tyre.get()})
        mesh->UploadMeshData();
}

// The built models, made once and shared by every copy of every pool.
const Model& modelOf(size_t i) {
    // One slot per class, empty until its model is first asked for. The slots are filled without a
    // lock, so calls must not overlap between threads.
    static std::vector<std::unique_ptr<Model>> models(carClasses().size());
    auto& slot = models[i];
    if (!slot) {
        slot = std::make_unique<Model>();
        buildModel(carClasses()[i], *slot);
    }
    // The model sits behind its own pointer in a vector that never grows, so the reference stays
    // valid.
    return *slot;
}

// ---------------------------------------------------------------- the template

GameObject& part(Transform& parent, const char* name, const std::shared_ptr<Mesh>& mesh,
                 const std::shared_ptr<Material>& mat, bool shadows) {
    // The mesh and material are assigned as shared ones, so a car adds objects but no new
    // geometry. The part starts at the parent's origin, where the body meshes are modelled; the
    // tyres are moved afterwards.
    GameObject& g = GameObject::Create(name, &parent);
    g.AddComponent<MeshFilter>().sharedMesh = mesh;
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(mat);
    r.castShadows = shadows;
    return g;
}

// Makes one complete car under `parent`. The parts come first, since the livery, lamps, wheels and
// engine sound added later hold references to them.
GameObject& buildCar(size_t index, Transform* parent) {
    const CarClass& s = carClasses()[index];
    const Model& model = modelOf(index);
    GameObject& root = GameObject::Create(s.label, parent);
    root.setTag("Car");
    auto& rb = root.AddComponent<Rigidbody>();
    rb.setMass(s.mass);
    rb.setAngularDrag(0.3f);
    // A two-wheeler is steered and held up by its rider: the brain turns it and sets its
    // velocity, so the physics must never tip it.
    if (s.twoWheels()) rb.setFreezeRotation(true);

    // The collider starts this far above the road, so the wheels carry the car and low kerbs pass
    // beneath the box. The sedan gets 0.9 * 0.31 = 0.28; the cap of 0.5 would take effect from a
    // radius of about 0.56.
    const float clearance = s.twoWheels() ? 0.25f : std::min(0.5f, s.r * 0.9f);
    auto& bc = root.AddComponent<BoxCollider>();
    bc.size = {s.W, s.H - clearance, s.L};
    // Half the box's height above the clearance, which puts its top exactly at the class's height.
    bc.center = {0.f, clearance + (s.H - clearance) * 0.5f, 0.f};

    // Paint, glass and trim; the paint takes the livery's colour when the car is placed.
    const auto& lib = carClasses()[index].palette;
    std::vector<std::shared_ptr<Material>> palette;
    palette.reserve(lib.size());
    for (size_t i = 0; i < lib.size(); ++i)
        palette.push_back(paint(std::string("Cat ") + s.label + " " + std::to_string(i), lib[i], 0.6f));
    // Starts in the palette's first colour. This has to come before the palette is moved into the
    // livery, which leaves the local list empty.
    GameObject& body = part(root.transform(), "Badan", model.paint, palette[0], true);
    part(root.transform(), "Rangka", model.trim, paint("Mobil rangka", kWhite, 0.25f), true);
    // Glass and lamps cast no shadow; the body and trim around them already do.
    part(root.transform(), "Kaca", model.glass, paint("Mobil kaca", Color(0.1f, 0.13f, 0.17f), 0.92f), false);
    GameObject& rear = part(root.transform(), "Lampu belakang", model.rear,
                            paint("Mobil lampu belakang mati", Color(0.35f, 0.04f, 0.04f), 0.8f), false);
    GameObject& head = part(root.transform(), "Lampu depan", model.head,
                            paint("Mobil lampu depan mati", Color(0.75f, 0.75f, 0.72f), 0.9f), false);
    auto& livery = root.AddComponent<CarLivery>();
    livery.palette = std::move(palette);
    livery.painted.emplace_back(body.GetComponent<MeshRenderer>());

    auto& lamps = root.AddComponent<CarLamps>();
    lamps.rearLamps.emplace_back(rear.GetComponent<MeshRenderer>());
    lamps.headLamps.emplace_back(head.GetComponent<MeshRenderer>());
    // The off materials are read back from the renderers, so a new car's look and its off state
    // are the same material.
    lamps.rearOff = rear.GetComponent<MeshRenderer>()->sharedMaterial();
    lamps.rearTail = glow("Mobil lampu belakang", Color(0.8f, 0.05f, 0.03f), 0.8f);
    lamps.rearBrake = glow("Mobil lampu rem", Color(1.f, 0.08f, 0.04f), 3.f);
    lamps.headOff = head.GetComponent<MeshRenderer>()->sharedMaterial();
    lamps.headOn = glow("Mobil lampu depan", Color(1.f, 0.97f, 0.88f), 2.5f);

    // Wheels: suspension set so that the car sits with half its travel used.
    auto& cw = root.AddComponent<CarWheels>();
    // Counts wheels, not axles: 4 for a sedan, 6 for the tanker, 2 for a motorcycle. The weight is
    // divided by this number.
    const size_t n = s.twoWheels() ? s.axles.size() : s.axles.size() * 2;
    const float travel = s.twoWheels() ? 0.12f : (s.mass > 4000.f ? 0.25f : 0.2f);
    // The weight on one wheel in newtons, taken as equal for all of them: 1150 * 9.81 / 4 = 2820
    // for Car1.
    const float share = s.mass * 9.81f / static_cast<float>(n);
    // The stiffness at which that weight presses the spring in by half its travel: 2820 / 0.1 =
    // 28200 N/m for Car1. It follows the mass, so a heavier class sits at its proper height
    // without tuning.
    const float k = share / (0.5f * travel);
    // Sets the outer face of the tyres 1 cm outside the body: for Car1 the wheel's middle is at
    // 0.77, its face at 0.87, and the half width is 0.86.
    const float track = s.W - s.tyreW + 0.02f;
    int wi = 0;
    for (float z : s.axles) {
        for (int side = -1; side <= 1; side += 2) {
            // A two-wheeler gets its one wheel in the pass for the left side, with x set to 0, and
            // skips the right.
            if (s.twoWheels() && side > 0) break;
            const float x = s.twoWheels() ? 0.f : static_cast<float>(side) * track * 0.5f;
            const std::string nm = "Roda " + std::to_string(wi++);
            GameObject& wo = GameObject::Create(nm, &root.transform());
            // The suspension hangs down from this point. Raised by half the travel, it leaves the
            // wheel's middle at one radius above the road when the car is at rest.
            wo.transform().setLocalPosition({x, s.r + 0.5f * travel, z});
            auto& w = wo.AddComponent<WheelCollider>();
            w.radius = s.r;
            w.suspensionDistance = travel;
            // The damper is 0.6 of critical, 2 * 0.6 * sqrt(k * m), where m = share / 9.81 is the
            // mass on the wheel. Car1 has 287.5 kg per wheel and so about 3420 N s/m: it settles
            // after a bump with little bouncing.
            w.suspensionSpring = {k, 2.f * 0.6f * std::sqrt(k * share / 9.81f)};
            // Grows with the square of the radius, 15.4 kg for Car1 and 43 for the coach. The
            // floor of 10 keeps a small wheel from becoming too light for a steady simulation.
            w.mass = std::max(10.f, s.r * s.r * 160.f);
            // This list and tireMeshes are filled in the same pass, so an index names the same
            // wheel in both: front left, front right, then the axles behind.
            cw.WheelColliders.emplace_back(w);
            GameObject& tyre = part(root.transform(), "Ban", model.tyre, paint("Mobil ban", kWhite, 0.15f), true);
            // The resting height. The tyre hangs on the car itself, not on the collider's object,
            // so it does not move with the suspension unless it is moved.
            tyre.transform().setLocalPosition({x, s.r, z});
            cw.tireMeshes.emplace_back(tyre);
        }
    }
    // The centre of mass low between the axles, so bends and kerbs do not roll it over.
    cw.useCustomCenterOfMass = true;
    // Car1 gets a height of 0.46 and sits 2.5 cm ahead of the middle; the coach gets 0.67 and 0.6
    // m ahead, because its axles are set forward.
    cw.centerOfMassOffset = {0.f, s.twoWheels() ? 0.6f : s.r + 0.15f, (s.axles.front() + s.axles.back()) * 0.5f};

    auto& cm = root.AddComponent<CarMove>();
    cm.carDriveType = s.drive;
    cm.fullTorqueOverAllWheels = s.torque;
    // Reverse, brake and handbrake scale with the engine, so one number tunes a class: 1700 gives
    // 680, 2550 and 5100.
    cm.reverseTorque = s.torque * 0.4f;
    cm.brakeTorque = s.torque * 1.5f;
    cm.maxHandbrakeTorque = s.torque * 3.f;
    cm.topspeed = s.topKph;
    // Must match the unit of topspeed, which the table gives in km/h.
    cm.speedType = SpeedType::KPH;
    cm.downforce = s.mass * 0.05f;
    // Vehicles over 7 m, which are the tanker, the tipper and both buses, steer further to make up
    // for their long wheelbase.
    cm.maximumSteerAngle = s.L > 7.f ? 35.f : 30.f;

    // The engine: a 3-D loop at the engine bay, started only when it is among the nearest.
    GameObject& engine = GameObject::Create("Mesin", &root.transform());
    const bool rearEngine = s.style == Style::Coach || s.style == Style::CityBus;
    // Both buses have the engine behind, 4.8 m back from the middle on the coach; the others have
    // it in front, 1.32 m ahead on Car1.
    engine.transform().setLocalPosition({0.f, 0.6f, rearEngine ? -s.L * 0.4f : s.L * 0.3f});
    auto& src = engine.AddComponent<AudioSource>();
    src.clip = Sounds::get(s.sound);
    src.loop = true;
    src.playOnAwake = false;
    src.spatialBlend = 1.f;
    src.minDistance = 6.f;
    src.maxDistance = 80.f;
    // Silent to begin with. The class's loudness goes to CarEngineSound below, together with this
    // source.
    src.volume = 0.f;
    auto& es = root.AddComponent<CarEngineSound>();
    es.source = src;
    es.idlePitch = s.idlePitch;
    es.maxPitch = s.maxPitch;
    es.gears = s.gears;
    // In m/s, unlike CarMove's topspeed. Car1's 33 is about 119 km/h, a little above its limit of
    // 110, so the last gear is not run to its end.
    es.topSpeed = s.soundTop;
    es.volume = s.volume;
    return root;
}

}  // namespace

// Cheap to call: a template carries a function, and no mesh or object is made until that function
// runs. The index is captured by value because the function outlives the loop.
std::vector<TrafficCarTemplate> trafficCarTemplates() {
    std::vector<TrafficCarTemplate> out;
    const auto& all = carClasses();
    out.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        out.push_back({all[i].label, Prefab{all[i].label, [i](Transform* parent) -> GameObject& { return buildCar(i, parent); }},
                       all[i].maxItems, all[i].preAllocate});
    return out;
}

// Compares the whole label, so "Car1" gives "Sedan" and does not match "Car10". An unknown label
// gives an empty string.
std::string trafficCarKind(const std::string& label) {
    for (const CarClass& s : carClasses())
        if (label == s.label) return s.kind;
    return {};
}

}  // namespace lj::content
