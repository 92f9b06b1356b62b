// Sources heard through the loopback device: pitch, stop, pause, panning, distance,
// Doppler, one-shots and the application pause.
#include "support/AudioListen.h"

using namespace lj;
using namespace lj::test;

namespace {

// 400 Hz fits 120 samples at 48 kHz, so a quarter second loops without a seam.
std::shared_ptr<AudioClip> toneClip(double hz = 400.0, double seconds = 0.25) {
    // A loop is seamless when the frequency times the length is a whole number of cycles: 400 ×
    // 0.25 is 100. Keep to that when passing other values to a test that loops.
    return AudioClip::Create("tone", sine(hz, seconds), 1, kRate);
}

// Makes a source that stays quiet until a test calls Play, so the test decides when the sound
// begins. Position matters only to tests that also raise spatialBlend.
AudioSource& makeSource(const std::shared_ptr<AudioClip>& clip, Vector3 at = Vector3::zero()) {
    GameObject& go = GameObject::Create("Speaker");
    go.transform().setPosition(at);
    auto& s = go.AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = clip;
    return s;
}

// Adds nothing to the loopback fixture; it gives these tests their own name.
class AudioSourceTest : public LoopbackTest {};

TEST_F(AudioSourceTest, LoopingSourceAtPitchOneAndAHalfSoundsAtOneAndAHalfTimesTheFrequency) {
    auto& s = makeSource(toneClip());
    s.loop = true;
    s.pitch = 1.5f;
    s.Play();
    Stereo out = listen(1.0);
    Stereo steady = out.slice(0.05, 1.0);
    // Pitch scales the frequency: 400 × 1.5 = 600.
    EXPECT_NEAR(zeroCrossingHz(steady.left), 600.0, 2.0);
    EXPECT_GT(rms(steady.left), 0.15);  // 0.5 amplitude panned to the centre
    EXPECT_TRUE(s.isPlaying());         // still going after four lengths of the clip
}

TEST_F(AudioSourceTest, StoppedSourceIsSilentAndPausedOneResumesWhereItWas) {
    auto& s = makeSource(toneClip(400.0, 2.0));
    s.Play();
    EXPECT_GT(rms(listen(0.3).left), 0.1);

    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    float pausedAt = s.time();
    EXPECT_NEAR(pausedAt, 0.3, 0.03);
    // The first 10 ms are left out, so a short tail after the pause is allowed, but nothing beyond
    // it.
    EXPECT_LT(peak(listen(0.3).slice(0.01, 0.3).left), 1e-4f);
    EXPECT_NEAR(s.time(), pausedAt, 1e-3);

    s.UnPause();
    EXPECT_TRUE(s.isPlaying());
    Stereo resumed = listen(0.3);
    EXPECT_GT(rms(resumed.left), 0.1);
    // The silent 0.3 seconds must not count: the position goes on from the paused value, about
    // 0.3, to about 0.6.
    EXPECT_NEAR(s.time(), pausedAt + 0.3, 0.03);

    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_LT(peak(listen(0.3).slice(0.01, 0.3).left), 1e-4f);
    // Unlike Pause, Stop goes back to the beginning, so a later Play would start from 0.
    EXPECT_FLOAT_EQ(s.time(), 0.f);
}

TEST_F(AudioSourceTest, ClipThatEndsStopsPlaying) {
    auto& s = makeSource(toneClip(400.0, 0.25));
    s.Play();
    Stereo out = listen(0.5);
    EXPECT_GT(rms(out.slice(0.0, 0.2).left), 0.1);
    // The clip ends at 0.25. The windows on either side, up to 0.2 and from 0.3, leave a margin
    // around that moment.
    EXPECT_LT(peak(out.slice(0.3, 0.5).left), 1e-4f);
    EXPECT_FALSE(s.isPlaying());
}

struct PanCase {
    const char* what;
    float listenerYaw;     // degrees about up
    Vector3 source;        // world position
    float blend;
    int louder;            // +1 right, -1 left, 0 even
};

TEST_F(AudioSourceTest, SourcesArePannedByTheirPlaceAroundTheListener) {
    const PanCase cases[] = {
        {"on the right", 0.f, {5.f, 0.f, 0.f}, 1.f, +1},
        {"on the left", 0.f, {-5.f, 0.f, 0.f}, 1.f, -1},
        {"ahead", 0.f, {0.f, 0.f, 5.f}, 1.f, 0},
        {"behind", 0.f, {0.f, 0.f, -5.f}, 1.f, 0},
        // Turned to face +X, the listener's right is -Z.
        {"turned right, source at -Z", 90.f, {0.f, 0.f, -5.f}, 1.f, +1},
        {"turned right, source at +Z", 90.f, {0.f, 0.f, 5.f}, 1.f, -1},
        {"flat sound on the right", 0.f, {5.f, 0.f, 0.f}, 0.f, 0},
    };
    for (const PanCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a scene with one listener and one source; without the reset the sounds
        // and listeners of earlier rows would mix in.
        Engine::instance().reset();
        GameObject& ears = GameObject::Create("Camera");
        ears.transform().setRotation(Quaternion::Euler(0.f, c.listenerYaw, 0.f));
        ears.AddComponent<AudioListener>();
        auto& s = makeSource(toneClip(), c.source);
        s.loop = true;
        s.spatialBlend = c.blend;
        // The sources stand 5 units away, inside this distance.
        s.minDistance = 10.f;  // no attenuation: only the direction differs
        s.Play();
        Stereo out = listen(0.3).slice(0.05, 0.3);
        double l = rms(out.left), r = rms(out.right);
        // Guards the comparisons below: with no sound at all, the even case would divide zero by
        // zero.
        ASSERT_GT(l + r, 0.1);
        if (c.louder > 0) {
            // Twice the level is asked for, so a slight difference between the channels does not
            // pass for panning.
            EXPECT_GT(r, 2.0 * l);
        } else if (c.louder < 0) {
            EXPECT_GT(l, 2.0 * r);
        } else {
            EXPECT_NEAR(l / r, 1.0, 0.05);
        }
    }
}

TEST_F(AudioSourceTest, ThreeDimensionalSourceFadesWithDistanceBeyondMinDistance) {
    GameObject::Create("Camera").AddComponent<AudioListener>();
    auto& nearSrc = makeSource(toneClip(), {0.f, 0.f, 2.f});
    nearSrc.loop = true;
    nearSrc.spatialBlend = 1.f;
    nearSrc.minDistance = 2.f;
    nearSrc.Play();
    double nearLevel = rms(listen(0.2).slice(0.05, 0.2).left);
    nearSrc.transform().setPosition({0.f, 0.f, 20.f});
    double farLevel = rms(listen(0.2).slice(0.05, 0.2).left);
    // Beyond minDistance the level falls as minDistance over distance: 2 / 2 = 1 when near and 2 /
    // 20 = 0.1 when far, a ratio of 10.
    EXPECT_NEAR(nearLevel / farLevel, 10.0, 0.5);
    nearSrc.maxDistance = 10.f;  // no further fading beyond max distance
    double clampedLevel = rms(listen(0.2).slice(0.05, 0.2).left);
    // The source is still 20 units away but is treated as if it were at 10, so the level is 2 / 10
    // = 0.2 and the ratio 5.
    EXPECT_NEAR(nearLevel / clampedLevel, 5.0, 0.3);
}

TEST_F(AudioSourceTest, ApproachingSourceSoundsHigherByItsDopplerLevel) {
    GameObject::Create("Camera").AddComponent<AudioListener>();
    const float speed = AudioSystem::kSpeedOfSound * 0.1f;
    // Plays an approaching source with the given Doppler level for thirty frames and returns the
    // frequency heard.
    auto measure = [&](float level) {
        auto& s = makeSource(toneClip(), {0.f, 0.f, 100.f});
        s.loop = true;
        s.spatialBlend = 1.f;
        // The source starts at 100 and comes nearer, so it stays inside this distance and its
        // level does not change on the way.
        s.minDistance = 200.f;
        s.dopplerLevel = level;
        s.Play();
        Stereo out;
        for (int i = 0; i < 30; ++i) {
            // Moves one frame's worth of the speed and then listens for that same 1/60 second. The
            // two must agree, or the speed heard would not be the speed meant.
            s.transform().Translate({0.f, 0.f, -speed / 60.f}, Space::World);
            Stereo f = listen(1.0 / 60.0);
            // The first three frames are dropped, as the source has barely begun to move and its
            // pitch may not have settled.
            if (i >= 3) out.left.insert(out.left.end(), f.left.begin(), f.left.end());
        }
        // Removed so that the second measurement does not hear the first source as well.
        Destroy(&s.gameObject());
        return zeroCrossingHz(out.left);
    };
    // At a tenth of the speed of sound the pitch rises by 1 / (1 - 0.1), so 400 Hz becomes about
    // 444. Level 0 switches the effect off.
    EXPECT_NEAR(measure(1.f), 400.0 / 0.9, 4.0);
    EXPECT_NEAR(measure(0.f), 400.0, 2.0);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndRetireWhenDone) {
    auto clip = toneClip(400.0, 0.25);
    // The source has no clip of its own; PlayOneShot brings the sound with each call.
    auto& s = makeSource(nullptr);
    listen(1.0 / 60.0);
    s.PlayOneShot(clip, 0.5f);
    double single = rms(listen(0.1).slice(0.02, 0.1).left);
    s.PlayOneShot(clip, 0.5f);
    // The first shot is about 0.1 seconds into its 0.25, so it is still counted when the second
    // one starts.
    EXPECT_EQ(s.activeOneShots(), 2);
    EXPECT_FALSE(s.isPlaying());  // one-shots are not the source's clip
    listen(0.3);
    EXPECT_EQ(s.activeOneShots(), 0);

    // Two started together add up.
    s.PlayOneShot(clip, 0.5f);
    s.PlayOneShot(clip, 0.5f);
    double twice = rms(listen(0.1).slice(0.02, 0.1).left);
    // Both start at the same moment with the same clip, so their waves line up and the level
    // doubles. Shots started apart could partly cancel each other.
    EXPECT_NEAR(twice / single, 2.0, 0.1);
    s.Stop();
    // Stop ends the one-shots too, not just the source's clip.
    EXPECT_EQ(s.activeOneShots(), 0);
}

TEST_F(AudioSourceTest, OneShotObjectIsGoneAfterClipLengthOverPitch) {
    auto clip = toneClip(400.0, 0.5);
    const float dt = 0.01f;
    // Kept in a Ref, which turns empty when the object is destroyed, so the test can ask about it
    // afterwards. At pitch 2 the 0.5 second clip lasts 0.25: the object must be there at 0.24 and
    // gone at 0.26.
    Ref<GameObject> shot = AudioSource::PlayClipAtPoint(clip, {1.f, 2.f, 3.f}, 0.8f, 2.f);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->name(), "One shot audio");
    auto* src = shot->GetComponent<AudioSource>();
    ASSERT_NE(src, nullptr);
    EXPECT_FLOAT_EQ(src->spatialBlend, 1.f);
    EXPECT_TRUE(src->isPlaying());
    listen(0.24, dt);
    EXPECT_TRUE(shot);
    listen(0.02, dt);
    EXPECT_FALSE(shot);
    // No object is made for a sound nobody could hear or that could not end: a volume as low as
    // 0.005, a pitch of 0, which would make the lifetime a division by zero, or no clip.
    EXPECT_EQ(AudioSource::PlayClipAtPoint(clip, {}, 0.005f, 1.f), nullptr);
    EXPECT_EQ(AudioSource::PlayClipAtPoint(clip, {}, 1.f, 0.f), nullptr);
    EXPECT_EQ(AudioSource::PlayClipAtPoint(nullptr, {}, 1.f, 1.f), nullptr);
}

