/*
 * Builds a row of bar widgets and sets their heights each frame from the spectrum of an audio
 * source. Create() lays out the bars and leaves `source` for the caller to set; without a playing
 * source, Update() works on a zeroed spectrum and the bars sink. Levels persist between frames so
 * that the fall can be gradual.
 */
#include "platform/media/SpectrumBars.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

namespace lj {

SpectrumBars& SpectrumBars::Create(Transform* parent, int count, const Vector2& size, const Color& c) {
    GameObject& root = CreateWidget("Spectrum", parent);
    root.GetComponent<RectTransform>()->Anchor({0.5f, 0.f}, size);
    SpectrumBars& s = root.AddComponent<SpectrumBars>();
    s.maxHeight = size.y;
    count = std::clamp(count, 1, 128);
    const float step = size.x / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        GameObject& bar = CreateWidget("Bar", &root.transform());
        RectTransform& rt = *bar.GetComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0.f, 0.f};
        rt.pivot = {0.f, 0.f};
        // Each bar takes 72% of its step with 14% free on either side: 320 wide with 32 bars gives
        // steps of 10 and bars of 7.2, the first starting at 1.4.
        rt.sizeDelta = {step * 0.72f, s.minHeight};
        rt.anchoredPosition = {step * static_cast<float>(i) + step * 0.14f, 0.f};
        Image& img = bar.AddComponent<Image>();
        // Warmer towards the treble.
        const float t = static_cast<float>(i) / static_cast<float>(std::max(1, count - 1));
        img.color = Color(c.r + (1.f - c.r) * t * 0.4f, c.g * (1.f - 0.35f * t), c.b * (1.f - 0.6f * t), c.a);
        img.raycastTarget = false;
        s.bars.push_back(rt);
    }
    return s;
}

void SpectrumBars::Update() {
    const size_t n = bars.size();
    levels_.resize(n, 0.f);
    AudioSource* src = source.get();
    if (src && src->isPlaying()) src->GetSpectrumData(spectrum_);
    else spectrum_.fill(0.f);
    // Bands from about 40 Hz at 44.1 kHz up to the top, equal in octaves.
    const float lo = 1.f, hi = static_cast<float>(spectrum_.size());
    const float dt = Time::unscaledDeltaTime();
    for (size_t i = 0; i < n; ++i) {
        const float a = lo * std::pow(hi / lo, static_cast<float>(i) / static_cast<float>(n));
        const float b = lo * std::pow(hi / lo, static_cast<float>(i + 1) / static_cast<float>(n));
        // With 512 bins and 9 bars the bands are bins 1, 2-3, 4-7 and so on up to 256-511. With
        // more bars the low bands are narrower than a bin, so each takes at least one and
        // neighbours may share it.
        size_t from = static_cast<size_t>(a), to = std::max(from + 1, static_cast<size_t>(b));
        to = std::min(to, spectrum_.size());
        float peak = 0.f;
        for (size_t k = from; k < to; ++k) peak = std::max(peak, spectrum_[k]);
        // The square root lifts quiet bands: at gain 4, a peak of 0.25 gives 1, and 0.0625 gives
        // 0.5.
        const float want = std::clamp(std::sqrt(std::max(peak, 0.f) * gain), 0.f, 1.f);
        float& l = levels_[i];
        // Rises at once but falls at a limited rate; at 2.5 per second a full bar needs 0.4 s to
        // reach the bottom.
        l = want > l ? want : std::max(want, l - fallPerSecond * dt);
        if (RectTransform* rt = bars[i].get())
            rt->sizeDelta = Vector2(rt->sizeDelta.get().x, minHeight + (maxHeight - minHeight) * l);
    }
}

}  // namespace lj
