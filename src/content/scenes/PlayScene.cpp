/*
 * Builds the whole play scene in code, plus the small loading scene that leads to the menu. The
 * game manager is the hub: the builders create objects, store references to them in its fields,
 * and wire the buttons back to its methods. The order matters, because the camera rig and the
 * heads-up display both write into an existing manager, and the display also finishes the rig by
 * supplying the mirrors' slots, the chase view's frame and the head-turn buttons. The start and
 * finish arches are handed over as prefabs, so they are built only when instantiated.
 */
#include "content/scenes/ScreenshotHud.h"
#include "content/scenes/PlayScene.h"

#include "content/scenes/Volcanoes.h"
#include "content/scenes/TripMap.h"

#include "camera/CamInvert.h"
#include "camera/CamRotate.h"
#include "camera/CameraController.h"
#include "camera/MirrorFit.h"
#include "content/audio/Sounds.h"
#include "content/scenes/Atmosphere.h"
#include "content/scenes/Dashboard.h"
#include "content/scenes/Hud.h"
#include "content/scenes/Intersections.h"
#include "content/scenes/Looks.h"
#include "content/scenes/RouteLife.h"
#include "content/scenes/Traffic.h"
#include "content/scenes/TripPanels.h"
#include "content/scenes/Vehicles.h"
#include "common/Keys.h"
#include "content/world/WorldLoader.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Core.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/services/BannerInset.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "trip/GameManager.h"
#include "trip/LoadingScene.h"
#include "trip/MoneyFinish.h"
#include "trip/Tenggelam.h"
#include "trip/TouchControls.h"
#include "vehicle/AxisRelease.h"
#include "vehicle/Setir.h"
#include "vehicle/SetirFeed.h"

namespace lj::content {

namespace {

// The alphas below 1 let the road show through the bar and the buttons; each caller passes one of
// these or a colour of its own.
const Color kBar(0.08f, 0.1f, 0.14f, 0.75f);
const Color kBlue(0.12f, 0.4f, 0.75f, 0.9f);
const Color kGrey(0.25f, 0.27f, 0.3f, 0.85f);
const Color kGreen(0.1f, 0.6f, 0.25f, 0.9f);
const Color kRed(0.75f, 0.12f, 0.1f, 0.9f);

// The HUD's main measures, in canvas units.
constexpr float kTopBar = 64.f;      // the top bar's height
// Taken off the road area's height in buildHud, so the chase view keeps the bus above the panel.
// It has to follow any change of the dashboard's height.
constexpr float kDashTop = 204.f;    // the dashboard panel's top above the bottom edge
constexpr float kMinimap = 180.f;    // the minimap's side
constexpr float kWheel = 220.f;      // the on-screen wheel's diameter
const Vector2 kMirror{112.f, 150.f};  // a mirror glass (the mirror cameras' 3:4 picture)

// The text is centred on `at`. At yaw 0 it is read from the -Z side, so the arch uses yaw 0 on its
// -Z face and 180 on its +Z face; swapped, the words would point into the beam.
void text3d(Transform& parent, const char* text, const Vector3& at, float yaw, float size, const Color& c) {
    GameObject& g = GameObject::Create(std::string("Tulisan ") + text, &parent);
    g.transform().setLocalPosition(at);
    g.transform().setLocalEulerAngles({0.f, yaw, 0.f});
    auto& t = g.AddComponent<TextMesh>();
    t.text = text;
    t.characterSize = size;
    t.anchor = TextAnchor::MiddleCenter;
    t.alignment = TextAlignment::Center;
    t.color = c;
    t.castShadows = false;
}

// A box that is only seen: the unit mesh is scaled, so `size` is the full edge lengths in metres.
// It carries no collider, and a caller that needs one adds it separately, as the arch does.
GameObject& solid(Transform& parent, const char* name, const Vector3& at, const Vector3& size,
                  const std::shared_ptr<Material>& m) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().setLocalPosition(at);
    g.transform().setLocalScale(size);
    g.AddComponent<MeshFilter>().sharedMesh = unitBox();
    g.AddComponent<MeshRenderer>().setSharedMaterial(m);
    return g;
}

// An arch across the road: two pillars 14 m apart, a beam with the word on both faces.
GameObject& arch(Transform* parent, const char* name, const char* word, const Color& beam, float span) {
    GameObject& root = GameObject::Create(name, parent);
    auto pillarMat = paint("Tiang gapura", Color(0.85f, 0.85f, 0.82f), 0.2f);
    auto beamMat = paint(std::string("Gapura ") + word, beam, 0.4f);
    // The pillars are 0.6 wide and centred 0.3 outside this half, so the clear opening is exactly
    // `span`. With 14 the centres lie at 7.3 and the inner faces at 7.0 on either side.
    const float half = span * 0.5f;
    for (int side = -1; side <= 1; side += 2) {
        solid(root.transform(), "Tiang", {static_cast<float>(side) * (half + 0.3f), 3.25f, 0.f}, {0.6f, 6.5f, 0.6f}, pillarMat);
        // The pillars are solid: a bus that misses the opening stops against them.
        auto& c = GameObject::Create("Tiang padat", &root.transform());
        // The collider gets its own unscaled object so that its size can be given in metres. On
        // the scaled visible pillar the same numbers would be multiplied by the scale again,
        // making 0.6 into 0.36.
        c.transform().setLocalPosition({static_cast<float>(side) * (half + 0.3f), 3.25f, 0.f});
        auto& box = c.AddComponent<BoxCollider>();
        box.size = {0.6f, 6.5f, 0.6f};
        box.sharedMaterial = hardSolid();
    }
    // The beam spans heights 6.3 to 7.5, so it overlaps the 6.5 m pillar tops by 0.2 and leaves no
    // gap. With a 14 m span it is 15.6 long, 0.2 past each pillar's outer face at 7.6.
    solid(root.transform(), "Balok", {0.f, 6.9f, 0.f}, {span + 1.6f, 1.2f, 0.5f}, beamMat);
    // The beam's faces are at 0.25 from the middle; the words stand 2 cm off them so that text and
    // beam don't flicker through each other.
    text3d(root.transform(), word, {0.f, 6.9f, -0.27f}, 0.f, 0.9f, Color::white());
    text3d(root.transform(), word, {0.f, 6.9f, 0.27f}, 180.f, 0.9f, Color::white());
    return root;
}

// Adds the picture to an existing widget and returns it so the caller can go on setting its type.
// The plain coloured bars pass a null sprite.
Image& image(GameObject& g, const SpriteRef& s, const Color& c) {
    Image& i = g.AddComponent<Image>();
    i.sprite = s;
    i.color = c;
    return i;
}

// ---------------------------------------------------------------- camera rig

struct Rig {
    // These pointers are borrowed: the objects belong to the scene and nothing is freed through
    // them. buildRig fills all four, and buildHud relies on `controller`, `main` and `mirrors`
    // without checking for null.
    CameraController* controller = nullptr;
    Camera* main = nullptr;
    GameObject* spion = nullptr;
    MirrorFit* mirrors = nullptr;
};

// Makes a camera that draws into its own texture instead of the screen, pitched 3 degrees down
// towards the road. The yaw is given relative to the rig, so values near 180 look back along the
// bus.
Camera& mirrorCamera(Transform& parent, const char* name, const Vector3& at, float yaw) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().setLocalPosition(at);
    g.transform().setLocalEulerAngles({3.f, yaw, 0.f});
    Camera& c = g.AddComponent<Camera>();
    c.fieldOfView = 28.f;
    c.nearClipPlane = 0.2f;
    c.farClipPlane = 400.f;
    c.depth = -1.f;  // before the main view, which shows its picture
    // 192 by 256 is the 3:4 shape of the glasses. Changing one without the other would stretch the
    // picture.
    c.targetTexture = std::make_shared<RenderTexture>(192, 256);
    c.cullingMask = kWorldMask;
    g.AddComponent<CamInvert>();
    return c;
}

