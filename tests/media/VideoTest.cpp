// The video player over MP4 files made at test time: the first picture is the encoded
// pattern, the sound reaches the mixer, pause holds both, the end is reported once, and
// files that do not decode play nothing; the video panel's playlist and its advance.
#include "media/BrowserVideo.h"
#include "media/MediaFixture.h"
#include "media/VideoManager.h"
#include "media/VideoFiles.h"
#include "platform/media/VideoPlayer.h"
#include "platform/services/FileBrowser.h"

using namespace lj;
using namespace lj::test;

namespace {

// Drives a real VideoPlayer over generated files. The fixture supplies the wired objects and a way
// to run frames until something happens; each test sets the url and calls Play itself.
class VideoTest : public MediaTest {
protected:
    struct Rig {
        VideoPlayer* player;
        AudioSource* sound;
        RawImage* screen;
    };
    // Nothing plays when this returns: playOnAwake is off and no url is set, so a test can attach
    // its callbacks before it calls Play.
    Rig rig() {
        ConstructionBatch batch;
        GameObject& go = GameObject::Create("Video");
        AudioSource& a = go.AddComponent<AudioSource>();
        a.playOnAwake = false;
        VideoPlayer& v = go.AddComponent<VideoPlayer>();
        v.audioTarget = a;
        GameObject& s = CreateWidget("Layar", nullptr);
        RawImage& img = s.AddComponent<RawImage>();
        v.targetImage = img;
        v.waitForDecoder = true;  // frames here run faster than real time
        return {&v, &a, &img};
    }
    // Frames until `done` or `seconds` have passed, with the mix rendered.
    template <class F>
    void until(F done, double seconds) {
        // The condition is tested before each step, so nothing runs if it already holds. Time is
        // counted in simulated steps of 1/60 s, not by the wall clock. Running out of time is
        // silent, so callers have to assert the condition again afterwards.
        for (double t = 0.0; t < seconds && !done(); t += 1.0 / 60.0) listen(1.0 / 60.0);
    }
};

TEST_F(VideoTest, TheFirstPictureIsTheEncodedPatternAndTheSoundIsHeard) {
    const fs::path f = dir / "pola.mp4";
    ASSERT_TRUE(writeMp4(f.string(), 2.0));
    Rig r = rig();
    r.player->url = "file://" + f.string();
    r.player->Play();
    // Stops at the first step that has shown a picture, so that the comparison below can be made
    // with frame 0 of the pattern.
    until([&] { return r.player->framesShown() > 0; }, 2.0);
    ASSERT_GT(r.player->framesShown(), 0);
    ASSERT_EQ(r.player->width(), 320);
    ASSERT_EQ(r.player->height(), 180);
    EXPECT_EQ(r.screen->texture.width, 320);
    // The first picture: each bar's middle has the bar's colour (the encoder is lossy).
    const auto& px = r.player->picture();
    for (int bar = 0; bar < 4; ++bar) {
        // Each bar is 320 / 4 = 80 pixels wide, so the samples lie at x = 40, 120, 200 and 280, as
        // far as possible from the edges, where lossy coding mixes colours. Row 90 is the middle
        // of the 180.
        const int x = bar * 80 + 40, y = 90;
        uint8_t want[3];
        patternAt(0, x, 320, want);
        // The picture has four bytes a pixel and rows without padding; the fourth channel is not
        // compared.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(px[(static_cast<size_t>(y) * 320 + x) * 4 + c], want[c], 40) << "bar " << bar << " channel " << c;
    }
    // The tone has an amplitude of 0.5, so its RMS is about 0.35 at full volume. The first 0.2 s
    // are left out so that the start of playback does not weigh on the measurement.
    Stereo heard = listen(0.6);
    EXPECT_GT(rms(heard.slice(0.2, 0.6).left), 0.1);
    // The picture moves on with the sound's clock.
    EXPECT_GT(r.player->time(), 0.3);
    // The picture may trail or lead the sound by one video frame plus one game step: 0.04 +
    // 0.0167, about 0.057 s.
    EXPECT_LT(std::abs(r.player->time() - r.sound->time()), 1.0 / 25.0 + 1.0 / 60.0);
}

TEST_F(VideoTest, PauseHoldsPictureAndSoundAndTheEndIsReportedOnce) {
    const fs::path f = dir / "pendek.mp4";
    ASSERT_TRUE(writeMp4(f.string(), 1.0));
    Rig r = rig();
    int ends = 0;
    r.player->loopPointReached = [&](VideoPlayer&) { ++ends; };
    r.player->url = f.string();
    r.player->Play();
    listen(0.4);
    r.player->Pause();
    const double at = r.player->time();
    // The wait is longer than the 0.6 s left in the clip. A pause that did not hold would reach
    // the end here and show up both in the time and in the count of ends.
    Stereo quiet = listen(1.5);
    EXPECT_EQ(r.player->time(), at);
    // The first 0.3 s after the pause are not measured, which leaves room for sound that was
    // already on its way.
    EXPECT_LT(rms(quiet.slice(0.3, 1.5).left), 0.01);
    EXPECT_EQ(ends, 0);
    r.player->Play();  // on from where it was
    listen(0.1);
    EXPECT_GE(r.player->time(), at);
    until([&] { return ends > 0; }, 3.0);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(r.player->isPlaying());
    // Runs on past the end, so that a second report would be counted.
    listen(0.5);
    EXPECT_EQ(ends, 1);
}

TEST_F(VideoTest, AVideoWithoutSoundFollowsTheFrameClock) {
    const fs::path f = dir / "bisu.mp4";
    // The last argument leaves the audio stream out, so there is no sound position to follow.
    ASSERT_TRUE(writeMp4(f.string(), 1.0, 160, 96, 25, false));
    Rig r = rig();
    int ends = 0;
    r.player->loopPointReached = [&](VideoPlayer&) { ++ends; };
    r.player->url = f.string();
    r.player->Play();
    until([&] { return ends > 0; }, 3.0);
    EXPECT_EQ(ends, 1);
    // One second at 25 fps holds 25 pictures; up to five may be skipped.
    EXPECT_GE(r.player->framesShown(), 20);
}

TEST_F(VideoTest, FilesThatDoNotDecodePlayNothing) {
    ASSERT_TRUE(writeMp4((dir / "utuh.mp4").string(), 1.0));
    std::string whole;
    {
        // Opened in binary mode so the bytes arrive unchanged; the copy is cut down for one of the
        // cases below.
        std::ifstream in(dir / "utuh.mp4", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::string bytes;
        bool exists;
    };
    // writeMp4 asks for no special layout, so the index is written at the end of the file. The
    // first 200 bytes therefore have no index to decode by, although they begin like a real MP4.
    const Case cases[] = {
        {"text named .mp4", "not a video at all\n", true},
        {"an empty file", "", true},
        {"the first bytes only", whole.substr(0, 200), true},
        {"a file that vanished", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        const fs::path f = dir / "rusak.mp4";
        // The name is shared by all cases, so the file of the case before has to go; otherwise the
        // vanished file would still be there.
        fs::remove(f);
        if (c.exists) writeBytes(f, c.bytes);
        // Capturing begins before Play so that the message naming the file is caught.
        LogCapture log;
        Rig r = rig();
        std::string reason;
        r.player->errorReceived = [&](VideoPlayer&, const std::string& why) { reason = why; };
        r.player->url = f.string();
        r.player->Play();
        listen(0.3);
        EXPECT_FALSE(r.player->isPlaying());
        EXPECT_EQ(r.player->framesShown(), 0);
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(log.contains(f.string()));
        // The player is still usable.
        r.player->url = (dir / "utuh.mp4").string();
        // The same player object goes on to the whole file, without a new rig, so anything left
        // over from the failed attempt would show here.
        r.player->Play();
        until([&] { return r.player->framesShown() > 0; }, 2.0);
        EXPECT_GT(r.player->framesShown(), 0);
    }
}

TEST_F(VideoTest, ACutShortFileEndsWhereItsDataEnds) {
    ASSERT_TRUE(writeMp4((dir / "utuh.mp4").string(), 2.0));
    std::string whole;
    {
        std::ifstream in(dir / "utuh.mp4", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Dropping the last third also drops the index at the end of the file.
    writeBytes(dir / "potong.mp4", whole.substr(0, whole.size() * 2 / 3));
    Rig r = rig();
    int ends = 0;
    r.player->loopPointReached = [&](VideoPlayer&) { ++ends; };
    r.player->url = (dir / "potong.mp4").string();
    r.player->Play();
    // Either way of stopping ends the wait: a reported end, or a player that is no longer playing.
    // Only the second is asserted.
    until([&] { return ends > 0 || !r.player->isPlaying(); }, 4.0);
    EXPECT_FALSE(r.player->isPlaying());
}

}  // namespace

namespace {

// Adds the video panel to the player's fixture: a VideoManager with its text fields, over the
// playlist of a folder.
class VideoPanelTest : public VideoTest {
protected:
    // videoPlayer is not assigned here, so tests run a frame before they use it. The folder text
    // or the stored keys are set before that frame as well.
    VideoManager& manager() {
        ConstructionBatch batch;
        GameObject& go = GameObject::Create("VideoManager");
        AudioSource& a = go.AddComponent<AudioSource>();
        a.playOnAwake = false;
        VideoPlayer& v = go.AddComponent<VideoPlayer>();
        v.waitForDecoder = true;
        VideoManager& m = go.AddComponent<VideoManager>();
        m.audioSource = a;
        m.FileName = text("FileName");
        m.FilePath = text("FilePath");
        m.FileDir = text("FileDir");
        m.simpleSpectrum = GameObject::Create("Spectrum");
        return m;
    }
    std::string playing(const VideoManager& m) { return fs::path(m.videoPlayer->url).filename().string(); }
};

TEST_F(VideoPanelTest, ThePlaylistKeepsMp4sWhileTheDialogOffersFiveKinds) {
    // One byte each is enough, as this test goes by names and decodes nothing.
    for (const char* n : {"a.mp4", "b.MP4", "c.avi", "d.mpg", "e.mpeg", "f.wmv", "g.zip", "h.txt"}) writeBytes(dir / n, "x");
    VideoManager& m = manager();
    m.FileDir->text = dir.string();
    GameObject& d = GameObject::Create("Dialog");
    ScriptedFileDialog& dialog = d.AddComponent<ScriptedFileDialog>();
    GameObject::Create("BrowserVideo").AddComponent<BrowserVideo>().dialog = dialog;
    frames(1);
    m.LoadSongs();
    EXPECT_EQ(m.songs, listed(".mp4"));
    // Two songs means that b.MP4 counts as well, so the extension is matched without regard to
    // case.
    EXPECT_EQ(m.songs.size(), 2u);
    dialog.Show(dir.string());
    std::vector<std::string> shown;
    for (const auto& e : dialog.browser().entries()) shown.push_back(e.name);
    // The dialog lists six names of five kinds, the two MP4s being one kind; the zip and the text
    // file are dropped.
    EXPECT_EQ(shown, (std::vector<std::string>{"a.mp4", "b.MP4", "c.avi", "d.mpg", "e.mpeg", "f.wmv"}));
}

TEST_F(VideoPanelTest, TheEndOfTheLastVideoStartsTheFirstAndPlayPauseResumes) {
    ASSERT_TRUE(writeMp4((dir / "satu.mp4").string(), 0.6));
    ASSERT_TRUE(writeMp4((dir / "dua.mp4").string(), 0.6));
    VideoManager& m = manager();
    m.FileDir->text = dir.string();
    frames(1);
    m.LoadSongs();
    // The expected order comes from the same listing the playlist is checked against above, not
    // from the names, so the test does not depend on how the folder is sorted.
    const auto order = listed(".mp4");
    ASSERT_EQ(order.size(), 2u);
    // Index 1 is the last of two, so the end of this video has to wrap round to 0.
    m.currentSong_index = 1;
    m.setSongPath_Change(order[1].string());
    m.PlayVideo();
    frames(2);
    EXPECT_EQ(playing(m), order[1].filename().string());
    EXPECT_EQ(PersistentStore::GetString(Keys::LastVideo), order[1].string());
    until([&] { return playing(m) == order[0].filename().string(); }, 3.0);
    EXPECT_EQ(playing(m), order[0].filename().string());
    EXPECT_EQ(m.currentSong_index, 0);
    frames(2);
    ASSERT_TRUE(m.videoPlayer->isPlaying());
    listen(0.2);
    m.PlayPause();
    const double at = m.videoPlayer->time();
    // Only about 0.4 s of the 0.6 s clip are left, so a pause that failed would run past the end
    // during this wait.
    listen(0.5);
    EXPECT_TRUE(m.videoPlayer->isPaused());
    m.PlayPause();
    listen(0.05);
    EXPECT_TRUE(m.videoPlayer->isPlaying());
    // Resuming goes on from the held position: 0.05 s have been played since, well within 0.1. A
    // restart from the beginning would be about 0.2 s off.
    EXPECT_NEAR(m.videoPlayer->time(), at, 0.1);
}

TEST_F(VideoPanelTest, TheStoredLastVideoPlaysWithoutTheDialog) {
    ASSERT_TRUE(writeMp4((dir / "kemarin.mp4").string(), 0.5));
    // Both keys are stored before the manager exists, so its first frame finds them.
    PersistentStore::SetString(Keys::FolderVideo, dir.string());
    PersistentStore::SetString(Keys::LastVideo, (dir / "kemarin.mp4").string());
    VideoManager& m = manager();
    frames(1);
    // The label drops the extension, while the url checked at the end keeps it.
    EXPECT_EQ(m.FileName->text, "kemarin");
    EXPECT_TRUE(m.songs.empty());  // the list waits for a next or previous
    m.PlayVideo();
    until([&] { return m.videoPlayer->framesShown() > 0; }, 2.0);
    EXPECT_GT(m.videoPlayer->framesShown(), 0);
    EXPECT_EQ(playing(m), "kemarin.mp4");
}

}  // namespace
