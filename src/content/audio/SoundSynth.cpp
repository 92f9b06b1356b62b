#include "content/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

namespace lj::content {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int R = SoundSynth::kRate;

// A small, fixed noise source: the same seed always gives the same sound.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    float uniform() { return static_cast<float>((next() >> 40) * (1.0 / 16777216.0)); }  // 0..1
    float bipolar() { return uniform() * 2.f - 1.f; }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
};

// Second-order filters after the well-known cookbook formulas.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    float run(float x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float>(y);
    }
    static Biquad make(double b0, double b1, double b2, double a0, double a1, double a2) {
        Biquad f;
        f.b0 = b0 / a0;
        f.b1 = b1 / a0;
        f.b2 = b2 / a0;
        f.a1 = a1 / a0;
        f.a2 = a2 / a0;
        return f;
    }
    static Biquad lowpass(double hz, double q = 0.7071) {
        double w = kTwoPi * hz / R, c = std::cos(w), al = std::sin(w) / (2 * q);
        return make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
    }
    static Biquad highpass(double hz, double q = 0.7071) {
        double w = kTwoPi * hz / R, c = std::cos(w), al = std::sin(w) / (2 * q);
        return make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
    }
    // Peak gain 1 at the centre.
    static Biquad bandpass(double hz, double q) {
        double w = kTwoPi * hz / R, c = std::cos(w), al = std::sin(w) / (2 * q);
        return make(al, 0, -al, 1 + al, -2 * c, 1 - al);
    }
};

using Buffer = std::vector<float>;

Buffer silence(double seconds) { return Buffer(static_cast<size_t>(std::llround(seconds * R)), 0.f); }
double timeOf(size_t n) { return static_cast<double>(n) / R; }

void filter(Buffer& x, Biquad f) {
    for (float& v : x) v = f.run(v);
}

// Filters a loop as a circle: a first pass settles the filter on the loop's own sound,
// the second is kept, so the end flows into the start.
void filterLoop(Buffer& x, Biquad f) {
    for (float v : x) f.run(v);
    for (float& v : x) v = f.run(v);
}

Buffer noise(size_t n, Rng& rng) {
    Buffer b(n);
    for (float& v : b) v = rng.bipolar();
    return b;
}

// Adds a short event into a loop at sample `at`, wrapping around the end, for `len` samples.
template <class F>
void addWrapped(Buffer& x, int64_t at, int64_t len, F&& sampleAt) {
    const int64_t n = static_cast<int64_t>(x.size());
    for (int64_t i = 0; i < len; ++i) x[static_cast<size_t>(((at + i) % n + n) % n)] += sampleAt(timeOf(i));
}

// Adds an event into a one-shot from `at`, cut at the end.
template <class F>
void addAt(Buffer& x, double atSeconds, double lenSeconds, F&& sampleAt) {
    const size_t from = static_cast<size_t>(std::max(0.0, atSeconds) * R);
    const size_t to = std::min(x.size(), from + static_cast<size_t>(lenSeconds * R));
    for (size_t n = from; n < to; ++n) x[n] += sampleAt(timeOf(n - from));
}

void mix(Buffer& into, const Buffer& from, float gain) {
    for (size_t i = 0; i < into.size() && i < from.size(); ++i) into[i] += from[i] * gain;
}

void normalize(Buffer& x, float peakTo) {
    float p = 0.f;
    for (float v : x) p = std::max(p, std::fabs(v));
    if (p <= 0.f) return;
    const float g = peakTo / p;
    for (float& v : x) v *= g;
}

