#pragma once
// The desktop's honest ads: house ads for the game itself, drawn by the game's own user
// interface, with no network and no tracking.
//
//   banner        a slim strip at the top (or bottom) of the screen
//   interstitial  a full-screen house ad; its close button appears after a countdown
//   app-open      the same full-screen ad, reporting its close to the caller
//   rewarded      a full-screen panel that counts down `rewardedSeconds`: closing it early
//                 reports "not watched", letting it run out reports "watched"
//
// `allowed` is asked before every banner, interstitial and app-open ad; when it says no
// (the player turned them off) nothing is shown. Rewarded videos are asked for by the
// player and are always offered. Full-screen ads are shown at most once every
// `minimumGap` seconds, so a chunk change after a menu ad does not show another at once.
//
// While a full-screen ad or a rewarded video shows, the game's time and sound stand still,
// as an app does under a phone's ad; both come back as they were when it closes. `holdsGame`
// (asked every frame; empty: always) limits that to the scenes where time matters, so the
// menu's own steps go on under its ads.
//
// The app-open ad waits `appOpenAfter` seconds after start and never shows on the first
// launch, so a new player meets the game before an ad.
//
// A rewarded house ad has nothing to watch, so it pays at most once per cooldown of play
// time for each kind of reward (money, a bus, a dear bus); in between it answers "no video
// available" and says how long until the next. With `cooldownKeys` set the time left is kept
// in the store, so quitting does not reset it.
#include "platform/services/Ads.h"

#include <functional>
#include <memory>
#include <string>

namespace lj {

class GameObject;

class DesktopAds : public AdsBackend {
public:
    DesktopAds();
    ~DesktopAds() override;

    float closeAfter = 3.f;       // seconds before an interstitial can be closed
    float rewardedSeconds = 5.f;  // length of a rewarded video
    float minimumGap = 60.f;      // seconds between two full-screen ads (real time)
    std::function<bool()> allowed;
    std::function<bool()> holdsGame;
    float appOpenAfter = 0.f;    // seconds after start before an app-open ad may show
    bool firstLaunch = false;    // no app-open ad in this run
    // Seconds of play between two videos paying the same kind (Reward::Other: none).
    float moneyCooldown = 5.f * 60.f;
    float vehicleCooldown = 5.f * 60.f;
    float premiumVehicleCooldown = 24.f * 60.f * 60.f;
    // Store keys for the time left of each kind, by Reward; an empty key keeps none.
    std::string cooldownKeys[4];

    void initialize() override;
    void showBanner(BannerPosition p) override;
    void hideBanner() override;
    void showInterstitial() override;
    void showAppOpen(std::function<void()> onClosed) override;
    bool isRewardedVideoAvailable() override;
    float topBannerHeight() const override;
    void showRewardedVideo(std::function<void(bool watched)> onDone) override;
    bool isRewardedAvailableFor(Reward kind) override;
    void showRewardedVideoFor(Reward kind, std::function<void(bool watched)> onDone) override;
    float rewardedWaitFor(Reward kind) override;

    // What shows now, for tests and the scripted runner.
    bool bannerShown() const;
    bool fullScreenShown() const;
    bool rewardedShown() const;
    bool initialized() const { return initialized_; }
    // The close button of the full-screen ad or the rewarded video, as a player presses it.
    void close();

    struct State;

private:
    bool mayShow() const;
    bool fullScreenDue() const;
    float cooldownOf(Reward kind) const;
    void loadCooldowns();
    void openFullScreen(std::function<void()> onClosed);
    std::shared_ptr<State> s_;
    bool initialized_ = false;
    bool cooldownsLoaded_ = false;
    float startedAt_ = 0.f;
};

}  // namespace lj
