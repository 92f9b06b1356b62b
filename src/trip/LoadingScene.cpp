/*
 * Fills a bar by frame time while delayed calls set up the services, then opens the next scene.
 * Update queues LoadMenuScene when the bar is full.
 */
#include "trip/LoadingScene.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/services/Ads.h"
#include "platform/store/PersistentStore.h"

void LoadingScene::Start() {
    Invoke("IniAds", 1.f);
    Invoke("CreateAds", 2.f);
    fill_ = 0.f;
    if (lj::Image* bar = bgProg.get()) bar->fillAmount = 0.f;
}

void LoadingScene::Update() {
    // Stops a full bar from queuing the scene change again each frame.
    if (fill_ >= 1.f) return;
    // At speed 20 this adds 0.1 per second; at 200 the bar fills in 1 s and the scene change comes
    // before CreateAds is due.
    fill_ += lj::Time::deltaTime() * speed / 200.f;
    if (fill_ > 1.f) fill_ = 1.f;  // a filled image holds 0..1
    if (lj::Image* bar = bgProg.get()) bar->fillAmount = fill_;
    if (fill_ >= 1.f) Invoke("LoadMenuScene", 0.5f);
}

void LoadingScene::IniAds() {
    lj::Ads::Initialize();
    lj::Analytics::Initialize();
}

void LoadingScene::CreateAds() {
    lj::Debug::Log("Create Ads");
    lj::Ads::ShowBanner(lj::BannerPosition::Top);
}

void LoadingScene::LoadMenuScene() {
    lj::Ads::ShowBanner(lj::BannerPosition::Top);
    lj::PersistentStore::Save();
    lj::SceneManager::LoadScene(SceneName);
}

// These names must match the strings passed to Invoke.
std::span<const lj::Operation> LoadingScene::operations() const {
    static constexpr lj::Operation ops[] = {
        lj::operation<&LoadingScene::IniAds>("IniAds"),
        lj::operation<&LoadingScene::CreateAds>("CreateAds"),
        lj::operation<&LoadingScene::LoadMenuScene>("LoadMenuScene"),
    };
    return ops;
}