TEST_F(AudioSourceTest, NanAndOutOfRangeSettingsAreClampedNotPassedOn) {
    auto& s = makeSource(toneClip());
    s.loop = true;
    // The checks below show what NaN turns into: the tone stays at 400 Hz, so pitch counts as 1,
    // and the level matches that of full volume.
    s.pitch = std::nanf("");
    s.volume = std::nanf("");
    s.spatialBlend = std::nanf("");
    s.Play();
    Stereo out = listen(0.3).slice(0.05, 0.3);
    EXPECT_NEAR(zeroCrossingHz(out.left), 400.0, 2.0);
    EXPECT_GT(rms(out.left), 0.15);
    s.volume = 7.f;  // full, not louder
    double full = rms(listen(0.2).slice(0.05, 0.2).left);
    EXPECT_NEAR(full, rms(out.left), 0.01);
    s.volume = -1.f;
    EXPECT_LT(peak(listen(0.2).slice(0.05, 0.2).left), 1e-4f);
}

TEST_F(AudioSourceTest, ApplicationPauseSilencesEverythingAndResumesWhatPlayed) {
    auto& looping = makeSource(toneClip());
    looping.loop = true;
    looping.Play();
    auto& other = makeSource(toneClip());
    other.loop = true;
    other.Play();
    other.Pause();  // paused by the game: stays paused after the resume
    listen(0.1);
    Engine::instance().applicationPause(true);
    EXPECT_LT(peak(listen(0.2).slice(0.01, 0.2).left), 1e-4f);
    Engine::instance().applicationPause(false);
    Stereo out = listen(0.2).slice(0.02, 0.2);
    // A sine of amplitude 0.5 has a level of about 0.354, and centre panning multiplies it by the
    // root of 0.5, giving 0.25. If the paused source had resumed too, the level would differ.
    EXPECT_NEAR(rms(out.left), rms(sine(400, 1, 0.5f)) * std::sqrt(0.5), 0.05);  // one source, not two
    EXPECT_TRUE(looping.isPlaying());
    EXPECT_FALSE(other.isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    GameObject& go = GameObject::Create("Ambient");
    // Switched off before the source is added, so the clip and the loop flag can be set before
    // anything starts. playOnAwake is left at its default, which the check after SetActive(true)
    // shows to be on.
    go.SetActive(false);
    auto& s = go.AddComponent<AudioSource>();
    s.clip = toneClip();
    s.loop = true;
    EXPECT_FALSE(s.isPlaying());
    go.SetActive(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_GT(rms(listen(0.1).left), 0.1);
    go.SetActive(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_LT(peak(listen(0.1).slice(0.01, 0.1).left), 1e-4f);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheOldOne) {
    auto& s = makeSource(toneClip());
    s.loop = true;
    s.Play();
    listen(0.1);
    s.clip = toneClip(600.0);
    // A frame runs before the check, so the source has the chance to notice that its clip changed.
    // The new clip does not start by itself: Play has to be called again.
    listen(1.0 / 60.0);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_NEAR(zeroCrossingHz(listen(0.2).slice(0.02, 0.2).left), 600.0, 3.0);
}

TEST_F(AudioSourceTest, SetTimeMovesThePlaybackPosition) {
    auto& s = makeSource(toneClip(400.0, 2.0));
    s.setTime(1.5f);  // while stopped: where the next Play starts
    s.Play();
    EXPECT_NEAR(s.time(), 1.5, 0.01);
    listen(0.2);
    EXPECT_NEAR(s.time(), 1.7, 0.03);
    s.setTime(0.25f);
    EXPECT_NEAR(s.time(), 0.25, 0.01);
    listen(0.6);
    EXPECT_TRUE(s.isPlaying());
    LogCapture log;
    s.setTime(99.f);  // past the end: the last instant, not an error
    // NaN counts as the start. It follows the jump to the last instant, so a position near 0 shows
    // that NaN was acted on and not ignored.
    s.setTime(std::nanf(""));
    EXPECT_NEAR(s.time(), 0.0, 0.01);
    // Exactly the clip's length. The source was still playing, so it reaches its end within the
    // next tenth of a second and stops.
    s.setTime(2.f);
    listen(0.1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
}

TEST_F(AudioSourceTest, MoreSourcesThanTheMixerHasVoicesPlaySilentlyWithOneWarning) {
    auto clip = toneClip();
    // Started and stopped in turn, any number of sources is fine: voices are given back.
    LogCapture log;
    // If Stop did not give the voice back, these would use up the mixer and the warning would
    // appear already here.
    for (int i = 0; i < 600; ++i) {
        auto& s = makeSource(clip);
        s.Play();
        s.Stop();
    }
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
    // All at once, those beyond the mixer's voices keep time silently; one line says so.
    std::vector<AudioSource*> all;
    for (int i = 0; i < 600; ++i) {
        auto& s = makeSource(clip);
        s.loop = true;
        // Very quiet, so that 600 tones in step add up to no more than 0.6 of one at full volume.
        s.volume = 0.001f;
        s.Play();
        all.push_back(&s);
    }
    listen(0.1);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    // Sources without a voice still report that they are playing, so game code need not know
    // whether one was free.
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](AudioSource* s) { return s->isPlaying(); }));
    // Once they stop, a new source is heard again.
    for (auto* s : all) s->Stop();
    auto& heard = makeSource(clip);
    heard.loop = true;
    heard.Play();
    EXPECT_NEAR(zeroCrossingHz(listen(0.2).slice(0.02, 0.2).left), 400.0, 2.0);
}

TEST(AudioWithoutDevice, OpenFailureLogsOneLineAndEverythingRunsSilently) {
    Engine::instance().reset();
    // Uses no fixture, so it closes any open device itself before trying one that cannot be
    // opened.
    AudioDevice::close();
    {
        LogCapture log;
        EXPECT_FALSE(AudioDevice::openDefault("no such sound card"));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("runs silent"));
    }
    EXPECT_FALSE(AudioDevice::isOpen());
    auto clip = AudioClip::Create("tone", sine(400, 0.5), 1, kRate);
    GameObject& go = GameObject::Create("Speaker");
    auto& s = go.AddComponent<AudioSource>();
    s.clip = clip;
    s.pitch = 2.f;
    LogCapture log;
    s.Play();
    s.PlayOneShot(clip);
    EXPECT_TRUE(s.isPlaying());
    Engine::instance().advance(0.2f, 0.01f);
    EXPECT_TRUE(s.isPlaying());
    // Without a device the time comes from the engine's own steps: 0.2 seconds at pitch 2 is 0.4
    // into a clip of 0.5. The next 0.06 seconds add 0.12, which passes the end and stops it.
    EXPECT_NEAR(s.time(), 0.4, 0.02);  // the clock keeps the clip's time at its pitch
    Engine::instance().advance(0.06f, 0.01f);
    EXPECT_FALSE(s.isPlaying());
    Ref<GameObject> shot = AudioSource::PlayClipAtPoint(clip, {}, 1.f, 1.f);
    // Just over the clip's 0.5 seconds at pitch 1, so the one-shot object is cleared away without
    // a device as well.
    Engine::instance().advance(0.51f, 0.01f);
    EXPECT_FALSE(shot);
    EXPECT_TRUE(AudioDevice::render(64).size() == 64u);  // silence of the asked size
    EXPECT_EQ(log.count(LogLevel::Error) + log.count(LogLevel::Warning), 0);
    Engine::instance().reset();
}

