// The synthesised sound library: every sound is there, audible, of its length; loops
// have no seam; the engine's note follows its pitch; the cache is made once and remade
// when it is damaged or of another version.
#include "content/audio/SoundSynth.h"
#include "content/audio/Sounds.h"
#include "support/AudioListen.h"

#include <fstream>

using namespace lj;
using namespace lj::content;
using namespace lj::test;
namespace fs = std::filesystem;

namespace {

// Magnitude of one frequency in a signal (a single DFT bin at any frequency).
double magnitudeAt(const std::vector<float>& x, double hz, int rate) {
    // A phasor turned each sample instead of trigonometry per sample.
    const double w = 2.0 * std::numbers::pi * hz / rate;
    // (cr, ci) is the turn of one sample, e^(-iw), and (pr, pi) is the running product, starting
    // at angle 0 for the first sample. One complex multiplication a sample replaces a cosine and a
    // sine, which matters because strongestHz runs this whole loop for each frequency it tries.
    const double cr = std::cos(w), ci = -std::sin(w);
    double pr = 1.0, pi = 0.0, re = 0.0, im = 0.0;
    for (float v : x) {
        re += v * pr;
        im += v * pi;
        // The new real part waits in nr because the next line still needs the old pr.
        const double nr = pr * cr - pi * ci;
        pi = pr * ci + pi * cr;
        pr = nr;
    }
    // Dividing by the length makes signals of different lengths comparable: a steady sine of
    // amplitude 0.8 gives about 0.4 at its own frequency. The signal must not be empty.
    return std::sqrt(re * re + im * im) / static_cast<double>(x.size());
}

// The strongest frequency between lo and hi, searched in steps of `step` Hz.
double strongestHz(const std::vector<float>& x, int rate, double lo, double hi, double step) {
    // Magnitudes are never negative, so starting at -1 lets the first frequency win even in
    // silence. The strict comparison below keeps the lower frequency on a tie.
    double best = lo, bestMag = -1.0;
    // Each step is a full pass over the signal: 15 to 1000 Hz in steps of 0.5 means 1971 passes,
    // so widen the range or refine the step with care.
    for (double f = lo; f <= hi; f += step) {
        double m = magnitudeAt(x, f, rate);
        if (m > bestMag) {
            bestMag = m;
            best = f;
        }
    }
    return best;
}

struct Expect {
    const char* name;
    double minSeconds, maxSeconds;
    bool loops;
};

// Shared by the two tests below. A sound added to SoundSynth::names() needs a row here, or the
// count check in the first test stops it.
const Expect kExpected[] = {
    {"engine_diesel", 0.3, 1.0, true},   {"engine_petrol", 0.3, 1.0, true},   {"tyre_skid", 0.5, 2.0, true},
    {"impact_soft", 0.2, 0.8, false},    {"impact_hard", 0.4, 1.5, false},    {"brake_hiss", 0.4, 1.5, false},
    {"dashboard_click", 0.03, 0.15, false}, {"menu_click", 0.03, 0.15, false}, {"menu_refuse", 0.1, 0.5, false},
    {"indicator_tick", 0.02, 0.1, false}, {"indicator_tock", 0.02, 0.1, false}, {"rain_loop", 1.0, 4.0, true},
    {"crossing_bell", 0.5, 2.0, true},   {"ferry_horn", 2.0, 5.0, false},     {"coin", 0.2, 1.0, false},
    {"wiper_loop", 0.5, 2.0, true},      {"sea_splash", 1.5, 3.0, false},
};

TEST(SoundSynth, EverySoundIsAudibleInRangeAndOfItsLength) {
    ASSERT_EQ(SoundSynth::names().size(), std::size(kExpected));
    for (const Expect& e : kExpected) {
        SCOPED_TRACE(e.name);
        SynthSound s = SoundSynth::make(e.name);
        ASSERT_EQ(s.name, e.name);
        EXPECT_EQ(s.rate, SoundSynth::kRate);
        EXPECT_EQ(s.loops, e.loops);
        EXPECT_GE(s.seconds(), e.minSeconds);
        EXPECT_LE(s.seconds(), e.maxSeconds);
        bool finite = std::all_of(s.samples.begin(), s.samples.end(), [](float v) { return std::isfinite(v); });
        // Fatal, because comparisons with NaN are false and the level checks below would say
        // nothing useful.
        ASSERT_TRUE(finite);
        EXPECT_LE(peak(s.samples), 1.f);
        EXPECT_GT(peak(s.samples), 0.5f);
        // The peak alone could come from a single spike; the RMS asks for energy over the whole
        // length.
        EXPECT_GT(rms(s.samples), 0.03);
        // One-shots begin and end on silence; nothing is left hanging at full level.
        if (!e.loops) {
            EXPECT_LT(std::fabs(s.samples.back()), 1e-3f);
        }
    }
    EXPECT_TRUE(SoundSynth::make("no_such_sound").samples.empty());
}

TEST(SoundSynth, LoopsJoinWithoutAClick) {
    for (const Expect& e : kExpected) {
        if (!e.loops) continue;
        SCOPED_TRACE(e.name);
        const auto x = SoundSynth::make(e.name).samples;
        // The step across the seam is no bigger than the steps around it: not a jump.
        const size_t near = static_cast<size_t>(0.01 * SoundSynth::kRate);
        float around = 0.f;
        // Each turn takes one step from the head and one from the tail. At i = 1 these are x[0] to
        // x[1] and the last two samples, so the seam's own step is never part of the limit it is
        // held to.
        for (size_t i = 1; i < near; ++i)
            around = std::max({around, std::fabs(x[i] - x[i - 1]), std::fabs(x[x.size() - i] - x[x.size() - i - 1])});
        const float seam = std::fabs(x.front() - x.back());
        EXPECT_LE(seam, around);
        // Nor does the level change across it.
        const size_t w = static_cast<size_t>(0.02 * SoundSynth::kRate);
        std::vector<float> tail(x.end() - static_cast<long>(w), x.end()), head(x.begin(), x.begin() + static_cast<long>(w));
        // The last 20 ms may have between half and one and a half times the level of the first 20
        // ms.
        EXPECT_NEAR(rms(tail) / rms(head), 1.0, 0.5);
    }
}

TEST(SoundSynth, SameVersionMakesTheSameSamples) {
    for (const std::string& n : SoundSynth::names()) {
        SCOPED_TRACE(n);
        // Exact equality of floats: any random state carried from one call to the next would fail
        // here.
        EXPECT_EQ(SoundSynth::make(n).samples, SoundSynth::make(n).samples);
    }
}

TEST(SoundSynth, EngineNoteIsTheFiringFrequency) {
    struct {
        const char* name;
        double firing;
    } engines[] = {{"engine_diesel", SoundSynth::kDieselFiringHz}, {"engine_petrol", SoundSynth::kPetrolFiringHz}};
    for (auto& e : engines) {
        SCOPED_TRACE(e.name);
        const auto x = SoundSynth::make(e.name).samples;
        // The search goes up to 1000 Hz, so an overtone louder than the firing note fails as well
        // as a detuned one. The tolerance is two search steps.
        EXPECT_NEAR(strongestHz(x, SoundSynth::kRate, 15.0, 1000.0, 0.5), e.firing, 1.0);
    }
}

class EngineThroughSpeakers : public LoopbackTest {};

TEST_F(EngineThroughSpeakers, EngineNoteFollowsThePitch) {
    auto clip = Sounds::get("engine_diesel");
    ASSERT_TRUE(clip);
    auto& s = GameObject::Create("Bus").AddComponent<AudioSource>();
    s.clip = clip;
    s.loop = true;
    for (float pitch : {0.5f, 1.0f, 1.7f, 2.5f}) {
        SCOPED_TRACE(pitch);
        s.pitch = pitch;
        s.Play();
        // The first 50 ms are dropped so that the change from the previous pitch is not measured,
        // which leaves 0.7 s.
        Stereo out = listen(0.75).slice(0.05, 0.75);
        const double expect = SoundSynth::kDieselFiringHz * pitch;
        // The allowance grows with the note: at 60 Hz it is 1.6 Hz.
        EXPECT_NEAR(strongestHz(out.left, kRate, 15.0, 1000.0, 0.5), expect, 1.0 + 0.01 * expect);
        EXPECT_GT(rms(out.left), 0.05);
    }
}

// Sounds keeps its clips in static state that outlives a test, so it is cleared on both sides of
// each one, and each test gets a data folder that is removed afterwards.
class SoundsCache : public ::testing::Test {
protected:
    fs::path data = tempDir("sounds");
    void SetUp() override { Sounds::clear(); }
    void TearDown() override {
        Sounds::clear();
        fs::remove_all(data);
    }
};

TEST_F(SoundsCache, FirstStartWritesTheCacheAndLaterStartsReadIt) {
    {
        LogCapture log;
        Sounds::init(data);
        EXPECT_TRUE(log.contains("made " + std::to_string(SoundSynth::names().size()) + " sounds"));
    }
    const fs::path dir = Sounds::cacheDir(data);
    EXPECT_EQ(dir, data / "cache" / "sounds" / ("v" + std::to_string(SoundSynth::kVersion)));
    for (const std::string& n : Sounds::names()) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(fs::is_regular_file(dir / (n + ".wav")));
        auto clip = Sounds::get(n);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_NEAR(clip->length(), SoundSynth::make(n).seconds(), 1e-4);
    }
    const auto stamp = fs::last_write_time(dir / "ferry_horn.wav");
    // Forgetting the clips in memory makes the next init behave like a new start that finds only
    // the files.
    Sounds::clear();
    LogCapture log;
    Sounds::init(data);
    EXPECT_FALSE(log.contains("made"));
    EXPECT_EQ(log.count(LogLevel::Warning) + log.count(LogLevel::Error), 0);
    EXPECT_EQ(fs::last_write_time(dir / "ferry_horn.wav"), stamp);
    // Read back from 16-bit files, the samples are the synthesiser's.
    auto fromCache = Sounds::get("crossing_bell");
    auto made = SoundSynth::make("crossing_bell").samples;
    ASSERT_EQ(fromCache->data().size(), made.size());
    // Every 97th sample is enough here. The tolerance of 1e-4 is a little over three 16-bit steps
    // of 1/32768.
    for (size_t i = 0; i < made.size(); i += 97) ASSERT_NEAR(fromCache->data()[i], made[i], 1e-4);
}

