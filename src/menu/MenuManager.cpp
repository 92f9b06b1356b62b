/*
 * Runs the main menu: switching panels, browsing, buying and painting buses, rewarded videos,
 * fades, scene changes and settings. ID is the bus on the stand and may differ from the stored
 * CarID until SelectCar writes it. The garage's display methods draw from ID and the store, so
 * after a change of ID the shown bus is destroyed and they are called again. Ownership, liveries
 * and settings are written to the store at once. The reward callbacks raise a flag that Update
 * turns into a change of panels.
 */
#include "menu/MenuManager.h"

#include "menu/WebView.h"

#include "common/Cities.h"
#include "common/Keuangan.h"
#include "common/Keys.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Time.h"
#include "platform/media/MediaLoader.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderSettings.h"
#include "platform/services/Ads.h"
#include "platform/store/PersistentStore.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using lj::PersistentStore;

namespace {
// Three answers for a panel: show it, hide it, or leave it as it is. Most buttons leave the
// loading screen alone, and the loading screen leaves the map camera alone.
constexpr int kOn = 1, kOff = 0, kKeep = -1;
constexpr int kFreeMoney = 500;
}  // namespace

// ---------------------------------------------------------------- lifecycle

void MenuManager::Awake() {
    // Only missing cities are filled in, so a route already in the store stays.
    if (!PersistentStore::HasKey(Keys::KotaAsal)) PersistentStore::SetString(Keys::KotaAsal, Cities::defaultOrigin());
    if (!PersistentStore::HasKey(Keys::KotaTujuan)) PersistentStore::SetString(Keys::KotaTujuan, Cities::defaultDestination());
}

void MenuManager::Start() {
    lj::Application::setTargetFrameRate(60);
    lj::QualitySettings::SetQualityLevel(2);
    lj::Ads::ShowAppOpen();
    LoadValues();
    lj::Ads::ShowBanner(lj::BannerPosition::Top);

    const std::string& product = lj::Application::productName();
    std::string upper = product;
    // Goes through unsigned char because std::toupper is undefined for the negative values that
    // non-ASCII bytes have where char is signed.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (lj::Text* t = Judul.get()) t->text = upper;
    if (lj::Text* t = DataJudul.get()) t->text = product;
    if (lj::Text* t = DataVersi.get()) t->text = lj::Application::version();
    if (lj::Text* t = Developer.get()) t->text = lj::Application::companyName();
    if (lj::Text* t = Publisher.get()) t->text = lj::Application::companyName();

    // An audio source on this object takes the place of the one wired in.
    if (auto* src = GetComponent<lj::AudioSource>()) audioSource = *src;

    // First-run grant: vehicle 0 is owned from the first launch.
    if (PersistentStore::GetInt(Keys::FirstRun) != 3) {
        // 3 is the value Owned looks for. The marker is written after it, so a first run cut short
        // between the two simply grants the bus again.
        PersistentStore::SetInt(Keys::Car(0), 3);
        PersistentStore::SetInt(Keys::FirstRun, 3);
    }
    ID = PersistentStore::GetInt(Keys::CarID, 0);
    const int n = vehicleCount();
    // With 5 buses a stored 7 becomes 0 here, while the store keeps the 7 until a bus is selected.
    if (n > 0 && (ID < 0 || ID >= n)) {
        lj::Debug::LogWarning("Menu: stored vehicle {} is not in the garage of {}; showing vehicle 0", ID, n);
        ID = 0;
    }
    ShowInstance();
    ShowName();
    ShowPrice();
    ShowButtons();
    ShowLivery();

    lj::Ads::ShowBanner(lj::BannerPosition::Top);
}

void MenuManager::Update() {
    // The balance and its text are refreshed each frame, so a purchase or a reward shows without
    // touching the label itself.
    LoadValues();
    ShowRewardCaptions();
    // Raised by the reward callbacks. Clearing it here makes the shop close and the garage open
    // once, not on every frame after a reward.
    if (rewarded) {
        Show(Shop, false);
        Show(CanvasGarage, true);
        rewarded = false;
    }
}

