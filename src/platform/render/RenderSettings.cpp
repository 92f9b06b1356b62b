/*
 * Holds the scene-wide sky, fog and ambient defaults, the table of quality presets and the
 * ready-made sky materials. Scene settings and the quality level are static state that the
 * renderer reads afresh each frame, so a change shows in the next one. The skies carry their own
 * ambient, fog and sun-strength values, which take over from the scene's colours while
 * lightingFromSky is set.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/Log.h"

#include <array>

namespace lj {

// Repeats the member initialisers in the header, so a default changed there must change here too.
// The quality level is not touched; RenderSystem::onReset sets it separately.
void RenderSettings::Reset() {
    skybox.reset();
    fog = false;
    fogMode = FogMode::ExponentialSquared;
    fogColor = Color(0.6f, 0.65f, 0.7f, 1.f);
    fogDensity = 0.01f;
    fogStartDistance = 0.f;
    fogEndDistance = 300.f;
    ambientSkyColor = Color(0.45f, 0.5f, 0.6f, 1.f);
    ambientGroundColor = Color(0.2f, 0.18f, 0.15f, 1.f);
    ambientIntensity = 1.f;
    lightingFromSky = true;
    distantPeaks.clear();
}

namespace {
// Level 0 is for weak phones: fewer pixels, no shadows, a short view. Level 1 is kept for
// the list's sake; the game chooses 0, 2 and 3.
const std::array<QualityPreset, 4> kPresets = {{
    {"Low", 0.5f, false, 512, 0.f, 350.f, 0, 4},
    {"Fast", 0.75f, false, 512, 0.f, 500.f, 0, 6},
    {"Medium", 1.f, true, 1024, 60.f, 700.f, 0, 8},
    {"High", 1.f, true, 2048, 90.f, 1200.f, 4, 8},
}};
}  // namespace

void QualitySettings::SetQualityLevel(int level, bool) {
    // Level 7 becomes 3 and -1 becomes 0, each with a warning. levelCount() must match the size of
    // kPresets.
    int clamped = Mathf::Clamp(level, 0, levelCount() - 1);
    if (clamped != level) Debug::LogWarning("Quality level {} does not exist; using {}", level, clamped);
    level_ = clamped;
}

// Needs no clamp: level_ starts at 2 and is written only by SetQualityLevel.
const QualityPreset& QualitySettings::current() { return kPresets[static_cast<size_t>(level_)]; }
const QualityPreset& QualitySettings::preset(int level) {
    return kPresets[static_cast<size_t>(Mathf::Clamp(level, 0, levelCount() - 1))];
}
// The view points into the static table, so it outlives the call.
std::string_view QualitySettings::names(int level) { return preset(level).name; }

namespace Skies {
namespace {
// Builds a new material on each call, so changing one sky leaves others alone. The colours are
// told apart by position only: two swapped arguments still compile.
std::shared_ptr<Material> make(const char* name, Color top, Color horizon, Color ground, Color sun, float sunSize,
                               float stars, float exposure, float lightScale, Color ambSky, Color ambGround, Color fog) {
    auto m = std::make_shared<Material>("Skybox", name);
    m->SetColor("_SkyTop", top);
    m->SetColor("_SkyHorizon", horizon);
    m->SetColor("_SkyGround", ground);
    m->SetColor("_SunColor", sun);
    m->SetFloat("_SunSize", sunSize);
    m->SetFloat("_Stars", stars);
    m->SetFloat("_Exposure", exposure);
    // Scales the sun's strength: Night's 0.06 leaves 6% of it, Dusk's 0.7 leaves 70%.
    m->SetFloat("_LightScale", lightScale);
    m->SetColor("_AmbientSky", ambSky);
    m->SetColor("_AmbientGround", ambGround);
    m->SetColor("_FogColor", fog);
    return m;
}
}  // namespace

std::shared_ptr<Material> Day() {
    return make("Dia", Color(0.22f, 0.45f, 0.85f), Color(0.72f, 0.83f, 0.95f), Color(0.36f, 0.34f, 0.3f),
                Color(1.f, 0.95f, 0.85f), 0.5f, 0.f, 1.f, 1.f, Color(0.42f, 0.48f, 0.58f), Color(0.25f, 0.23f, 0.2f),
                Color(0.72f, 0.8f, 0.9f));
}
std::shared_ptr<Material> Dusk() {
    return make("Tarde", Color(0.2f, 0.22f, 0.45f), Color(0.98f, 0.55f, 0.3f), Color(0.2f, 0.15f, 0.14f),
                Color(1.f, 0.6f, 0.3f), 0.8f, 0.2f, 1.f, 0.7f, Color(0.28f, 0.24f, 0.36f), Color(0.12f, 0.1f, 0.1f),
                Color(0.75f, 0.5f, 0.4f));
}
std::shared_ptr<Material> Night() {
    return make("Noite", Color(0.01f, 0.015f, 0.04f), Color(0.04f, 0.05f, 0.09f), Color(0.01f, 0.01f, 0.015f),
                Color(0.6f, 0.65f, 0.8f), 0.2f, 1.f, 1.f, 0.06f, Color(0.04f, 0.05f, 0.09f), Color(0.02f, 0.02f, 0.03f),
                Color(0.04f, 0.05f, 0.08f));
}
}  // namespace Skies

}  // namespace lj
