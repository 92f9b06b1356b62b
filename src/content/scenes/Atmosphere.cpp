/*
 * Builds what follows the clock and the weather on a trip, and the bus's horn, by creating game
 * objects, filling in their components' fields and leaving the running to those components.
 * buildAtmosphere hands the saved time of day to Ciclo, gives it three skies, ties in the sun if
 * there is one, then calls buildRain for the rain, the wet road and the drops on the glass. The
 * horn's two halves meet only at run time: addHorn puts a Klakson on a bus, and the HUD button
 * looks for one on the object tagged Player.
 */
#include "content/scenes/Atmosphere.h"

#include "common/Keys.h"
#include "content/audio/RoadsideSounds.h"
#include "content/audio/Sounds.h"
#include "content/scenes/Hud.h"
#include "content/scenes/Looks.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "vehicle/Klakson.h"
#include "world/Ciclo.h"
#include "world/RainController.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace lj::content {

namespace {

// The trip's skies: the shared looks, plus where the sun (or moon) stands and how thick
// the air is, for the light that follows them.
std::shared_ptr<Material> sky(std::shared_ptr<Material> m, float pitch, float yaw, float fog) {
    // The values go into the very material passed in, which is also what is returned, so any other
    // holder of that pointer sees them too.
    m->SetFloat("_SunPitch", pitch);
    m->SetFloat("_SunYaw", yaw);
    m->SetFloat("_FogDensity", fog);
    return m;
}

// Drops on glass: round, soft-edged, a lighter rim; the rest clear.
std::shared_ptr<Texture2D> dropsTexture() {
    constexpr int n = 256;
    auto t = std::make_shared<Texture2D>(n, n, Color(0.f, 0.f, 0.f, 0.f));
    std::vector<float> alpha(static_cast<size_t>(n * n), 0.f);
    // A fixed seed gives the same drops on each run. The unsigned product wraps by definition, and
    // its top 24 bits over 2^24 give a value from 0 up to, but not including, 1.
    uint32_t s = 4242;
    auto rnd = [&s] {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    };
    for (int d = 0; d < 160; ++d) {
        // The product of two draws favours small drops: the radius runs from 1.5 to just under 6.5
        // texels, and two draws of 0.5 give 2.75.
        const float cx = rnd() * n, cy = rnd() * n, r = 1.5f + 5.f * rnd() * rnd();
        for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
            for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
                const float dist = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy) / r;
                if (dist > 1.f) continue;
                // A drop over the border comes in again at the opposite edge, so the picture tiles
                // without a seam. Adding n first keeps the remainder positive: x = -3 lands on
                // 253.
                const int wx = (x + n) % n, wy = (y + n) % n;
                const float a = 0.12f + 0.45f * dist * dist;  // clear centre, bright rim
                float& at = alpha[static_cast<size_t>(wy * n + wx)];
                // Where drops overlap the stronger alpha stays, so the order they are drawn in
                // makes no difference.
                at = std::max(at, a);
            }
    }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float a = alpha[static_cast<size_t>(y * n + x)];
            // Clear texels get the same tint as the drops, so filtering at a rim blends only the
            // alpha and not toward black.
            t->SetPixel(x, y, Color(0.85f, 0.9f, 1.f, a));
        }
    t->Apply();
    return t;
}