// Short fades so that a one-shot starts and ends on silence.
void fadeEdges(Buffer& x, double inSeconds, double outSeconds) {
    const size_t in = std::min(x.size(), static_cast<size_t>(inSeconds * R));
    const size_t out = std::min(x.size(), static_cast<size_t>(outSeconds * R));
    for (size_t i = 0; i < in; ++i) x[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i) x[x.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

float decay(double t, double tau) { return static_cast<float>(std::exp(-t / tau)); }
float sine(double hz, double t, double phase = 0.0) { return static_cast<float>(std::sin(kTwoPi * hz * t + phase)); }

// A sine that dies away exponentially, made by turning a phasor each sample (no trig per
// sample): gain × e^(-t/tau) × sin(2π hz t + phase).
struct DampedSine {
    double re, im, cr, ci;
    DampedSine(double gain, double hz, double tau, double phase) {
        re = gain * std::cos(phase);
        im = gain * std::sin(phase);
        const double r = std::exp(-1.0 / (tau * R)), w = kTwoPi * hz / R;
        cr = r * std::cos(w);
        ci = r * std::sin(w);
    }
    float next() {
        const float v = static_cast<float>(im);
        const double nr = re * cr - im * ci;
        im = re * ci + im * cr;
        re = nr;
        return v;
    }
};

// Adds a damped sine to a loop at sample `at`, wrapping, until it has died away.
void addRingWrapped(Buffer& x, int64_t at, double gain, double hz, double tau, double phase = 0.0) {
    DampedSine d(gain, hz, tau, phase);
    addWrapped(x, at, static_cast<int64_t>(tau * 9.0 * R), [&](double) { return d.next(); });
}
void addRing(Buffer& x, double atSeconds, double gain, double hz, double tau, double phase = 0.0) {
    DampedSine d(gain, hz, tau, phase);
    addAt(x, atSeconds, tau * 9.0, [&](double) { return d.next(); });
}

SynthSound finish(std::string name, Buffer b, bool loops) {
    SynthSound s;
    s.name = std::move(name);
    s.samples = std::move(b);
    s.loops = loops;
    s.rate = R;
    return s;
}

// ---------------------------------------------------------------- engines

struct EngineRecipe {
    float firingHz;
    int firings;                 // per loop; a whole number of engine cycles
    std::vector<float> cylinderGain;
    std::vector<int> cylinderJitter;  // samples early or late, per cylinder
    float thumpHz, thumpTau, thumpGain;
    float knockHz, knockGain;    // combustion clatter
    std::vector<float> harmonics;  // exhaust drone, from the firing frequency up
    float cycleGain, halfCycleGain;  // once per engine cycle / twice: the uneven beat
    float bedHz, bedGain;        // mechanical noise
    float whineHarmonic, whineGain;
    float brightness;            // final low-pass
    uint64_t seed;
};

Buffer engineLoop(const EngineRecipe& e) {
    const int64_t period2 = static_cast<int64_t>(std::llround(2.0 * R / e.firingHz));  // twice for fractions
    const int64_t n = period2 * e.firings / 2;
    Buffer x(static_cast<size_t>(n), 0.f);
    Buffer knock(static_cast<size_t>(n), 0.f);
    Rng rng(e.seed);
    const size_t cyl = e.cylinderGain.size();
    for (int k = 0; k < e.firings; ++k) {
        const float a = e.cylinderGain[k % cyl];
        const int64_t at = k * period2 / 2 + e.cylinderJitter[k % cyl];
        // The pressure pulse of one firing rings the exhaust.
        addRingWrapped(x, at, a * e.thumpGain, e.thumpHz, e.thumpTau);
        addWrapped(knock, at, static_cast<int64_t>(0.012 * R),
                   [&](double t) { return a * decay(t, 0.0018) * rng.bipolar(); });
    }
    filterLoop(knock, Biquad::bandpass(e.knockHz, 1.1));
    mix(x, knock, e.knockGain);

    Buffer bed = noise(static_cast<size_t>(n), rng);
    filterLoop(bed, Biquad::lowpass(e.bedHz));
    const double cycleHz = e.firingHz / static_cast<double>(cyl);
    for (int64_t i = 0; i < n; ++i) {
        const double t = timeOf(static_cast<size_t>(i));
        float drone = 0.f;
        for (size_t h = 0; h < e.harmonics.size(); ++h)
            drone += e.harmonics[h] * sine(e.firingHz * static_cast<double>(h + 1), t, 0.9 * static_cast<double>(h));
        drone += e.cycleGain * sine(cycleHz, t, 0.3) + e.halfCycleGain * sine(2.0 * cycleHz, t, 1.1);
        drone += e.whineGain * sine(e.firingHz * e.whineHarmonic, t);
        const float throb = 0.6f + 0.4f * (0.5f + 0.5f * sine(e.firingHz, t, -0.5));
        x[static_cast<size_t>(i)] += drone + bed[static_cast<size_t>(i)] * e.bedGain * throb;
    }
    filterLoop(x, Biquad::lowpass(e.brightness));
    filterLoop(x, Biquad::highpass(18.0));
    normalize(x, 0.9f);
    return x;
}

// A loop of `seconds` in which every sine in it completes whole cycles.
double loopSeconds(double seconds) { return std::round(seconds * R) / R; }

}  // namespace

const std::vector<std::string>& SoundSynth::names() {
    static const std::vector<std::string> n = {
        "engine_diesel", "engine_petrol", "tyre_skid",      "impact_soft",    "impact_hard", "brake_hiss",
        "dashboard_click", "menu_click",  "menu_refuse",    "indicator_tick", "indicator_tock",
        "rain_loop",     "crossing_bell", "ferry_horn",     "coin",           "wiper_loop",
        "sea_splash"};
    return n;
}

const std::vector<std::string>& SoundSynth::trafficEngineNames() {
    static const std::vector<std::string> n = {"engine_car", "engine_truck", "engine_motorbike"};
    return n;
}

SynthSound SoundSynth::make(std::string_view name) {
    static const std::pair<std::string_view, SynthSound (*)()> table[] = {
        {"engine_diesel", engineDiesel},     {"engine_petrol", enginePetrol},   {"tyre_skid", tyreSkid},
        {"impact_soft", impactSoft},         {"impact_hard", impactHard},       {"brake_hiss", brakeHiss},
        {"dashboard_click", dashboardClick}, {"menu_click", menuClick},         {"menu_refuse", menuRefuse},
        {"indicator_tick", indicatorTick},   {"indicator_tock", indicatorTock}, {"rain_loop", rainLoop},
        {"crossing_bell", crossingBell},     {"ferry_horn", ferryHorn},         {"coin", coin},
        {"wiper_loop", wiperLoop},           {"engine_car", engineCar},         {"engine_truck", engineTruck},
        {"engine_motorbike", engineMotorbike}, {"sea_splash", seaSplash}};
    for (auto& [n, f] : table)
        if (n == name) return f();
    SynthSound none;
    none.name = std::string(name);
    return none;
}

SynthSound SoundSynth::engineDiesel() {
    // A six-cylinder bus diesel: a strong firing note, an uneven beat once per cycle from
    // cylinders that never fire quite alike, the rattle of compression ignition, a
    // faint turbo whine.
    EngineRecipe e{kDieselFiringHz, 36,
                   {1.0f, 0.82f, 0.94f, 0.88f, 1.06f, 0.78f}, {0, 6, -4, 3, -7, 2},
                   135.f, 0.007f, 0.6f,
                   1300.f, 2.0f,
                   {0.55f, 0.25f, 0.16f, 0.1f, 0.07f, 0.05f, 0.035f, 0.025f},
                   0.06f, 0.1f,
                   700.f, 0.12f,
                   31.f, 0.005f,
                   4500.f, 11};
    return finish("engine_diesel", engineLoop(e), true);
}

SynthSound SoundSynth::enginePetrol() {
    // A four-cylinder minibus petrol: smoother, more tonal, brighter, little clatter.
    EngineRecipe e{kPetrolFiringHz, 40,
                   {1.0f, 0.93f, 0.97f, 0.9f}, {0, 3, -2, 4},
                   210.f, 0.004f, 0.45f,
                   2200.f, 0.06f,
                   {0.5f, 0.3f, 0.15f, 0.1f, 0.04f, 0.05f, 0.02f, 0.03f},
                   0.04f, 0.07f,
                   1200.f, 0.07f,
                   19.f, 0.006f,
                   6500.f, 12};
    return finish("engine_petrol", engineLoop(e), true);
}

SynthSound SoundSynth::engineCar() {
    // A small car's petrol four behind a silencer: smooth, a soft hum, hardly any clatter.
    EngineRecipe e{kCarFiringHz, 48,
                   {1.0f, 0.95f, 0.98f, 0.93f}, {0, 2, -2, 3},
                   240.f, 0.0035f, 0.35f,
                   2600.f, 0.04f,
                   {0.55f, 0.22f, 0.12f, 0.06f, 0.03f, 0.02f},
                   0.03f, 0.05f,
                   1500.f, 0.06f,
                   23.f, 0.004f,
                   4200.f, 13};
    return finish("engine_car", engineLoop(e), true);
}

SynthSound SoundSynth::engineTruck() {
    // A light truck's diesel four: a hard knock at every firing, a rough uneven beat.
    EngineRecipe e{kTruckFiringHz, 32,
                   {1.0f, 0.8f, 0.92f, 0.85f}, {0, 9, -6, 5},
                   120.f, 0.008f, 0.65f,
                   1100.f, 2.6f,
                   {0.5f, 0.3f, 0.2f, 0.12f, 0.08f, 0.05f, 0.04f},
                   0.1f, 0.14f,
                   600.f, 0.14f,
                   27.f, 0.004f,
                   4000.f, 14};
    return finish("engine_truck", engineLoop(e), true);
}

SynthSound SoundSynth::engineMotorbike() {
    // A small motorbike's single: one sharp bark per cycle with many overtones, through
    // a short, loud exhaust.
    EngineRecipe e{kMotorbikeFiringHz, 24,
                   {1.0f}, {0},
                   330.f, 0.005f, 0.8f,
                   3000.f, 0.3f,
                   {0.45f, 0.35f, 0.3f, 0.22f, 0.16f, 0.12f, 0.09f, 0.07f},
                   0.02f, 0.02f,
                   2000.f, 0.1f,
                   11.f, 0.004f,
                   7000.f, 15};
    return finish("engine_motorbike", engineLoop(e), true);
}

SynthSound SoundSynth::tyreSkid() {
    // Rubber squealing over asphalt: a wavering tone with its overtones over scrubbing noise.
    const double len = loopSeconds(1.0);
    Buffer x = silence(len);
    Rng rng(21);
    double phase = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = timeOf(i);
        // The wobbles complete whole cycles in the loop, so the phase meets itself.
        const double f = 950.0 + 60.0 * std::sin(kTwoPi * 3 * t) + 25.0 * std::sin(kTwoPi * 7 * t + 1.0) +
                         15.0 * std::sin(kTwoPi * 13 * t);
        phase += kTwoPi * f / R;
        const float a = 0.7f + 0.3f * (0.5f + 0.5f * sine(5, t)) * (0.6f + 0.4f * sine(11, t, 0.4));
        x[i] = a * static_cast<float>(std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase));
    }
    Buffer hiss = noise(x.size(), rng);
    filterLoop(hiss, Biquad::bandpass(1900, 2.0));
    Buffer roar = noise(x.size(), rng);
    filterLoop(roar, Biquad::lowpass(500));
    mix(x, hiss, 0.8f);
    mix(x, roar, 0.35f);
    normalize(x, 0.85f);
    return finish("tyre_skid", x, true);
}

