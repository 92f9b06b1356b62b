// The bus's side of stops, cargo, ferries and crossings: its sensors, the point the
// boarding passengers ride on, the cargo bay with its load, and the seat paths.
#include "content/scenes/Looks.h"
#include "content/scenes/RouteLife.h"
#include "platform/core/Core.h"
#include "platform/render/Renderer.h"
#include "trip/KAManager.h"
#include "trip/KapalManager.h"
#include "trip/PenumpangManager.h"
#include "trip/PenumpangTurun.h"
#include "trip/PickupManager.h"
#include "world/Waypoint.h"

#include <string>

namespace lj::content {

namespace {

constexpr float kRowPitch = 0.85f;  // the seats' spacing, as the cab builder lays them out
constexpr float kAisle = 0.25f;

void luggage(Transform& bay) {
    auto a = paint("Koper", Color(0.2f, 0.2f, 0.25f), 0.4f);
    auto b = paint("Koper coklat", Color(0.45f, 0.3f, 0.15f), 0.3f);
    GameObject& load = GameObject::Create("Koper", &bay);
    for (int i = 0; i < 3; ++i) {
        GameObject& g = GameObject::Create("Koper", &load.transform());
        g.transform().setLocalPosition({-0.5f + 0.5f * static_cast<float>(i), 0.25f, 0.f});
        g.transform().setLocalScale({0.42f, 0.5f, 0.7f});
        g.AddComponent<MeshFilter>().sharedMesh = unitBox();
        g.AddComponent<MeshRenderer>().setSharedMaterial(i % 2 ? b : a);
    }
}

}  // namespace

void addBusRouteParts(GameObject& bus, const BusFrame& f) {
    Transform& root = bus.transform();
    GameObject& ride = GameObject::Create("TitikPenumpang", &root);
    bus.AddComponent<PenumpangManager>().pickupPoint = ride;
    bus.AddComponent<PenumpangTurun>();

    // The load rides on the roof rack of a small bus, in the luggage bay of the others;
    // the bay is scaled so a market's load fits in it.
    GameObject& bay = GameObject::Create("Bagasi", &root);
    const bool rack = f.style == "minibus" || f.style == "city";
    if (rack) {
        bay.transform().setLocalPosition({0.f, f.top + 0.05f, f.rear * 0.3f});
        bay.transform().setLocalScale({0.8f, 0.5f, 0.8f});
        auto bar = paint("Rak atap", Color(0.2f, 0.2f, 0.2f), 0.5f);
        for (float x : {-0.6f, 0.6f}) {
            GameObject& g = GameObject::Create("Rak", &root);
            g.transform().setLocalPosition({x * f.width, f.top + 0.08f, f.rear * 0.3f});
            g.transform().setLocalScale({0.05f, 0.06f, 2.2f});
            g.AddComponent<MeshFilter>().sharedMesh = unitBox();
            g.AddComponent<MeshRenderer>().setSharedMaterial(bar);
        }
    } else {
        bay.transform().setLocalPosition({0.f, f.bottom + 0.05f, 0.f});
        const float h = std::max(0.2f, f.floor - f.bottom - 0.1f);
        bay.transform().setLocalScale({0.8f, h / 1.3f, 0.8f});
    }
    luggage(bay.transform());
    bus.AddComponent<PickupManager>().pickupPoint = bay;
    bus.AddComponent<KapalManager>();
    bus.AddComponent<KAManager>();

    // Ten seat paths from the kerb through the front door (left), past the driver, down
    // the aisle to seats in pairs.
    GameObject& seats = GameObject::Create("Kursi penumpang", &root);
    seats.setTag("Waypoint");
    auto& wm = seats.AddComponent<WaypointManager>();
    const float door = f.front - 0.8f;
    const float seatX = kAisle + (f.width * 0.5f - kAisle - 0.1f) * 0.5f;
    for (int n = 1; n <= WaypointManager::kSeats; ++n) {
        GameObject& pathObj = GameObject::Create("Kursi " + std::to_string(n), &seats.transform());
        auto& path = pathObj.AddComponent<WaypointsHolder>();
        const int row = (n - 1) / 2;
        const float side = n % 2 ? -1.f : 1.f;
        const float rowZ = f.firstSeatZ - kRowPitch * static_cast<float>(row);
        struct Step {
            const char* name;
            Vector3 at;
            const char* call;
        };
        const Step steps[] = {
            {"Luar", {-f.width * 0.5f - 0.8f, 0.f, door}, ""},
            {"Pintu", {-f.width * 0.5f + 0.35f, f.floor, door}, "PlaySound"},  // pays the driver
            {"Lorong", {0.f, f.floor, f.front - 1.7f}, ""},
            {"Baris", {0.f, f.floor, rowZ - 0.9f}, ""},
            {"Kursi", {side * seatX, f.floor, rowZ - 0.1f}, "Sit"},
        };
        for (const Step& s : steps) {
            Waypoint& w = path.CreateWaypoint(Vector3(), s.name);
            w.transform().setLocalPosition(s.at);
            w.callFunction = s.call;
        }
        *wm.seat(n) = &path;
    }
}

}  // namespace lj::content