// A mirror glass in front of the driver's eye showing a mirror camera's picture.
GameObject& mirrorGlass(Transform& parent, const char* name, const Camera& cam, const Vector3& at, const Vector2& size) {
    // The material shares the camera's texture, so the glass shows each new picture without any
    // copying. It is unlit because the picture already contains the scene's light and would
    // otherwise be shaded a second time.
    auto glass = std::make_shared<Material>("Unlit", std::string(name));
    glass->setMainTexture(cam.targetTexture);
    GameObject& frame = GameObject::Create(name, &parent);
    frame.transform().setLocalPosition(at);
    auto& fm = frame.AddComponent<MeshFilter>();
    // The frame is 2 cm larger each way than the glass, which leaves a dark rim 1 cm wide all
    // round.
    fm.sharedMesh = MeshBuilder::Quad(size.x + 0.02f, size.y + 0.02f);
    auto& fr = frame.AddComponent<MeshRenderer>();
    fr.setSharedMaterial(paint("Bingkai spion", Color(0.03f, 0.03f, 0.03f), 0.3f));
    fr.castShadows = false;
    GameObject& g = GameObject::Create("Kaca", &frame.transform());
    // The glass sits 2 mm in front of its frame, on the viewer's side; in the same plane the two
    // would fight for the same pixels. Being a child, it follows when the frame is moved.
    g.transform().setLocalPosition({0.f, 0.f, -0.002f});
    g.AddComponent<MeshFilter>().sharedMesh = MeshBuilder::Quad(size.x, size.y);
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(glass);
    r.castShadows = false;
    return frame;
}