SynthSound SoundSynth::impactSoft() {
    // A dull thud: a falling low note and a muffled burst, with a little rattle.
    Buffer x = silence(0.45);
    Rng rng(31);
    double phase = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = timeOf(i);
        phase += kTwoPi * (45.0 + 70.0 * std::exp(-t / 0.03)) / R;
        x[i] = 0.8f * decay(t, 0.09) * static_cast<float>(std::sin(phase));
    }
    Buffer burst = noise(x.size(), rng);
    for (size_t i = 0; i < burst.size(); ++i) burst[i] *= decay(timeOf(i), 0.04);
    filter(burst, Biquad::lowpass(350));
    mix(x, burst, 2.0f);
    Buffer rattle = noise(x.size(), rng);
    for (size_t i = 0; i < rattle.size(); ++i) rattle[i] *= decay(timeOf(i), 0.03);
    filter(rattle, Biquad::bandpass(1200, 3));
    mix(x, rattle, 0.3f);
    fadeEdges(x, 0.0005, 0.02);
    normalize(x, 0.9f);
    return finish("impact_soft", x, false);
}

SynthSound SoundSynth::seaSplash() {
    // A heavy body into water: a low whump, a long wash of spray, then bubbles rising.
    Buffer x = silence(2.4);
    Rng rng(53);
    double phase = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = timeOf(i);
        phase += kTwoPi * (38.0 + 60.0 * std::exp(-t / 0.06)) / R;
        x[i] = 0.7f * decay(t, 0.18) * static_cast<float>(std::sin(phase));
    }
    Buffer wash = noise(x.size(), rng);
    for (size_t i = 0; i < wash.size(); ++i) {
        const double t = timeOf(i);
        wash[i] *= std::min(1.f, static_cast<float>(t / 0.02)) * decay(t, 0.5);
    }
    filter(wash, Biquad::bandpass(900, 0.7));
    mix(x, wash, 1.4f);
    // Each bubble a short rising chirp, more of them as the bus goes under.
    for (int b = 0; b < 40; ++b) {
        const double at = rng.range(0.3f, 2.1f);
        const double hz = rng.range(350, 1100);
        const size_t start = static_cast<size_t>(at * R);
        double ph = 0.0;
        for (size_t i = start; i < x.size() && i < start + static_cast<size_t>(0.05 * R); ++i) {
            const double t = timeOf(i - start);
            ph += kTwoPi * hz * (1.0 + 8.0 * t) / R;
            x[i] += 0.12f * decay(t, 0.012) * static_cast<float>(std::sin(ph));
        }
    }
    fadeEdges(x, 0.002, 0.2);
    normalize(x, 0.9f);
    return finish("sea_splash", x, false);
}