TEST(AudioDeviceTest, DefaultDeviceOpensOnTheNullDriverAndPlays) {
    // The way the game starts; tests run with the null output driver.
    Engine::instance().reset();
    ASSERT_TRUE(AudioDevice::openDefault());
    EXPECT_FALSE(AudioDevice::isLoopback());
    // The rate is up to the driver, so it is only required to be positive.
    EXPECT_GT(AudioDevice::sampleRate(), 0);
    auto& s = makeSource(toneClip());
    s.loop = true;
    s.Play();
    Engine::instance().advance(0.1f);
    EXPECT_TRUE(s.isPlaying());
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    // Clears the scene first and closes the device second, so no source is left playing on a
    // closed device.
    Engine::instance().reset();
    AudioDevice::close();
    EXPECT_FALSE(AudioDevice::isOpen());
}

TEST(AudioDeviceTest, SourcesSurviveTheDeviceBeingReopened) {
    Engine::instance().reset();
    ASSERT_TRUE(AudioDevice::openLoopback(kRate, 2));
    auto& s = makeSource(toneClip());
    s.loop = true;
    s.Play();
    EXPECT_GT(rms(listen(0.1).left), 0.1);
    // Closed while the source still exists and is playing; the source object is kept and used
    // again on the next device.
    AudioDevice::close();
    ASSERT_TRUE(AudioDevice::openLoopback(kRate, 2));
    s.Play();  // sound objects are made again on the new device
    EXPECT_NEAR(zeroCrossingHz(listen(0.2).slice(0.02, 0.2).left), 400.0, 2.0);
    Engine::instance().reset();
    AudioDevice::close();
}

