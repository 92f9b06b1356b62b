/*
 * Synthesises short sounds in memory and hands them out as audio clips. A generator function per
 * sound fills a float buffer from sines and seeded noise, sets its peak level and returns it as a
 * SynthSound; make() picks the generator by name. prepare() can run make() early on another thread
 * and park the result in a pool guarded by a mutex. get() then takes the sound from that pool, or
 * makes it on the spot, and keeps the resulting clip in an unlocked cache, so get() must stay on
 * one thread.
 */
#include "content/audio/RoadsideSounds.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <numbers>
#include <string>

namespace lj::content {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int R = SoundSynth::kRate;
using Buffer = std::vector<float>;

// Xorshift generator. A state of zero would stay zero for ever, hence the + 1 after the
// multiplication, which keeps a seed of 0 usable.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    // The shift leaves 24 bits, which a float holds exactly, so the result runs from 0 up to but
    // not including 1.
    float uniform() { return static_cast<float>((next() >> 40) * (1.0 / 16777216.0)); }
    float bipolar() { return uniform() * 2.f - 1.f; }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
};

// One-pole low-pass and high-pass, enough for beds of noise.
struct OnePole {
    // y carries the filter's memory from sample to sample, so each noise stream needs its own
    // OnePole; sharing one would blend the two streams.
    double a = 0, y = 0;
    OnePole(double hz) : a(1.0 - std::exp(-kTwoPi * hz / R)) {}
    float low(float x) { return static_cast<float>(y += a * (x - y)); }
};

Buffer silence(double seconds) { return Buffer(static_cast<size_t>(std::llround(seconds * R)), 0.f); }
double timeOf(size_t i) { return static_cast<double>(i) / R; }
// Samples of a whole number of seconds' hundredths, so loops of sines meet themselves.
double loopSeconds(double s) { return std::round(s * 100.0) / 100.0; }

// Scales the buffer so that its largest absolute sample equals `to`. An all-zero buffer is left
// alone, which avoids dividing by zero.
void normalize(Buffer& x, float to) {
    float p = 0.f;
    for (float v : x) p = std::max(p, std::fabs(v));
    if (p > 0.f)
        for (float& v : x) v *= to / p;
}

// The loop is folded on itself over its last `seconds`, so that its end runs into its start.
void makeSeamless(Buffer& x, double seconds) {
    // Capped at half the buffer, so the tail that is folded in never overlaps the head it is mixed
    // with.
    const size_t n = std::min(x.size() / 2, static_cast<size_t>(seconds * R));
    if (n == 0) return;
    Buffer out(x.begin(), x.end() - static_cast<long>(n));
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        // At i = 0 this is purely x[size - n], the sample that followed the last one kept, so the
        // wrap continues the original signal. The weight then moves linearly to the head's own
        // samples. The loop gets shorter by n: 6.0 s folded over 0.3 s leaves 5.7 s.
        out[i] = out[i] * t + x[x.size() - n + i] * (1.f - t);
    }
    x = std::move(out);
}

