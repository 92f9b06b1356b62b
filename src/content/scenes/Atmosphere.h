#pragma once
// The trip's weather and time: the clock and its three skies with the light that follows
// them, the rain around the camera with its sound, the wet road and the drops on the
// windscreen, the dashboard's clock, and the bus's horn with its HUD button.
#include "platform/core/GameObject.h"
#include "platform/render/Light.h"

#include <functional>

namespace lj::content {

struct AtmosphereParts {
    Light* sun = nullptr;
    Transform* driverView = nullptr;  // shown only in the driver's view (the mirror group)
    std::function<bool()> wipersRun;  // the bus's wipers sweep
};

// Minutes of game time per real second on the trip: a 24-minute day.
inline constexpr float kTripClockSpeed = 1.f;
// The rain's spells on the trip, in seconds: a minute and a half dry, then two and a half of rain.
inline constexpr float kTripDrySeconds = 90.f;
inline constexpr float kTripRainSeconds = 150.f;

void buildAtmosphere(const AtmosphereParts& parts);
// The "jam" : "menit" texts in the heads-up display's top bar.
void buildClockTexts(Transform* topBar);
// The horn's touch button beside the pedals.
void buildHornButton(Transform* touchControls);
// The horn on a bus.
void addHorn(GameObject& bus);

}  // namespace lj::content