void MenuManager::OnApplicationPause(bool paused) {
    // The call comes for both directions; only the return to the foreground shows an ad.
    if (paused) return;
    lj::Ads::ShowAppOpen([] { lj::Debug::Log("Iklan Open App selesai ditampilkan setelah kembali dari latar belakang."); });
}

// ---------------------------------------------------------------- panels

void MenuManager::Show(const lj::Ref<lj::GameObject>& g, bool on) {
    // An unwired panel is skipped, so a scene may leave some of them out.
    if (lj::GameObject* o = g.get()) o->SetActive(on);
}

void MenuManager::Panels(int mapCamera, int home, int settings, int garage, int map, int about, int gallery, int mp3,
                         int video, int loading) {
    auto set = [this](const lj::Ref<lj::GameObject>& g, int v) {
        if (v != kKeep) Show(g, v == kOn);
    };
    set(MapCamera, mapCamera);
    set(CanvasHome, home);
    set(CanvasSettings, settings);
    set(CanvasGarage, garage);
    set(CanvasMap, map);
    set(CanvasAbout, about);
    set(CanvasGallery, gallery);
    set(CanvasMP3, mp3);
    set(CanvasVideo, video);
    set(CanvasLoading, loading);
    // Closing the garage drops a bus that was only being browsed and puts the stored choice back
    // on the stand.
    if (garage == kOff) ShowSelected();
    PlayAudio();
}

// The arguments follow the order of Panels: map camera, home, settings, garage, map, about,
// gallery, MP3, video, loading. Home stays on behind the settings, the garage and the other
// sub-panels, while the map and the loading screen turn it off.
void MenuManager::TombolHome() { Panels(kOff, kOn, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kKeep); }
void MenuManager::TombolSettings() { Panels(kOff, kOn, kOn, kOff, kOff, kOff, kOff, kOff, kOff, kKeep); }
void MenuManager::TombolGarage() { Panels(kOff, kOn, kOff, kOn, kOff, kOff, kOff, kOff, kOff, kKeep); }
void MenuManager::TombolMap() { Panels(kOn, kOff, kOff, kOff, kOn, kOff, kOff, kOff, kOff, kKeep); }
void MenuManager::TombolAbout() { Panels(kOff, kOn, kOff, kOff, kOff, kOn, kOff, kOff, kOff, kKeep); }
void MenuManager::TombolGallery() { Panels(kOff, kOn, kOff, kOff, kOff, kOff, kOn, kOff, kOff, kKeep); }
void MenuManager::TombolMP3() { Panels(kOff, kOn, kOff, kOff, kOff, kOff, kOff, kOn, kOff, kKeep); }
void MenuManager::TombolVideo() { Panels(kOff, kOn, kOff, kOff, kOff, kOff, kOff, kOff, kOn, kKeep); }
void MenuManager::TombolLoading() { Panels(kKeep, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOn); }

void MenuManager::PlayAudio() {
    if (lj::AudioSource* src = audioSource.get(); src && kliksound) src->PlayOneShot(kliksound);
}

// ---------------------------------------------------------------- leaving

void MenuManager::TombolPlay() { startRoutine(KePlay()); }

// Loads directly, without the ad and the loading screen of GantiScenePlay.
void MenuManager::GantiScene(const std::string& sceneName) { lj::SceneManager::LoadScene(sceneName); }

void MenuManager::GantiScenePlay(const std::string& sceneName) {
    // The loading screen goes up first, so the bar is on show while the routine fills it.
    TombolLoading();
    startRoutine(LoadScene(sceneName));
}

lj::Routine MenuManager::KePlay() {
    lj::Ads::ShowInterstitial();
    // The scene change does not wait for this fade: at speed 0.5 the alpha is about 0.35 when the
    // 0.7 seconds are over.
    startRoutine(ScreenFadeIn(0.5f));
    co_await lj::WaitSeconds{0.7f};
    lj::SceneManager::LoadScene("Play");
}