TEST_F(SoundsCache, DamagedFileIsMadeAgainAndOtherVersionsAreRemoved) {
    Sounds::init(data);
    const fs::path dir = Sounds::cacheDir(data);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // init reads them. The right first four letters mean that checking the tag alone would not
    // reveal the damage.
    std::ofstream(dir / "coin.wav", std::ios::binary | std::ios::trunc) << "RIFF, but nothing else";
    fs::create_directories(data / "cache" / "sounds" / "v0");
    std::ofstream(data / "cache" / "sounds" / "v0" / "coin.wav") << "old";
    fs::create_directories(data / "cache" / "sounds" / "voices");  // not a version: not ours to remove
    Sounds::clear();
    LogCapture log;
    Sounds::init(data);
    // Exactly one: the intact files must be read back, not made again.
    EXPECT_TRUE(log.contains("made 1 sounds"));
    EXPECT_TRUE(log.contains("coin.wav"));
    EXPECT_FALSE(fs::exists(data / "cache" / "sounds" / "v0"));
    EXPECT_TRUE(fs::exists(data / "cache" / "sounds" / "voices"));
    // Loaded straight from the disk, since Sounds::get could answer from memory and hide a file
    // that was never rewritten.
    auto coin = AudioClip::Load((dir / "coin.wav").string());
    ASSERT_TRUE(coin);
    EXPECT_NEAR(coin->length(), SoundSynth::coin().seconds(), 1e-4);
}