// Creates the camera root with two children, the main camera and the mirror group. The mirrors
// hang from the root and not from the camera, so turning the camera's own transform leaves them
// where they are. The glasses have no screen slots until buildHud sets them.
Rig buildRig(GameManager& gm) {
    Rig rig;
    GameObject& root = GameObject::Create("CameraRig");
    root.transform().setPosition({0.f, 10.f, -10.f});
    auto& cc = root.AddComponent<CameraController>();
    cc.Cinematic.gameManager = gm;
    static_assert(kStopMarkerLayer != kMapLayer && kStopMarkerLayer != kNearMapLayer, "the map cameras would draw the markers");
    cc.collisionMask &= ~(1 << kStopMarkerLayer);  // the junctions' stop markers are not walls
    rig.controller = &cc;

    GameObject& camGo = GameObject::Create("Main Camera", &root.transform());
    camGo.setTag("MainCamera");
    Camera& cam = camGo.AddComponent<Camera>();
    cam.fieldOfView = 60.f;
    // The near plane must stay well below 0.6, since the mirror glasses hang only about that far
    // in front of the eye and would be cut away.
    cam.nearClipPlane = 0.1f;
    cam.farClipPlane = 1500.f;
    cam.cullingMask = kWorldMask;  // the maps' models are for the map cameras
    camGo.AddComponent<AudioListener>();
    camGo.AddComponent<CamRotate>();  // the driver's head turns
    rig.main = &cam;

    // Mirrors: cameras out at the bus's flanks looking back, their pictures on glasses
    // at the edges of the driver's view. The group is shown only in the driver's view.
    GameObject& spion = GameObject::Create("Spion", &root.transform());
    spion.setTag("Spion");
    // The two cameras are 2.8 m apart but not centred on the eye: their middle is at x = -0.65,
    // because the driver sits right of the bus's centre line. Yaws 188 and 172 are straight back
    // turned 8 degrees outwards, each to its own side.
    Camera& left = mirrorCamera(spion.transform(), "Spion kiri", {-2.05f, -0.1f, 0.6f}, 188.f);
    Camera& right = mirrorCamera(spion.transform(), "Spion kanan", {0.75f, -0.1f, 0.6f}, 172.f);
    GameObject& glassL = mirrorGlass(spion.transform(), "Kaca spion kiri", left, {-0.72f, -0.02f, 0.62f}, {0.15f, 0.2f});
    GameObject& glassR = mirrorGlass(spion.transform(), "Kaca spion kanan", right, {0.52f, -0.02f, 0.62f}, {0.15f, 0.2f});
    rig.spion = &spion;
    // The glasses follow the room the heads-up display leaves for them (slots set with the HUD).
    auto& fit = root.AddComponent<MirrorFit>();
    fit.eye = cam;
    // Left comes first and right second; buildHud fills the empty slots by these indexes. The size
    // 0.17 by 0.22 is the outer size of the frame, the 0.15 by 0.2 glass plus its rim.
    fit.glasses = {{glassL, {}, {0.17f, 0.22f}}, {glassR, {}, {0.17f, 0.22f}}};
    rig.mirrors = &fit;
    return rig;
}

// ---------------------------------------------------------------- HUD

