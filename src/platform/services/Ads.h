#pragma once
// The advertising and analytics services the game calls.
//
// The game only asks; the service decides whether anything is shown. Completion
// callbacks run on the main thread during a later frame and only set flags or write
// the store, so a backend may call them whenever its ad ends.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lj {

enum class BannerPosition { Top, Bottom };

// What a rewarded video pays for. A backend may ration each kind on its own (the desktop's
// house ads do); `Other` is never rationed.
enum class Reward { Other, Money, Vehicle, PremiumVehicle };

class AdsBackend {
public:
    virtual ~AdsBackend() = default;
    virtual void initialize() {}
    virtual void showBanner(BannerPosition) {}
    virtual void hideBanner() {}
    virtual void showInterstitial() {}
    virtual void showAppOpen(std::function<void()> onClosed) {
        if (onClosed) onClosed();
    }
    virtual bool isRewardedVideoAvailable() { return false; }
    // Screen pixels a banner now covers along the top edge (0 when none shows there), so
    // the game can lay its own top bar out below the strip.
    virtual float topBannerHeight() const { return 0.f; }
    // `onDone(watched)`: true when the video was watched to the end.
    virtual void showRewardedVideo(std::function<void(bool watched)> onDone) {
        if (onDone) onDone(false);
    }
    // The same for a video that pays `kind`; a backend that does not ration asks the above.
    virtual bool isRewardedAvailableFor(Reward) { return isRewardedVideoAvailable(); }
    virtual void showRewardedVideoFor(Reward, std::function<void(bool watched)> onDone) {
        showRewardedVideo(std::move(onDone));
    }
    // Seconds until a video paying `kind` is offered again; 0 when one is (or may be) now.
    virtual float rewardedWaitFor(Reward) { return 0.f; }
};

// The game's entry point to the ads backend in use.
class Ads {
public:
    static void Initialize() { backend().initialize(); }
    static void ShowBanner(BannerPosition p = BannerPosition::Top) { backend().showBanner(p); }
    static void HideBanner() { backend().hideBanner(); }
    static void ShowInterstitial() { backend().showInterstitial(); }
    static void ShowAppOpen(std::function<void()> onClosed = {}) { backend().showAppOpen(std::move(onClosed)); }
    static bool IsRewardedVideoAvailable() { return backend().isRewardedVideoAvailable(); }
    static float TopBannerHeight() { return backend().topBannerHeight(); }
    static void ShowRewardedVideo(std::function<void(bool)> onDone) { backend().showRewardedVideo(std::move(onDone)); }
    static bool IsRewardedVideoAvailable(Reward kind) { return backend().isRewardedAvailableFor(kind); }
    static void ShowRewardedVideo(Reward kind, std::function<void(bool)> onDone) {
        backend().showRewardedVideoFor(kind, std::move(onDone));
    }
    static float RewardedWait(Reward kind) { return backend().rewardedWaitFor(kind); }

    // Installs a backend (the desktop's house ads, or a test's scripted one); null restores
    // the silent default that shows nothing and offers no rewarded video.
    static void setBackend(std::shared_ptr<AdsBackend> b);
    static AdsBackend& backend();
};

// A backend whose answers a test sets and whose calls a test reads.
class ScriptedAds : public AdsBackend {
public:
    std::vector<std::string> calls;  // "initialize", "banner:top", "interstitial", "appopen", "rewarded"
    bool rewardedAvailable = true;
    bool watchToEnd = true;
    // When false, rewarded completions wait until finishPending() (an ad still playing).
    bool completeAtOnce = true;

    void initialize() override { calls.push_back("initialize"); }
    void showBanner(BannerPosition p) override { calls.push_back(p == BannerPosition::Top ? "banner:top" : "banner:bottom"); }
    void hideBanner() override { calls.push_back("banner:hide"); }
    void showInterstitial() override { calls.push_back("interstitial"); }
    void showAppOpen(std::function<void()> onClosed) override;
    bool isRewardedVideoAvailable() override { return rewardedAvailable; }
    void showRewardedVideo(std::function<void(bool)> onDone) override;
    void finishPending();
    int count(const std::string& call) const;

private:
    std::vector<std::function<void(bool)>> pending_;
};

// Analytics: initialised once; the game sends no events and nothing leaves the machine.
class Analytics {
public:
    static void Initialize();
    static bool initialized();
};

}  // namespace lj