lj::Routine MenuManager::LoadScene(std::string sceneName) {
    lj::Ads::ShowInterstitial();
    async = lj::SceneManager::LoadSceneAsync(sceneName);
    // The local pointer keeps this operation alive even if a later call puts another one into the
    // member. A null operation ends the routine at once.
    std::shared_ptr<lj::AsyncOperation> op = async;
    while (op && !op->isDone()) {
        // A third, not 0.9: while building the bar fills to about a third at most.
        if (lj::Image* bar = loadingBar.get()) bar->fillAmount = std::clamp(op->progress() / 3.f, 0.f, 1.f);
        co_await lj::NextFrame{};
    }
}

void MenuManager::SetFadeAlpha(float a) {
    if (lj::Image* img = screenFade.get()) img->color.a = a;
}

float MenuManager::FadeAlpha() const {
    const lj::Image* img = screenFade.get();
    return img ? img->color.a : 0.f;
}

// The alpha runs over 0..3 while the shown opacity saturates at 1, so a fade-in looks
// complete after 1/speed seconds and a fade-out stays opaque for two thirds of its run.
lj::Routine MenuManager::ScreenFadeIn(float speed) {
    if (!screenFade) co_return;
    float a = 0.f;
    SetFadeAlpha(a);
    if (!(speed > 0.f)) co_return;  // a fade that never moves would never end
    while (a < 3.f) {
        // At speed 0.5 and 60 frames a second each frame adds about 0.0083, so the run lasts about
        // 360 frames, of which the first 120 reach full opacity.
        a += lj::Time::deltaTime() * speed;
        SetFadeAlpha(a);
        co_await lj::NextFrame{};
    }
}

lj::Routine MenuManager::ScreenFadeOut(float speed) {
    if (!screenFade) co_return;
    float a = 3.f;
    SetFadeAlpha(a);
    // Written as a negation so that NaN stops here too. The image then stays opaque, since the
    // alpha was set to 3 above.
    if (!(speed > 0.f)) co_return;
    while (a > 0.f) {
        a -= lj::Time::deltaTime() * speed;
        SetFadeAlpha(a);
        co_await lj::NextFrame{};
    }
}

// ---------------------------------------------------------------- links

void MenuManager::OpenLink(const std::string& url) {
    if (url.empty()) return;  // an empty link does nothing visible
    lj::Application::OpenURL(url);
}

void MenuManager::TombolInstagram() { OpenLink(linkInstagram); }
void MenuManager::TombolYoutube() { OpenLink(linkYoutube); }
void MenuManager::TombolMore() { OpenLink(linkMore); }
// storeDetails is only the front part of the address; the app's own identifier completes it.
void MenuManager::TombolRate() { OpenLink(storeDetails + lj::Application::identifier()); }

void MenuManager::TombolPromo(int index) {
    // A promo button without an entry in the list does nothing.
    if (index < 0 || index >= static_cast<int>(promoLinks.size())) return;
    OpenLink(promoLinks[static_cast<size_t>(index)]);
}

// ---------------------------------------------------------------- balance

void MenuManager::LoadValues() {
    Keuangan::LoadCurrency();
    UpdateUI();
}

void MenuManager::UpdateUI() {
    if (lj::Text* t = Uang.get()) t->text = lj::NumberFormat::N0(Keuangan::currency);
}

// ---------------------------------------------------------------- garage

int MenuManager::vehicleCount() const {
    // Three parallel lists describe a bus, and only an index present in all of them counts: 5
    // prefabs, 5 names and 4 prices give 4 buses. The cap below keeps the cast to int in range.
    size_t n = std::min({vehicles.size(), vehicleNames.size(), Values.size()});
    return static_cast<int>(std::min<size_t>(n, 1u << 20));
}

