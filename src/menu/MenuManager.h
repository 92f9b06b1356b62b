#pragma once
// The main menu: one component drives the whole menu scene. It shows one panel at a time
// (home, settings, garage, map, about, gallery, music, video, loading), keeps the balance
// text current, asks the ads service for the menu's ads, runs the garage (browse, buy,
// free vehicle and free money for rewarded ads, select, reset), writes the settings, and
// leaves for the trip scene "Play".
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/services/Ads.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class WebView;

class MenuManager : public lj::Behaviour {
public:
    // ---- panels
    lj::Ref<lj::Image> screenFade;  // full-screen overlay; the fades change its alpha only
    lj::Ref<lj::GameObject> CanvasHome;
    lj::Ref<lj::GameObject> CanvasSettings;
    lj::Ref<lj::GameObject> CanvasGarage;
    lj::Ref<lj::GameObject> CanvasMap;
    lj::Ref<lj::GameObject> CanvasAbout;
    lj::Ref<lj::GameObject> CanvasGallery;
    lj::Ref<lj::GameObject> CanvasMP3;
    lj::Ref<lj::GameObject> CanvasVideo;
    lj::Ref<lj::GameObject> CanvasLoading;
    lj::Ref<lj::GameObject> MapCamera;  // active only while the map panel shows

    // ---- texts
    lj::Ref<lj::Text> Uang;  // the balance; may be absent
    lj::Ref<lj::Text> Judul;
    lj::Ref<lj::Text> DataJudul;
    lj::Ref<lj::Text> DataVersi;
    lj::Ref<lj::Text> Developer;
    lj::Ref<lj::Text> Publisher;

    lj::Ref<lj::GameObject> Shop;  // the low-balance panel
    lj::Ref<lj::AudioSource> audioSource;
    std::shared_ptr<lj::AudioClip> kliksound;
    lj::Ref<lj::Image> loadingBar;  // may be absent
    std::shared_ptr<lj::AsyncOperation> async;
    bool rewarded = false;

    // ---- links (settings; the shipped values are empty, and an empty link opens nothing)
    std::string linkInstagram;
    std::string linkYoutube;
    std::string linkMore;
    std::string storeDetails = "https://play.google.com/store/apps/details?id=";
    std::vector<std::string> promoLinks{"KOSONG", "KOSONG", "KOSONG", "KOSONG", "", "", "", ""};

    // ---- garage catalogue: parallel arrays in the trip's vehicle order
    std::vector<lj::Prefab> vehicles;
    std::vector<std::string> vehicleNames;
    std::vector<int> Values;
    std::vector<std::shared_ptr<lj::Material>> vehicleMaterial;
    std::vector<std::shared_ptr<lj::Material>> vehicleKaca;
    std::vector<std::shared_ptr<lj::Texture>> vehicleLivery;

    // The web search's picture goes onto the body of the bus on the stand; may be absent.
    lj::Ref<WebView> webView;

    int ID = 0;
    lj::Ref<lj::GameObject> RespawnPoint;  // the stand (its transform)
    lj::Ref<lj::Text> vehicleNameText;
    lj::Ref<lj::Text> vehiclePriceText;
    lj::Ref<lj::Text> vehiclePriceLabel;  // "Harga Rp" before the price; may be absent
    lj::Ref<lj::Text> vehicleOwnedText;   // "Dimiliki", shown in place of both for an owned bus
    // The captions of the free bus and free money buttons: what a video pays, or how long
    // until the next one is offered. May be absent.
    lj::Ref<lj::Text> freeVehicleText;
    lj::Ref<lj::Text> freeMoneyText;
    lj::Ref<lj::Text> shopMoneyText;  // the low-balance panel's video button
    // A free bus above this price counts as a dear one, which the ads ration harder.
    int premiumPrice = 100000;
    lj::Ref<lj::GameObject> Play;  // select button, for an owned vehicle
    lj::Ref<lj::GameObject> Buy;   // buy button, for one not owned
    lj::Ref<lj::GameObject> Konfirmasi;
    lj::Ref<lj::GameObject> Konfirmasimobil;

    // ---- panel buttons
    void TombolHome();
    void TombolSettings();
    void TombolGarage();
    void TombolMap();
    void TombolAbout();
    void TombolGallery();
    void TombolMP3();
    void TombolVideo();
    void TombolLoading();

    void PlayAudio();
    void TombolPlay();
    void GantiScene(const std::string& sceneName);
    void GantiScenePlay(const std::string& sceneName);
    lj::Routine ScreenFadeIn(float speed);
    lj::Routine ScreenFadeOut(float speed);
    lj::Routine KePlay();
    lj::Routine LoadScene(std::string sceneName);

    void TombolInstagram();
    void TombolYoutube();
    void TombolMore();
    void TombolRate();
    // Promotion button `index` (0..7) of the about panel.
    void TombolPromo(int index);

    void LoadValues();
    void UpdateUI();

    // ---- garage
    void NextCar();
    void PrevCar();
    void SelectCar();
    void BuyCar();
    void TotalBayar(int amount);
    void konfirmasi();
    void KonfirmasiMobil();
    void Hapus();
    void Freemobil();
    void FreeMoney();
    // ---- liveries
    // The bus on the stand goes back to its standard livery and forgets its picture.
    void ResetLivery();
    // The bus on the stand wears the picture at `path` (a plain path or a "file://"
    // address), stored under its "Gambar" key. A picture that cannot be read changes
    // nothing and is not stored; false then.
    bool PilihGambar(const std::string& path);

    // ---- settings
    void SetirTombol();
    void SetirTilt();
    void SetirKiri();
    void GraphicLow();
    void GraphicMedium();
    void GraphicHigh();
    void TrafficLow();
    void TrafficMedium();
    void TrafficHigh();
    void daynight(int sapi);
    // The screenshots' frame: 0 none, 1 to 3 that frame.
    void PilihTemplate(int sapi);
    // Banners and interstitials on or off (rewarded videos stay, the player asks for them).
    void TombolIklan();
    bool IklanOn() const;

    // The number of vehicles in the catalogue (the shortest of the parallel arrays that
    // the showing steps index), so a catalogue of unequal arrays cannot be read past its end.
    int vehicleCount() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    std::span<const lj::Operation> operations() const override;

private:
    void Show(const lj::Ref<lj::GameObject>& g, bool on);
    void Panels(int mapCamera, int home, int settings, int garage, int map, int about, int gallery, int mp3,
                int video, int loading);
    void OpenLink(const std::string& url);
    // The showing steps of the vehicle at ID.
    void ShowInstance();
    void ShowName();
    void ShowPrice();
    void ShowButtons();
    void ShowLivery();
    // Element `index` of the list, or nullptr past its end.
    std::shared_ptr<lj::Material> bodyMaterial(int index) const;
    std::shared_ptr<lj::Material> glassMaterial(int index) const;
    void applyLivery(int index, const std::shared_ptr<lj::Texture>& picture);
    bool Owned(int index) const;
    void Browse(int step);
    // Back to the selected bus on the stand when the garage closes without a choice.
    void ShowSelected();
    void ShowRewardCaptions();
    lj::Reward FreeVehicleKind() const;
    void SetFadeAlpha(float a);
    float FadeAlpha() const;
};
