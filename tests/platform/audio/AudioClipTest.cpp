// Clips from files: formats, MP3 length, bad files, and streaming long ones.
#include "support/AudioListen.h"

#include <sndfile.h>

#include <fstream>

using namespace lj;
using namespace lj::test;
namespace fs = std::filesystem;

namespace {

// Writes samples with libsndfile in the given container and encoding; false when this
// libsndfile cannot write it.
bool writeSound(const fs::path& path, const std::vector<float>& samples, int channels, int rate, int format) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    // Rejects a combination of container, encoding, rate and channels that the library does not
    // accept. Opening can still fail after this, so both results are checked.
    if (!sf_format_check(&info)) return false;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    // This call counts frames, one value for each channel, not single samples: 10 stereo values
    // are 5 frames. Passing the sample count for stereo would read past the end of the vector.
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(f);
    return true;
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

class AudioClipTest : public LoopbackTest {
protected:
    // Made anew for each test, since gtest builds a fixture object per test, and removed with its
    // contents in TearDown.
    fs::path dir = tempDir("clips");
    void TearDown() override {
        LoopbackTest::TearDown();
        fs::remove_all(dir);
    }
};

TEST_F(AudioClipTest, FilesOfEachFormatDecodeToTheirLengthAndSound) {
    struct Case {
        const char* file;
        int format;
    } cases[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::path p = dir / c.file;
        if (!writeSound(p, sine(441.0, 2.0, 0.5f, 44100), 1, 44100, c.format)) {
            // Records a failure without leaving the test, so the remaining formats are still
            // tried.
            ADD_FAILURE() << "libsndfile here cannot write " << c.file;
            continue;
        }
        auto clip = AudioClip::Load(p.string());
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), 44100);
        EXPECT_NEAR(clip->length(), 2.0, 0.03);  // MP3's encoder delay is trimmed by the decoder
        EXPECT_FALSE(clip->streamed());
        // Drops 4410 samples, a tenth of a second, from each end. A lossy encoder may blur the
        // edges, and extra or missing crossings there would shift the measured frequency.
        EXPECT_NEAR(zeroCrossingHz(std::vector<float>(clip->data().begin() + 4410, clip->data().end() - 4410),
                                   44100),
                    441.0, 1.0);
    }
}

