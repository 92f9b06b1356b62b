// The media panels through the scripted runner, headless: a folder of MP3s chosen in the
// file dialog and played, a video, screenshots with a frame from a trip, and the gallery
// paged through afterwards.
#include "media/MediaFixture.h"
#include "media/VideoFiles.h"
#include "platform/media/MediaLoader.h"
#include "support/Process.h"

#include <cstdlib>
#include <sstream>

using namespace lj::test;

namespace {

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Sets an environment variable for the children started while it lives.
struct Env {
    std::string name;
    Env(const char* n, const std::string& v) : name(n) { setenv(n, v.c_str(), 1); }
    ~Env() { unsetenv(name.c_str()); }
};

ProcessResult play(const TempDir& data, const std::string& script, bool autopilot = false) {
    std::vector<std::string> args = {"--headless", "--data-dir", data.str(), "--script", "-"};
    if (autopilot) args.insert(args.begin() + 1, "--autopilot");
    return runProcess(gameBinary(), args, script);
}

TEST(MediaScript, AFolderOfSongsIsChosenInTheDialogPlayedAndStepped) {
    TempDir music, data;
    ASSERT_TRUE(writeMp3(music.path() / "Satu.mp3", 3.0));
    ASSERT_TRUE(writeMp3(music.path() / "Dua.MP3", 3.0));
    writeBytes(music.path() / "catatan.txt", "not a song");
    Env env("XDG_MUSIC_DIR", music.str());
    const std::string script =
        "wait 11\n"
        "tap TombolMP3\n"
        "tap TombolBukaMusik\n"  // opens at the Music quick link
        "tap Baris\n"            // the first song by name: Dua.MP3
        "tap TombolPilihBerkas\n"
        "tap TombolPutar\n"
        "wait 1\n"
        "text NamaLagu\n"
        "store LastMP3\n"
        "store FolderMP3\n"
        "tap TombolBerikut\n"
        "wait 1\n"
        "text NamaLagu\n"
        "tap TombolBerikut\n"
        "wait 1\n"
        "text NamaLagu\n"
        "quit\n";
    auto r = play(data, script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 5u) << r.out << r.err;
    EXPECT_EQ(out[0], "Dua");
    EXPECT_EQ(out[1], (music.path() / "Dua.MP3").string());
    EXPECT_EQ(out[2], music.str());
    // Next walks the folder's two songs (in the file system's order) and wraps.
    EXPECT_NE(out[3], out[4]);
    EXPECT_TRUE(out[3] == "Satu" || out[3] == "Dua") << out[3];
    EXPECT_TRUE(out[4] == "Satu" || out[4] == "Dua") << out[4];
    EXPECT_NE(r.err.find("Audio clip length : 3"), std::string::npos) << r.err;
}

TEST(MediaScript, TheMusicGoesOnIntoTheTripAndItsPausePanelPausesAndSkips) {
    TempDir music, data;
    for (const char* n : {"Satu.mp3", "Dua.mp3", "Tiga.mp3"}) ASSERT_TRUE(writeMp3(music.path() / n, 2.0));
    Env env("XDG_MUSIC_DIR", music.str());
    const std::string script =
        "wait 11\n"
        "tap TombolSettings\n"
        "tap TombolIklan\n"
        "tap TombolKembaliPengaturan\n"
        "tap TombolMP3\n"
        "tap TombolBukaMusik\n"
        "tap Baris\n"
        "tap TombolPilihBerkas\n"
        "tap TombolPutar\n"
        "wait 0.5\n"
        "tap TombolKembaliMusik\n"
        "tap TombolPlay\n"
        "wait 9\n"  // songs of 2 s: the player has moved on by itself during the trip
        "tap TombolJeda\n"
        "tap TombolMusikBerikut\n"
        "wait 0.5\n"
        "tap TombolMusikJeda\n"  // the song pauses
        "store LastMP3\n"
        "tap TombolLanjut\n"
        "wait 6\n"  // paused: no advance
        "store LastMP3\n"
        "quit\n";
    auto r = play(data, script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out << r.err;
    EXPECT_EQ(out[0], out[1]);
    size_t starts = 0;
    for (size_t at = r.err.find("Audio clip length : 2"); at != std::string::npos;
         at = r.err.find("Audio clip length : 2", at + 1))
        ++starts;
    // The first song, at least three more by themselves in the trip, and the skip.
    EXPECT_GE(starts, 5u) << r.err;
    EXPECT_LE(starts, 8u) << r.err;
}

TEST(MediaScript, AVideoIsChosenAndPlaysInTheMenu) {
    TempDir videos, data;
    ASSERT_TRUE(writeMp4((videos.path() / "Klip.mp4").string(), 2.0));
    Env env("XDG_VIDEOS_DIR", videos.str());
    const std::string script =
        "wait 11\n"
        "tap TombolVideo\n"
        "tap TombolBukaVideo\n"
        "tap Baris\n"
        "tap TombolPilihBerkas\n"
        "tap TombolPutarVideo\n"
        "wait 1\n"
        "text NamaVideo\n"
        "store LastVideo\n"
        "quit\n";
    auto r = play(data, script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out << r.err;
    EXPECT_EQ(out[0], "Klip");
    EXPECT_EQ(out[1], (videos.path() / "Klip.mp4").string());
    EXPECT_EQ(r.err.find("cannot be played"), std::string::npos) << r.err;
}

TEST(MediaScript, ScreenshotsWithAFrameFromATripFillTheGallery) {
    TempDir pictures, data;
    Env env("XDG_PICTURES_DIR", pictures.str());
    const std::string script =
        "wait 11\n"
        "tap TombolSettings\n"
        "tap TombolIklan\n"  // no ads in the way of the taps
        "tap TombolKembaliPengaturan\n"
        "tap TombolGallery\n"
        "text GaleriKosong\n"
        "tap PilihTemplate2\n"
        "store Template\n"
        "tap TombolKembaliGaleri\n"
        "tap TombolPlay\n"
        "wait 8\n"
        "tap TombolScreenshot\n"
        "wait 1.2\n"
        "tap TombolScreenshot\n"
        "wait 0.5\n"
        "hold f12 0.1\n"
        "wait 0.5\n"
        "store Gallery\n"
        "tap TombolMenu\n"
        "wait 6\n"
        "tap TombolGallery\n"
        "text UrlFile\n"
        "tap TombolBerikutGambar\n"
        "text UrlFile\n"
        "tap TombolBerikutGambar\n"
        "text UrlFile\n"
        "quit\n";
    auto r = play(data, script, true);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 6u) << r.out << r.err;
    EXPECT_EQ(out[0], "Belum ada foto. Tekan FOTO saat bermain.");
    EXPECT_EQ(out[1], "2");
    const fs::path album = pictures.path() / "Kalvor STUDIO";
    EXPECT_EQ(fs::path(out[2]).parent_path(), album);
    // Two pictures in the album, paged with wrap-around; the quick capture beside it.
    EXPECT_NE(out[3], out[4]);
    EXPECT_EQ(out[3], out[5]);
    int jpgs = 0, pngs = 0;
    for (const auto& e : fs::directory_iterator(album)) jpgs += e.path().extension() == ".jpg";
    for (const auto& e : fs::directory_iterator(pictures.path())) pngs += e.path().extension() == ".png";
    EXPECT_EQ(jpgs, 2);
    EXPECT_EQ(pngs, 1);
    EXPECT_TRUE(lj::MediaLoader::LoadTexture(out[3]).ok());
}

}  // namespace
