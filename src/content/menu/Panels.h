#pragma once
// The builders of the menu scene's parts, one file each; buildMenuScene calls them in the
// order the objects are made, which is also the order the canvas draws the panels in.
#include "platform/core/GameObject.h"
#include "platform/ui/Ui.h"

class MenuManager;
class MP3Manager;
class ScreenshotPreview;
class VideoManager;
class TouchCamera;

namespace lj::content::menu {

// The garage stand (turntable, walls, studio lights), the camera that looks at it and the
// showcase that turns the selected bus on it. Returns the stand.
GameObject& buildStand();

// The 3-D map of Java, far from the stand, with its own camera (off until the map panel
// shows). Only the cities carry colliders.
struct Map {
    GameObject* camera = nullptr;
    TouchCamera* kit = nullptr;
    GameObject* cities = nullptr;  // parent of one object per city, named as the city
    GameObject* pinAsal = nullptr;
    GameObject* pinTujuan = nullptr;
};
Map buildMap();

// The canvas's panels. Each sets the MenuManager fields that name its widgets.
struct HomePanel {
    Text* rute = nullptr;  // "origin  >  destination" on the route card
    Text* bus = nullptr;   // the selected bus's name under it
};
HomePanel buildHome(MenuManager& mm, Transform* canvas);
void buildGarage(MenuManager& mm, Transform* canvas);  // with the shop and both confirmations
// The livery buttons in the garage column, the device pictures' panel and the web panel.
void buildLiveryPanels(MenuManager& mm, Transform* canvas);
Text& buildSettings(MenuManager& mm, Transform* canvas);  // returns the ads button's caption
void buildAbout(MenuManager& mm, Transform* canvas);
// The music, gallery and video panels; the file dialogs come later, over every panel.
struct MediaPanels {
    MP3Manager* music = nullptr;
    GameObject* musicOpen = nullptr;  // the button that opens the music dialog
    ScreenshotPreview* gallery = nullptr;
    Text* galleryEmpty = nullptr;
    VideoManager* video = nullptr;
    GameObject* videoOpen = nullptr;
};
MediaPanels buildMediaPanels(MenuManager& mm, Transform* canvas);
void buildFileDialogs(const MediaPanels& panels, Transform* canvas);
// The music player kept across scenes, made on first use.
MP3Manager& musicPlayer();

struct RoutePanel {
    Text* kotaAsal = nullptr;
    Text* kotaTujuan = nullptr;
    GameObject* indikatorAsal = nullptr;
    GameObject* indikatorTujuan = nullptr;
    GameObject* hint = nullptr;  // why a tap was refused
    Text* hintText = nullptr;
};
RoutePanel buildMapPanel(MenuManager& mm, Transform* canvas);
// The city selection: taps on the map pick cities into the panel, and pins follow them.
void buildRoutePicker(const Map& map, const RoutePanel& panel);

// The fade over everything and the loading panel over the fade.
void buildOverlays(MenuManager& mm);

}  // namespace lj::content::menu
