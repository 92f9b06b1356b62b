/*
 * Draws banners, full-screen ads and rewarded videos as widgets under one canvas, all run from a
 * single shared State. Calls on DesktopAds set flags, timers and callbacks in that State;
 * HouseAds::Update() moves the timers on, and refresh() turns the flags into visible widgets and
 * into the hold on time and sound. An ad ends through finishFull() or finishRewarded(), which
 * close it before telling the caller. The widgets are built by ensure() at the first ad that needs
 * them, so other code has to cope with their absence. Cooldowns are read from the store at the
 * first question about a rewarded video.
 */
#include "platform/services/DesktopAds.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Core.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lj {

namespace {

constexpr float kBannerHeight = 34.f;  // canvas units, a phone banner's strip

// The house ads: the game speaks of itself.
constexpr const char* kHouse[][2] = {
    {"Bus tingkat menunggu di garasi!", "Kumpulkan uang dari setiap rute dan beli bus impianmu."},
    {"Jakarta sampai Banyuwangi", "Delapan kota, satu pulau. Pilih rute baru di peta."},
    {"Hujan di jalan tol?", "Nyalakan wiper dan lampu, penumpang ingin sampai dengan selamat."},
};

Text& label(Transform* parent, const char* name, const std::string& s, int size, const Color& c, const Vector2& anchor,
            const Vector2& box, const Vector2& offset) {
    GameObject& g = CreateWidget(name, parent);
    g.GetComponent<RectTransform>()->Anchor(anchor, box, offset);
    Text& t = g.AddComponent<Text>();
    t.text = s;
    t.fontSize = size;
    t.color = c;
    t.alignment = TextAnchor::MiddleCenter;
    t.raycastTarget = false;
    return t;
}

}  // namespace

// The on-screen side: one object kept across scenes, whose component counts down.
class HouseAds : public Behaviour {
public:
    // Weak, so the object on screen does not keep the State alive; once its DesktopAds is gone,
    // Update() finds nothing and returns.
    std::weak_ptr<DesktopAds::State> state;
    unsigned callbacks() const override { return kUpdate; }
    void Update() override;
};

// Owned by DesktopAds through a shared_ptr; the component, the button listeners and the cooldown
// wrapper hold weak pointers and must lock them before use.
struct DesktopAds::State {
    Ref<GameObject> root, banner, full, fullClose, rewarded;
    Ref<Text> fullTitle, fullBody, fullCount, rewardedCount;
    Ref<Image> rewardedBar;
    Ref<RectTransform> bannerRect;
    // What was asked for, not what shows: refresh() hides the banner under a bigger ad without
    // clearing this, so it returns afterwards.
    bool bannerWanted = false;
    BannerPosition bannerAt = BannerPosition::Top;
    int house = 0;
    // Full-screen ad.
    bool fullOpen = false;
    float fullElapsed = 0.f;
    std::function<void()> fullClosed;
    // Rewarded video.
    bool rewardedOpen = false;
    float rewardedElapsed = 0.f;
    std::function<void(bool)> rewardedDone;
    // Far in the past, so the first full-screen ad passes the gap check even at time 0.
    double lastFullScreen = -1e9;
    // Copied from DesktopAds when an ad opens, so the countdown on screen keeps the length it
    // began with.
    float closeAfter = 3.f;
    float rewardedSeconds = 5.f;
    // The game held under a full-screen ad, and what to give back.
    bool held = false;
    // Meaningful only while `held` is true.
    float heldTimeScale = 1.f;
    // Play time (unscaled) at which each kind of reward is offered again.
    double readyAt[4] = {0.0, 0.0, 0.0, 0.0};
    // Empty until loadCooldowns() copies them in, so nothing is written to the store before it has
    // been read.
    std::string keys[4];
    float stored[4] = {0.f, 0.f, 0.f, 0.f};  // last time left written to the store
    double lastSave = 0.0;
    std::function<bool()> holdsGame;

    void ensure(const std::shared_ptr<State>& self);
    void hold(bool on);
    void saveCooldowns(bool now);
    void finishFull();
    void finishRewarded(bool watched);
    void refresh();
};

