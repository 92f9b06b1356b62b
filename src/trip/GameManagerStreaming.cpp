// Chunk streaming: the origin's first chunk at creation, the next chunk when the vehicle
// drives through an exit (behind a black screen, with an interstitial), and the way back
// to the menu. A chunk that fails to load keeps the vehicle on the chunk it is on.
#include "trip/GameManager.h"

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/services/Ads.h"

using lj::Debug;
using lj::GameObject;
using lj::SceneManager;

namespace {
bool showing(const lj::Ref<GameObject>& g) {
    const GameObject* o = g.get();
    return o && o->activeInHierarchy();
}
}  // namespace

void GameManager::SetFill(float f) {
    if (lj::Image* bar = loadingBar.get()) bar->fillAmount = f;
}

void GameManager::CollectTeleportPoints() {
    GameObject* parent = TeleportParent.get();
    if (!parent) return;
    parent->transform().forEachDescendant([this](lj::Transform& t) {
        if (t.gameObject().activeInHierarchy()) teleportPositions.emplace_back(&t.gameObject());
    });
}

lj::Routine GameManager::LoadSceneAwal(std::string terrain) {
    co_await lj::WaitSeconds{1.f};
    if (!SceneManager::IsLoaded(terrain)) {
        async = SceneManager::LoadSceneAsync(terrain, lj::LoadSceneMode::Additive);
        while (!async->isDone()) {
            SetFill(async->progress());
            co_await lj::NextFrame{};
        }
    }
    TeleportParent = GameObject::FindWithTag("Teleport");
    CinematicParent = GameObject::FindWithTag("Cinematic");
    CollectTeleportPoints();
    SetFill(0.f);
    Show(CanvasLoading, false);
    if (!leaving_) StartFade(ScreenFadeOut(0.5f));  // the way back to the menu stays dark
}

lj::Routine GameManager::LoadSceneSpawn(std::string current, std::string next) {
    teleportPositions.clear();
    StartFade(ScreenFadeIn(1.f));
    co_await lj::WaitSeconds{2.f};

    Show(CanvasLoading, true);
    // The finish and failure panels are the trip's last word: no ad goes over them.
    if (!showing(PanelFinish) && !showing(PanelFailed)) lj::Ads::ShowInterstitial();
    co_await lj::WaitSeconds{1.f};

    async = SceneManager::LoadSceneAsync(next, lj::LoadSceneMode::Additive);
    while (!async->isDone()) {
        SetFill(async->progress());
        co_await lj::NextFrame{};
    }

    const bool loaded = async->succeeded();
    if (loaded) {
        GameObject* p = player.get();
        GameObject* entry = posisi.get();
        if (p && entry) {
            p->transform().SetPositionAndRotation(entry->transform().position(), entry->transform().rotation());
        } else {
            Debug::LogWarning("GameManager: no entry point in '{}'; the vehicle stays where it is", next);
        }
        SceneManager::UnloadSceneAsync(current);
    } else {
        // Keep the chunk the vehicle is on; this exit works again once the vehicle has left it.
        Debug::LogError("GameManager: chunk '{}' could not be loaded; staying on '{}'", next, current);
    }
    co_await lj::WaitSeconds{1.f};

    TeleportParent = GameObject::FindWithTag("Teleport");
    CinematicParent = GameObject::FindWithTag("Cinematic");
    co_await lj::WaitSeconds{1.f};

    CollectTeleportPoints();
    SetFill(0.f);
    Show(CanvasLoading, false);
    if (!leaving_) StartFade(ScreenFadeOut(1.f));
    if (loaded)
        loadingSekali = true;
    else
        exitBlocked_ = true;
}

lj::Routine GameManager::KeSceneAwal() {
    // Over the finish or failure panel the ad waits until the screen is dark, on the way out.
    const bool lastWord = showing(PanelFinish) || showing(PanelFailed);
    if (!lastWord) lj::Ads::ShowInterstitial();
    StartFade(ScreenFadeIn(0.5f));
    co_await lj::WaitSeconds{3.f};
    if (lastWord) lj::Ads::ShowInterstitial();
    SceneManager::LoadScene("Menu");
}

lj::Routine GameManager::LoadScene() {
    StartFade(ScreenFadeIn(0.5f));
    Show(CanvasLoading, true);
    co_await lj::WaitSeconds{1.f};
    async = SceneManager::LoadSceneAsync("GamePlay", lj::LoadSceneMode::Single);
}