// 3 is the one value that means owned; the first-run grant, BuyCar and Freemobil all write it.
bool MenuManager::Owned(int index) const { return PersistentStore::GetInt(Keys::Car(index)) == 3; }

void MenuManager::ShowInstance() {
    if (ID < 0 || ID >= vehicleCount()) return;
    const lj::Prefab& p = vehicles[static_cast<size_t>(ID)];
    if (!p) return;
    lj::Vector3 at;
    lj::Quaternion rot = lj::Quaternion::identity();
    // Without a stand the bus appears at the default position with the identity rotation.
    if (lj::GameObject* stand = RespawnPoint.get()) {
        at = stand->transform().position();
        rot = stand->transform().rotation();
    }
    // The instance is not kept in a member. Browse and ShowSelected find it again by the tag
    // "Player", so a bus prefab has to carry that tag or the old bus would remain beside the new
    // one.
    lj::Instantiate(p, at, rot);
}

void MenuManager::ShowName() {
    if (ID < 0 || ID >= vehicleCount()) return;
    if (lj::Text* t = vehicleNameText.get()) t->text = vehicleNames[static_cast<size_t>(ID)];
}

void MenuManager::ShowPrice() {
    if (ID < 0 || ID >= vehicleCount()) return;
    if (lj::Text* t = vehiclePriceText.get()) t->text = lj::NumberFormat::N0(Values[static_cast<size_t>(ID)]);
    // An owned bus has nothing to pay: "Dimiliki" in place of "Harga Rp 0".
    const bool owned = Owned(ID) && vehicleOwnedText;
    auto showText = [](const lj::Ref<lj::Text>& t, bool on) {
        if (lj::Text* x = t.get()) x->gameObject().SetActive(on);
    };
    showText(vehiclePriceText, !owned);
    showText(vehiclePriceLabel, !owned);
    showText(vehicleOwnedText, owned);
}

void MenuManager::ShowButtons() {
    const bool owned = Owned(ID);
    Show(Play, owned);
    Show(Buy, !owned);
}

namespace {
// The stored value is a plain path; an address written by hand may carry "file://" already.
std::string fileAddress(const std::string& path) { return path.rfind("file://", 0) == 0 ? path : "file://" + path; }
}  // namespace

// Null for an index beyond the list. The material lists may be shorter than the garage, because
// vehicleCount does not look at them, so callers test the result.
std::shared_ptr<lj::Material> MenuManager::bodyMaterial(int index) const {
    return index >= 0 && static_cast<size_t>(index) < vehicleMaterial.size() ? vehicleMaterial[static_cast<size_t>(index)] : nullptr;
}

std::shared_ptr<lj::Material> MenuManager::glassMaterial(int index) const {
    return index >= 0 && static_cast<size_t>(index) < vehicleKaca.size() ? vehicleKaca[static_cast<size_t>(index)] : nullptr;
}

// Body and glass take the same picture. It is set on the materials in the lists, not on the
// instance standing in the garage.
void MenuManager::applyLivery(int index, const std::shared_ptr<lj::Texture>& picture) {
    if (auto m = bodyMaterial(index)) m->setMainTexture(picture);
    if (auto m = glassMaterial(index)) m->setMainTexture(picture);
}

void MenuManager::ShowLivery() {
    if (ID < 0 || ID >= vehicleCount()) return;
    // Set before the early returns below, so the web view gets the current bus's material even
    // when no picture is stored.
    if (WebView* w = webView.get()) w->vehicleMaterial = bodyMaterial(ID);
    const std::string key = Keys::Gambar(ID);
    // With no stored picture the materials keep the texture they already have.
    if (!PersistentStore::HasKey(key)) return;
    const std::string path = PersistentStore::GetString(key);
    auto r = lj::MediaLoader::LoadTexture(fileAddress(path));
    if (!r.ok()) {
        // The key stays: the file may come back (a card put in again, a folder restored).
        lj::Debug::LogWarning("Menu: livery picture '{}' of vehicle {} cannot be shown ({}); the standard livery stays",
                              path, ID, r.error);
        const auto i = static_cast<size_t>(ID);
        applyLivery(ID, i < vehicleLivery.size() ? vehicleLivery[i] : nullptr);
        return;
    }
    applyLivery(ID, r.texture);
}

