// Ads, rewards and teleports: the move to the chunk's nearest teleport point, paid (200)
// or earned by a rewarded video, asked for by the buttons or by `rewarded`.
#include "trip/GameManager.h"

#include "common/Keuangan.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/services/Ads.h"

#include <limits>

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
    lj::GameObject* t = target.get();
    if (!t) return closestPosition.get();
    float best = std::numeric_limits<float>::infinity();
    const lj::Vector3 from = t->transform().position();
    for (const auto& r : teleportPositions) {
        lj::GameObject* g = r.get();
        if (!g) continue;
        const lj::Vector3 d = g->transform().position() - from;
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        if (d2 < best) {  // a tie keeps the point collected first
            best = d2;
            closestPosition = g;
        }
    }
    return closestPosition.get();
}

void GameManager::TeleportToClosest() {
    lj::GameObject* t = target.get();
    // An earlier point that went away with its chunk reads as empty: nothing moves.
    lj::GameObject* best = GetClosestTeleportPosition();
    if (!t || !best) return;
    t->transform().SetPositionAndRotation(best->transform().position(), best->transform().rotation());
    if (auto* body = t->GetComponent<lj::Rigidbody>()) {
        body->setVelocity({0.f, 0.f, 0.f});
        body->setAngularVelocity({0.f, 0.f, 0.f});
    }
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
