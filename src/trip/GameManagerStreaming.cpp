// Chunk streaming: the origin's first chunk at creation, the next chunk when the vehicle
// drives through an exit (behind a black screen, with an interstitial), and the way back
// to the menu. A chunk that fails to load keeps the vehicle on the chunk it is on.
#include "trip/GameManager.h"
#include "trip/LoadingPanel.h"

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
    if (LoadingPanel* lp = loadingPanel.get()) lp->Aim(f, 0.f);
    else if (lj::Image* bar = loadingBar.get()) bar->fillAmount = f;
}

// The bar's way through a chunk change: it keeps moving while the screen is dark, not
// only during the load (a frame or two).
void GameManager::AimFill(float f, float seconds) {
    if (LoadingPanel* lp = loadingPanel.get()) lp->Aim(f, seconds);
    else SetFill(f);
}

float GameManager::TripProgress() const {
    const GameObject* p = player.get();
    const GameObject* dest = Spawnpoint.get();
    if (!p || !dest) return 0.f;
    return LoadingPanel::Progress(originPos_, dest->transform().position(), p->transform().position());
}

void GameManager::BeginLoadingPanel(std::string_view nextChunk) {
    if (LoadingPanel* lp = loadingPanel.get()) lp->Begin(origin_, destination_, nextChunk, TripProgress());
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
            AimFill(0.6f + 0.4f * async->progress(), 0.f);
            co_await lj::NextFrame{};
        }
    }
    AimFill(1.f, 0.f);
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
    BeginLoadingPanel(next);
    AimFill(0.35f, 1.f);
    // The finish and failure panels are the trip's last word: no ad goes over them.
    if (!showing(PanelFinish) && !showing(PanelFailed)) lj::Ads::ShowInterstitial();
    co_await lj::WaitSeconds{1.f};

    async = SceneManager::LoadSceneAsync(next, lj::LoadSceneMode::Additive);
    while (!async->isDone()) {
        AimFill(0.35f + 0.3f * async->progress(), 0.f);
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
        ReleaseVehicleFrom(current);
        SceneManager::UnloadSceneAsync(current);
        if (LoadingPanel* lp = loadingPanel.get()) lp->SetProgress(TripProgress());
    } else {
        // Keep the chunk the vehicle is on; this exit works again once the vehicle has left it.
        Debug::LogError("GameManager: chunk '{}' could not be loaded; staying on '{}'", next, current);
    }
    AimFill(1.f, 2.f);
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

void GameManager::MulaiUlang() {
    if (leaving_) return;
    leaving_ = true;
    startRoutine(KeAsal());
}

// The same trip again: the scene is built afresh from the stored route, so the bus starts
// at the origin's marker with the first chunk loading.
lj::Routine GameManager::KeAsal() {
    StartFade(ScreenFadeIn(1.f));
    co_await lj::WaitSeconds{1.f};
    SceneManager::LoadScene("Play");
}

lj::Routine GameManager::LoadScene() {
    StartFade(ScreenFadeIn(0.5f));
    Show(CanvasLoading, true);
    co_await lj::WaitSeconds{1.f};
    async = SceneManager::LoadSceneAsync("GamePlay", lj::LoadSceneMode::Single);
}