TEST_F(AudioClipTest, StreamedMp3HasItsLengthAndPlaysToTheEnd) {
    fs::path p = dir / "song.mp3";
    ASSERT_TRUE(writeSound(p, sine(441.0, 3.0, 0.5f, 44100), 1, 44100, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III));
    auto clip = AudioClip::LoadStreamed(p.string());
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->streamed());
    // A streamed clip has no decoded samples to offer, so code that reads data() must be ready for
    // it to be empty.
    EXPECT_TRUE(clip->data().empty());
    EXPECT_NEAR(clip->length(), 3.0, 0.03);

    auto& s = GameObject::Create("Music").AddComponent<AudioSource>();
    s.clip = clip;
    s.Play();
    // Runs 0.3 seconds past the end of the clip, which leaves a stretch to check for silence
    // afterwards.
    Stereo out = listen(3.3);
    EXPECT_NEAR(zeroCrossingHz(out.slice(0.1, 2.9).left), 441.0, 1.0);
    // Measures the level in windows of 50 ms. A single reading over the whole song could hide a
    // short gap; here a gap that empties a window fails, and the trace gives its time. The windows
    // stop just before the end, where the sound may fade.
    for (double t = 0.05; t < 2.9; t += 0.05) {
        SCOPED_TRACE(t);
        ASSERT_GT(rms(out.slice(t, t + 0.05).left), 0.1);
    }
    EXPECT_LT(peak(out.slice(3.1, 3.3).left), 1e-3f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioClipTest, LongStreamPlaysWithoutGapsThroughLongFramesAndLoops) {
    fs::path p = dir / "long.wav";
    // Stereo, a different tone in each ear, so that channel order is checked too.
    const double seconds = 6.0;
    auto l = sine(300.0, seconds), r = sine(500.0, seconds);
    // Interleaved stereo: frame i keeps its left sample at 2i and its right one at 2i + 1.
    std::vector<float> st(l.size() * 2);
    for (size_t i = 0; i < l.size(); ++i) {
        st[2 * i] = l[i];
        st[2 * i + 1] = r[i];
    }
    ASSERT_TRUE(writeSound(p, st, 2, kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    auto clip = AudioClip::LoadStreamed(p.string());
    ASSERT_TRUE(clip);
    auto& s = GameObject::Create("Music").AddComponent<AudioSource>();
    s.clip = clip;
    s.loop = true;
    s.Play();
    Stereo out;
    auto add = [&](const Stereo& x) {
        out.left.insert(out.left.end(), x.left.begin(), x.left.end());
        out.right.insert(out.right.end(), x.right.begin(), x.right.end());
    };
    add(listen(2.0));
    // Half a second in steps of 0.25, so the source is looked after just twice in that time.
    add(listen(0.5, 0.25f));  // long frames: the queue must carry them
    add(listen(4.5));             // across the end: loops back
    ASSERT_NEAR(out.size() / double(kRate), 7.0, 0.01);
    // Covers nearly all of the seven seconds, so it includes the long frames from 2.0 to 2.5 and
    // the seam at 6.0 where the file starts again.
    for (double t = 0.0; t < 6.95; t += 0.05) {
        SCOPED_TRACE(t);
        ASSERT_GT(rms(out.slice(t, t + 0.05).left), 0.1);
        ASSERT_GT(rms(out.slice(t, t + 0.05).right), 0.1);
    }
    EXPECT_NEAR(zeroCrossingHz(out.slice(0.1, 1.9).left), 300.0, 1.0);
    EXPECT_NEAR(zeroCrossingHz(out.slice(0.1, 1.9).right), 500.0, 1.0);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 1.0, 0.1);  // seven seconds into a six-second loop
}

TEST_F(AudioClipTest, FileTooLongToHoldIsStreamedEvenWhenLoadedWhole) {
    fs::path p = dir / "huge.wav";
    // One second more than the limit allows. At 8000 mono samples a second that is 8000 samples
    // too many, whatever the limit is, and the low rate makes each sample of the limit last
    // longest without making the file larger.
    const double seconds = double(AudioClip::kMaxDecodedSamples) / 8000.0 + 1.0;
    ASSERT_TRUE(writeSound(p, std::vector<float>(static_cast<size_t>(seconds * 8000), 0.25f), 1, 8000,
                           SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    auto clip = AudioClip::Load(p.string());
    ASSERT_TRUE(clip);
    // Load was asked for the whole clip, so callers cannot assume that a clip from Load has
    // data(); they have to ask streamed().
    EXPECT_TRUE(clip->streamed());
    EXPECT_NEAR(clip->length(), seconds, 0.01);
}

TEST_F(AudioClipTest, BadFilesGiveOneLogLineAndNoClip) {
    std::string wavHeaderOnly = "RIFF\x24\x00\x00\x00WAVEfmt ";
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        // False leaves the file unwritten, which is how the missing case differs from the empty
        // one.
        bool create;
    } cases[] = {
        {"missing", "missing.wav", "", false},
        {"empty", "empty.wav", "", true},
        {"text named mp3", "notes.mp3", "these are not the sounds you are looking for\n", true},
        {"garbage", "noise.ogg", std::string(4096, '\x5a'), true},
        {"cut-off header", "cut.wav", wavHeaderOnly, true},
        {"header without samples", "nosound.wav",
         std::string("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00"
                     "\x02\x00\x10\x00"
                     "data\x00\x00\x00\x00",
                     44),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path p = dir / c.file;
        if (c.create) writeBytes(p, c.bytes);
        for (bool streamed : {false, true}) {
            // A new capture for each attempt, so the count of one applies to each way of loading
            // and not to their sum. The line must also name the file.
            LogCapture log;
            auto clip = streamed ? AudioClip::LoadStreamed(p.string()) : AudioClip::Load(p.string());
            EXPECT_FALSE(clip);
            EXPECT_EQ(log.count(LogLevel::Error), 1);
            EXPECT_TRUE(log.contains(c.file));
        }
        LogCapture log;
        // The same bytes without a file. For the missing case this is an empty buffer, which must
        // be refused as well.
        EXPECT_FALSE(AudioClip::FromMemory(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()), c.file, true));
        EXPECT_EQ(log.count(LogLevel::Error), 1);
    }
}

TEST_F(AudioClipTest, ClipsFromMemoryDecodeAndStream) {
    fs::path p = dir / "m.ogg";
    ASSERT_TRUE(writeSound(p, sine(441.0, 1.0, 0.5f, 44100), 1, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    std::ifstream in(p, std::ios::binary);
    // Reads the still encoded file into memory. Both clips are made from this one buffer, so they
    // differ only in the last argument: decoded at once or streamed.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto whole = AudioClip::FromMemory(bytes, "m.ogg", false);
    auto streamed = AudioClip::FromMemory(bytes, "m.ogg", true);
    ASSERT_TRUE(whole && streamed);
    EXPECT_FALSE(whole->streamed());
    EXPECT_TRUE(streamed->streamed());
    EXPECT_NEAR(whole->length(), 1.0, 0.01);
    EXPECT_NEAR(streamed->length(), 1.0, 0.01);
    auto& s = GameObject::Create("Music").AddComponent<AudioSource>();
    s.clip = streamed;
    s.Play();
    EXPECT_NEAR(zeroCrossingHz(listen(0.5).slice(0.05, 0.5).left), 441.0, 1.5);
}

TEST_F(AudioClipTest, FedClipPlaysWhatItIsGivenWaitsWhenStarvedAndEndsWhenTheFeedEnds) {
    // A feed as a video decoder gives it: samples as they come, none while it lags.
    struct Feed {
        // Both counts are in frames. The state is shared between the callback and the test, which
        // switches lagging on and off while the clip is in use.
        int64_t given = 0, total = 0;
        bool lagging = false;
    };
    auto feed = std::make_shared<Feed>();
    feed->total = static_cast<int64_t>(2.0 * kRate);
    // The callback's answer has three meanings: a positive number is the frames written, 0 is
    // nothing for now, and -1 is the end. Confusing the last two would either end the sound at the
    // first delay or keep the source waiting for ever.
    auto clip = AudioClip::CreateFed("video sound", 1, kRate, 0, [feed](float* out, int64_t frames) -> int64_t {
        if (feed->given >= feed->total) return -1;
        if (feed->lagging) return 0;
        // Cuts the last piece to what remains, so given stops exactly at total and the next call
        // reports the end.
        int64_t n = std::min(frames, feed->total - feed->given);
        // The phase follows the frames given so far, not the position in this buffer, so the tone
        // runs on smoothly from one call to the next.
        for (int64_t i = 0; i < n; ++i)
            out[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 400.0 * double(feed->given + i) / kRate));
        feed->given += n;
        return n;
    });
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->streamed());
    auto& s = GameObject::Create("Screen").AddComponent<AudioSource>();
    s.clip = clip;
    s.Play();
    EXPECT_NEAR(zeroCrossingHz(listen(0.4).slice(0.02, 0.4).left), 400.0, 1.0);
    feed->lagging = true;
    // Listens for 1.5 seconds but judges the last 0.3, because sound already queued when the feed
    // began to lag still plays out first.
    Stereo starved = listen(1.5);
    EXPECT_LT(peak(starved.slice(1.2, 1.5).left), 1e-4f);  // what was queued has run out
    EXPECT_TRUE(s.isPlaying());                            // but the source waits for more
    feed->lagging = false;
    Stereo resumed = listen(0.4);
    EXPECT_GT(rms(resumed.slice(0.1, 0.4).left), 0.1);
    // The feed holds two seconds in all and part of it has been heard, so two more seconds are
    // enough to reach the end.
    listen(2.0);
    EXPECT_EQ(feed->given, feed->total);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioClipTest, ClipsFromSamplesRefuseWhatIsNotSound) {
    LogCapture log;
    EXPECT_FALSE(AudioClip::Create("empty", {}, 1, kRate));
    // Three samples cannot be shared out evenly between two channels.
    EXPECT_FALSE(AudioClip::Create("odd", {0.f, 0.f, 0.f}, 2, kRate));
    EXPECT_FALSE(AudioClip::Create("no rate", {0.f}, 1, 0));
    EXPECT_FALSE(AudioClip::Create("six channels", std::vector<float>(6), 6, kRate));
    // The capture spans all four calls, so this is one error for each refusal.
    EXPECT_EQ(log.count(LogLevel::Error), 4);
    auto c = AudioClip::Create("nan", {std::nanf(""), 2.f, -3.f, 0.5f}, 1, kRate);
    ASSERT_TRUE(c);
    // Bad values in otherwise good sound are mended, not refused: NaN becomes 0, 2 and -3 are cut
    // to 1 and -1, and 0.5 is kept.
    EXPECT_EQ(c->data(), (std::vector<float>{0.f, 1.f, -1.f, 0.5f}));
    EXPECT_FLOAT_EQ(c->length(), 4.f / kRate);
}

TEST_F(AudioClipTest, SavedWavReadsBackTheSameSamples) {
    auto c = AudioClip::Create("tone", sine(440.0, 0.1), 1, kRate);
    ASSERT_TRUE(c->SaveWav((dir / "t.wav").string()));
    auto back = AudioClip::Load((dir / "t.wav").string());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->samples(), c->samples());
    // The tolerance of 1/16000 is about two steps of a 16-bit sample, which leaves room for
    // rounding on the way to the file and back.
    for (size_t i = 0; i < c->data().size(); ++i) ASSERT_NEAR(back->data()[i], c->data()[i], 1.f / 16000.f);
    LogCapture log;
    // The parent folders do not exist. Saving must report this by its result and one error line.
    EXPECT_FALSE(c->SaveWav((dir / "no" / "such" / "dir.wav").string()));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

}  // namespace

namespace {

// Returns the index of the highest value, the first one if several are equal, and 0 for an empty
// list.
size_t loudestBand(const std::vector<float>& s) {
    return static_cast<size_t>(std::max_element(s.begin(), s.end()) - s.begin());
}

TEST_F(AudioClipTest, VisualiserSeesThePlayingSoundsSpectrumFromMemoryAndFromStreams) {
    // 1500 Hz falls on band 64 of 1024 bands up to 24 kHz.
    fs::path p = dir / "vis.wav";
    ASSERT_TRUE(writeSound(p, sine(1500.0, 2.0), 1, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    struct Case {
        const char* what;
        std::shared_ptr<AudioClip> clip;
    } cases[] = {{"in memory", AudioClip::Create("vis", sine(1500.0, 2.0), 1, kRate)},
                 {"streamed", AudioClip::LoadStreamed(p.string())}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.clip);
        auto& s = GameObject::Create("Music").AddComponent<AudioSource>();
        s.clip = c.clip;
        s.volume = 0.5f;
        std::vector<float> spectrum(1024), wave(256);
        // Asked before Play, so the buffer must come back as zeros and not as an error.
        s.GetSpectrumData(spectrum);
        EXPECT_EQ(*std::max_element(spectrum.begin(), spectrum.end()), 0.f);  // nothing plays yet
        s.Play();
        listen(0.3);
        s.GetSpectrumData(spectrum);
        // Each band is 24000 / 1024 = 23.4375 Hz wide, and 1500 / 23.4375 is exactly 64. A tone in
        // the middle of two bands would share its strength between them and spoil the level check.
        EXPECT_EQ(loudestBand(spectrum), 64u);
        EXPECT_NEAR(spectrum[64], 0.25, 0.02);  // amplitude 0.5 at volume 0.5
        // A band far from the tone must stay almost empty, which a spectrum smeared by leakage
        // would fail.
        EXPECT_LT(spectrum[200], 0.01);
        s.GetOutputData(wave);
        EXPECT_NEAR(peak(wave), 0.25, 0.01);
        // The 256 samples hold just eight periods of the tone at 48 kHz, so the frequency is known
        // roughly and the tolerance is wide.
        EXPECT_NEAR(zeroCrossingHz(wave), 1500.0, 30.0);
        s.Stop();
        s.GetOutputData(wave);
        EXPECT_EQ(peak(wave), 0.f);
        // Filled with ones beforehand, so zeros afterwards can only have been written by the call.
        std::vector<float> odd(100, 1.f);
        s.GetSpectrumData(odd);  // not a power of two: zeros, no harm
        EXPECT_EQ(peak(odd), 0.f);
    }
}

}  // namespace
