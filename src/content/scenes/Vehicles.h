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
    std::string operatorName = "PO Lintas Jawa";  // painted with its logo on the standard livery
    // A glTF 2.0 model (.gltf or .glb) to wear instead of the modelled body: the catalogue
    // names it relative to its own folder; here it is the resolved path, empty for none.
    std::string model;
    // The body's side profile (metres): the windscreen's rake and forward bow, the
    // rounding of the nose's and tail's lower corners and of the roof's front and rear
    // corners, and the roof's edge radius across the width.
    struct Shape {
        float rake = 0.3f, bulge = 0.05f, noseRadius = 0.2f, tailRadius = 0.15f;
        float roofFrontRadius = 0.3f, roofRearRadius = 0.25f, roofRadius = 0.15f;
    } shape;
};

// The shared looks of one bus: the body and window materials, whose main texture is the
// livery (the garage puts a picture of the player's on them), and the standard livery
// painted from the catalogue. Made once per bus id; the garage's stand and the trip's
// bus draw with the same materials.
struct BusLooks {
    std::shared_ptr<Material> body, glass;
    std::shared_ptr<Texture2D> livery;
};
const BusLooks& busLooks(const CatalogueEntry& entry);

// Reads a catalogue; a file that is missing or broken gives one logged error and the
// built-in coach as the only vehicle, so the garage and the trip always have vehicle 0.
// Every field of every entry is checked: a wrong kind or range is one warning naming the
// file, the entry and the field, and that field keeps its default.
std::vector<CatalogueEntry> loadVehicleCatalogue(const std::string& path);
// The same from the file's text; `source` names it in the log.
std::vector<CatalogueEntry> parseVehicleCatalogue(const std::string& text, const std::string& source);
// assets/vehicles.json, read once.
const std::vector<CatalogueEntry>& vehicleCatalogue();

// The template of one vehicle.
Prefab vehiclePrefab(const CatalogueEntry& entry);
// Every template, in catalogue order.
std::vector<Prefab> vehiclePrefabs();

}  // namespace lj::content
