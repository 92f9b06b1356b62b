#pragma once
// A strobe that shows sequences of whole textures as its material's main texture, lit by
// a strong emission while a sequence runs, choosing the next sequence in order, back and
// forth, or at random. Works on its renderer's own material instance.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/render/Material.h"

#include <memory>
#include <vector>

class StroboBus : public lj::Behaviour {
public:
    enum class TOrder { Order = 0, PingPong = 1, Random = 2 };
    struct TAnimation {
        std::vector<std::shared_ptr<lj::Texture>> frames;  // at least one
        float frameDuration = 0.1f;
    };

    std::vector<TAnimation> Animations;
    TOrder animationOrder = TOrder::Order;
    int animID = 0;
    std::shared_ptr<lj::Material> mat;
    bool pong = false;

    // The next animation's index from animID among n (n > 0); flips pong at the ends of a
    // ping-pong walk.
    int NextIndex(int n);

    unsigned callbacks() const override { return 0; }
    void Start() override;

private:
    lj::Routine Run();
};