TEST_F(SoundsCache, UnwritableDataFolderKeepsTheSoundsInMemory) {
    // A plain file in the folder's place makes creating folders under it fail whatever the user's
    // permissions are.
    std::ofstream(data / "cache") << "a file where the cache folder should be";
    LogCapture log;
    Sounds::init(data);
    // One warning for the whole cache, not one for each sound.
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    for (const std::string& n : Sounds::names()) EXPECT_TRUE(Sounds::get(n)) << n;
}

TEST_F(SoundsCache, WithoutInitSoundsAreMadeOnFirstUseAndUnknownNamesAreRefused) {
    auto a = Sounds::get("menu_click");
    ASSERT_TRUE(a);
    // Compares the pointers, so it must be the same clip and not an equal copy.
    EXPECT_EQ(Sounds::get("menu_click"), a);  // made once
    LogCapture log;
    EXPECT_FALSE(Sounds::get("klakson_telolet"));
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

}  // namespace

namespace {

// The traffic's engines: seamless loops at their firing note, made on first use.
TEST(TrafficEngineSounds, AreLoopsAtTheirFiringNote) {
    const struct {
        const char* name;
        double firing;
    } engines[] = {{"engine_car", SoundSynth::kCarFiringHz},
                   {"engine_truck", SoundSynth::kTruckFiringHz},
                   {"engine_motorbike", SoundSynth::kMotorbikeFiringHz}};
    ASSERT_EQ(SoundSynth::trafficEngineNames().size(), std::size(engines));
    for (const auto& e : engines) {
        SCOPED_TRACE(e.name);
        const SynthSound s = SoundSynth::make(e.name);
        ASSERT_EQ(s.name, e.name);
        EXPECT_TRUE(s.loops);
        EXPECT_GE(s.seconds(), 0.3f);
        EXPECT_LE(s.seconds(), 1.0f);
        EXPECT_LE(peak(s.samples), 1.f);
        EXPECT_GT(peak(s.samples), 0.5f);
        EXPECT_GT(rms(s.samples), 0.03);
        // The end flows into the start: the last step is no bigger than the loop's usual step.
        float biggest = 0.f;
        // Here the limit is the biggest step anywhere in the loop, with 1% to spare, not just the
        // steps near the seam.
        for (size_t i = 1; i < s.samples.size(); ++i) biggest = std::max(biggest, std::fabs(s.samples[i] - s.samples[i - 1]));
        EXPECT_LE(std::fabs(s.samples.front() - s.samples.back()), biggest * 1.01f);
        EXPECT_NEAR(strongestHz(s.samples, SoundSynth::kRate, 15.0, 1000.0, 0.5), e.firing, 1.0);
        auto clip = Sounds::get(e.name);
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->length(), s.seconds(), 1e-3f);
    }
    // Preparing the library makes them too, in memory: the cache folder keeps only its own.
    const fs::path dir = tempDir("traffic_sounds");
    // Drops the clips the loop above fetched, so that those found below come from init.
    Sounds::clear();
    Sounds::init(dir);
    for (const std::string& n : SoundSynth::trafficEngineNames()) {
        EXPECT_FALSE(fs::exists(Sounds::cacheDir(dir) / (n + ".wav"))) << n;
        LogCapture log;
        EXPECT_TRUE(Sounds::get(n)) << n;
        // An empty log shows that get had the clip ready and neither made it nor warned.
        EXPECT_TRUE(log.lines().empty()) << n;
    }
    // Proves that the cache was written at all; otherwise the missing traffic files above would
    // mean nothing.
    EXPECT_TRUE(fs::exists(Sounds::cacheDir(dir) / "engine_diesel.wav"));
    Sounds::clear();
    fs::remove_all(dir);
}

}  // namespace