SynthSound SoundSynth::impactHard() {
    // Metal struck hard: a crack, a heavy thump, panels ringing at their own notes, debris.
    Buffer x = silence(0.9);
    Rng rng(41);
    Buffer crack = noise(x.size(), rng);
    for (size_t i = 0; i < crack.size(); ++i) {
        const double t = timeOf(i);
        crack[i] *= std::min(1.f, static_cast<float>(t / 0.001)) * decay(t, 0.025);
    }
    filter(crack, Biquad::highpass(400));
    mix(x, crack, 0.7f);
    double phase = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = timeOf(i);
        phase += kTwoPi * (40.0 + 30.0 * std::exp(-t / 0.05)) / R;
        x[i] += 0.6f * decay(t, 0.12) * static_cast<float>(std::sin(phase));
    }
    const float modeHz[] = {187, 431, 763, 1190, 1690, 2410, 3370};
    const float modeTau[] = {0.35f, 0.28f, 0.22f, 0.18f, 0.12f, 0.09f, 0.06f};
    const float modeGain[] = {0.25f, 0.3f, 0.22f, 0.2f, 0.15f, 0.12f, 0.08f};
    for (int m = 0; m < 7; ++m) {
        const double ph = rng.uniform() * kTwoPi;
        addRing(x, 0.0, modeGain[m], modeHz[m], modeTau[m], ph);
    }
    for (int d = 0; d < 14; ++d) {
        const double at = rng.range(0.04f, 0.5f);
        const float hz = rng.range(2000, 6000), amp = 0.1f + 0.15f * rng.uniform();
        addRing(x, at, amp, hz, 0.004);
    }
    fadeEdges(x, 0.0003, 0.05);
    normalize(x, 0.95f);
    return finish("impact_hard", x, false);
}

