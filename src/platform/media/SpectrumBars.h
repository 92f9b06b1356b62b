#pragma once
// The spectrum visualiser: a row of bars that rise with the loudness of the frequency
// bands of what an audio source plays (an FFT of its output, bands spaced by octaves so
// that bass and treble both move). The bars fall back slowly, and lie flat in silence.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/ui/Ui.h"

#include <array>
#include <vector>

namespace lj {

class SpectrumBars : public Behaviour {
public:
    static constexpr int kFftSize = 1024;

    Ref<AudioSource> source;
    std::vector<Ref<RectTransform>> bars;
    float maxHeight = 120.f;
    float minHeight = 4.f;
    float fallPerSecond = 2.5f;  // of the whole height
    float gain = 4.f;            // a band at this fraction of full scale fills its bar

    // Builds `count` bars of `width` under a new widget of `size` at the bottom of `parent`.
    static SpectrumBars& Create(Transform* parent, int count, const Vector2& size, const Color& c);

    // The bars' present levels, 0..1.
    const std::vector<float>& levels() const { return levels_; }

protected:
    void Update() override;

private:
    std::vector<float> levels_;
    std::array<float, kFftSize / 2> spectrum_{};
};

}  // namespace lj