void buildHud(GameManager& gm, Rig& rig) {
    GameObject& canvasGo = GameObject::Create("Canvas");
    canvasGo.AddComponent<Canvas>();
    // The button handlers copy this pointer and run long after buildHud has returned, so the
    // manager must live as long as the canvas does.
    GameManager* g = &gm;
    // Everything of the HUD lives below the banner ad's strip while one shows.
    GameObject& area = CreateWidget("LayarHud", &canvasGo.transform());
    area.GetComponent<RectTransform>()->Stretch();
    area.AddComponent<BannerInset>();
    Transform* c = &area.transform();

    // Top bar across the whole width: route, balance, and the map, camera, hide and menu buttons.
    GameObject& top = CreateWidget("PanelTopMenu", c);
    {
        auto* r = top.GetComponent<RectTransform>();
        // Anchored to both upper corners, the bar takes its width from the parent and the zero in
        // sizeDelta adds nothing to it. The pivot on the top edge makes its 64 units hang
        // downwards.
        r->anchorMin = {0.f, 1.f};
        r->anchorMax = {1.f, 1.f};
        r->pivot = {0.5f, 1.f};
        r->sizeDelta = {0.f, kTopBar};
        r->anchoredPosition = {0.f, 0.f};
    }
    image(top, nullptr, kBar);
    buildClockTexts(&top.transform());
    Text& rute = label("Rute", &top.transform(), "", 24, Color::white(), TextAnchor::MiddleLeft);
    rute.GetComponent<RectTransform>()->Anchor({0.f, 0.5f}, {420.f, 56.f}, {20.f, 0.f});
    Text& uang = label("Uang", &top.transform(), "0", 24, Color(1.f, 0.9f, 0.35f), TextAnchor::MiddleLeft);
    uang.GetComponent<RectTransform>()->Anchor({0.f, 0.5f}, {220.f, 56.f}, {440.f, 0.f});
    gm.Rute = rute;
    gm.Uang = uang;
    gm.PanelTopMenu = top;
    // The offsets run from the right edge: this button covers 610 to 500 units from it. On the
    // narrowest canvas, 1280 wide, it starts at 670, just 10 units after the balance text ends at
    // 660. buildRouteButtons and buildPausePanel are handed this bar too, so check their places
    // before moving anything here.
    button("TombolMap", &top.transform(), "PETA", {1.f, 0.5f}, {110.f, 48.f}, {-500.f, 0.f}, kBlue, [g] { g->TampilMap(); });
    CameraController* cc = rig.controller;
    button("TombolKamera", &top.transform(), "KAMERA", {1.f, 0.5f}, {120.f, 48.f}, {-375.f, 0.f}, kBlue,
           [cc] { cc->NextCameraMode(); });
    button("TombolSembunyi", &top.transform(), "SEMBUNYI", {1.f, 0.5f}, {130.f, 48.f}, {-240.f, 0.f}, kGrey,
           [g] { g->SembunyiKontrol(); });
    button("TombolMenu", &top.transform(), "MENU", {1.f, 0.5f}, {110.f, 48.f}, {-12.f, 0.f}, kRed, [g] { g->KembaliKemenu(); });

    // The driving controls.
    GameObject& kontrol = CreateWidget("PanelKontrol", c);
    kontrol.GetComponent<RectTransform>()->Stretch();
    gm.PanelKontrol = kontrol;
    // The layers are nested so that each can be switched by itself: the panel for all driving
    // controls, this group with one alpha for everything under it, and inside it the touch
    // controls. The dashboard is put in this group but outside the touch layer, so it doesn't
    // vanish along with the touch buttons.
    GameObject& sembunyi = CreateWidget("PanelSembunyi", &kontrol.transform());
    sembunyi.GetComponent<RectTransform>()->Stretch();
    gm.PanelSembunyi = sembunyi.AddComponent<CanvasGroup>();
    // The touch controls, shown to a player who touches the screen (TouchControls).
    GameObject& sentuh = CreateWidget("KontrolSentuh", &sembunyi.transform());
    sentuh.GetComponent<RectTransform>()->Stretch();
    buildHornButton(&sentuh.transform());

    // Both steering modes get their own copy of the pedals, so that switching a panel on or off
    // takes its pedals with it. Gas and brake share one axis: +1 and -1 while pressed, 0 on
    // release.
    auto pedals = [](Transform* p) {
        holdButton("TombolGas", p, "GAS", {1.f, 0.f}, {130.f, 190.f}, {-30.f, 30.f}, kGreen,
                   [] { VirtualInput::SetAxis("Vertical", 1.f); }, [] { VirtualInput::SetAxis("Vertical", 0.f); });
        holdButton("TombolRem", p, "REM", {1.f, 0.f}, {130.f, 130.f}, {-180.f, 30.f}, kRed,
                   [] { VirtualInput::SetAxis("Vertical", -1.f); }, [] { VirtualInput::SetAxis("Vertical", 0.f); });
    };
    // Steering-wheel mode: the wheel bottom left, the pedals bottom right.
    GameObject& setirPanel = CreateWidget("KontrolSetirKiri", &sentuh.transform());
    setirPanel.GetComponent<RectTransform>()->Stretch();
    setirPanel.AddComponent<AxisRelease>();
    GameObject& wheelGo = CreateWidget("Setir", &setirPanel.transform());
    // Anchored at the corner, turned about its centre.
    wheelGo.GetComponent<RectTransform>()->Anchor({0.f, 0.f}, {kWheel, kWheel}, {30.f + kWheel * 0.5f, 30.f + kWheel * 0.5f});
    // With the pivot in the middle the offset must include the radius: 30 + 110 = 140 leaves the
    // rim 30 units from both screen edges. A corner pivot would make the wheel swing round the
    // corner when it turns.
    wheelGo.GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    Image& wheelImg = image(wheelGo, wheelSprite(), Color(0.95f, 0.95f, 0.95f, 1.f));
    wheelGo.AddComponent<CanvasGroup>().setAlpha(0.5f);
    wheelGo.AddComponent<EventTrigger>();
    auto& setir = setirPanel.AddComponent<Setir>();
    setir.setir = wheelImg;
    setirPanel.AddComponent<SetirFeed>().wheel = setir;
    pedals(&setirPanel.transform());
    gm.KontrolSetirKiri = setirPanel;

    // Button mode: left and right bottom left, the pedals bottom right.
    GameObject& tombolPanel = CreateWidget("KontrolTombol", &sentuh.transform());
    tombolPanel.GetComponent<RectTransform>()->Stretch();
    tombolPanel.AddComponent<AxisRelease>();
    holdButton("TombolKiri", &tombolPanel.transform(), "KIRI", {0.f, 0.f}, {140.f, 120.f}, {30.f, 30.f}, kGrey,
               [] { TouchControlRig::SetAxis("Horizontal", -1.f); }, [] { TouchControlRig::SetAxis("Horizontal", 0.f); });
    holdButton("TombolKanan", &tombolPanel.transform(), "KANAN", {0.f, 0.f}, {140.f, 120.f}, {190.f, 30.f}, kGrey,
               [] { TouchControlRig::SetAxis("Horizontal", 1.f); }, [] { TouchControlRig::SetAxis("Horizontal", 0.f); });
    pedals(&tombolPanel.transform());
    // The wheel panel stays active and this one starts hidden, so the two steering modes don't lie
    // on top of each other in the same corner.
    tombolPanel.SetActive(false);
    gm.KontrolTombol = tombolPanel;

    // Parking brake and the dashboard lamps.
    auto pOff = discSprite();
    auto pOn = std::make_shared<Sprite>(*discSprite());  // the same disc, told apart by its own picture handle
    gm.Parking_Off = pOff;
    gm.Parking_On = pOn;
    // Stands above the brake: that pedal reaches up to 160 units and this button starts at 180.
    // Its top at 270 is the limit for the mirror slots below.
    GameObject& parkir = button("TombolParkir", &sentuh.transform(), "P", {1.f, 0.f}, {90.f, 90.f}, {-200.f, 180.f},
                                Color(0.3f, 0.3f, 0.32f, 0.95f), [g] { g->ToggleParking(); });
    Image* pImg = parkir.GetComponent<Image>();
    pImg->sprite = pOff;
    pImg->type = ImageType::Simple;
    gm.ParkingTarget = *pImg;
    TouchControls& touch = buildDashboard(gm, &sembunyi.transform(), c);
    // The dashboard creates the touch switcher, but what it controls is made here: the touch layer
    // now and the head-turn buttons further down.
    touch.controls = sentuh;

    // The mirrors' places in the driver's view, below the minimap and clear of the wheel,
    // the pedals and the parking button at every screen shape (the canvas is at least
    // 1280 x 720 units; extra room only widens the gaps).
    const float mirrorTop = kTopBar + 16.f + kMinimap + 12.f;
    // mirrorTop is 64 + 16 + 180 + 12 = 272, so a mirror covers 272 to 422 units below the top. On
    // a canvas 720 high its lower edge is 298 above the bottom, clear of the wheel's top at 250
    // and the parking button's at 270.
    GameObject& slotL = CreateWidget("TempatSpionKiri", c);
    slotL.GetComponent<RectTransform>()->Anchor({0.f, 1.f}, kMirror, {20.f, -mirrorTop});
    GameObject& slotR = CreateWidget("TempatSpionKanan", c);
    slotR.GetComponent<RectTransform>()->Anchor({1.f, 1.f}, kMirror, {-20.f, -mirrorTop});
    // The rig must already exist with both glasses in its list, since these lines index into it;
    // left is 0 and right is 1.
    rig.mirrors->glasses[0].slot = *slotL.GetComponent<RectTransform>();
    rig.mirrors->glasses[1].slot = *slotR.GetComponent<RectTransform>();

    // The road's part of the screen, between the top bar and the dashboard: the chase view
    // keeps the bus in its middle.
    GameObject& road = CreateWidget("AreaJalan", c);
    {
        auto* r = road.GetComponent<RectTransform>();
        r->Stretch();
        // On a stretched widget a negative size shrinks it: at 720 high, 64 + 204 = 268 is taken
        // off and 452 remain. The shift up by 70 then puts it from 204 to 656 above the bottom,
        // exactly between dashboard and top bar.
        r->sizeDelta = {0.f, -(kTopBar + kDashTop)};
        r->anchoredPosition = {0.f, (kDashTop - kTopBar) * 0.5f};
    }
    rig.controller->Follow.frame = *road.GetComponent<RectTransform>();

    // The head turns of the driver's view (shown only there), beside the mirrors' inner edges.
    GameObject& looks = CreateWidget("CameraLooks", c);
    looks.GetComponent<RectTransform>()->Stretch();
    touch.looks = looks.AddComponent<CanvasGroup>();
    // The component was added to the main camera by buildRig. The press and release handlers below
    // keep this pointer, so the camera must outlive the buttons.
    CamRotate* head = rig.main->gameObject().GetComponent<CamRotate>();
    const Vector2 lookSize{64.f, 90.f};
    // lookX is 20 + 112 + 12 = 144, which is 12 units past the mirror's inner edge. lookY is -(272
    // + 30) = -302, which centres the 90 high button on the 150 high mirror.
    const float lookX = 20.f + kMirror.x + 12.f, lookY = -(mirrorTop + (kMirror.y - lookSize.y) * 0.5f);
    holdButton("TengokKiri", &looks.transform(), "<<", {0.f, 1.f}, lookSize, {lookX, lookY}, kGrey,
               [head] { head->KeKiri(); }, [head] { head->NoKiri(); });
    holdButton("TengokKanan", &looks.transform(), ">>", {1.f, 1.f}, lookSize, {-lookX, lookY}, kGrey,
               [head] { head->KeKanan(); }, [head] { head->NoKanan(); });
    looks.SetActive(false);
    rig.controller->CameraLooks = looks;

    // The minimap's place (its map comes with the map feature) and the full map.
    GameObject& mini = CreateWidget("Minimap", c);
    // Ends 260 units below the top, 12 above the right mirror's slot. Its side enters mirrorTop,
    // so a larger minimap pushes both mirrors down towards the wheel.
    mini.GetComponent<RectTransform>()->Anchor({1.f, 1.f}, {kMinimap, kMinimap}, {-16.f, -(kTopBar + 16.f)});
    image(mini, roundedSprite(), Color(0.1f, 0.2f, 0.15f, 0.6f)).type = ImageType::Sliced;
    // The picture is display only; it must not catch touches meant for what lies beneath it.
    mini.GetComponent<Image>()->raycastTarget = false;
    gm.Minimap = mini;
    GameObject& map = panel("PanelMap", c, Color(0.06f, 0.12f, 0.1f, 0.95f));
    label("Judul", &map.transform(), "Peta Pulau Jawa", 36, Color::white(), TextAnchor::UpperCenter)
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 1.f}, {800.f, 80.f}, {0.f, -20.f});
    button("TombolTutupMap", &map.transform(), "TUTUP", {1.f, 1.f}, {140.f, 56.f}, {-20.f, -20.f}, kRed, [g] { g->TutupMap(); });
    buildTripMaps(gm, *c, map, mini);
    map.SetActive(false);
    gm.PanelMap = map;

    // Finish and failure panels.
    GameObject& finish = CreateWidget("PanelFinish", c);
    finish.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {640.f, 360.f});
    image(finish, roundedSprite(), Color(0.05f, 0.25f, 0.12f, 0.92f)).type = ImageType::Sliced;
    label("Judul", &finish.transform(), "Sampai di Tujuan!", 40, Color::white(), TextAnchor::UpperCenter)
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 1.f}, {600.f, 80.f}, {0.f, -30.f});
    label("Rute", &finish.transform(), "Terima kasih telah mengantar penumpang dengan selamat.", 22, Color::white())
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 0.5f}, {580.f, 80.f}, {0.f, 10.f});
    label("Ongkos", &finish.transform(), "Ongkos perjalanan:", 24, Color(0.85f, 0.95f, 0.85f))
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 0.5f}, {300.f, 40.f}, {-60.f, -45.f});
    Text& money = label("Money", &finish.transform(), "0", 34, Color(1.f, 0.9f, 0.35f), TextAnchor::MiddleLeft);
    // Label and amount share a row and meet without overlapping: the label covers -210 to 90 from
    // the middle and the amount 90 to 250, left-aligned so that it grows away from the label.
    money.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {160.f, 44.f}, {170.f, -45.f});
    finish.AddComponent<MoneyFinish>().Money = money;
    button("TombolMenu", &finish.transform(), "KEMBALI KE MENU", {0.5f, 0.f}, {300.f, 64.f}, {0.f, 30.f}, kBlue,
           [g] { g->KembaliKemenu(); });
    finish.SetActive(false);
    gm.PanelFinish = finish;
    // Unlike the finish panel this one gets no button, so whoever shows it must also take the
    // player back to the menu.
    GameObject& failed = CreateWidget("PanelFailed", c);
    failed.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {640.f, 300.f});
    image(failed, roundedSprite(), Color(0.35f, 0.05f, 0.05f, 0.92f)).type = ImageType::Sliced;
    label("Judul", &failed.transform(), "Bus Masuk ke Laut!", 40, Color::white(), TextAnchor::UpperCenter)
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 1.f}, {600.f, 80.f}, {0.f, -40.f});
    label("Pesan", &failed.transform(), "Perjalanan gagal. Kembali ke menu...", 24, Color::white())
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 0.5f}, {580.f, 80.f}, {0.f, -30.f});
    failed.SetActive(false);
    gm.PanelFailed = failed;

    buildRouteButtons(gm, c, &top.transform());

    // The fade over everything of the trip, and the loading panel over the fade.
    GameObject& fadeCanvas = GameObject::Create("CanvasFade");
    // A canvas of its own, sorted above the main one. It also lies outside the banner inset, so
    // the fade covers the full screen and not just the area below the ad. It starts fully black,
    // and the scene stays hidden until the manager lowers its alpha.
    fadeCanvas.AddComponent<Canvas>().sortingOrder = 10;
    GameObject& fade = panel("screenFade", &fadeCanvas.transform(), Color(0.f, 0.f, 0.f, 1.f));
    // The image stays over the screen even when it has faded out, and as a touch target it would
    // swallow the presses meant for the buttons beneath.
    fade.GetComponent<Image>()->raycastTarget = false;
    gm.screenFade = *fade.GetComponent<Image>();

    buildLoadingPanel(gm);
    buildPausePanel(gm, &top.transform());
    buildScreenshotHud(area, kTopBar);

    GameObject& es = GameObject::Create("EventSystem");
    // The buttons and hold buttons get their presses through this object; without it the canvases
    // would be drawn but not react.
    es.AddComponent<EventSystem>();
}

}  // namespace