void MenuManager::ResetLivery() {
    if (ID < 0 || ID >= vehicleCount()) return;
    const auto i = static_cast<size_t>(ID);
    std::shared_ptr<lj::Texture> standard = i < vehicleLivery.size() ? vehicleLivery[i] : nullptr;
    if (auto m = bodyMaterial(ID)) m->setMainTexture(standard);
    if (auto m = glassMaterial(ID)) m->setMainTexture(standard);
    lj::Debug::Log("{}", ID);
    // With the key gone ShowLivery returns early for this bus, so the standard picture set above
    // stays.
    PersistentStore::DeleteKey(Keys::Gambar(ID));
}

bool MenuManager::PilihGambar(const std::string& path) {
    if (ID < 0 || ID >= vehicleCount() || path.empty()) return false;
    // The picture is loaded before anything is changed, so a failure leaves both the materials and
    // the stored livery as they were.
    auto r = lj::MediaLoader::LoadTexture(fileAddress(path));
    if (!r.ok()) {
        lj::Debug::LogWarning("Menu: picture '{}' cannot be a livery ({}); vehicle {} keeps its own", path, r.error, ID);
        return false;
    }
    applyLivery(ID, r.texture);
    PersistentStore::SetString(Keys::Gambar(ID), r.path);
    lj::Debug::Log("Menu: vehicle {} wears the picture '{}'", ID, r.path);
    return true;
}

void MenuManager::Browse(int step) {
    const int n = vehicleCount();
    // Stops at both ends instead of wrapping: with 4 buses a step forward from 3 stays at 3. The
    // bus is rebuilt even then.
    if (step > 0 && ID < n - 1) ++ID;
    if (step < 0 && ID > 0) --ID;
    // The old bus is looked up before ShowInstance runs, because afterwards the tag could lead to
    // the new one.
    if (lj::GameObject* shown = lj::GameObject::FindWithTag("Player")) lj::Destroy(shown);
    ShowInstance();
    ShowButtons();
    ShowName();
    ShowPrice();
    ShowLivery();
    PlayAudio();
}

void MenuManager::ShowSelected() {
    const int n = vehicleCount();
    int chosen = PersistentStore::GetInt(Keys::CarID, 0);
    if (chosen < 0 || chosen >= n) chosen = 0;
    // Panels calls this on every change that hides the garage, so the early return spares
    // rebuilding a bus that is already the stored choice. The click sound is left to Panels.
    if (n == 0 || chosen == ID) return;
    ID = chosen;
    if (lj::GameObject* shown = lj::GameObject::FindWithTag("Player")) lj::Destroy(shown);
    ShowInstance();
    ShowButtons();
    ShowName();
    ShowPrice();
    ShowLivery();
}

void MenuManager::NextCar() { Browse(1); }
void MenuManager::PrevCar() { Browse(-1); }

void MenuManager::SelectCar() {
    // This must come before TombolMap, which closes the garage: ShowSelected then reads CarID, and
    // with the old value it would put the earlier bus back on the stand.
    PersistentStore::SetInt(Keys::CarID, ID);
    lj::Debug::Log("{}", ID);
    TombolMap();
    PlayAudio();
}

void MenuManager::BuyCar() {
    if (ID < 0 || ID >= vehicleCount()) return;
    const int balance = Keuangan::StoredBalance();
    const int price = Values[static_cast<size_t>(ID)];
    // A price equal to the balance is enough: 500 buys a bus at 500, while 499 opens the shop in
    // place of the garage.
    if (price > balance) {
        Show(Shop, true);
        Show(CanvasGarage, false);
        return;
    }
    // Ownership is written before the money is taken, so an interruption between the two leaves
    // the player with the bus instead of a loss.
    PersistentStore::SetInt(Keys::Car(ID), 3);
    TotalBayar(price);
    Show(Play, true);
    Show(Buy, false);
    // Runs after the store is written, because it asks Owned whether to swap the price for the
    // owned label.
    ShowPrice();
}

