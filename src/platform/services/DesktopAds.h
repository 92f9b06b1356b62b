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
#include "platform/services/Ads.h"

#include <functional>
#include <memory>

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

    void initialize() override;
    void showBanner(BannerPosition p) override;
    void hideBanner() override;
    void showInterstitial() override;
    void showAppOpen(std::function<void()> onClosed) override;
    bool isRewardedVideoAvailable() override;
    float topBannerHeight() const override;
    void showRewardedVideo(std::function<void(bool watched)> onDone) override;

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
    void openFullScreen(std::function<void()> onClosed);
    std::shared_ptr<State> s_;
    bool initialized_ = false;
};

}  // namespace lj