// Works backwards from the end: the last sample is multiplied by 0 and earlier ones by steadily
// more. With n = 0 the loop doesn't run, so nothing is divided by zero.
void fadeOut(Buffer& x, double seconds) {
    const size_t n = std::min(x.size(), static_cast<size_t>(seconds * R));
    for (size_t i = 0; i < n; ++i) x[x.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

SynthSound finish(std::string name, Buffer b, bool loops) {
    SynthSound s;
    s.name = std::move(name);
    s.samples = std::move(b);
    s.loops = loops;
    s.rate = R;
    return s;
}

// An air horn's reedy tone: odd and even harmonics under a formant near 900 Hz.
float hornWave(double phase) {
    // The formant weight follows the harmonic's number, not its real frequency: it peaks at h = 3
    // (3 * 300 = 900) whatever pitch the phase runs at. The result isn't limited to -1..1, so
    // callers normalize afterwards.
    float v = 0.f;
    for (int h = 1; h <= 10; ++h) {
        const double f = 1.0 / (1.0 + std::pow((h * 300.0 - 900.0) / 700.0, 2.0));
        v += static_cast<float>((0.3 + f) / h * std::sin(phase * h));
    }
    return v;
}

// A note of several horns together, with the quick swell and slight droop of air horns.
void addHornNote(Buffer& x, double at, double len, const std::vector<double>& hz, float gain) {
    // `at` and `len` are in seconds and `at` must not be negative. The note is added to what the
    // buffer already holds and is cut off at the buffer's end.
    const size_t a = static_cast<size_t>(at * R), n = static_cast<size_t>(len * R);
    std::vector<double> ph(hz.size(), 0.0);
    for (size_t i = 0; i < n && a + i < x.size(); ++i) {
        const double t = timeOf(i);
        // Rises over 25 ms and falls over the last 40 ms. A 0.16 s note is at full level from
        // 0.025 s to 0.12 s.
        const double env = std::min(1.0, t / 0.025) * std::min(1.0, (len - t) / 0.04);
        const double bend = 1.0 - 0.015 * std::exp(-t / 0.03);  // the reed catches from a little flat
        float v = 0.f;
        for (size_t k = 0; k < hz.size(); ++k) {
            // Phase is summed step by step because the pitch changes with the bend and the 5.5 Hz
            // vibrato; computing it as frequency times t would make the phase jump about as they
            // move.
            ph[k] += kTwoPi * hz[k] * bend * (1.0 + 0.003 * std::sin(kTwoPi * 5.5 * t)) / R;
            v += hornWave(ph[k]);
        }
        x[a + i] += gain * static_cast<float>(env) * v;
    }
}

// Notes of the tune: G4 C5 E5 | G5 E5 C5 E5 | G5 (held), each with its third and fifth.
struct Note {
    // Start and length in seconds, root in Hz. The first note ends at 0.20 and the second starts
    // at 0.24, so they are heard as separate blasts.
    double at, len, root;
};
const Note kTelolet[] = {{0.00, 0.20, 392.00}, {0.24, 0.20, 523.25}, {0.48, 0.34, 659.25}, {0.90, 0.16, 783.99},
                         {1.08, 0.16, 659.25}, {1.26, 0.16, 523.25}, {1.44, 0.24, 659.25}, {1.76, 0.90, 783.99}};

SynthSound hornLoop() {
    // Two horns a major third apart, like a bus's pair of trumpets.
    const double len = loopSeconds(1.0);
    Buffer x = silence(len);
    const double hz[] = {400.0, 500.0};  // whole cycles in one second
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = timeOf(i);
        x[i] = hornWave(kTwoPi * hz[0] * t) + hornWave(kTwoPi * hz[1] * t);
    }
    normalize(x, 0.8f);
    return finish("horn_loop", x, true);
}

SynthSound telolet() {
    Buffer x = silence(2.9);
    // The last note ends at 1.76 + 0.90 = 2.66 s, inside the 2.9 s buffer. The factors 1.25 and
    // 1.5 build the chord: a root of 392 Hz gets 490 and 588 Hz above it.
    for (const Note& n : kTelolet) addHornNote(x, n.at, n.len, {n.root, n.root * 1.25, n.root * 1.5}, 0.3f);
    normalize(x, 0.85f);
    fadeOut(x, 0.05);
    return finish("telolet", x, false);
}

// A crowd: many voices' syllables, band-limited noise bursts with a vowel's ring.
void addChatter(Buffer& x, Rng& rng, int syllables, float gain) {
    // Each syllable is two sines, a voice pitch and a higher formant, under a half-sine envelope
    // that begins and ends at zero. Syllables running past the end wrap to the start, so x must
    // not be empty. The order of the random draws is part of the sound: adding or moving one
    // changes all that follow.
    for (int k = 0; k < syllables; ++k) {
        const size_t at = static_cast<size_t>(rng.uniform() * static_cast<float>(x.size()));
        const double len = rng.range(0.06f, 0.18f), f0 = rng.range(110.f, 260.f), formant = rng.range(400.f, 1200.f);
        const float g = gain * rng.range(0.2f, 1.f);
        for (size_t i = 0; i < static_cast<size_t>(len * R); ++i) {
            const double t = timeOf(i);
            const double env = std::sin(std::numbers::pi * t / len);
            const float v = static_cast<float>(std::sin(kTwoPi * f0 * t) * 0.6 + std::sin(kTwoPi * formant * t) * 0.3);
            x[(at + i) % x.size()] += g * static_cast<float>(env) * v;
        }
    }
}

SynthSound market() {
    Buffer x = silence(loopSeconds(6.0));
    Rng rng(201);
    OnePole lp(900);
    // This assigns rather than adds, so the noise bed has to come before the chatter and the
    // calls.
    for (float& v : x) v = 0.15f * lp.low(rng.bipolar());
    // With syllables averaging 0.12 s, 260 of them over 6 s put about five voices on top of each
    // other at a time.
    addChatter(x, rng, 260, 0.12f);
    // Sellers' calls: a few longer sung syllables.
    for (int k = 0; k < 6; ++k) {
        const size_t at = static_cast<size_t>(rng.uniform() * static_cast<float>(x.size()));
        const double f = rng.range(220.f, 330.f);
        for (size_t i = 0; i < static_cast<size_t>(0.5 * R); ++i) {
            const double t = timeOf(i);
            // The phase f * (1 - 0.1t) * t gives a momentary pitch of f * (1 - 0.2t), so a call at
            // 300 Hz slides down to 270 Hz by its end at 0.5 s.
            x[(at + i) % x.size()] += 0.25f * static_cast<float>(std::sin(std::numbers::pi * t / 0.5)) *
                                      hornWave(kTwoPi * f * (1.0 - 0.1 * t) * t) * 0.3f;
        }
    }
    // Folding comes before normalize because mixing the tail into the head can change the peak.
    makeSeamless(x, 0.3);
    normalize(x, 0.7f);
    return finish("kota_pasar", x, true);
}

SynthSound station() {
    Buffer x = silence(4.0);
    Rng rng(202);
    addChatter(x, rng, 120, 0.08f);
    // The announcement chime: four soft bell tones.
    const double chime[] = {659.25, 523.25, 587.33, 392.0};
    for (int k = 0; k < 4; ++k) {
        const size_t at = static_cast<size_t>((0.1 + 0.45 * k) * R);
        // Each bell rings on to the end of the buffer, so the four overlap; the closing fade takes
        // what is left of them down to zero.
        for (size_t i = 0; at + i < x.size(); ++i) {
            const double t = timeOf(i);
            x[at + i] += 0.5f * static_cast<float>(std::exp(-t / 0.7) *
                                                   (std::sin(kTwoPi * chime[k] * t) + 0.3 * std::sin(kTwoPi * 2 * chime[k] * t)));
        }
    }
    normalize(x, 0.8f);
    fadeOut(x, 0.3);
    return finish("kota_stasiun", x, false);
}

SynthSound traffic() {
    Buffer x = silence(loopSeconds(5.0));
    Rng rng(203);
    OnePole lp(180), lp2(600);
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = timeOf(i);
        x[i] = 0.6f * lp.low(rng.bipolar()) * static_cast<float>(1.0 + 0.3 * std::sin(kTwoPi * 0.4 * t)) +
               0.2f * lp2.low(rng.bipolar());
    }
    // Motorbikes passing: a buzzing note that rises and falls.
    for (int k = 0; k < 4; ++k) {
        const double at = rng.range(0.f, 4.f), len = 1.2, f = rng.range(90.f, 140.f);
        double ph = 0.0;
        for (size_t i = 0; i < static_cast<size_t>(len * R); ++i) {
            const double t = timeOf(i);
            // The pitch falls as the motorbike passes: about 8% above f at the start, f at the
            // midpoint and 8% below at the end. For f = 100 that is roughly 108 Hz down to 92 Hz.
            ph += kTwoPi * f * (1.0 + 0.08 * std::tanh((len / 2 - t) * 4.0)) / R;
            const double env = std::sin(std::numbers::pi * t / len);
            // Only the sign of the sine is used, which makes a square wave and gives the buzz. A
            // pass starting near 4 s lasts beyond the 5 s buffer and wraps to its start.
            x[(static_cast<size_t>(at * R) + i) % x.size()] += 0.15f * static_cast<float>(env * env) *
                                                               static_cast<float>(std::sin(ph) > 0 ? 1.0 : -1.0);
        }
    }
    makeSeamless(x, 0.3);
    normalize(x, 0.7f);
    return finish("kota_lalulintas", x, true);
}