void MenuManager::TotalBayar(int amount) { Keuangan::DeductCurrency(amount); }

void MenuManager::konfirmasi() { Show(Konfirmasi, true); }
void MenuManager::KonfirmasiMobil() { Show(Konfirmasimobil, true); }

void MenuManager::Hapus() {
    Keuangan::ClearData();
    UpdateUI();
}

lj::Reward MenuManager::FreeVehicleKind() const {
    const bool known = ID >= 0 && ID < vehicleCount();
    // Strictly above: a bus that costs exactly premiumPrice is an ordinary one, and so is an ID
    // outside the garage.
    return known && Values[static_cast<size_t>(ID)] > premiumPrice ? lj::Reward::PremiumVehicle : lj::Reward::Vehicle;
}

void MenuManager::Freemobil() {
    if (!lj::Ads::IsRewardedVideoAvailable(FreeVehicleKind())) {
        lj::Debug::Log("Menu: no rewarded video available for a free bus now");
        return;
    }
    // The reward is the bus that was on the stand when the player asked: browsing on while
    // the video plays must not hand over another one.
    const int asked = ID;
    if (asked < 0 || asked >= vehicleCount()) return;  // no bus on the stand to give
    // A Ref instead of this, because the callback may run after the menu has gone; it is tested
    // before use.
    lj::Ref<MenuManager> self = *this;
    lj::Ads::ShowRewardedVideo(FreeVehicleKind(), [self, asked](bool watched) {
        MenuManager* m = self.get();
        if (!watched || !m) return;
        m->rewarded = true;
        PersistentStore::SetInt(Keys::Car(asked), 3);
        // The buttons belong to the bus now on the stand. If the player asked for bus 2 and
        // browsed on to 3, bus 2 becomes owned and the buttons of 3 stay as they are.
        if (m->ID == asked) {
            m->Show(m->Play, true);
            m->Show(m->Buy, false);
        }
        m->ShowPrice();
    });
}

void MenuManager::FreeMoney() {
    // Not asked first: the service decides, and one without a video reports "not watched".
    lj::Ref<MenuManager> self = *this;
    lj::Ads::ShowRewardedVideo(lj::Reward::Money, [self](bool watched) {
        if (!watched) {
            lj::Debug::Log("Iklan tidak ditonton sampai selesai.");
            return;
        }
        // Only the panel change needs the menu; the money is added even if the menu has gone by
        // then.
        if (MenuManager* m = self.get()) m->rewarded = true;
        Keuangan::AddCurrency(kFreeMoney);
        lj::Debug::Log("Pemain mendapatkan reward.");
    });
}

namespace {
// "4:05" under an hour, "23 jam 59 mnt" above: the wait the player reads on a button.
std::string waitText(float seconds) {
    // Rounded up, so "0:00" does not show while time is left, and clamped so the cast stays in
    // range. 244.2 seconds become 245 and read "4:05"; 86340 read "23 jam 59 mnt".
    const long s = static_cast<long>(std::ceil(std::clamp(seconds, 0.f, 1e7f)));
    if (s >= 3600) return std::to_string(s / 3600) + " jam " + std::to_string(s / 60 % 60) + " mnt";
    const long sec = s % 60;
    return std::to_string(s / 60) + (sec < 10 ? ":0" : ":") + std::to_string(sec);
}
}  // namespace

