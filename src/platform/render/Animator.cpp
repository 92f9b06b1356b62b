#include "platform/render/Animator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lj {

// ------------------------------------------------------------------ curves and clips

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0.f;
    if (!std::isfinite(t) || t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float span = b.time - a.time;
    if (span <= 0.f) return b.value;
    float u = (t - a.time) / span;
    if (mode == Mode::Step) return a.value;
    if (mode == Mode::Smooth) u = u * u * (3.f - 2.f * u);
    return a.value + (b.value - a.value) * u;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    AnimationCurve c;
    c.mode = Mode::Linear;
    c.keys = {{t0, v0}, {t1, v1}};
    return c;
}
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    AnimationCurve c;
    c.keys = {{t0, v0}, {t1, v1}};
    return c;
}
AnimationCurve AnimationCurve::Constant(float v) {
    AnimationCurve c;
    c.mode = Mode::Step;
    c.keys = {{0.f, v}};
    return c;
}

void AnimationClip::SetCurve(std::string path, AnimProperty property, AnimationCurve curve) {
    std::sort(curve.keys.begin(), curve.keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    for (Binding& b : bindings)
        if (b.path == path && b.property == property) {
            b.curve = std::move(curve);
            return;
        }
    bindings.push_back({std::move(path), property, std::move(curve)});
}

float AnimationClip::length() const {
    if (lengthOverride > 0.f) return lengthOverride;
    float l = 0.f;
    for (const Binding& b : bindings) l = std::max(l, b.curve.length());
    return l;
}

std::shared_ptr<AnimationClip> AnimationClip::Swing(std::string n, std::string path, AnimProperty p, float from, float to,
                                                    float period) {
    auto c = std::make_shared<AnimationClip>(std::move(n));
    c->loop = true;
    period = std::max(period, 1e-3f);
    AnimationCurve k;
    k.keys = {{0.f, from}, {period * 0.5f, to}, {period, from}};
    c->SetCurve(std::move(path), p, k);
    return c;
}

std::shared_ptr<AnimationClip> AnimationClip::Move(std::string n, std::string path, AnimProperty p, float from, float to,
                                                   float seconds) {
    auto c = std::make_shared<AnimationClip>(std::move(n));
    c->SetCurve(std::move(path), p, AnimationCurve::EaseInOut(0.f, from, std::max(seconds, 1e-3f), to));
    return c;
}

std::shared_ptr<AnimationClip> AnimationClip::Hold(std::string n, std::string path, AnimProperty p, float value) {
    auto c = std::make_shared<AnimationClip>(std::move(n));
    c->loop = true;
    c->lengthOverride = 1.f;
    c->SetCurve(std::move(path), p, AnimationCurve::Constant(value));
    return c;
}

AnimatorState& AnimatorController::AddState(std::string stateName, std::shared_ptr<AnimationClip> clip) {
    AnimatorState s;
    s.name = std::move(stateName);
    s.clip = std::move(clip);
    states.push_back(std::move(s));
    return states.back();
}

const AnimatorState* AnimatorController::find(std::string_view n) const {
    for (const AnimatorState& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

// ------------------------------------------------------------------ the animator

namespace {
float clipLength(const AnimatorState* s) { return s && s->clip ? s->clip->length() : 0.f; }
bool clipLoops(const AnimatorState* s) { return s && s->clip && s->clip->loop; }
}  // namespace

const AnimatorState* Animator::state(std::string_view n) const {
    return runtimeAnimatorController ? runtimeAnimatorController->find(n) : nullptr;
}

bool Animator::HasState(std::string_view n) const { return state(n) != nullptr; }

void Animator::enter(Playing& p, const AnimatorState* s, float normalized) {
    p.name = s->name;
    p.state = s;
    float len = clipLength(s);
    float n = std::isfinite(normalized) ? normalized : 0.f;
    p.time = n * len;
}

void Animator::Start() {
    // A controller given after creation starts in its default state on the first frame.
    if (current_.state || !runtimeAnimatorController || runtimeAnimatorController->states.empty()) return;
    const AnimatorState* s = state(runtimeAnimatorController->defaultState);
    if (!s) s = &runtimeAnimatorController->states.front();
    enter(current_, s, 0.f);
    boundController_ = runtimeAnimatorController;
}

void Animator::Play(std::string_view n, int, float normalizedTime) {
    const AnimatorState* s = state(n);
    if (!s) {
        Debug::LogWarning("Animator on '{}': no state named '{}'", gameObject().name(), n);
        return;
    }
    boundController_ = runtimeAnimatorController;
    bool same = current_.state && current_.name == s->name && !transitioning_;
    transitioning_ = false;
    if (same && !std::isfinite(normalizedTime)) return;
    enter(current_, s, normalizedTime);
}

void Animator::CrossFade(std::string_view n, float d, int layer, float offset) {
    float len = clipLength(state(current_.name));
    CrossFadeInFixedTime(n, std::max(0.f, std::isfinite(d) ? d : 0.f) * len, layer, offset);
}

void Animator::CrossFadeInFixedTime(std::string_view n, float seconds, int, float offset) {
    const AnimatorState* s = state(n);
    if (!s) {
        Debug::LogWarning("Animator on '{}': no state named '{}'", gameObject().name(), n);
        return;
    }
    boundController_ = runtimeAnimatorController;
    current_.state = state(current_.name);
    if (!current_.state || !(seconds > 0.f)) {
        transitioning_ = false;
        enter(current_, s, offset);
        return;
    }
    if (transitioning_ && next_.name == s->name && !std::isfinite(offset)) return;
    if (current_.name == s->name && !transitioning_ && !std::isfinite(offset)) return;
    enter(next_, s, offset);
    transitioning_ = true;
    fadeTime_ = 0.f;
    fadeDuration_ = seconds;
}

float Animator::wrapped(const Playing& p) {
    float len = clipLength(p.state);
    if (len <= 0.f) return 0.f;
    if (clipLoops(p.state)) {
        float t = std::fmod(p.time, len);
        return t < 0.f ? t + len : t;
    }
    return Mathf::Clamp(p.time, 0.f, len);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    AnimatorStateInfo i;
    i.name = current_.name;
    const AnimatorState* s = state(current_.name);
    i.length = clipLength(s);
    i.loop = clipLoops(s);
    i.normalizedTime = i.length > 0.f ? current_.time / i.length : 0.f;
    return i;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int) const {
    AnimatorStateInfo i;
    if (!transitioning_) return i;
    i.name = next_.name;
    const AnimatorState* s = state(next_.name);
    i.length = clipLength(s);
    i.loop = clipLoops(s);
    i.normalizedTime = i.length > 0.f ? next_.time / i.length : 0.f;
    return i;
}

bool Animator::IsInTransition(int) const { return transitioning_; }

void Animator::Update() { Advance(Time::deltaTime()); }

void Animator::Advance(float seconds) {
    if (runtimeAnimatorController != boundController_) {
        // A new controller: start over in its default state.
        boundController_ = runtimeAnimatorController;
        current_ = Playing{};
        transitioning_ = false;
        targets_.clear();
        Start();
    }
    // States are looked up again each step: the controller may have grown since.
    current_.state = state(current_.name);
    next_.state = transitioning_ ? state(next_.name) : nullptr;
    if (transitioning_ && !next_.state) transitioning_ = false;
    if (!current_.state) return;
    float dt = std::isfinite(seconds) ? seconds * speed : 0.f;
    Ref<GameObject> self(&gameObject());
    std::vector<std::string> calls;

    auto advance = [&](Playing& p, bool events) {
        float len = clipLength(p.state);
        float t0 = p.time;
        float t1 = t0 + dt * p.state->speed;
        if (!clipLoops(p.state)) t1 = Mathf::Clamp(t1, 0.f, std::max(len, 0.f));
        p.time = t1;
        if (!events || !p.state->clip || t1 <= t0) return;
        for (const AnimationEvent& e : p.state->clip->events) {
            if (clipLoops(p.state) && len > 0.f) {
                // Every repetition of the event's time inside (t0, t1].
                float k = std::floor((t0 - e.time) / len) + 1.f;
                for (float t = e.time + k * len; t <= t1 && calls.size() < 64; t += len)
                    if (t > t0) calls.push_back(e.functionName);
            } else if (e.time > t0 && e.time <= t1) {
                calls.push_back(e.functionName);
            } else if (t0 == 0.f && e.time == 0.f) {
                calls.push_back(e.functionName);
            }
        }
    };

    advance(current_, !transitioning_);
    if (transitioning_) {
        advance(next_, true);
        fadeTime_ += std::fabs(dt);
        if (fadeTime_ >= fadeDuration_) {
            current_ = next_;
            transitioning_ = false;
        }
    }
    // A finished state that names a next one hands over by itself.
    if (!transitioning_ && !current_.state->next.empty()) {
        float len = clipLength(current_.state);
        float n = len > 0.f ? current_.time / len : 1.f;
        if (n >= current_.state->exitTime) CrossFade(current_.state->next, current_.state->transitionDuration);
    }
    writePose();
    for (const std::string& c : calls) {
        GameObject* g = self.get();
        if (!g || g->destroyed()) break;
        g->SendMessage(c);
    }
}

int Animator::target(const std::string& path) {
    for (size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].path == path) return targets_[i].object ? static_cast<int>(i) : -1;
    Target t;
    t.path = path;
    Transform* tr = path.empty() ? &transform() : transform().Find(path);
    if (tr) {
        t.object = &tr->gameObject();
        t.restPosition = tr->localPosition();
        t.restEuler = tr->localEulerAngles();
        t.restScale = tr->localScale();
    } else {
        Debug::LogWarning("Animator on '{}': no child at '{}'", gameObject().name(), path);
    }
    targets_.push_back(t);
    return targets_.back().object ? static_cast<int>(targets_.size() - 1) : -1;
}

float Animator::sample(const Playing& p, const AnimationClip::Binding& b) { return b.curve.Evaluate(wrapped(p)); }

void Animator::writePose() {
    std::vector<Channels>& out = scratch_;
    out.clear();
    auto slot = [&](int t) -> Channels& {
        for (Channels& c : out)
            if (c.target == t) return c;
        out.push_back({t, {}, 0});
        return out.back();
    };
    float w = transitioning_ && fadeDuration_ > 0.f ? Mathf::Clamp01(fadeTime_ / fadeDuration_) : 1.f;
    auto gather = [&](const Playing& p, bool isNext) {
        if (!p.state || !p.state->clip) return;
        for (const AnimationClip::Binding& b : p.state->clip->bindings) {
            int t = target(b.path);
            if (t < 0) continue;
            Channels& c = slot(t);
            unsigned bit = 1u << static_cast<unsigned>(b.property);
            size_t i = static_cast<size_t>(b.property);
            float v = sample(p, b);
            if (isNext && (c.mask & bit)) c.v[i] = c.v[i] + (v - c.v[i]) * w;
            else c.v[i] = v;
            c.mask |= bit;
        }
    };
    gather(current_, false);
    if (transitioning_) gather(next_, true);
    for (Channels& c : out) {
        const Target& tg = targets_[static_cast<size_t>(c.target)];
        GameObject* g = tg.object.get();
        if (!g) continue;
        Transform& tr = g->transform();
        if (c.mask & 0x7u) {
            Vector3 p = tr.localPosition();
            for (int k = 0; k < 3; ++k)
                if (c.mask & (1u << k)) p[k] = c.v[k];
            tr.setLocalPosition(p);
        }
        if (c.mask & 0x38u) {
            Vector3 e = tg.restEuler;
            for (int k = 0; k < 3; ++k)
                if (c.mask & (1u << (k + 3))) e[k] = c.v[k + 3];
            tr.setLocalRotation(Quaternion::Euler(e));
        }
        if (c.mask & 0x1C0u) {
            Vector3 s = tr.localScale();
            for (int k = 0; k < 3; ++k)
                if (c.mask & (1u << (k + 6))) s[k] = c.v[k + 6];
            tr.setLocalScale(s);
        }
    }
}

}  // namespace lj