SynthSound SoundSynth::brakeHiss() {
    // Air let out of the brake valve: a click, then a bright rush that dies away.
    Buffer x = silence(0.9);
    Rng rng(51);
    Buffer air = noise(x.size(), rng);
    Buffer hp = air, bp = air;
    filter(hp, Biquad::highpass(1200));
    filter(bp, Biquad::bandpass(4200, 0.9));
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = timeOf(i);
        float env = t < 0.015 ? static_cast<float>(t / 0.015) : t < 0.18 ? 1.f : decay(t - 0.18, 0.22);
        env *= 1.f + 0.08f * sine(31, t);
        x[i] = env * (0.6f * hp[i] + 0.8f * bp[i]);
    }
    Buffer valve = noise(x.size(), rng);
    for (size_t i = 0; i < valve.size(); ++i) valve[i] *= decay(timeOf(i), 0.006);
    filter(valve, Biquad::bandpass(900, 2));
    mix(x, valve, 1.2f);
    fadeEdges(x, 0.0005, 0.03);
    normalize(x, 0.8f);
    return finish("brake_hiss", x, false);
}

namespace {
// A switch or relay snapping: a tick of noise, the part's ring and its housing's knock.
void addClick(Buffer& x, Rng& rng, double at, float amp, double noiseHz, double ringHz, double bodyHz) {
    Buffer tick = silence(x.size() / static_cast<double>(R));
    addAt(tick, at, 0.02, [&](double t) { return decay(t, 0.0015) * rng.bipolar(); });
    filter(tick, Biquad::bandpass(noiseHz, 1.5));
    mix(x, tick, 1.5f * amp);
    addAt(x, at, 0.05, [&](double t) {
        return amp * (0.5f * decay(t, 0.006) * sine(ringHz, t) + 0.25f * decay(t, 0.012) * sine(bodyHz, t));
    });
}
}  // namespace

SynthSound SoundSynth::dashboardClick() {
    // A rocker switch: the snap over, then the lighter settle.
    Buffer x = silence(0.09);
    Rng rng(61);
    addClick(x, rng, 0.0, 1.f, 3200, 1800, 420);
    addClick(x, rng, 0.032, 0.55f, 3600, 2100, 420);
    fadeEdges(x, 0.0002, 0.01);
    normalize(x, 0.8f);
    return finish("dashboard_click", x, false);
}

