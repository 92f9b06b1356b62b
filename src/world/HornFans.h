#pragma once
// A child or grown-up at the roadside who loves the buses' musical horn. When the player's
// bus sounds it near by, they cheer: the telolet makes them jump and wave both arms, the
// plain horn gets a wave. Some hold up a sign asking for it while the bus comes close.
// Each reacts at most once per `cooldown`; the motion is a few transforms moved in place.
#include "platform/core/Core.h"

namespace lj {

class SorakTelolet : public Behaviour {
public:
    Ref<GameObject> body;      // jumps
    Ref<GameObject> armLeft;   // pivots at the shoulder, wave about local Z
    Ref<GameObject> armRight;
    Ref<GameObject> sign;      // raised while the bus is near (optional)
    float hearRange = 45.f;    // metres from the horn
    float signRange = 90.f;    // metres from the bus at which the sign goes up
    float cheerSeconds = 3.f;  // a telolet's cheer; a plain horn's wave is half that
    float cooldown = 5.f;
    bool cheering = false;
    bool forTelolet = false;   // the cheer is for the musical horn

    // Starts a cheer now (as a horn heard would), if the cooldown allows.
    bool Cheer(bool telolet);

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

private:
    void pose(float t);
    unsigned seen_ = 0;
    float left_ = 0.f, since_ = 1e9f, phase_ = 0.f, signUp_ = 0.f;
    float bodyY_ = 0.f, signY_ = 0.f;
    Ref<GameObject> player_;
};

}  // namespace lj
