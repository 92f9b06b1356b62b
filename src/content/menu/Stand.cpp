// The garage stand: a turntable under studio lights, the camera that frames it right of
// the panels, and the showcase that keeps the selected bus still and turning on it.
#include "content/menu/Panels.h"
#include "content/menu/Widgets.h"
#include "content/scenes/Looks.h"
#include "menu/Showcase.h"
#include "platform/audio/AudioListener.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "vehicle/SpawnHold.h"
#include "vehicle/VehicleManager.h"
#include "vehicle/VehiclelInput.h"
#include "vehicle/Wiper.h"

namespace lj::content::menu {

namespace {

void buildTurntable(GameObject& stand) {
    Transform& s = stand.transform();
    solid(s, "Lantai", MeshBuilder::Plane(120.f, 120.f), {0.f, -0.32f, 0.f}, Vector3::one(),
          paint("Lantai garasi", Color(0.16f, 0.17f, 0.2f), 0.6f), false);
    solid(s, "Meja putar", unitCylinder(), {0.f, -0.16f, 0.f}, {17.f, 0.32f, 17.f},
          paint("Meja putar", Color(0.32f, 0.34f, 0.38f), 0.8f));
    solid(s, "Cincin", unitCylinder(), {0.f, -0.2f, 0.f}, {17.3f, 0.22f, 17.3f},
          glow("Cincin meja putar", Color(0.45f, 0.28f, 0.06f), 0.3f), false);
    GameObject& floor = GameObject::Create("Landasan", &s);
    floor.transform().setLocalPosition({0.f, -0.15f, 0.f});
    floor.AddComponent<BoxCollider>().size = {17.f, 0.3f, 17.f};
    // The back wall with light strips.
    auto wall = paint("Dinding garasi", Color(0.1f, 0.11f, 0.14f), 0.2f);
    solid(s, "Dinding", unitBox(), {0.f, 15.f, 22.f}, {120.f, 31.f, 0.5f}, wall, false);
    for (int i = -4; i <= 4; ++i)
        solid(s, "Lampu dinding", unitBox(), {static_cast<float>(i) * 8.f, 5.f, 21.6f}, {0.18f, 7.f, 0.1f},
              glow("Lampu dinding", Color(0.45f, 0.6f, 0.85f), 0.7f), false);
    solid(s, "Garis dinding", unitBox(), {0.f, 1.2f, 21.6f}, {120.f, 0.12f, 0.1f},
          glow("Garis dinding", Color(0.9f, 0.55f, 0.1f), 0.6f), false);
    solid(s, "Lampu atap", unitBox(), {0.f, 14.f, 4.f}, {30.f, 0.2f, 1.2f}, glow("Lampu atap", Color(1.f, 0.97f, 0.9f), 2.f), false);

    auto light = [&s](const char* name, LightType type, const Vector3& at, const Vector3& euler, const Color& c, float i,
                      float range) {
        GameObject& g = GameObject::Create(name, &s);
        g.transform().setLocalPosition(at);
        g.transform().setLocalEulerAngles(euler);
        Light& l = g.AddComponent<Light>();
        l.type = type;
        l.color = c;
        l.intensity = i;
        l.range = range;
        l.spotAngle = 60.f;
        return &l;
    };
    light("Lampu utama", LightType::Directional, {}, {42.f, 35.f, 0.f}, Color(1.f, 0.96f, 0.9f), 1.05f, 0.f)->shadows = true;
    light("Lampu kiri", LightType::Point, {-11.f, 7.f, -9.f}, {}, Color(1.f, 0.85f, 0.65f), 1.6f, 30.f);
    light("Lampu kanan", LightType::Point, {12.f, 6.f, 6.f}, {}, Color(0.6f, 0.75f, 1.f), 1.4f, 30.f);
    light("Lampu sorot", LightType::Spot, {0.f, 13.f, -2.f}, {90.f, 0.f, 0.f}, Color::white(), 1.4f, 25.f);
}

}  // namespace

GameObject& buildStand() {
    GameObject& stand = GameObject::Create("RespawnPoint");
    buildTurntable(stand);

    // The garage's view of the stand: the bus sits right of centre, the panels on the left.
    GameObject& camGo = GameObject::Create("Main Camera");
    camGo.setTag("MainCamera");
    camGo.transform().setPosition({-5.5f, 4.2f, -19.f});
    camGo.transform().LookAt({-5.5f, 1.7f, 0.f});
    Camera& cam = camGo.AddComponent<Camera>();
    cam.fieldOfView = 42.f;
    cam.nearClipPlane = 0.3f;
    cam.farClipPlane = 250.f;
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = Color(0.06f, 0.07f, 0.1f, 1.f);
    camGo.AddComponent<AudioListener>();

    GameObject& showGo = GameObject::Create("Showcase");
    Showcase& show = showGo.AddComponent<Showcase>();
    show.stand = stand;
    // A bus on the stand takes no driver input and is not set down on the ground.
    show.quiet = [](GameObject& bus) {
        if (auto* in = bus.GetComponentInChildren<VehiclelInput>(true)) in->setEnabled(false);
        if (auto* hold = bus.GetComponentInChildren<SpawnHold>(true)) hold->setEnabled(false);
        // Its wipers can be tried out from the garage, by a wiper of their own.
        if (auto* vm = bus.GetComponent<VehicleManager>(); vm && !bus.GetComponent<wiper>()) {
            auto& w = bus.AddComponent<wiper>();
            w.Wiper1 = vm->WiperKiri;
            w.Wiper2 = vm->WiperKanan;
            w.Suara = vm->SuaraWiper;
        }
    };
    return stand;
}

}  // namespace lj::content::menu