TEST_F(AudioSourceTest, PlaysOnADisabledSourceAreSilentAndLoggedOnceNotEveryFrame) {
    // A caller that asks for the engine's sound every frame while its object is switched
    // off (the bus on the menu's stand) must not fill the log.
    auto clip = toneClip();
    GameObject& go = GameObject::Create("Mesin");
    auto& s = go.AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = clip;
    s.setEnabled(false);
    LogCapture log;
    // Ten seconds of frames with two refused calls in each, 1200 in all, may leave one line in the
    // log at most.
    for (int frame = 0; frame < 600; ++frame) {
        s.Play();
        s.PlayOneShot(clip);
        listen(1.0 / 60.0);
    }
    EXPECT_LE(log.count("disabled audio source"), 1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.activeOneShots(), 0);
    EXPECT_LT(peak(listen(0.1).left), 1e-4f);
    // Enabled again, it plays as any other.
    s.setEnabled(true);
    s.loop = true;
    s.Play();
    EXPECT_GT(rms(listen(0.2).slice(0.02, 0.2).left), 0.1);
}

TEST_F(AudioSourceTest, TheGamesPauseAndTheApplicationsPauseHoldTheSoundUntilBothLetGo) {
    auto& s = makeSource(toneClip());
    s.loop = true;
    s.Play();
    listen(0.1);
    auto& audio = AudioSystem::instance();
    struct Step {
        bool game, app, heard;
    };
    // The game pauses, the window goes to the background and comes back: still paused
    // until the game resumes; and the other way round.
    const Step steps[] = {{true, false, false}, {true, true, false}, {true, false, false}, {false, false, true},
                          {false, true, false}, {true, true, false}, {false, true, false}, {false, false, true}};
    for (const Step& st : steps) {
        audio.setGamePaused(st.game);
        Engine::instance().applicationPause(st.app);
        const float p = peak(listen(0.15).slice(0.02, 0.15).left);
        if (st.heard) EXPECT_GT(p, 0.2f) << "game " << st.game << " app " << st.app;
        else EXPECT_LT(p, 1e-4f) << "game " << st.game << " app " << st.app;
        // Neither pause changes what the source reports, unlike its own Pause, after which
        // isPlaying() is false. Code that waits for a sound to end will therefore not take a pause
        // for the end.
        EXPECT_TRUE(s.isPlaying());
    }
}

}  // namespace
