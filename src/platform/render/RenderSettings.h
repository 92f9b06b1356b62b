#pragma once
// Scene-wide render settings (sky, fog, ambient light) and the quality levels.
#include "platform/math/Math.h"
#include "platform/render/Material.h"

#include <memory>
#include <string>
#include <vector>

namespace lj {

class Light;

enum class FogMode { Linear, Exponential, ExponentialSquared };

class RenderSettings {
public:
    // The scene's sky; without one, cameras that clear to the sky clear to their background colour.
    static inline std::shared_ptr<Material> skybox;
    static inline bool fog = false;
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline Color fogColor = Color(0.6f, 0.65f, 0.7f, 1.f);
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 0.f;
    static inline float fogEndDistance = 300.f;
    // Hemisphere ambient: from the sky above and the ground below.
    static inline Color ambientSkyColor = Color(0.45f, 0.5f, 0.6f, 1.f);
    static inline Color ambientGroundColor = Color(0.2f, 0.18f, 0.15f, 1.f);
    static inline float ambientIntensity = 1.f;
    // When the sky material has "_AmbientSky", "_AmbientGround", "_FogColor" or
    // "_LightScale" (the sun's strength), they replace the colours above and scale the sun.
    static inline bool lightingFromSky = true;
    // Mountains far beyond the drawn land, painted by the sky as cones with craters seen
    // through the haze: x, z of the summit, its height above the camera's sea level and the
    // radius of its foot, in metres. Up to kMaxDistantPeaks are drawn.
    static constexpr int kMaxDistantPeaks = 12;
    static inline std::vector<Vector4> distantPeaks;
    // Back to the defaults (the engine does this when it resets).
    static void Reset();
};

struct QualityPreset {
    std::string name;
    float resolutionScale;  // of the screen cameras' pixels
    bool shadows;
    int shadowMapSize;
    float shadowDistance;  // metres from the camera that get shadows
    float drawDistance;    // objects farther than this are not drawn
    int antiAliasing;      // samples: 0, 2 or 4
    int maxLocalLights;
};

class QualitySettings {
public:
    static int GetQualityLevel() { return level_; }
    // Levels 0..3; others are clamped.
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
    static const QualityPreset& current();
    static const QualityPreset& preset(int level);
    static int levelCount() { return 4; }
    static std::string_view names(int level);

private:
    static inline int level_ = 2;
};

// Sky materials for the day, dusk and night.
namespace Skies {
std::shared_ptr<Material> Day();
std::shared_ptr<Material> Dusk();
std::shared_ptr<Material> Night();
}  // namespace Skies

}  // namespace lj