// A prefab here is a name and a function that builds the object under a given parent. The function
// captures nothing, so it can be kept and called at any later time.
Prefab startMarkerPrefab() {
    return Prefab{"StartPoint", [](Transform* parent) -> GameObject& {
                      return arch(parent, "StartPoint", "MULAI", Color(0.1f, 0.35f, 0.7f), 14.f);
                  }};
}

// The same arch with a trigger and a painted strip added. The trigger's 14 m width repeats the
// span passed to the arch, and the two must change together.
Prefab finishMarkerPrefab() {
    return Prefab{"FinishPoint", [](Transform* parent) -> GameObject& {
                      GameObject& root = arch(parent, "FinishPoint", "FINISH", Color(0.75f, 0.1f, 0.1f), 14.f);
                      // The line itself: a volume across the whole opening, on the road.
                      GameObject& line = GameObject::Create("Garis Finish", &root.transform());
                      // The tag is on the trigger box alone. The arch's solid pillars stay
                      // untagged, so hitting one doesn't look like crossing the line.
                      line.setTag("Finish");
                      line.setLayer(Layers::IgnoreRaycast);
                      // Centred at 2.5 with a height of 5, the volume reaches from the road to 5
                      // m, below the beam's underside at 6.3. It is 3 m deep, 1.5 m before and
                      // after the arch.
                      line.transform().setLocalPosition({0.f, 2.5f, 0.f});
                      auto& b = line.AddComponent<BoxCollider>();
                      b.isTrigger = true;
                      b.size = {14.f, 5.f, 3.f};
                      // A chequered strip on the asphalt under the arch.
                      auto chk = std::make_shared<Material>("Standard", "Garis finish");
                      chk->setMainTexture(Texture2D::Checker(64, 8, Color::white(), Color(0.05f, 0.05f, 0.05f)));
                      // Seven repeats over 14 m make each one 2 m wide; a wider strip needs more
                      // repeats to keep the pattern's scale.
                      chk->setMainTextureScale({7.f, 1.f});
                      chk->renderQueue = 2010;
                      GameObject& strip = GameObject::Create("Garis", &root.transform());
                      // Lifted 3 cm so that the strip doesn't flicker against the asphalt it lies
                      // on.
                      strip.transform().setLocalPosition({0.f, 0.03f, 0.f});
                      strip.AddComponent<MeshFilter>().sharedMesh = MeshBuilder::Plane(14.f, 1.5f);
                      auto& r = strip.AddComponent<MeshRenderer>();
                      r.setSharedMaterial(chk);
                      r.castShadows = false;
                      return root;
                  }};
}

