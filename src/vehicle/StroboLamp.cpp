#include "vehicle/StroboLamp.h"

#include "platform/core/Random.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

bool StroboLamp::PassColor(int pass, lj::Color& out) {
    static const lj::Color colours[] = {{0.f, 1.f, 0.f, 1.f}, {1.f, 0.f, 0.f, 1.f}, {0.f, 0.f, 1.f, 1.f},
                                        {1.f, 0.92156863f, 0.015686275f, 1.f}, {0.f, 1.f, 1.f, 1.f},
                                        {1.f, 0.f, 1.f, 1.f}};
    if (pass < 0 || pass >= 6) return false;
    out = colours[pass];
    return true;
}

void StroboLamp::OnEnable() {
    if (Animations.empty()) return;
    lj::Renderer* r = gameObject().GetComponent<lj::Renderer>();
    mat = r ? r->material() : nullptr;
    if (!mat) return;
    lastText = mat->GetTexture("_EmissionMap");
    animID = -1;
    NextAnimation();
}

void StroboLamp::OnDisable() { playing_.stop(); }

void StroboLamp::NextAnimation() {
    if (Animations.empty()) return;
    ++animID;
    if (animID < 0 || animID >= static_cast<int>(Animations.size())) animID = 0;
    anim = Animations[static_cast<size_t>(animID)];
    // A missing atlas or a frame rate of nothing ends the cycle here.
    if (anim.AnimTexture && anim.FPS > 0.f) playing_ = startRoutine(Play(anim));
}

lj::Routine StroboLamp::Play(TAnimation a) {
    // An atlas of no tiles is one tile: a zero tile count would divide by nothing.
    const int xt = std::max(1, a.XTiles), yt = std::max(1, a.YTiles);
    const float stepX = 1.f / static_cast<float>(xt), stepY = 1.f / static_cast<float>(yt);
    float u = 0.f, v = 1.f - stepY;
    bool forward = true;
    if (lastText != a.AnimTexture) mat->SetTexture("_EmissionMap", a.AnimTexture);
    lastText = a.AnimTexture;
    for (int pass = 0; pass < a.PlayCount; ++pass) {
        if (lj::Color c; PassColor(pass, c)) mat->SetColor("_EmissionColor", c);
        for (int y = 0; y < yt; ++y)
            for (int x = 0; x < xt; ++x) {
                const float fx = static_cast<float>(x), fy = static_cast<float>(y);
                switch (a.FramesOrder) {
                case TOrder::Order:
                    u = stepX * fx;
                    v = 1.f - stepY - stepY * fy;
                    break;
                case TOrder::PingPong:
                    u = forward ? stepX * fx : 1.f - stepX - stepX * fx;
                    v = forward ? 1.f - stepY - stepY * fy : stepY * fy;
                    break;
                case TOrder::Random:
                    // Drifts without reset; the atlas repeats beyond 0..1.
                    u += stepX * static_cast<float>(xt > 1 ? lj::Random::Range(0, xt - 1) : 0);
                    v += stepY * static_cast<float>(yt > 1 ? lj::Random::Range(0, yt - 1) : 0);
                    // The same tile one whole atlas on: keeps the offsets small over hours.
                    u -= std::floor(u);
                    v -= std::floor(v);
                    break;
                }
                mat->SetVector("_EmissionMapScaleOffset", lj::Vector4(stepX, stepY, u, v));
                co_await lj::WaitSeconds{1.f / a.FPS};
            }
        if (a.FramesOrder == TOrder::PingPong) forward = !forward;
    }
    NextAnimation();
}
