#pragma once
// The city bus's middle door: two leaves that open and shut with the kerb door. The front
// leaf, hinged at its front edge, turns as the kerb door does; the rear one, hinged at its
// rear edge, turns the other way, so the pair parts in the middle of the doorway.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

class PintuTengah : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> leader;    // the kerb door's leaf
    lj::Ref<lj::GameObject> depan;     // the front leaf
    lj::Ref<lj::GameObject> belakang;  // the rear leaf

    unsigned callbacks() const override { return kLateUpdate; }
    void Start() override;
    void LateUpdate() override;

private:
    lj::Quaternion leaderRest_, depanRest_, belakangRest_;
    bool ready_ = false;
};