SynthSound sea() {
    Buffer x = silence(loopSeconds(8.0));
    Rng rng(204);
    OnePole lp(1200);
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = timeOf(i);
        // Two waves a loop: surf that swells and draws back.
        const double swell = 0.25 + 0.75 * std::pow(0.5 + 0.5 * std::sin(kTwoPi * t / 4.0 - 1.2), 3.0);
        x[i] = static_cast<float>(swell) * lp.low(rng.bipolar());
    }
    // The swell is near its low of 0.25 at both ends of the buffer, so the fold falls in the quiet
    // between waves.
    makeSeamless(x, 0.5);
    normalize(x, 0.7f);
    return finish("kota_laut", x, true);
}

SynthSound radio() {
    // Through a small speaker: a plucked tune over a drum, thin and a little distorted.
    Buffer x = silence(loopSeconds(4.0));
    const double tune[] = {392.0, 440.0, 523.25, 587.33, 523.25, 440.0, 392.0, 329.63};
    // Sixteen quarter-second notes fill the 4 s, playing the eight-note tune twice, with a 90 Hz
    // drum hit on every second note.
    for (int k = 0; k < 16; ++k) {
        const double hz = tune[k % 8];
        const size_t at = static_cast<size_t>(k * 0.25 * R);
        for (size_t i = 0; i < static_cast<size_t>(0.25 * R) && at + i < x.size(); ++i) {
            const double t = timeOf(i);
            x[at + i] += 0.5f * static_cast<float>(std::exp(-t / 0.12) * std::sin(kTwoPi * hz * t));
            if (k % 2 == 0) x[at + i] += 0.4f * static_cast<float>(std::exp(-t / 0.05) * std::sin(kTwoPi * 90.0 * t));
        }
    }
    // Must run before normalize, since the amount of distortion depends on the raw level: 0.9
    // becomes tanh(2.25), about 0.98, while quiet samples grow about 2.5 times.
    for (float& v : x) v = std::tanh(2.5f * v);
    makeSeamless(x, 0.05);
    normalize(x, 0.7f);
    return finish("radio_mobil", x, true);
}