// Builds every widget once, hidden, and returns at once while root is set. `self` is this State's
// own shared_ptr, passed in so that weak pointers can be made from it.
void DesktopAds::State::ensure(const std::shared_ptr<State>& self) {
    if (root) return;
    GameObject& r = GameObject::Create("IklanDesktop");
    SceneManager::DontDestroyOnLoad(r);
    Canvas& canvas = r.AddComponent<Canvas>();
    canvas.sortingOrder = 1000;  // over every scene's own panels
    r.AddComponent<HouseAds>().state = self;
    root = r;
    Transform* c = &r.transform();

    // Banner: slim, centred, the size of a phone banner.
    GameObject& b = CreateWidget("IklanBanner", c);
    bannerRect = *b.GetComponent<RectTransform>();
    Image& bi0 = b.AddComponent<Image>();
    bi0.color = Color(0.98f, 0.83f, 0.2f, 0.96f);
    // A house banner links nowhere, so taps pass through it to the game's own buttons.
    bi0.raycastTarget = false;
    label(&b.transform(), "TeksIklanBanner", "IKLAN  ·  Lintas Jawa: jelajahi 8 kota!", 16, Color(0.1f, 0.1f, 0.12f),
          {0.5f, 0.5f}, {400.f, 30.f}, {0.f, 0.f});
    b.SetActive(false);
    banner = b;

    // Full-screen house ad (interstitial and app-open).
    GameObject& f = CreateWidget("IklanLayarPenuh", c);
    f.GetComponent<RectTransform>()->Stretch();
    f.AddComponent<Image>().color = Color(0.04f, 0.07f, 0.12f, 0.97f);
    GameObject& card = CreateWidget("Kartu", &f.transform());
    card.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {760.f, 380.f});
    card.AddComponent<Image>().color = Color(0.1f, 0.35f, 0.65f, 1.f);
    label(&card.transform(), "Label", "IKLAN", 18, Color(1.f, 0.85f, 0.3f), {0.f, 1.f}, {120.f, 36.f}, {16.f, -10.f});
    fullTitle = label(&card.transform(), "Judul", "", 40, Color::white(), {0.5f, 0.5f}, {720.f, 70.f}, {0.f, 60.f});
    fullBody = label(&card.transform(), "Isi", "", 24, Color(0.9f, 0.93f, 1.f), {0.5f, 0.5f}, {700.f, 90.f}, {0.f, -20.f});
    fullCount = label(&card.transform(), "Hitung", "", 20, Color(0.85f, 0.88f, 0.95f), {0.5f, 0.f}, {600.f, 40.f}, {0.f, 24.f});
    GameObject& x = CreateWidget("TutupIklan", &f.transform());
    x.GetComponent<RectTransform>()->Anchor({1.f, 1.f}, {150.f, 56.f}, {-24.f, -24.f});
    x.AddComponent<Image>().color = Color(0.8f, 0.15f, 0.12f, 1.f);
    std::weak_ptr<State> weak = self;
    // The listener does not check the countdown itself: refresh() keeps this button inactive until
    // closeAfter has passed.
    x.AddComponent<Button>().onClick.AddListener([weak] {
        if (auto s = weak.lock()) s->finishFull();
    });
    label(&x.transform(), "Teks", "TUTUP  X", 22, Color::white(), {0.5f, 0.5f}, {150.f, 56.f}, {0.f, 0.f});
    fullClose = x;
    f.SetActive(false);
    full = f;

    // Rewarded video.
    GameObject& v = CreateWidget("IklanVideo", c);
    v.GetComponent<RectTransform>()->Stretch();
    v.AddComponent<Image>().color = Color(0.02f, 0.02f, 0.03f, 0.98f);
    label(&v.transform(), "Judul", "Video hadiah", 44, Color::white(), {0.5f, 0.5f}, {800.f, 80.f}, {0.f, 90.f});
    label(&v.transform(), "Isi", "Tonton sampai habis untuk mendapat hadiah.", 24, Color(0.85f, 0.85f, 0.9f),
          {0.5f, 0.5f}, {800.f, 50.f}, {0.f, 30.f});
    GameObject& track = CreateWidget("Jalur", &v.transform());
    track.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {600.f, 16.f}, {0.f, -30.f});
    track.AddComponent<Image>().color = Color(0.2f, 0.2f, 0.24f, 1.f);
    GameObject& bar = CreateWidget("Isi", &track.transform());
    bar.GetComponent<RectTransform>()->Stretch();
    Image& bi = bar.AddComponent<Image>();
    bi.color = Color(1.f, 0.78f, 0.15f, 1.f);
    // Filled lets refresh() show progress through fillAmount, from 0 to 1, without resizing the
    // bar.
    bi.type = ImageType::Filled;
    bi.fillAmount = 0.f;
    bi.raycastTarget = false;
    rewardedBar = bi;
    rewardedCount = label(&v.transform(), "Hitung", "", 26, Color::white(), {0.5f, 0.5f}, {600.f, 50.f}, {0.f, -80.f});
    GameObject& vx = CreateWidget("TutupVideo", &v.transform());
    vx.GetComponent<RectTransform>()->Anchor({1.f, 1.f}, {150.f, 56.f}, {-24.f, -24.f});
    vx.AddComponent<Image>().color = Color(0.35f, 0.35f, 0.38f, 1.f);
    vx.AddComponent<Button>().onClick.AddListener([weak] {
        if (auto s = weak.lock(); s && s->rewardedOpen) s->finishRewarded(false);
    });
    label(&vx.transform(), "Teks", "LEWATI  X", 22, Color::white(), {0.5f, 0.5f}, {150.f, 56.f}, {0.f, 0.f});
    v.SetActive(false);
    rewarded = v;
}

