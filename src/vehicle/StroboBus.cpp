#include "vehicle/StroboBus.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Renderer.h"

int StroboBus::NextIndex(int n) {
    if (n <= 0) return 0;
    // A stored index beyond the list (the list shrank) walks on from its start.
    const int from = animID >= 0 && animID < n ? animID : 0;
    switch (animationOrder) {
    case TOrder::Order:
        return (from + 1) % n;
    case TOrder::PingPong: {
        const int next = (from + (pong ? n - 1 : 1)) % n;
        if (next == 0 || next == n - 1) pong = !pong;
        return next;
    }
    case TOrder::Random:
        return lj::Random::Range(0, n);
    }
    return 0;
}

void StroboBus::Start() {
    lj::Renderer* r = gameObject().GetComponent<lj::Renderer>();
    mat = r ? r->material() : nullptr;
    startRoutine(Run());
}

lj::Routine StroboBus::Run() {
    if (Animations.empty()) {
        lj::Debug::LogError("No animations set for the strobo lamp.");
        co_return;
    }
    bool warned = false;
    while (!Animations.empty()) {
        const size_t id = static_cast<size_t>(animID = NextIndex(static_cast<int>(Animations.size())));
        if (Animations[id].frames.empty() || !(Animations[id].frameDuration > 0.f)) {
            // Nothing to show or no time to show it: without a wait the walk would spin
            // inside one frame for ever. Skip it, a frame at a time.
            if (!warned) lj::Debug::LogWarning("StroboBus: an animation without frames or duration is skipped");
            warned = true;
            co_await lj::NextFrame{};
            continue;
        }
        if (lj::Material* m = mat.get()) m->setMainTexture(Animations[id].frames.front());
        // Read by index after every wait: the list is the scene's and may change meanwhile.
        for (size_t i = 0; id < Animations.size() && i < Animations[id].frames.size(); ++i) {
            if (lj::Material* m = mat.get()) {
                m->setMainTexture(Animations[id].frames[i]);
                m->SetColor("_EmissionColor", lj::Color(2.f, 2.f, 2.f, 2.f));
            }
            co_await lj::WaitSeconds{Animations[id].frameDuration};
        }
        if (lj::Material* m = mat.get()) m->SetColor("_EmissionColor", lj::Color(0.f, 0.f, 0.f, 1.f));
    }
}