SynthSound birds() {
    Buffer x = silence(loopSeconds(5.0));
    Rng rng(205);
    for (int k = 0; k < 24; ++k) {
        const size_t at = static_cast<size_t>(rng.uniform() * static_cast<float>(x.size()));
        const double f = rng.range(2500.f, 4500.f), len = rng.range(0.05f, 0.14f), sweep = rng.range(-0.4f, 0.6f);
        double ph = 0.0;
        for (size_t i = 0; i < static_cast<size_t>(len * R); ++i) {
            const double t = timeOf(i);
            // The pitch glides from f to f * (1 + sweep) over the chirp: 3000 Hz with a sweep of
            // 0.6 ends at 4800 Hz, and with -0.4 at 1800 Hz.
            ph += kTwoPi * f * (1.0 + sweep * t / len) / R;
            x[(at + i) % x.size()] += 0.4f * static_cast<float>(std::sin(std::numbers::pi * t / len) * std::sin(ph));
        }
    }
    makeSeamless(x, 0.1);
    normalize(x, 0.6f);
    return finish("burung", x, true);
}

SynthSound crickets() {
    Buffer x = silence(loopSeconds(3.0));
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = timeOf(i);
        // Chirps of a few quick pulses, three a second: 4.5 kHz under a 30 Hz pulse.
        const double chirp = std::fmod(t, 1.0 / 3.0) < 0.12 ? 1.0 : 0.0;
        const double pulse = 0.5 + 0.5 * std::sin(kTwoPi * 30.0 * t);
        x[i] = static_cast<float>(chirp * pulse * std::sin(kTwoPi * 4500.0 * t));
    }
    normalize(x, 0.5f);
    return finish("jangkrik", x, true);
}

SynthSound ezlinkBeep() {
    Buffer x = silence(0.25);
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = timeOf(i);
        x[i] = static_cast<float>(std::min(1.0, (0.25 - t) / 0.02) * std::min(1.0, t / 0.005) * std::sin(kTwoPi * 1000.0 * t));
    }
    // The last sample lies just before 0.25 s, where the envelope is not quite zero, so it is set
    // to zero here.
    x.back() = 0.f;
    normalize(x, 0.7f);
    return finish("ezlink_bip", x, false);
}

