// The music player over real MP3 files: the playlist, stepping with wrap-around, the
// automatic advance with pause and double presses, what the store keeps, bad files.
#include "media/BrowserMP3.h"
#include "media/MediaFixture.h"
#include "platform/media/SpectrumBars.h"
#include "platform/services/FileBrowser.h"

#include <algorithm>
#include <climits>

using namespace lj;
using namespace lj::test;

namespace {

// Expected songs are mostly looked up by index through listed(), because the order a directory
// iterator gives is unspecified: index 0 may be c.mp3 on one machine and a.mp3 on another.
class MusicTest : public MediaTest {
protected:
    // Three songs of 1 s each, whatever order the file system lists them in.
    void threeSongs() {
        // A failed ASSERT leaves this helper alone, not the test that called it, so the test goes
        // on and may fail again further down. The three pitches differ, but the tests tell the
        // songs apart by file name.
        ASSERT_TRUE(writeMp3(dir / "a.mp3", 1.0, 330.0));
        ASSERT_TRUE(writeMp3(dir / "b.mp3", 1.0, 440.0));
        ASSERT_TRUE(writeMp3(dir / "c.mp3", 1.0, 550.0));
    }
    std::string song(const MP3Manager& m) const { return fs::path(m.filePath()).filename().string(); }
    // Lists the folder afresh on each call, so the index means the same song as in the player's
    // list only while the folder is unchanged. `i` must lie within the listing; a negative one
    // would turn into a huge size_t.
    std::string nameAt(int i) { return listed()[static_cast<size_t>(i)].filename().string(); }
};

TEST_F(MusicTest, PlaylistKeepsTheFolderMp3sOfAnyCaseInTheFileSystemsOrder) {
    ASSERT_TRUE(writeMp3(dir / "a.mp3", 0.3));
    // listed() lowers the extension before it compares, so B.MP3 is expected in the playlist
    // beside a.mp3.
    ASSERT_TRUE(writeMp3(dir / "B.MP3", 0.3));
    writeBytes(dir / "c.txt", "not a song");
    fs::create_directories(dir / "sub.mp3");  // a folder, whatever its name
    MP3Manager& m = player(dir.string());
    frames(1);
    EXPECT_EQ(m.songs, listed());
    // Two empty lists would also be equal, so the count proves that both songs were found and that
    // the text file and the folder were left out.
    ASSERT_EQ(m.songs.size(), 2u);
    // The first frame shows the song at index 0 over the restored texts.
    EXPECT_EQ(m.filePath(), listed()[0].string());
    EXPECT_EQ(m.fileName(), listed()[0].stem().string());
}

// The message is expected just for a folder that can be read and holds no MP3. A missing folder, a
// plain file and an empty name must leave the list empty without it.
TEST_F(MusicTest, FoldersWithoutSongsLogAndLeaveTheListEmpty) {
    struct Case {
        const char* what;
        std::string folder;
        bool logsNoSongs;
    };
    writeBytes(dir / "notes.txt", "x");
    writeBytes(tmp.path() / "plain-file", "x");
    const Case cases[] = {
        {"a folder of other files", dir.string(), true},
        {"a folder that does not exist", (tmp.path() / "gone").string(), false},
        {"a file named as the folder", (tmp.path() / "plain-file").string(), false},
        {"no folder at all", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // Made after fresh(), so the capture belongs to this case's player and not to the one
        // before.
        LogCapture log;
        MP3Manager& m = player(c.folder);
        frames(1);
        EXPECT_TRUE(m.songs.empty());
        EXPECT_EQ(log.contains("no songs found in dir: " + c.folder), c.logsNoSongs);
        // With an empty list there is no index to wrap to, so both steps must cope with a size of
        // zero and start nothing.
        m.NextSong();
        m.PreSong();
        frames(3);
        EXPECT_FALSE(m.audioSource->isPlaying());
    }
}

TEST_F(MusicTest, NextAndPreviousWrapAroundTheList) {
    threeSongs();
    struct Case {
        int from;
        bool next;
        int to;
    };
    // Stored indexes out of range (a folder that lost songs) start again at an end.
    const Case cases[] = {{0, true, 1},  {2, true, 0},        {0, false, 2},       {2, false, 1},
                          {-5, true, 0}, {INT_MAX, true, 0}, {INT_MIN, false, 2}, {7, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.next ? " next" : " previous"));
        fresh();
        MP3Manager& m = player(dir.string());
        frames(1);
        // Set after the first frame, when the list is filled, so the press steps from exactly this
        // index.
        m.currentSong_index = c.from;
        // With three songs, 2 next gives 0 and 0 previous gives 2. INT_MAX next must also give 0
        // and INT_MIN previous 2, so the range has to be checked before the index is stepped:
        // adding or subtracting first would overflow. Likewise 7 previous is 2 and not 6.
        c.next ? m.NextSong() : m.PreSong();
        frames(2);
        EXPECT_EQ(m.currentSong_index, c.to);
        EXPECT_EQ(song(m), nameAt(c.to));
        EXPECT_TRUE(m.audioSource->isPlaying());
        // The store gets the full path of the song now playing, and the folder separately. The
        // restore test below reads the same two keys.
        EXPECT_EQ(PersistentStore::GetString(Keys::LastMP3), listed()[static_cast<size_t>(c.to)].string());
        EXPECT_EQ(PersistentStore::GetString(Keys::FolderMP3), dir.string());
    }
}

// What plays after a sequence of presses and waits. The first song lasts 1 s.
TEST_F(MusicTest, TheAutomaticAdvanceFollowsPlayPauseAndStop) {
    // The songs last 1 s, and the waits leave at least 0.2 s on either side of a song's end, so
    // the single frames after Play and Next and a little MP3 padding do not change the result.
    threeSongs();
    struct Step {
        enum Kind { Play, Pause, Stop, Next, Wait } kind;
        float seconds = 0.f;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int songAfter;  // index of the song that plays at the end, -1 none
        bool playing;
    };
    using S = Step;
    // Paused time must not count: 0.5 s played, 3 s paused and 0.3 s more make 0.8 s, still song
    // 0, while 0.8 s more make 1.3 s, so song 1. After a second press at 0.3 s, two pending
    // advances would both fire within the 1.5 s and end on song 2. In the last case an advance
    // left over from the stopped song would fire about 0.5 s into song 1 and skip it.
    const Case cases[] = {
        {"a song ends and the next starts", {{S::Play}, {S::Wait, 1.3f}}, 1, true},
        {"the last song ends and the first starts", {{S::Next}, {S::Next}, {S::Wait, 1.3f}}, 0, true},
        {"pausing holds the advance", {{S::Play}, {S::Wait, 0.5f}, {S::Pause}, {S::Wait, 3.f}}, 0, false},
        {"the advance resumes with the song",
         {{S::Play}, {S::Wait, 0.5f}, {S::Pause}, {S::Wait, 3.f}, {S::Play}, {S::Wait, 0.3f}}, 0, true},
        {"the resumed song still ends on time",
         {{S::Play}, {S::Wait, 0.5f}, {S::Pause}, {S::Wait, 3.f}, {S::Play}, {S::Wait, 0.8f}}, 1, true},
        {"a second press does not cut the next song short",
         {{S::Play}, {S::Wait, 0.3f}, {S::Play}, {S::Wait, 1.2f}}, 1, true},
        {"stop cancels the advance", {{S::Play}, {S::Play}, {S::Wait, 0.2f}, {S::Stop}, {S::Wait, 3.f}}, 0, false},
        {"stop then next: nothing from the stopped song fires later",
         {{S::Play}, {S::Wait, 0.5f}, {S::Stop}, {S::Next}, {S::Wait, 0.7f}}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        MP3Manager& m = player(dir.string());
        frames(1);
        for (const Step& s : c.steps) {
            switch (s.kind) {
            // Play and Next get a frame so that the player sees the new state before the following
            // step. Pause and Stop act on the source with no frame between.
            case S::Play: m.Play(); frames(1); break;
            case S::Pause: m.Pause(); break;
            case S::Stop: m.Stop(); break;
            case S::Next: m.NextSong(); frames(1); break;
            case S::Wait: listen(s.seconds); break;
            }
        }
        EXPECT_EQ(m.audioSource->isPlaying(), c.playing);
        if (c.songAfter >= 0) {
            EXPECT_EQ(song(m), nameAt(c.songAfter));
        }
        // Never more than the one advance the playing song asked for.
        if (!c.playing) {
            // A negative value stands for no pending advance. It must hold for a paused song as
            // well as for a stopped one.
            EXPECT_LT(m.advanceIn(), 0.f);
        }
    }
}

TEST_F(MusicTest, TheSongIsHeardAndFollowsTheVolumeSlider) {
    ASSERT_TRUE(writeMp3(dir / "a.mp3", 2.0, 440.0, 0.5f));
    MP3Manager& m = player(dir.string());
    GameObject& s = CreateWidget("Volume", nullptr);
    Slider& slider = s.AddComponent<Slider>();
    slider.setValue(1.f);
    m.volumeSlider = slider;
    frames(1);
    m.Play();
    Stereo loud = listen(0.6);
    // A sine of amplitude 0.5 has an RMS of about 0.35, so 0.1 leaves room for gain on the way to
    // the mix. The first 0.2 s are skipped to keep the start of playback out of the measurement.
    EXPECT_GT(rms(loud.slice(0.2, 0.6).left), 0.1);
    EXPECT_TRUE(m.simpleSpectrum->activeSelf());
    slider.setValue(0.f);
    Stereo quiet = listen(0.4);
    // The song lasts 2 s and about 1 s has been played by now, so the silence comes from the
    // slider and not from the song's end. No press follows the slider's move: the volume must be
    // followed while playing.
    EXPECT_LT(rms(quiet.slice(0.2, 0.4).left), 0.01);
}

TEST_F(MusicTest, SpectrumBarsRiseWithTheSongAndLieFlatWhenItStops) {
    ASSERT_TRUE(writeMp3(dir / "a.mp3", 3.0, 440.0, 0.5f));
    MP3Manager& m = player(dir.string());
    GameObject& canvas = CreateWidget("Canvas", nullptr);
    canvas.AddComponent<Canvas>();
    SpectrumBars& bars = SpectrumBars::Create(&canvas.transform(), 16, {320.f, 100.f}, Color::white());
    bars.source = m.audioSource;
    frames(1);
    m.Play();
    listen(0.5);
    ASSERT_EQ(bars.levels().size(), 16u);
    // 440 Hz lies in one band: that bar stands well above the mean of the others.
    const auto& l = bars.levels();
    // The loudest bar is found by search, so the test does not depend on how the bands divide the
    // frequencies.
    const auto top = std::max_element(l.begin(), l.end());
    EXPECT_GT(*top, 0.5f);
    float rest = 0.f;
    for (auto it = l.begin(); it != l.end(); ++it)
        if (it != top) rest += *it;
    // The division by 15 relies on the 16 bars asserted above, less the loudest one.
    EXPECT_LT(rest / 15.f, *top * 0.5f);
    m.Stop();
    listen(1.0);
    // An exact comparison: the bars must reach zero within the second, not just come close to it.
    for (float v : bars.levels()) EXPECT_EQ(v, 0.f);
}

TEST_F(MusicTest, BadFilesPlayNothingAndKeepThePanelAndStore) {
    // This file serves twice: its bytes are cut down for the truncated case, and it is the one
    // song NextSong() can fall back on after a bad file.
    ASSERT_TRUE(writeMp3(dir / "good.mp3", 1.0));
    std::string whole;
    {
        std::ifstream in(dir / "good.mp3", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::string file;
        std::string bytes;  // empty: no file at all
        bool mayPlay;       // a truncated file may play what is left of it
    };
    const Case cases[] = {
        {"text named .mp3", "notes.mp3", "these are not the sounds you are looking for\n", false},
        {"an empty file", "empty.mp3", std::string(), false},
        {"a truncated song", "cut.mp3", whole.substr(0, 300), true},
        {"a file that vanished", "gone.mp3", std::string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // A key that has nothing to do with music, written after fresh() has opened the store. It
        // shows at the end that a bad file did not damage other data.
        PersistentStore::SetInt(Keys::Currency, 4321);
        // The bad file lies beside the music folder, not in it, so the playlist holds good.mp3
        // alone.
        const fs::path f = tmp.path() / c.file;
        fs::remove(f);
        // Empty bytes mean two things in the table: empty.mp3 must exist with no content, while
        // gone.mp3 must not exist at all.
        if (!c.bytes.empty() || std::string(c.file) == "empty.mp3") writeBytes(f, c.bytes);
        LogCapture log;
        MP3Manager& m = player(dir.string());
        frames(1);
        // Written after the first frame, since that frame puts the folder's first song into the
        // text and would replace the path.
        m.FilePath->text = f.string();
        m.Play();
        frames(3);
        if (!c.mayPlay) {
            EXPECT_FALSE(m.audioSource->isPlaying());
            EXPECT_TRUE(log.contains(f.string()));
            EXPECT_FALSE(m.simpleSpectrum->activeSelf());
        }
        // The panel still works: the next song of the folder plays.
        m.NextSong();
        // With one song in the list the step wraps from index 0 to index 0, which must still start
        // it.
        frames(2);
        EXPECT_TRUE(m.audioSource->isPlaying());
        EXPECT_EQ(PersistentStore::GetInt(Keys::Currency), 4321);
    }
}

TEST_F(MusicTest, TheStoredFolderAndLastSongComeBackOnTheFirstFrame) {
    threeSongs();
    PersistentStore::SetString(Keys::FolderMP3, dir.string());
    PersistentStore::SetString(Keys::LastMP3, (dir / "c.mp3").string());
    // The folder text is empty, so the folder can come from the store alone.
    MP3Manager& m = player("");
    frames(1);
    EXPECT_EQ(m.fileDir(), dir.string());
    EXPECT_EQ(m.songs.size(), 3u);
    EXPECT_EQ(m.filePath(), listed()[0].string());  // the folder's first song wins

    // The store is opened again from the same data folder, so LastMP3 still holds c.mp3. That also
    // shows that the first half displayed its first song without storing it.
    fresh();
    const std::string gone = (tmp.path() / "gone").string();
    PersistentStore::SetString(Keys::FolderMP3, gone);
    MP3Manager& m2 = player("");
    frames(1);
    ASSERT_TRUE(PersistentStore::HasKey(Keys::LastMP3));
    EXPECT_EQ(m2.fileDir(), gone);
    // With no songs to list, nothing replaces the restored texts, and the last song stays on show
    // although its folder is gone.
    EXPECT_EQ(m2.filePath(), (dir / "c.mp3").string());
    EXPECT_EQ(m2.fileName(), "c");
    EXPECT_TRUE(m2.songs.empty());
}

TEST_F(MusicTest, TheDialogsChoiceReachesThePlayer) {
    threeSongs();
    MP3Manager& m = player("");
    GameObject& d = GameObject::Create("Dialog");
    ScriptedFileDialog& dialog = d.AddComponent<ScriptedFileDialog>();
    BrowserMP3& b = GameObject::Create("BrowserMP3").AddComponent<BrowserMP3>();
    b.dialog = dialog;
    frames(1);
    FileBrowser& fb = dialog.browser();
    // The dialog writes into the player's own texts, so confirming a choice is all it takes to
    // hand over name, path and folder.
    fb.outName = m.FileName;
    fb.outPath = m.FilePath;
    fb.outFolder = m.FileDir;
    writeBytes(dir / "x.zip", "zip");
    writeBytes(dir / "y.txt", "txt");
    dialog.Show(dir.string());
    std::vector<std::string> shown;
    for (const auto& e : fb.entries()) shown.push_back(e.name);
    EXPECT_EQ(shown, (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3"}));  // the default filter is .mp3
    fb.SetFilter(0);  // all files, but never the excluded ones
    shown.clear();
    for (const auto& e : fb.entries()) shown.push_back(e.name);
    EXPECT_EQ(shown, (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3", "y.txt"}));
    // The index counts the entries as now filtered: a.mp3 is 0, b.mp3 is 1.
    fb.Select(1);
    EXPECT_TRUE(fb.Confirm());
    EXPECT_EQ(m.FileName->text, "b.mp3");
    EXPECT_EQ(m.FilePath->text, (dir / "b.mp3").string());
    EXPECT_EQ(m.FileDir->text, dir.string());
    m.Play();
    frames(2);
    EXPECT_EQ(song(m), "b.mp3");
    EXPECT_TRUE(m.audioSource->isPlaying());
    // The panel goes (the trip begins); the player still knows the folder and moves on.
    for (Ref<Text>* t : {&m.FileName, &m.FilePath, &m.FileDir}) Destroy(&(*t)->gameObject());
    frames(1);
    m.NextSong();
    frames(2);
    EXPECT_TRUE(m.audioSource->isPlaying());
    // The player began with no folder and an empty list, so three songs mean that it listed the
    // folder chosen in the dialog, even with the text that named it destroyed.
    EXPECT_EQ(m.songs.size(), 3u);
    // Which song follows depends on the file system's order, so the test asks just for a different
    // one.
    EXPECT_NE(m.filePath(), (dir / "b.mp3").string());
}

}  // namespace
