#pragma once
// Keeps a full-screen widget's top edge below the banner ad's strip: put it on a stretched
// container and everything anchored to the container's top moves down while a banner
// shows at the top, and back up when it goes.
#include "platform/core/Component.h"

namespace lj {

class BannerInset : public Behaviour {
public:
    // Canvas units the top edge is now held down by (0 without a banner).
    float inset() const { return inset_; }

    unsigned callbacks() const override { return kUpdate | kLateUpdate; }
    void Update() override { apply(); }
    // Again after the frame's other work, so a banner shown this frame is made room for
    // before anything is drawn.
    void LateUpdate() override { apply(); }

private:
    void apply();
    float inset_ = 0.f;
};

}  // namespace lj