std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>& cache() {
    // Allocated once and never destroyed, so the clips aren't released by static destruction at
    // exit. There is no lock: only get() uses this map. std::less<> allows lookup by string_view
    // without building a string.
    static auto* m = new std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>;
    return *m;
}

// Sounds made ahead of use by prepare(), waiting for get() to wrap them in a clip.
struct Made {
    // Guards both containers below. A name enters `taken` as soon as get() asks for it, before its
    // clip exists and even if the name is unknown; from then on prepare() adds nothing under it.
    std::mutex lock;
    std::map<std::string, SynthSound, std::less<>> sounds;
    std::set<std::string, std::less<>> taken;  // already clips: not to be made again
};
Made& made() {
    static auto* m = new Made;
    return *m;
}

}  // namespace

void RoadsideSounds::prepare(std::initializer_list<std::string_view> wanted) {
    for (std::string_view name : wanted) {
        {
            std::lock_guard<std::mutex> g(made().lock);
            if (made().sounds.count(name) || made().taken.count(name)) continue;
        }
        // Synthesis runs outside the lock, so get() on another thread is not held up by it. The
        // generators work on local buffers only, so several may run at once.
        SynthSound s = make(name);
        std::lock_guard<std::mutex> g(made().lock);
        // Checked again because get() may have claimed the name during synthesis; the result is
        // then dropped. If another prepare() stored the same name first, emplace keeps that one.
        if (!made().taken.count(name)) made().sounds.emplace(std::string(name), std::move(s));
    }
}

const std::vector<std::string>& RoadsideSounds::names() {
    // Has to be kept in step with the table in make(): a name listed here but absent there would
    // give an empty sound.
    static const std::vector<std::string> n = {"horn_loop", "telolet",     "kota_pasar", "kota_stasiun", "kota_lalulintas",
                                               "kota_laut", "radio_mobil", "burung",     "jangkrik",     "ezlink_bip"};
    return n;
}

const std::vector<double>& RoadsideSounds::teloletNotes() {
    static const std::vector<double> n = [] {
        std::vector<double> v;
        for (const Note& k : kTelolet) v.push_back(k.root);
        return v;
    }();
    return n;
}

SynthSound RoadsideSounds::make(std::string_view name) {
    static const std::pair<std::string_view, SynthSound (*)()> table[] = {
        {"horn_loop", hornLoop}, {"telolet", telolet},         {"kota_pasar", market}, {"kota_stasiun", station},
        {"kota_lalulintas", traffic}, {"kota_laut", sea},      {"radio_mobil", radio}, {"burung", birds},
        {"jangkrik", crickets},  {"ezlink_bip", ezlinkBeep}};
    for (auto& [n, f] : table)
        if (n == name) return f();
    // The empty sample buffer is what get() recognises as an unknown name.
    SynthSound none;
    none.name = std::string(name);
    return none;
}

std::shared_ptr<AudioClip> RoadsideSounds::get(std::string_view name) {
    auto& c = cache();
    if (auto it = c.find(name); it != c.end()) return it->second;
    SynthSound s;
    bool ready = false;
    {
        std::lock_guard<std::mutex> g(made().lock);
        if (auto it = made().sounds.find(name); it != made().sounds.end()) {
            s = std::move(it->second);
            made().sounds.erase(it);
            ready = true;
        }
        // Claimed under the same lock as the lookup, so a prepare() still working on this name
        // can't store a copy nobody would collect. get() doesn't wait for that worker; it makes
        // the sound itself.
        made().taken.emplace(name);
    }
    if (!ready) s = make(name);
    // Failures are not cached, so asking again for an unknown name warns again.
    if (s.samples.empty()) {
        Debug::LogWarning("RoadsideSounds: no sound named '{}'", name);
        return nullptr;
    }
    auto clip = AudioClip::Create(s.name, std::move(s.samples), 1, s.rate);
    c.emplace(std::string(name), clip);
    return clip;
}

}  // namespace lj::content
