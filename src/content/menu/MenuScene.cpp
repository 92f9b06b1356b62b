// Puts the menu scene together from its parts, in the order the objects are made: the
// stand, the map, the menu controller, the canvas with its panels, the city selection, the
// overlays. Each part is built in its own file of this folder.
#include "content/menu/MenuScene.h"

#include "content/audio/Sounds.h"
#include "content/menu/Panels.h"
#include "content/scenes/Vehicles.h"
#include "menu/HomeTexts.h"
#include "menu/MenuManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Ui.h"

namespace lj::content {

void buildMenuScene(Scene&) {
    RenderSettings::skybox = nullptr;
    RenderSettings::fog = false;
    RenderSettings::lightingFromSky = false;
    RenderSettings::ambientSkyColor = Color(0.5f, 0.55f, 0.65f, 1.f);
    RenderSettings::ambientGroundColor = Color(0.2f, 0.2f, 0.22f, 1.f);

    const auto& catalogue = vehicleCatalogue();
    GameObject& stand = menu::buildStand();
    const menu::Map map = menu::buildMap();

    GameObject& mmGo = GameObject::Create("MenuManager");
    MenuManager& mm = mmGo.AddComponent<MenuManager>();
    mmGo.AddComponent<AudioSource>().spatialBlend = 0.f;
    mm.kliksound = Sounds::get("menu_click");
    mm.RespawnPoint = stand;
    mm.MapCamera = *map.camera;
    for (const CatalogueEntry& v : catalogue) {
        mm.vehicleNames.push_back(v.name);
        mm.Values.push_back(v.price);
        // The bus's own shared materials: a livery put on them shows on the stand and on
        // the road alike.
        const BusLooks& looks = busLooks(v);
        mm.vehicleMaterial.push_back(looks.body);
        mm.vehicleKaca.push_back(looks.glass);
        mm.vehicleLivery.push_back(looks.livery);
    }
    mm.vehicles = vehiclePrefabs();

    // The panels in drawing order: the garage, settings, about and the rest lie over home.
    GameObject& canvasGo = GameObject::Create("Canvas");
    canvasGo.AddComponent<Canvas>();
    Transform* c = &canvasGo.transform();
    const menu::HomePanel home = menu::buildHome(mm, c);
    menu::buildGarage(mm, c);
    menu::buildLiveryPanels(mm, c);
    Text& iklan = menu::buildSettings(mm, c);
    menu::buildAbout(mm, c);
    const menu::MediaPanels media = menu::buildMediaPanels(mm, c);
    const menu::RoutePanel route = menu::buildMapPanel(mm, c);
    menu::buildRoutePicker(map, route);
    menu::buildFileDialogs(media, c);

    auto& texts = canvasGo.AddComponent<HomeTexts>();
    texts.rute = *home.rute;
    texts.bus = *home.bus;
    texts.iklan = iklan;
    for (const CatalogueEntry& v : catalogue) texts.names.push_back(v.name);

    menu::buildOverlays(mm);
    GameObject::Create("EventSystem").AddComponent<EventSystem>();
}

}  // namespace lj::content