void MenuManager::ShowRewardCaptions() {
    if (lj::Text* t = freeVehicleText.get()) {
        // The wait is asked for the kind of bus on the stand, so the caption can change while
        // browsing between ordinary and premium buses.
        const float wait = lj::Ads::RewardedWait(FreeVehicleKind());
        t->text = wait > 0.f ? "BUS GRATIS LAGI DALAM " + waitText(wait) : std::string("BUS GRATIS (TONTON VIDEO)");
    }
    // Asked once for both money captions, so the two show the same wait.
    const float moneyWait = lj::Ads::RewardedWait(lj::Reward::Money);
    if (lj::Text* t = freeMoneyText.get())
        t->text = moneyWait > 0.f ? "UANG +500 LAGI DALAM " + waitText(moneyWait) : std::string("UANG +500 (TONTON VIDEO)");
    if (lj::Text* t = shopMoneyText.get())
        t->text = moneyWait > 0.f ? "LAGI DALAM " + waitText(moneyWait) : std::string("TONTON +500");
}

// ---------------------------------------------------------------- settings

namespace {
// These settings are stored as words, and ChoiceMarks compares text exactly, so a changed spelling
// or case here must be changed in the marks too.
void writeText(std::string_view key, std::string_view value) { PersistentStore::SetString(key, value); }
}  // namespace

void MenuManager::SetirTombol() { writeText(Keys::Setir, "Tombol"); PlayAudio(); }
void MenuManager::SetirTilt() { writeText(Keys::Setir, "Tilt"); PlayAudio(); }
void MenuManager::SetirKiri() { writeText(Keys::Setir, "Kiri"); PlayAudio(); }
void MenuManager::GraphicLow() { writeText(Keys::Graphic, "Low"); PlayAudio(); }
void MenuManager::GraphicMedium() { writeText(Keys::Graphic, "Medium"); PlayAudio(); }
void MenuManager::GraphicHigh() { writeText(Keys::Graphic, "High"); PlayAudio(); }
void MenuManager::TrafficLow() { writeText(Keys::Traffic, "Low"); PlayAudio(); }
void MenuManager::TrafficMedium() { writeText(Keys::Traffic, "Medium"); PlayAudio(); }
void MenuManager::TrafficHigh() { writeText(Keys::Traffic, "High"); PlayAudio(); }
void MenuManager::daynight(int sapi) {
    PersistentStore::SetInt(Keys::DayNight, sapi);
    PlayAudio();
}

void MenuManager::PilihTemplate(int sapi) {
    // Only the choice is stored here; TemplateManager switches the frames.
    PersistentStore::SetInt(Keys::Template, sapi);
    PlayAudio();
}

// Ads count as on while the key is absent. HomeTexts uses the same default of 1 for the caption,
// and the two have to agree or the caption would contradict the button.
bool MenuManager::IklanOn() const { return PersistentStore::GetInt(Keys::Iklan, 1) != 0; }

void MenuManager::TombolIklan() {
    const bool on = !IklanOn();
    PersistentStore::SetInt(Keys::Iklan, on ? 1 : 0);
    if (on)
        lj::Ads::ShowBanner(lj::BannerPosition::Top);
    else
        lj::Ads::HideBanner();
    PlayAudio();
}

std::span<const lj::Operation> MenuManager::operations() const {
    // Static, so the returned span stays valid after the call. The text beside each method is a
    // separate string that does not follow when the method is renamed.
    static constexpr lj::Operation ops[] = {
        lj::operation<&MenuManager::TombolHome>("TombolHome"),
        lj::operation<&MenuManager::TombolSettings>("TombolSettings"),
        lj::operation<&MenuManager::TombolGarage>("TombolGarage"),
        lj::operation<&MenuManager::TombolMap>("TombolMap"),
        lj::operation<&MenuManager::TombolAbout>("TombolAbout"),
        lj::operation<&MenuManager::TombolPlay>("TombolPlay"),
        lj::operation<&MenuManager::NextCar>("NextCar"),
        lj::operation<&MenuManager::PrevCar>("PrevCar"),
        lj::operation<&MenuManager::SelectCar>("SelectCar"),
        lj::operation<&MenuManager::BuyCar>("BuyCar"),
        lj::operation<&MenuManager::ResetLivery>("ResetLivery"),
    };
    return ops;
}
