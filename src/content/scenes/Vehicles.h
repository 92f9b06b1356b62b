#pragma once
// The vehicle catalogue (assets/vehicles.json) and the vehicle templates built from it.
//
// Each template is a procedural bus tagged "Player": body, windows, wheels that follow
// their wheel colliders, a cab with seat and steering wheel, the vehicle physics with its
// colliders, a trigger volume above the road for the game's sensors, every part the
// vehicle manager describes (lamps, lights, doors, wipers, strobe bar, driver's view),
// the driver input, the chunk-exit sensor and an engine sound source.
#include "platform/core/GameObject.h"
#include "platform/physics/VehiclePhysics.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

#include <string>
#include <vector>

namespace lj::content {

struct CatalogueEntry {
    std::string id;
    std::string name;
    int price = 0;
    std::string style = "coach";  // minibus, city, coach, highdeck, double, tourist
    Vector3 size{2.5f, 3.4f, 12.f};  // width, height, length
    int seats = 40;
    Color body = Color(0.9f, 0.9f, 0.9f), stripe = Color(0.2f, 0.4f, 0.8f), roof = Color(0.9f, 0.9f, 0.9f),
          glass = Color(0.08f, 0.1f, 0.14f);
    VehicleTuning tuning;
};

// Reads a catalogue; a file that is missing or broken gives one logged error and the
// built-in coach as the only vehicle, so the garage and the trip always have vehicle 0.
// Every field of every entry is checked: a wrong kind or range is one warning naming the
// file, the entry and the field, and that field keeps its default.
std::vector<CatalogueEntry> loadVehicleCatalogue(const std::string& path);
// The same from the file's text; `source` names it in the log.
std::vector<CatalogueEntry> parseVehicleCatalogue(const std::string& text, const std::string& source);
// assets/vehicles.json, read once.
const std::vector<CatalogueEntry>& vehicleCatalogue();

// What a livery paints on a bus: its body and window materials (shared by every instance,
// so the garage's bus and the trip's wear the same) and the standard livery they start with.
struct VehicleLiveryMaterials {
    std::shared_ptr<Material> body, glass;
    std::shared_ptr<Texture> standard;
};
VehicleLiveryMaterials vehicleLiveryMaterials(const CatalogueEntry& entry);

// The template of one vehicle.
Prefab vehiclePrefab(const CatalogueEntry& entry);
// Every template, in catalogue order.
std::vector<Prefab> vehiclePrefabs();

}  // namespace lj::content