// The sea taking a bus that drives into it: spray, foam and the splash's sound.
void buildSinking(GameManager& gm, float seaLevel) {
    // Only prepares the effects: neither the particles nor the sound play on waking, and the
    // manager receives the finished component to start them when needed.
    GameObject& root = GameObject::Create("Tenggelam");
    auto& t = root.AddComponent<Tenggelam>();
    t.seaLevel = seaLevel;
    GameObject& spray = GameObject::Create("Cipratan", &root.transform());
    auto& s = spray.AddComponent<ParticleSystem>();
    s.playOnAwake = false;
    s.looping = false;
    // With no steady rate and no looping the spray emits nothing by itself; it needs an explicit
    // burst. Thrown straight up at 7 m/s under normal gravity, a drop is back at its starting
    // height after about 1.43 s, close to the 1.4 s lifetime, so it fades as it lands.
    s.rateOverTime = 0.f;
    s.maxParticles = 200;
    s.startLifetime = 1.4f;
    s.startSpeed = 7.f;
    s.startSize = 0.5f;
    s.gravityModifier = 1.f;
    s.shapeBox = Vector3(4.f, 0.f, 6.f);
    s.spread = 0.6f;
    s.startColor = Color(0.92f, 0.96f, 1.f, 0.8f);
    s.castShadows = false;
    GameObject& foam = GameObject::Create("Gelembung", &root.transform());
    auto& b = foam.AddComponent<ParticleSystem>();
    b.playOnAwake = false;
    // Foam streams steadily: 40 a second living 1.2 s gives about 48 bubbles at once, well under
    // the cap of 200.
    b.rateOverTime = 40.f;
    b.maxParticles = 200;
    b.startLifetime = 1.2f;
    b.startSpeed = 0.4f;
    b.startSize = 0.22f;
    b.shapeBox = Vector3(3.f, 0.f, 8.f);
    b.startColor = Color(0.9f, 0.95f, 1.f, 0.7f);
    b.castShadows = false;
    auto& src = root.AddComponent<AudioSource>();
    src.playOnAwake = false;
    src.spatialBlend = 1.f;
    src.minDistance = 8.f;
    src.maxDistance = 120.f;
    t.splash = s;
    t.bubbles = b;
    t.sound = src;
    t.splashClip = Sounds::get("sea_splash");
    gm.tenggelam = t;
}