SynthSound SoundSynth::menuClick() {
    // A soft, quick "tok" for buttons.
    Buffer x = silence(0.07);
    Rng rng(71);
    double phase = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = timeOf(i);
        phase += kTwoPi * (900.0 + 700.0 * std::exp(-t / 0.008)) / R;
        x[i] = std::min(1.f, static_cast<float>(t / 0.0005)) * decay(t, 0.018) * static_cast<float>(std::sin(phase)) +
               0.2f * decay(t, 0.001) * rng.bipolar();
    }
    fadeEdges(x, 0.0, 0.01);
    normalize(x, 0.7f);
    return finish("menu_click", x, false);
}

SynthSound SoundSynth::menuRefuse() {
    // Two low buzzes: not allowed.
    Buffer x = silence(0.3);
    for (double at : {0.0, 0.15}) {
        addAt(x, at, 0.1, [&](double t) {
            const float env = std::min({1.f, static_cast<float>(t / 0.005), static_cast<float>((0.1 - t) / 0.005)});
            return env * (sine(220, t) + 0.3f * sine(660, t) + 0.15f * sine(1100, t));
        });
    }
    normalize(x, 0.6f);
    return finish("menu_refuse", x, false);
}

SynthSound SoundSynth::indicatorTick() {
    // The flasher relay closing.
    Buffer x = silence(0.06);
    Rng rng(81);
    addClick(x, rng, 0.0, 1.f, 2600, 1100, 2900);
    fadeEdges(x, 0.0002, 0.01);
    normalize(x, 0.8f);
    return finish("indicator_tick", x, false);
}

SynthSound SoundSynth::indicatorTock() {
    // The flasher relay opening: lower and softer than the tick.
    Buffer x = silence(0.06);
    Rng rng(82);
    addClick(x, rng, 0.0, 1.f, 1500, 650, 1700);
    fadeEdges(x, 0.0002, 0.01);
    normalize(x, 0.6f);
    return finish("indicator_tock", x, false);
}

SynthSound SoundSynth::rainLoop() {
    // Rain on the roof: a wash of falling water and many small drops striking.
    const double len = loopSeconds(2.0);
    Rng rng(91);
    Buffer bed = noise(static_cast<size_t>(len * R), rng);
    filterLoop(bed, Biquad::lowpass(5000));
    filterLoop(bed, Biquad::highpass(400));
    Buffer x(bed.size(), 0.f);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.35f * bed[i] * (1.f + 0.1f * sine(0.5, timeOf(i)));
    for (int d = 0; d < 600; ++d) {
        const int64_t at = static_cast<int64_t>(rng.uniform() * static_cast<float>(x.size()));
        const float u = rng.uniform();
        const float amp = 0.05f + 0.25f * u * u;
        const float hz = rng.range(1500, 6000), tau = rng.range(0.0015f, 0.004f);
        addRingWrapped(x, at, amp, hz, tau);
    }
    filterLoop(x, Biquad::lowpass(9000));
    normalize(x, 0.7f);
    return finish("rain_loop", x, true);
}

SynthSound SoundSynth::crossingBell() {
    // The level-crossing alarm: a bright bell struck twice a second, its ring carried over
    // the loop's end so that it repeats as one steady ringing.
    const double len = loopSeconds(1.0);
    Buffer x = silence(len);
    Rng rng(101);
    const float ratio[] = {1.f, 2.32f, 4.25f, 6.63f};
    const float gain[] = {1.f, 0.55f, 0.3f, 0.15f};
    const float tau[] = {0.45f, 0.25f, 0.12f, 0.07f};
    const double baseHz = 930.0;
    // Struck a quarter into each half, so that the seam falls in a dying ring, not an attack.
    for (double strike : {0.25, 0.75}) {
        const int64_t at = std::llround(strike * R);
        for (int p = 0; p < 4; ++p) addRingWrapped(x, at, gain[p], baseHz * ratio[p], tau[p]);
        addWrapped(x, at, static_cast<int64_t>(0.004 * R), [&](double t) { return 0.3f * decay(t, 0.001) * rng.bipolar(); });
    }
    normalize(x, 0.8f);
    return finish("crossing_bell", x, true);
}