void buildRain(const AtmosphereParts& parts) {
    GameObject& hujan = GameObject::Create("Hujan");
    auto& rc = hujan.AddComponent<RainController>();
    rc.rainInterval = kTripDrySeconds;
    rc.rainDuration = kTripRainSeconds;

    // The effect: streaks in a box over the camera, and the rain's sound, flat, all round.
    GameObject& effect = GameObject::Create("Efek hujan", &hujan.transform());
    effect.AddComponent<IkutKamera>().offset = {0.f, 10.f, 0.f};
    auto& ps = effect.AddComponent<ParticleSystem>();
    // 2600 a second living 1.1 s makes about 2860 drops at once, under the cap of 4000. At 13 a
    // second each falls some 14.3, from 10 above to about 4 below the point followed.
    ps.rateOverTime = 2600.f;
    ps.maxParticles = 4000;
    ps.startLifetime = 1.1f;
    ps.startSpeed = 13.f;
    ps.direction = Vector3::down();
    ps.shapeBox = Vector3(36.f, 0.f, 36.f);
    ps.startSize = 0.025f;
    ps.velocityScale = 0.05f;
    ps.wind = Vector3(0.8f, 0.f, 0.4f);
    ps.startColor = Color(0.75f, 0.8f, 0.9f, 0.55f);
    ps.castShadows = false;
    auto& src = effect.AddComponent<AudioSource>();
    src.clip = Sounds::get("rain_loop");
    src.loop = true;
    src.volume = 0.55f;
    src.spatialBlend = 0.f;
    // Starts switched off, streaks and sound together, since both sit on this one object that the
    // controller is given.
    effect.SetActive(false);
    rc.rainEffect = effect;

    // The road darkens and shines while wet, and dries slowly after.
    auto& wet = hujan.AddComponent<Basah>();
    for (const char* m : {"road_asphalt", "road_shoulder", "road_marking"}) wet.Add(worldMaterial(m));

    // Drops on the windscreen, in the driver's view only.
    if (parts.driverView) {
        auto glass = std::make_shared<Material>("Unlit/Transparent", "Tetes hujan");
        glass->setMainTexture(dropsTexture());
        // Alpha 0 keeps the glass clear at the start; KacaHujan gets this same material, with 0.8
        // as its upper limit.
        glass->setColor(Color(1.f, 1.f, 1.f, 0.f));
        // The tiling follows the quad's proportions: 0.66 / 1.6 and 0.36 / 0.9 are both about 0.4
        // a tile, so the drops stay round.
        glass->setMainTextureScale({1.6f, 0.9f});
        GameObject& kaca = GameObject::Create("Tetes di kaca", parts.driverView);
        kaca.transform().setLocalPosition({-0.13f, 0.035f, 0.75f});
        kaca.AddComponent<MeshFilter>().sharedMesh = MeshBuilder::Quad(0.66f, 0.36f);
        auto& r = kaca.AddComponent<MeshRenderer>();
        r.setSharedMaterial(glass);
        r.castShadows = false;
        auto& kh = kaca.AddComponent<KacaHujan>();
        kh.glass = glass;
        kh.wiping = parts.wipersRun;
        kh.maxAlpha = 0.8f;
    }
}

}  // namespace

void buildAtmosphere(const AtmosphereParts& parts) {
    Ciclo::StartTimeOfDay(PersistentStore::GetInt(Keys::DayNight));
    GameObject& go = GameObject::Create("Ciclo");
    auto& c = go.AddComponent<Ciclo>();
    c.Dia = sky(Skies::Day(), 50.f, 205.f, 0.0016f);
    c.Tarde = sky(Skies::Dusk(), 9.f, 255.f, 0.0024f);
    c.Noite = sky(Skies::Night(), 38.f, 130.f, 0.0028f);
    c.VelocidadeDoRelogio = kTripClockSpeed;
    if (parts.sun) {
        c.luz = *parts.sun;
        auto& sl = parts.sun->gameObject().AddComponent<SkyLight>();
        sl.sun = *parts.sun;
        // The brightness is read once, here, so the light must already have its intended intensity
        // when this runs.
        sl.intensity = parts.sun->intensity;
    }
    buildRain(parts);
}

void buildClockTexts(Transform* topBar) {
    const Color c(1.f, 0.9f, 0.6f);
    // The hour is aligned right and the minutes left, so their inner edges stay at -43 and -37,
    // evenly about the colon at -40, whatever the digits' widths.
    Text& h = label("jam", topBar, "00", 24, c, TextAnchor::MiddleRight);
    h.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {40.f, 56.f}, {-63.f, 0.f});
    Text& colon = label("Titik jam", topBar, ":", 24, c);
    colon.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {10.f, 56.f}, {-40.f, 2.f});
    Text& m = label("menit", topBar, "00", 24, c, TextAnchor::MiddleLeft);
    m.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {40.f, 56.f}, {-17.f, 0.f});
}

void buildHornButton(Transform* touchControls) {
    // The player is looked up at each press and release rather than kept, so the button may be
    // built before the bus; with no player or no Klakson it does nothing.
    auto horn = [](bool down) {
        if (GameObject* p = GameObject::FindWithTag("Player"))
            if (Klakson* k = p->GetComponent<Klakson>()) down ? k->TombolKlakson() : k->TombolKlaksonMati();
    };
    holdButton("TombolKlakson", touchControls, "KLAKSON", {1.f, 0.f}, {130.f, 40.f}, {-30.f, 223.f},
               Color(0.85f, 0.55f, 0.1f, 0.9f), [horn] { horn(true); }, [horn] { horn(false); });
}

void addHorn(GameObject& bus) {
    GameObject& g = GameObject::Create("Klakson", &bus.transform());
    g.transform().setLocalPosition({0.f, 1.f, 5.f});
    auto& src = g.AddComponent<AudioSource>();
    src.playOnAwake = false;
    src.spatialBlend = 0.3f;
    src.volume = 0.9f;
    // The sound sits on a child near the nose, but Klakson goes on the bus itself, because the
    // button asks the tagged object directly and not its children.
    auto& k = bus.AddComponent<Klakson>();
    k.source = src;
    k.hornClip = RoadsideSounds::get("horn_loop");
    k.teloletClip = RoadsideSounds::get("telolet");
}

}  // namespace lj::content
