// The file dialog over a real folder: what each confirm writes and does, filters and
// excluded extensions, folders that cannot be listed, and the desktop panel's keys, wheel
// and clicks. Also the loader's refusals and the user's XDG folders.
#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/media/MediaLoader.h"
#include "platform/media/ScreenCapture.h"
#include "platform/services/FileBrowserPanel.h"
#include "platform/services/UserFolders.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace lj::test {
namespace {

namespace fs = std::filesystem;

// The temporary stream is destroyed at the end of the statement, so the bytes are written and the
// file is closed before the next line runs. An existing file is truncated, and the folder must
// already be there, as a failed write is not reported here.
void touch(const fs::path& p, const std::string& bytes = "x") { std::ofstream(p, std::ios::binary) << bytes; }

// Each test gets its own folder with one subfolder and five files, picked so that every listing
// rule has an entry to act on: two music files that differ in case, a text file, an excluded
// archive and a hidden file.
class FileDialogTest : public EngineTest {
protected:
    // Must stay declared before `dir`, because members are initialised in declaration order and
    // `dir` is built from this path.
    TempDir tmp;
    fs::path dir = tmp.path() / "Lagu";
    Ref<Text> name, path, folder;
    void SetUp() override {
        EngineTest::SetUp();
        fs::create_directories(dir / "Album");
        touch(dir / "b.mp3");
        // The upper-case extension checks that the ".mp3" filter ignores case. The capital A also
        // sorts ahead of b in the expected lists.
        touch(dir / "A.MP3");
        touch(dir / "c.txt");
        // Its extension is on the excluded list, so it must stay out even when the filter accepts
        // every file.
        touch(dir / "d.zip");
        touch(dir / ".tersembunyi.mp3");
        name = GameObject::Create("Nama").AddComponent<Text>();
        path = GameObject::Create("Jalur").AddComponent<Text>();
        folder = GameObject::Create("Folder").AddComponent<Text>();
    }
    // Gives a browser the three output texts and the rules the tests count on. `true` in
    // SetFilters puts an entry for all files at index 0, ahead of Music. SetDefaultFilter picks a
    // filter by extension from those already set and ignores one it cannot find, so it comes after
    // SetFilters.
    void wire(FileBrowser& b) {
        b.outName = name;
        b.outPath = path;
        b.outFolder = folder;
        b.SetFilters(true, {{"Music", {".mp3"}}});
        b.SetDefaultFilter(".mp3");
        b.SetExcludedExtensions({".lnk", ".tmp", ".zip", ".rar", ".exe"});
    }
    // Puts folders in brackets, so one comparison of lists checks order, names and kind together.
    static std::vector<std::string> names(const FileBrowser& b) {
        std::vector<std::string> out;
        for (const auto& e : b.entries()) out.push_back(e.folder ? "[" + e.name + "]" : e.name);
        return out;
    }
};

TEST_F(FileDialogTest, EachConfirmWritesTheThreeOutputsThenClosesEntersOrStays) {
    struct Case {
        const char* what;
        std::string fieldName;
        std::string wantPath, wantFolder;
        bool closes;
        std::string folderAfter;
    };
    const std::string d = dir.string();
    // The path is the open folder joined with the typed name, and the folder output is that path's
    // parent. With an empty name the path is the open folder itself, so for T/Lagu the outputs are
    // T/Lagu and T. Only the existing file closes the dialog, and only "Album" changes the folder.
    const Case cases[] = {
        {"an existing file", "b.mp3", d + "/b.mp3", d, true, d},
        {"a folder", "Album", d + "/Album", d, false, d + "/Album"},
        {"a name that is not there", "hilang.mp3", d + "/hilang.mp3", d, false, d},
        {"an empty name", "", d, dir.parent_path().string(), false, d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh browser for each case, since confirming "Album" leaves the browser in another
        // folder.
        FileBrowser b;
        wire(b);
        int closed = 0;
        // One number records both how often and how the dialog closed: 1 is a single close with a
        // choice, 0 is no close, 2 would be two closes and 100 a cancel.
        b.onClosed = [&](bool chosen) { closed += chosen ? 1 : 100; };
        ASSERT_TRUE(b.Open(d));
        b.name = c.fieldName;
        EXPECT_EQ(b.Confirm(), c.closes);
        // The outputs are checked in every case, because they are written even when the dialog
        // stays open.
        EXPECT_EQ(name->text, c.fieldName);
        EXPECT_EQ(path->text, c.wantPath);
        EXPECT_EQ(folder->text, c.wantFolder);
        EXPECT_EQ(closed, c.closes ? 1 : 0);
        EXPECT_EQ(b.folder(), c.folderAfter);
    }
}

TEST_F(FileDialogTest, FiltersAndExcludedExtensionsDecideWhatIsListed) {
    FileBrowser b;
    wire(b);
    ASSERT_TRUE(b.Open(dir.string()));
    // Folders first, then files by name; hidden ones never.
    EXPECT_EQ(names(b), (std::vector<std::string>{"[Album]", "A.MP3", "b.mp3"}));
    // Index 0 accepts all files, so c.txt joins the list. The exclusions still apply on top of it,
    // which keeps d.zip out.
    b.SetFilter(0);
    EXPECT_EQ(names(b), (std::vector<std::string>{"[Album]", "A.MP3", "b.mp3", "c.txt"}));
    b.SetDefaultFilter("nothing such");  // unknown: the filter stays
    EXPECT_EQ(b.activeFilter(), 0);
    // Entry 0 is the Album folder, as folders are listed first, and activating a folder enters it.
    b.Activate(0);
    EXPECT_EQ(b.folder(), (dir / "Album").string());
    b.Up();
    EXPECT_EQ(b.folder(), dir.string());
}

TEST_F(FileDialogTest, FoldersThatCannotBeListedShowEmptyWithALogLine) {
    // A plain file gives the second way to fail: the path exists but is not a folder.
    touch(tmp.path() / "berkas");
    for (const std::string& p : {(tmp.path() / "tidak-ada").string(), (tmp.path() / "berkas").string()}) {
        SCOPED_TRACE(p);
        FileBrowser b;
        wire(b);
        LogCapture log;
        EXPECT_FALSE(b.Open(p));
        EXPECT_TRUE(b.entries().empty());
        EXPECT_FALSE(b.problem().empty());
        EXPECT_TRUE(log.contains(p));
        b.name = "x.mp3";
        EXPECT_FALSE(b.Confirm());  // still usable, and stays open
    }
}

TEST_F(FileDialogTest, ThePanelWorksWithKeysWheelAndClicks) {
    // The numbers run from 100 to 129, all three digits long, so order by name is also order by
    // number. With Album, A.MP3 and b.mp3 they make the 33 entries expected below.
    for (int i = 0; i < 30; ++i) touch(dir / ("lagu" + std::to_string(100 + i) + ".mp3"));
    UiSystem::instance().setScreenSize(1280, 720);
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject::Create("EventSystem").AddComponent<EventSystem>();
    FileBrowserPanel& p = FileBrowserPanel::Create(&canvas.transform());
    wire(p.browser());
    p.browser().AddQuickLink("Music", dir.string());
    frames(1);
    p.Show();  // at the first quick link
    frames(1);
    EXPECT_EQ(p.browser().folder(), dir.string());
    const int n = static_cast<int>(p.browser().entries().size());
    ASSERT_EQ(n, 33);
    // With nothing selected yet, the first press lands on entry 0 and does not skip to entry 1.
    ScriptedInput::tapKey("down");
    frames(2);
    EXPECT_EQ(p.browser().selected, 0);
    ScriptedInput::tapKey("page down");
    frames(2);
    ScriptedInput::tapKey("page down");
    frames(2);
    // Two pages from entry 0 give 2 * kRows. The last index is 32, so this holds only while kRows
    // is at most 16; a taller panel needs more files above.
    EXPECT_EQ(p.browser().selected, 2 * FileBrowserPanel::kRows);
    // The list follows the selection.
    EXPECT_LE(p.scroll(), p.browser().selected);
    // Together with the line above, this puts the selection inside the visible rows, from scroll
    // up to but not including scroll + kRows.
    EXPECT_GT(p.scroll() + FileBrowserPanel::kRows, p.browser().selected);
    InputSystem::instance().mouseWheel(-1.f);  // towards the player: down the list
    frames(2);
    const int scrolled = p.scroll();
    EXPECT_GT(scrolled, 0);
    // A long turn the other way has to stop at the top and not run into negative rows.
    InputSystem::instance().mouseWheel(10.f);
    frames(2);
    EXPECT_EQ(p.scroll(), 0);
    // Enter on a selected file confirms it and closes the panel.
    p.browser().Select(2);
    ScriptedInput::tapKey("return");
    frames(2);
    EXPECT_FALSE(p.shown());
    // Entry 2 is b.mp3, behind Album and A.MP3; the lagu files sort after it.
    EXPECT_EQ(name->text, "b.mp3");
    EXPECT_EQ(path->text, (dir / "b.mp3").string());
    // Esc cancels.
    p.Show(dir.string());
    frames(1);
    ScriptedInput::tapKey("escape");
    frames(2);
    EXPECT_FALSE(p.shown());
}

TEST_F(FileDialogTest, TheLoaderRefusesWhatItCannotTake) {
    PixelImage img;
    img.width = 8;
    img.height = 8;
    // Four bytes for each of the 64 pixels, 256 in all.
    img.rgba.assign(8 * 8 * 4, 200);
    ASSERT_TRUE(ScreenCapture::WritePng((tmp.path() / "kecil.png").string(), img));
    touch(tmp.path() / "bukan.png", "not a picture");
    // A PNG header that claims 9000 x 9000 pixels.
    std::string big("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x23\x28\0\0\x23\x28\x08\x06\0\0\0", 33);
    touch(tmp.path() / "besar.png", big + std::string(64, '\0'));
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // does here. A loader that simply opened the path would hang the test, so the pipe has to be
    // refused by its file type.
    ASSERT_EQ(mkfifo((tmp.path() / "pipa.png").c_str(), 0600), 0);
    struct Case {
        std::string url;
        bool ok;
    };
    const std::string t = tmp.path().string();
    // The same good picture is asked for as a file address and as a plain path, and both must
    // load.
    const Case cases[] = {
        {"file://" + t + "/kecil.png", true},
        {t + "/kecil.png", true},
        {t + "/bukan.png", false},
        {t + "/besar.png", false},
        {t + "/pipa.png", false},
        {t + "/tidak-ada.png", false},
        {"https://example.com/kecil.png", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Captured anew for each case, so a warning from an earlier address cannot satisfy the
        // count below.
        LogCapture log;
        MediaLoader::Result r = MediaLoader::LoadTexture(c.url);
        EXPECT_EQ(r.ok(), c.ok) << r.error;
        // The texture and the result must agree: a refused picture carries no texture.
        EXPECT_EQ(static_cast<bool>(r.texture), c.ok);
        if (!c.ok) {
            EXPECT_FALSE(r.error.empty());
            EXPECT_GE(log.count(LogLevel::Warning), 1);
            EXPECT_TRUE(log.contains("Loader: picture"));
        } else {
            EXPECT_EQ(r.texture->width(), 8);
        }
    }
    // The pipe must be refused on the audio path too, where opening it could block in the same
    // way.
    EXPECT_FALSE(MediaLoader::LoadAudioStreamed(t + "/pipa.png").ok());
    EXPECT_FALSE(MediaLoader::CheckVideo(t + "/tidak-ada.mp4").ok());
}

TEST_F(FileDialogTest, UserFoldersComeFromTheEnvironmentThenUserDirs) {
    const fs::path home = tmp.path() / "rumah";
    fs::create_directories(home / ".config");
    // The file holds both forms to be read: Musik below the home folder, and the home folder
    // itself, which the XDG convention uses for a folder that is turned off.
    std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                           "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
                                                           "XDG_VIDEOS_DIR=\"$HOME/\"\n";
    const char* oldHome = std::getenv("HOME");
    // Copied before HOME is changed, as setenv may invalidate the pointer that getenv returned.
    const std::string keep = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    // Without this variable the settings are looked up in .config below HOME, which is the file
    // written above. The next two are unset so that the file, not the environment, decides Music
    // and Videos.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_MUSIC_DIR");
    unsetenv("XDG_VIDEOS_DIR");
    // This one comes from the environment, and its trailing slash must be gone from the result.
    setenv("XDG_PICTURES_DIR", (tmp.path() / "Foto/").c_str(), 1);
    EXPECT_EQ(UserFolders::Home(), home.string());
    EXPECT_EQ(UserFolders::Music(), (home / "Musik").string());
    EXPECT_EQ(UserFolders::Videos(), (home / "Videos").string());  // switched off: the usual name
    EXPECT_EQ(UserFolders::Pictures(), (tmp.path() / "Foto").string());
    unsetenv("XDG_PICTURES_DIR");
    if (oldHome) setenv("HOME", keep.c_str(), 1);
}

}  // namespace
}  // namespace lj::test
