#pragma once
// Switches on the one of six vehicles placed (inactive) in the scene that the player
// selected ("CarID" 0 to 5). Any other value switches on none.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class PlayerManager : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> Player1;
    lj::Ref<lj::GameObject> Player2;
    lj::Ref<lj::GameObject> Player3;
    lj::Ref<lj::GameObject> Player4;
    lj::Ref<lj::GameObject> Player5;
    lj::Ref<lj::GameObject> Player6;

    void Awake() override;
};