SynthSound SoundSynth::ferryHorn() {
    // A ship's horn: a deep, reedy note from two horns a shade apart, heard across a harbour.
    Buffer dry = silence(3.6);
    Rng rng(111);
    const double tones[] = {98.0, 98.7};
    // One cycle of the horn's tone, its harmonics shaped by the bell of the horn.
    constexpr int kTable = 4096;
    std::vector<float> table(kTable + 1);
    for (int i = 0; i <= kTable; ++i) {
        const double ph = kTwoPi * i / kTable;
        double v = 0.0;
        for (int h = 1; h <= 12; ++h) {
            const double hz = tones[0] * h;
            const double formant = 0.2 + 0.8 / (1.0 + std::pow((hz - 450.0) / 250.0, 2.0));
            v += formant / std::pow(h, 0.9) * std::sin(ph * h);
        }
        table[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    auto wave = [&](double cycles) {
        const double f = (cycles - std::floor(cycles)) * kTable;
        const size_t i = static_cast<size_t>(f);
        const float frac = static_cast<float>(f - static_cast<double>(i));
        return table[i] + (table[i + 1] - table[i]) * frac;
    };
    double cycles[2] = {0.0, 0.0};
    for (size_t i = 0; i < dry.size(); ++i) {
        const double t = timeOf(i);
        const double bend = 0.96 + 0.04 * (1.0 - std::exp(-t / 0.12));
        const float env = (1.f - decay(t, 0.08)) * (t > 2.7 ? decay(t - 2.7, 0.18) : 1.f);
        float v = 0.f;
        for (int k = 0; k < 2; ++k) {
            cycles[k] += tones[k] * bend / R;
            v += wave(cycles[k]);
        }
        dry[i] = env * v;
    }
    Buffer breath = noise(dry.size(), rng);
    filter(breath, Biquad::bandpass(500, 1.5));
    for (size_t i = 0; i < dry.size(); ++i) {
        const double t = timeOf(i);
        dry[i] += 0.3f * breath[i] * (1.f - decay(t, 0.08)) * (t > 2.7 ? decay(t - 2.7, 0.18) : 1.f);
    }
    filter(dry, Biquad::lowpass(2500));
    // Echoes off the quay.
    Buffer x = dry;
    const size_t e1 = static_cast<size_t>(0.21 * R), e2 = static_cast<size_t>(0.47 * R);
    for (size_t i = 0; i < x.size(); ++i) {
        if (i >= e1) x[i] += 0.25f * dry[i - e1];
        if (i >= e2) x[i] += 0.12f * dry[i - e2];
    }
    fadeEdges(x, 0.002, 0.05);
    normalize(x, 0.9f);
    return finish("ferry_horn", x, false);
}

SynthSound SoundSynth::coin() {
    // Money paid: two bright chimes, the second higher.
    Buffer x = silence(0.5);
    for (const auto& chime : {std::pair{0.0, 1568.0}, std::pair{0.07, 2093.0}}) {
        const double hz = chime.second;  // a named copy: clang 14 cannot capture a structured binding
        addAt(x, chime.first, 0.5, [&](double t) {
            return std::min(1.f, static_cast<float>(t / 0.001)) * decay(t, 0.2) *
                   (sine(hz, t) + 0.3f * sine(hz * 2.76, t));
        });
    }
    fadeEdges(x, 0.0, 0.03);
    normalize(x, 0.6f);
    return finish("coin", x, false);
}

SynthSound SoundSynth::wiperLoop() {
    // Wipers: the motor's hum and the blade swishing across and back once per loop.
    const double len = loopSeconds(1.2);
    Rng rng(121);
    Buffer swish = noise(static_cast<size_t>(len * R), rng);
    filterLoop(swish, Biquad::bandpass(1500, 0.7));
    Buffer x(swish.size(), 0.f);
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = timeOf(i);
        const float sweep = static_cast<float>(std::pow(std::sin(std::numbers::pi * t / 0.6), 2.0));
        x[i] = 0.4f * sweep * swish[i] + 0.1f * sine(100, t) + 0.05f * sine(200, t, 0.5);
    }
    for (double at : {0.0, 0.6}) {
        addWrapped(x, std::llround(at * R), static_cast<int64_t>(0.05 * R),
                   [&](double t) { return 0.2f * decay(t, 0.008) * sine(180, t); });
    }
    normalize(x, 0.6f);
    return finish("wiper_loop", x, true);
}

}  // namespace lj::content