// Fills the scene in order of dependence: the manager first, then what is stored in it, then the
// rig, and last the display, which needs both. The shared world supplies the city markers and the
// sea level.
void buildPlayScene(Scene&) {
    const world::World& w = world::sharedWorld();

    // Sun and sky.
    GameObject& sunGo = GameObject::Create("Matahari");
    sunGo.transform().setEulerAngles({50.f, 205.f, 0.f});
    Light& sun = sunGo.AddComponent<Light>();
    sun.type = LightType::Directional;
    sun.shadows = true;
    sun.color = Color(1.f, 0.96f, 0.88f);
    sun.intensity = 1.1f;
    RenderSettings::skybox = Skies::Day();
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::ExponentialSquared;
    // Squared fog leaves about two thirds of an object's colour at 400 m, since exp(-(400 x
    // 0.0016)^2) is 0.66, and about 0.3 percent at 1500 m. That hides the main camera's far plane;
    // thinner fog would let the land be seen cut off there.
    RenderSettings::fogDensity = 0.0016f;
    showVolcanoesOnTheHorizon();

    // City markers first: the controller reads them when it wakes.
    GameObject& kota = GameObject::Create("Kota");
    GameObject& gmGo = GameObject::Create("GameManager");
    GameManager& gm = gmGo.AddComponent<GameManager>();
    for (const world::City& city : w.cities) {
        GameObject& m = GameObject::Create(city.name, &kota.transform());
        m.transform().SetPositionAndRotation(city.marker.position, city.marker.rotation());
        Ref<GameObject> r = m;
        // A city the manager has no field for gives null here. Its marker object still stands in
        // the scene, but the trip can't use it, so a warning is logged and the loop goes on.
        if (Ref<GameObject>* field = gm.CityMarkerField(city.name)) *field = r;
        else Debug::LogWarning("Play: the world names a city '{}' that the trip does not know", city.name);
    }
    gm.Vehicle = vehiclePrefabs();
    gm.StartPoint = startMarkerPrefab();
    gm.FinishPoint = finishMarkerPrefab();

    // Traffic groups, switched on by the traffic density choice; filled by the traffic.
    for (const char* name : {"TrafficLow", "TrafficMedium", "TrafficHight"}) {
        GameObject& t = GameObject::Create(name);
        t.SetActive(false);
        // The names are compared as string views because comparing the raw pointers would not
        // compare the text. The last branch takes whatever is left, so a fourth name in the list
        // would overwrite the third group.
        if (std::string_view(name) == "TrafficLow") gm.TrafficLow = t;
        else if (std::string_view(name) == "TrafficMedium") gm.TrafficMedium = t;
        else gm.TrafficHight = t;
    }
    // Called once all three groups exist, with the player's stored density choice.
    buildTrafficPools(PersistentStore::GetString(Keys::Traffic));

    buildSinking(gm, w.seaLevel);
    Rig rig = buildRig(gm);
    buildHud(gm, rig);
    GameManager* g = &gm;
    // The wiper is passed as a function, not a value, so the atmosphere reads the manager's
    // current state at each call.
    buildAtmosphere({&sun, rig.spion ? &rig.spion->transform() : nullptr, [g] { return g->isWiper; }});
}