// Acts only on a change, because refresh() calls it every frame. Without that check a second
// hold(true) would save the time scale it had just set to 0, and the game would stay frozen after
// the ad. A game running at 0.5 is saved as 0.5, stopped, then set back to 0.5.
void DesktopAds::State::hold(bool on) {
    if (on == held) return;
    held = on;
    if (on) {
        heldTimeScale = Time::timeScale();
        Time::setTimeScale(0.f);
    } else {
        Time::setTimeScale(heldTimeScale);
    }
    // A reason of its own: the window coming back or the pause panel closing under the ad
    // must not bring the sound back while the ad shows.
    AudioSystem::instance().setAdPaused(on);
}

// Stores the seconds left, not the moment of readiness, since that moment means something only on
// this run's clock. With readyAt 400 at time 100 it writes 300; a later run that loads it at time
// 2 is ready at 302. `now` skips the five-second limit.
void DesktopAds::State::saveCooldowns(bool now) {
    const double t = Time::unscaledTime();
    // Every few seconds is enough: a quit loses at most that much of the wait.
    if (!now && t - lastSave < 5.0) return;
    lastSave = t;
    for (int i = 0; i < 4; ++i) {
        if (keys[i].empty()) continue;
        const float left = static_cast<float>(std::max(0.0, readyAt[i] - t));
        // A wait that has run out is written once as 0 and then no more.
        if (left == stored[i]) continue;
        PersistentStore::SetFloat(keys[i], left);
        stored[i] = left;
    }
}

// Brings the screen in line with the flags. It can be called at any time and as often as needed,
// so each change of state ends with it and Update() repeats it each frame.
void DesktopAds::State::refresh() {
    // Comes before the root check, so the hold is decided even without widgets. Since holdsGame is
    // asked again each time, the hold can start or end in the middle of an ad.
    hold((fullOpen || rewardedOpen) && (!holdsGame || holdsGame()));
    if (!root) return;
    if (GameObject* b = banner.get()) {
        if (RectTransform* rt = bannerRect.get())
            rt->Anchor({0.5f, bannerAt == BannerPosition::Top ? 1.f : 0.f}, {400.f, kBannerHeight}, {0.f, 0.f});
        b->SetActive(bannerWanted && !fullOpen && !rewardedOpen);
    }
    if (GameObject* f = full.get()) f->SetActive(fullOpen);
    if (GameObject* x = fullClose.get()) x->SetActive(fullOpen && fullElapsed >= closeAfter);
    if (Text* t = fullCount.get()) {
        // Rounded up so the text never reads 0 while the button is hidden: with closeAfter 3, 0.2
        // s gives 3 and 2.5 s gives 1. At 3 s the text empties as the button appears.
        const int left = static_cast<int>(std::ceil(closeAfter - fullElapsed));
        t->text = left > 0 ? "Iklan dapat ditutup dalam " + std::to_string(left) + " detik" : "";
    }
    if (GameObject* v = rewarded.get()) v->SetActive(rewardedOpen);
    // A video of zero length counts as full, which avoids dividing by zero.
    if (Image* bar = rewardedBar.get()) bar->fillAmount = rewardedSeconds > 0.f ? rewardedElapsed / rewardedSeconds : 1.f;
    if (Text* t = rewardedCount.get()) {
        const int left = static_cast<int>(std::ceil(rewardedSeconds - rewardedElapsed));
        t->text = std::to_string(left > 0 ? left : 0) + " detik lagi";
    }
}

// The order matters: the flag is cleared and the callback moved out before it runs, so a callback
// that opens another ad does not have its new state wiped. refresh() has by then released this
// ad's hold on time and sound. A second call finds fullOpen false and does nothing, so the
// callback runs once.
void DesktopAds::State::finishFull() {
    if (!fullOpen) return;
    fullOpen = false;
    auto done = std::move(fullClosed);
    fullClosed = nullptr;
    refresh();
    if (done) done();
}

