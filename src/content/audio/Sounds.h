#pragma once
// The game's sound library: the synthesised sounds as clips, by name
// (Sounds::get("engine_diesel")). init() makes them once into the data folder's cache
// (<data dir>/cache/sounds/v<version>/<name>.wav) and later starts read them back;
// without init() they are made in memory on first use.
//
// The sounds and what they are for:
//   engine_diesel, engine_petrol  engine loops (big bus / minibus); pitch 0.5 at idle up to
//                                 2.5, so a vehicle sets idlePitch ≈ 0.5 and maxPitch ≈ 2.5
//   engine_car, engine_truck,     the traffic's engine loops (car petrol, truck diesel,
//   engine_motorbike              motorbike single); played at pitch about 0.4 up to 2;
//                                 made by init() (or on first use), not kept in the cache
//   tyre_skid                     skid loop          impact_soft, impact_hard  collisions
//   brake_hiss                    handbrake air      dashboard_click           dashboard buttons
//   menu_click, menu_refuse       menu taps          indicator_tick, _tock     flasher relay
//   rain_loop                     rain effect        crossing_bell             level crossing (loop)
//   ferry_horn                    ferry              coin                      a passenger pays
//   wiper_loop                    wipers running     sea_splash                the bus into the sea
#include "platform/audio/AudioClip.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lj::content {

class Sounds {
public:
    // Prepares every sound, from the cache when it holds this version's files, else by
    // making them and writing the cache. Caches of other versions are removed. A cache
    // that cannot be written is logged once; the sounds are then kept in memory only.
    static void init(const std::filesystem::path& dataDir);
    // The clip of that name, or nullptr (with a warning) for a name the library lacks.
    static std::shared_ptr<AudioClip> get(std::string_view name);
    static const std::vector<std::string>& names();
    // The cache folder for this version under a data folder.
    static std::filesystem::path cacheDir(const std::filesystem::path& dataDir);
    // Forgets every clip (tests; a next get or init makes them again).
    static void clear();
};

}  // namespace lj::content