// Shows the title and an empty progress bar, and hands the bar to the component that is told to
// load the menu.
void buildLoadingScene(Scene&) {
    GameObject& canvasGo = GameObject::Create("Canvas");
    canvasGo.AddComponent<Canvas>();
    Transform* c = &canvasGo.transform();
    panel("Latar", c, Color(0.03f, 0.05f, 0.08f, 1.f));
    label("Judul", c, "Lintas Jawa", 72, Color::white()).GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {900.f, 120.f},
                                                                                               {0.f, 60.f});
    label("Sub", c, "Bus antar kota dari Jakarta sampai Banyuwangi", 26, Color(0.8f, 0.85f, 0.9f))
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 0.5f}, {900.f, 50.f}, {0.f, -10.f});
    GameObject& track = CreateWidget("Jalur", c);
    track.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {640.f, 18.f}, {0.f, -80.f});
    image(track, nullptr, Color(0.2f, 0.22f, 0.25f, 1.f));
    GameObject& bar = CreateWidget("bgProg", &track.transform());
    bar.GetComponent<RectTransform>()->Stretch();
    Image& img = image(bar, nullptr, Color(1.f, 0.78f, 0.15f, 1.f));
    // The bar is stretched over its 640 unit track and shows only the filled share: 0 at the
    // start, 320 units at 0.5. Without the filled type fillAmount would have no effect and the bar
    // would look complete at once.
    img.type = ImageType::Filled;
    img.fillAmount = 0.f;
    GameObject& go = GameObject::Create("LoadingScene");
    auto& ls = go.AddComponent<LoadingScene>();
    ls.SceneName = "Menu";
    ls.bgProg = img;
}

}  // namespace lj::content