// Follows the same order as finishFull(); `watched` goes straight to the callback, where any
// cooldown begins.
void DesktopAds::State::finishRewarded(bool watched) {
    if (!rewardedOpen) return;
    rewardedOpen = false;
    auto done = std::move(rewardedDone);
    rewardedDone = nullptr;
    refresh();
    if (done) done(watched);
}

void HouseAds::Update() {
    auto s = state.lock();
    if (!s) return;
    // Unscaled, because hold() sets the time scale to 0 and a scaled delta would stop the
    // countdown for good.
    const float dt = Time::unscaledDeltaTime();
    s->saveCooldowns(false);
    if (s->fullOpen) s->fullElapsed += dt;
    if (s->rewardedOpen) {
        s->rewardedElapsed += dt;
        if (s->rewardedElapsed >= s->rewardedSeconds) {
            // finishRewarded() has already refreshed, and its callback may have changed the state,
            // so this frame ends here.
            s->finishRewarded(true);
            return;
        }
    }
    s->refresh();
}

DesktopAds::DesktopAds() : s_(std::make_shared<State>()), startedAt_(Time::unscaledTime()) {}

DesktopAds::~DesktopAds() {
    // Without this, removing the backend during an ad would leave the game's time at 0 and its
    // sound paused.
    s_->hold(false);
    if (GameObject* r = s_->root.get()) Destroy(r);
}

bool DesktopAds::mayShow() const { return !allowed || allowed(); }

// The gap runs from the opening of the last full-screen ad, not its close: one opened at 100 s
// with a gap of 60 allows the next from 160 s. Rewarded videos do not restart it.
bool DesktopAds::fullScreenDue() const {
    return !s_->fullOpen && !s_->rewardedOpen && Time::unscaledTime() - s_->lastFullScreen >= minimumGap;
}

void DesktopAds::initialize() {
    if (initialized_) return;
    initialized_ = true;
    Debug::Log("Ads: desktop house ads (no network, no tracking)");
}

void DesktopAds::showBanner(BannerPosition p) {
    s_->bannerAt = p;
    // Permission is asked at this call only; a banner already up stays until hideBanner() or
    // another showBanner().
    s_->bannerWanted = mayShow();
    if (s_->bannerWanted) s_->ensure(s_);
    s_->refresh();
}

void DesktopAds::hideBanner() {
    s_->bannerWanted = false;
    s_->refresh();
}

// Replaces fullClosed without calling it, so callers must check fullScreenDue() first. Settings
// are copied before the ad opens, because the refresh() at the end already uses them.
void DesktopAds::openFullScreen(std::function<void()> onClosed) {
    s_->closeAfter = closeAfter;
    s_->holdsGame = holdsGame;
    s_->ensure(s_);
    // Takes the ads in turn: with three, the counter 0, 1, 2, 3 picks 0, 1, 2, 0.
    const auto& h = kHouse[s_->house++ % (sizeof kHouse / sizeof kHouse[0])];
    if (Text* t = s_->fullTitle.get()) t->text = h[0];
    if (Text* t = s_->fullBody.get()) t->text = h[1];
    s_->fullOpen = true;
    s_->fullElapsed = 0.f;
    s_->fullClosed = std::move(onClosed);
    s_->lastFullScreen = Time::unscaledTime();
    s_->refresh();
}

void DesktopAds::showInterstitial() {
    if (!mayShow() || !fullScreenDue()) return;
    openFullScreen(nullptr);
}

// Each refusal calls onClosed at once, so a caller waiting to go on is not left hanging.
void DesktopAds::showAppOpen(std::function<void()> onClosed) {
    const bool early = Time::unscaledTime() - startedAt_ < appOpenAfter;
    if (!mayShow() || !fullScreenDue() || firstLaunch || early) {
        if (onClosed) onClosed();  // nothing to wait for
        return;
    }
    openFullScreen(std::move(onClosed));
}

bool DesktopAds::isRewardedVideoAvailable() { return isRewardedAvailableFor(Reward::Other); }

void DesktopAds::showRewardedVideo(std::function<void(bool)> onDone) {
    showRewardedVideoFor(Reward::Other, std::move(onDone));
}

// A result of 0 means no rationing, and showRewardedVideoFor() then leaves the callback unwrapped.
float DesktopAds::cooldownOf(Reward kind) const {
    switch (kind) {
        case Reward::Money: return moneyCooldown;
        case Reward::Vehicle: return vehicleCooldown;
        case Reward::PremiumVehicle: return premiumVehicleCooldown;
        case Reward::Other: break;
    }
    return 0.f;
}

