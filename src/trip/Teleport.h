#pragma once
// The teleport on its own, for scenes without the trip controller: the points under the
// object tagged "Teleport", taken once on the first frame, and the paid move to the
// nearest of them. The rewarded forms do nothing here.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <string_view>
#include <vector>

// Shared with the trip controller's teleports.
namespace teleport {
// The point nearest `target` (squared distance; a tie keeps the one listed first) written
// into `closest`; points gone with their chunk are skipped. Without a target, `closest`
// stays as it was.
lj::GameObject* Closest(const lj::GameObject* target, const std::vector<lj::Ref<lj::GameObject>>& points,
                        lj::Ref<lj::GameObject>& closest);
// Puts the vehicle on the point, at rest.
void MoveTo(lj::GameObject& vehicle, const lj::GameObject& point);
}  // namespace teleport

class Teleport : public lj::Behaviour {
public:
    static constexpr int kPrice = 200;

    lj::Ref<lj::GameObject> Shop;            // shown when the balance is too low
    lj::Ref<lj::GameObject> target;          // the vehicle
    lj::Ref<lj::GameObject> TeleportParent;
    bool rewarded = false;
    bool reload = false;
    std::vector<lj::Ref<lj::GameObject>> teleportPositions;
    lj::Ref<lj::GameObject> closestPosition;

    void teleportPlayerPay();
    void teleportPlayer() {}
    void onRewardedVideoEvent(std::string_view, std::string_view) {}
    lj::GameObject* GetClosestTeleportPosition();

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

private:
    void moveToClosest();
};
