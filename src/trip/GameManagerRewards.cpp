// Ads and rewards: a rewarded video asked for by `rewarded`, and the teleport to the
// closest point of the chunk that watching it to the end earns.
#include "trip/GameManager.h"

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

void GameManager::TeleportToClosest() {
    lj::GameObject* t = target.get();
    if (!t) return;
    lj::GameObject* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    const lj::Vector3 from = t->transform().position();
    for (const auto& r : teleportPositions) {
        lj::GameObject* g = r.get();
        if (!g) continue;
        const lj::Vector3 d = g->transform().position() - from;
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        if (d2 < bestD) {
            bestD = d2;
            best = g;
        }
    }
    if (!best) return;
    t->transform().SetPositionAndRotation(best->transform().position(), best->transform().rotation());
    if (auto* body = t->GetComponent<lj::Rigidbody>()) {
        body->setVelocity({0.f, 0.f, 0.f});
        body->setAngularVelocity({0.f, 0.f, 0.f});
    }
}
