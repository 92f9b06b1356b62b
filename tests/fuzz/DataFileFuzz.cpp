// The data files players edit, on any text: the first byte picks the reader (a chunk,
// the vehicle catalogue, a vehicle's tuning, world.json), the rest is the file. Each
// reader logs and falls back; none may crash, throw or overflow.
#include "content/scenes/Vehicles.h"
#include "content/world/WorldLoader.h"
#include "platform/core/Log.h"
#include "platform/physics/VehiclePhysics.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lj::Debug::setQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: {
            if (auto c = lj::content::world::parseChunk(text, "fuzz.json"))
                if (c->roads.empty() || c->name.empty()) std::abort();  // accepted chunks are usable
            break;
        }
        case 1: {
            const auto cat = lj::content::parseVehicleCatalogue(text, "vehicles.json");
            if (cat.empty()) std::abort();  // vehicle 0 always exists
            for (const auto& v : cat)
                if (v.seats < 1 || v.price < 0 || !std::isfinite(v.tuning.mass) || v.tuning.torqueCurve.empty())
                    std::abort();
            break;
        }
        case 2: {
            lj::VehicleTuning t;
            lj::LoadVehicleTuning(text, t, "fuzz");
            if (!std::isfinite(t.mass) || t.mass < 100.f || t.gearRatios.empty()) std::abort();
            break;
        }
        case 3: {
            // Chunk files are looked up beside world.json; there are none here.
            lj::content::world::parseWorld(text, "/nonexistent-fuzz-world", "world.json");
            break;
        }
    }
    return 0;
}