// Runs at the first question rather than in the constructor, so the owner has time to set the keys
// and cooldowns. Changes to cooldownKeys after that are not picked up.
void DesktopAds::loadCooldowns() {
    if (cooldownsLoaded_) return;
    cooldownsLoaded_ = true;
    const double now = Time::unscaledTime();
    for (int i = 0; i < 4; ++i) {
        s_->keys[i] = cooldownKeys[i];
        if (cooldownKeys[i].empty()) continue;
        float left = PersistentStore::GetFloat(cooldownKeys[i], 0.f);
        // A stored wait longer than the cooldown itself (or not a number) was not ours to keep.
        const float most = cooldownOf(static_cast<Reward>(i));
        // Written as a negated range because comparisons with NaN are false, so NaN is caught too.
        // With a cooldown of 300, a stored 200 is kept while 900 or -1 becomes 0.
        if (!(left >= 0.f && left <= most)) {
            Debug::LogWarning("Ads: stored wait {} under '{}' is out of range; cleared", left, cooldownKeys[i]);
            left = 0.f;
        }
        s_->readyAt[i] = now + left;
        s_->stored[i] = left;
    }
}

float DesktopAds::rewardedWaitFor(Reward kind) {
    loadCooldowns();
    // Asking also saves when a save is due, so waits reach the store even before any ad object
    // exists to update.
    s_->saveCooldowns(false);
    const auto i = static_cast<size_t>(kind);
    if (i >= 4) return 0.f;
    return static_cast<float>(std::max(0.0, s_->readyAt[i] - Time::unscaledTime()));
}

// Stays false until initialize() has run.
bool DesktopAds::isRewardedAvailableFor(Reward kind) {
    return initialized_ && !s_->rewardedOpen && rewardedWaitFor(kind) <= 0.f;
}

void DesktopAds::showRewardedVideoFor(Reward kind, std::function<void(bool)> onDone) {
    // The wait is fetched first because that call also loads the stored cooldowns.
    if (const float wait = rewardedWaitFor(kind); s_->rewardedOpen || wait > 0.f) {
        if (wait > 0.f) Debug::Log("Ads: no rewarded video available; the next in {} s", static_cast<int>(std::ceil(wait)));
        if (onDone) onDone(false);  // one video at a time, none during its cooldown
        return;
    }
    // The cooldown starts when the video pays, not when it is skipped.
    const float cooldown = cooldownOf(kind);
    if (cooldown > 0.f) {
        std::weak_ptr<State> weak = s_;
        const auto i = static_cast<size_t>(kind);
        // Wraps the caller's callback so the wait is set and saved before `done` runs; a caller
        // that asks again from inside it already sees the cooldown. A 300 s cooldown watched to
        // the end at time 120 gives readyAt 420. A skipped video leaves readyAt alone.
        onDone = [weak, i, cooldown, done = std::move(onDone)](bool watched) {
            if (auto s = weak.lock(); s && watched) {
                s->readyAt[i] = Time::unscaledTime() + cooldown;
                s->saveCooldowns(true);
            }
            if (done) done(watched);
        };
    }
    // Closes a full-screen ad even before its countdown ends, so its caller is told and the two
    // never show together.
    s_->finishFull();
    s_->rewardedSeconds = rewardedSeconds;
    s_->holdsGame = holdsGame;
    s_->ensure(s_);
    s_->rewardedOpen = true;
    s_->rewardedElapsed = 0.f;
    s_->rewardedDone = std::move(onDone);
    s_->refresh();
}

bool DesktopAds::bannerShown() const { return s_->banner && s_->banner->activeSelf(); }
// Converts canvas units to screen pixels: at a scale of 1.5 the 34-unit strip covers 51 pixels.
// BannerInset divides by its own canvas's scale.
float DesktopAds::topBannerHeight() const {
    if (!bannerShown() || s_->bannerAt != BannerPosition::Top) return 0.f;
    const Canvas* c = s_->root ? s_->root->GetComponent<Canvas>() : nullptr;
    return c ? kBannerHeight * c->scaleFor(UiSystem::instance().screenSize()) : 0.f;
}
bool DesktopAds::fullScreenShown() const { return s_->fullOpen; }
bool DesktopAds::rewardedShown() const { return s_->rewardedOpen; }

// Before the countdown has passed, a full-screen ad ignores this, while a rewarded video can be
// skipped at any moment.
void DesktopAds::close() {
    if (s_->rewardedOpen)
        s_->finishRewarded(false);
    else if (s_->fullOpen && s_->fullElapsed >= closeAfter)
        s_->finishFull();
}

}  // namespace lj
