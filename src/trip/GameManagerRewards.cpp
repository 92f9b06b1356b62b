// Ads, rewards and teleports: the move to the chunk's nearest teleport point, paid (200)
// or earned by a rewarded video, asked for by the buttons or by `rewarded`.
#include "trip/GameManager.h"

#include "common/Keuangan.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/services/Ads.h"
#include "trip/Teleport.h"


void GameManager::RewardedTeleport() {
    if (rewardWatched_) {
        rewardWatched_ = false;
        TeleportToClosest();
        rewarded = false;
    }
    if (rewarded && !rewardAsked_) {
        rewardAsked_ = true;
        // The answer may come after the trip is gone: the handle then reads empty.
        lj::Ref<GameManager> self(this);
        lj::Ads::ShowRewardedVideo([self](bool watched) {
            GameManager* gm = self.get();
            if (!gm) return;
            gm->rewardAsked_ = false;
            if (!watched) {
                lj::Debug::Log("Reward ads not complete!!.");
                return;
            }
            gm->rewardWatched_ = true;
        });
    }
}

lj::GameObject* GameManager::GetClosestTeleportPosition() {
    return teleport::Closest(target.get(), teleportPositions, closestPosition);
}

void GameManager::TeleportToClosest() {
    lj::GameObject* t = target.get();
    // An earlier point that went away with its chunk reads as empty: nothing moves.
    lj::GameObject* best = GetClosestTeleportPosition();
    if (t && best) teleport::MoveTo(*t, *best);
}

void GameManager::teleportPlayerPay() {
    if (Keuangan::StoredBalance() < kTeleportPrice) {
        Show(Shop, true);
        return;
    }
    // No point to go to: nothing is charged.
    if (!target || !GetClosestTeleportPosition()) return;
    Keuangan::DeductCurrency(kTeleportPrice);
    TeleportToClosest();
}

void GameManager::teleportPlayer() {
    lj::Ref<GameManager> self(this);
    lj::Ads::ShowRewardedVideo([self](bool watched) {
        GameManager* gm = self.get();
        if (!gm) return;
        if (!watched) {
            lj::Debug::Log("Reward ads not complete!!.");
            return;
        }
        gm->TeleportToClosest();
    });
}

void GameManager::onRewardedVideoEvent(std::string_view eventName, std::string_view msg) {
    lj::Debug::Log("Rewarded video event {}: {}", eventName, msg);
}
