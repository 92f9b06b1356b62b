// The road's sounds: each audible and of a sensible length, the loops without a seam, the
// horn's plain pair of notes, and the telolet's tune in order, also after a trip through a
// WAV file and the real decoder. With LJ_RECORDINGS set to a folder, the tune's WAV is
// also written there (docs/telolet.wav is made so).
#include "content/audio/RoadsideSounds.h"
#include "support/AudioListen.h"
#include "support/Support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <numbers>

using namespace lj;
using namespace lj::content;
using namespace lj::test;

namespace {

double magnitudeAt(const std::vector<float>& x, double hz, int rate) {
    const double w = 2.0 * std::numbers::pi * hz / rate;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        re += x[i] * std::cos(w * static_cast<double>(i));
        im -= x[i] * std::sin(w * static_cast<double>(i));
    }
    return std::sqrt(re * re + im * im) / static_cast<double>(x.size());
}

// The lowest of `candidates` (sorted) sounding at half the strength of the strongest or
// more: a chord's root, since its third and fifth lie above it.
double rootOf(const std::vector<float>& x, int rate, const std::vector<double>& candidates) {
    std::vector<double> mag;
    for (double f : candidates) mag.push_back(magnitudeAt(x, f, rate));
    const double top = *std::max_element(mag.begin(), mag.end());
    for (size_t i = 0; i < candidates.size(); ++i)
        if (mag[i] >= 0.5 * top) return candidates[i];
    return 0.0;
}

TEST(RoadsideSounds, EverySoundIsAudibleOfItsLengthAndTheLoopsHaveNoSeam) {
    struct Expect {
        const char* name;
        double minSeconds, maxSeconds;
        bool loops;
    } expected[] = {{"horn_loop", 0.5, 2.0, true},        {"telolet", 2.0, 4.0, false},  {"kota_pasar", 3.0, 10.0, true},
                    {"kota_stasiun", 2.0, 6.0, false},    {"kota_lalulintas", 3.0, 10.0, true},
                    {"kota_laut", 4.0, 12.0, true},       {"radio_mobil", 2.0, 8.0, true}, {"burung", 2.0, 8.0, true},
                    {"jangkrik", 1.0, 5.0, true},         {"ezlink_bip", 0.1, 0.5, false}};
    ASSERT_EQ(RoadsideSounds::names().size(), std::size(expected));
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        const SynthSound s = RoadsideSounds::make(e.name);
        ASSERT_EQ(s.name, e.name);
        EXPECT_EQ(s.loops, e.loops);
        EXPECT_GE(s.seconds(), e.minSeconds);
        EXPECT_LE(s.seconds(), e.maxSeconds);
        ASSERT_TRUE(std::all_of(s.samples.begin(), s.samples.end(), [](float v) { return std::isfinite(v); }));
        EXPECT_LE(peak(s.samples), 1.f);
        EXPECT_GT(rms(s.samples), 0.03);
        if (e.loops) {
            // The step across the seam is no bigger than the biggest steps near it.
            const auto& x = s.samples;
            float around = 0.f;
            for (size_t i = 1; i < 400; ++i)
                around = std::max({around, std::fabs(x[i] - x[i - 1]), std::fabs(x[x.size() - i] - x[x.size() - i - 1])});
            EXPECT_LE(std::fabs(x.front() - x.back()), around);
        } else {
            EXPECT_LT(std::fabs(s.samples.back()), 1e-3f);
        }
    }
    EXPECT_TRUE(RoadsideSounds::make("tidak_ada").samples.empty());
}

TEST(RoadsideSounds, TheTeloletPlaysItsTuneInOrderThroughAWavFile) {
    const std::vector<double>& notes = RoadsideSounds::teloletNotes();
    ASSERT_GE(notes.size(), 5u);
    std::vector<double> distinct(notes);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GE(distinct.size(), 3u);  // a tune, not one note

    TempDir dir;
    const std::string path = (dir.path() / "telolet.wav").string();
    ASSERT_TRUE(RoadsideSounds::get("telolet")->SaveWav(path));
    if (const char* out = std::getenv("LJ_RECORDINGS"); out && *out) {
        EXPECT_TRUE(RoadsideSounds::get("telolet")->SaveWav((std::filesystem::path(out) / "telolet.wav").string()));
    }
    auto back = AudioClip::Load(path);
    ASSERT_TRUE(back);
    const std::vector<float>& x = back->data();
    const int rate = back->frequency();
    // Each note's middle: the lowest of the tune's notes sounding there is that note.
    const double starts[] = {0.0, 0.24, 0.48, 0.90, 1.08, 1.26, 1.44, 1.76};
    const double lens[] = {0.20, 0.20, 0.34, 0.16, 0.16, 0.16, 0.24, 0.90};
    ASSERT_EQ(std::size(starts), notes.size());
    for (size_t k = 0; k < notes.size(); ++k) {
        SCOPED_TRACE(k);
        const size_t a = static_cast<size_t>((starts[k] + lens[k] * 0.3) * rate);
        const size_t b = static_cast<size_t>((starts[k] + lens[k] * 0.7) * rate);
        ASSERT_LT(b, x.size());
        const std::vector<float> part(x.begin() + static_cast<long>(a), x.begin() + static_cast<long>(b));
        EXPECT_EQ(rootOf(part, rate, distinct), notes[k]);
    }
    // The plain horn is its pair of notes, 400 and 500 Hz.
    const auto& horn = RoadsideSounds::make("horn_loop").samples;
    const std::vector<float> part(horn.begin(), horn.begin() + 8820);
    EXPECT_GT(magnitudeAt(part, 400.0, SoundSynth::kRate), 5.0 * magnitudeAt(part, 450.0, SoundSynth::kRate));
    EXPECT_GT(magnitudeAt(part, 500.0, SoundSynth::kRate), 5.0 * magnitudeAt(part, 450.0, SoundSynth::kRate));
}

}  // namespace
