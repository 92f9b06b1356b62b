// Screenshots: the saver's file names, the button's alphas and events, the frames, the
// quick PNG capture, the gallery's listing and wrap, sharing, and the shader toggle.
#include "media/MediaFixture.h"
#include "media/ScreenShot.h"
#include "media/ScreenshotPreview.h"
#include "media/Shadertest.h"
#include "media/TakeScreenshot.h"
#include "media/TemplateManager.h"
#include "platform/input/ScriptedInput.h"
#include "platform/media/MediaLoader.h"
#include "platform/media/ScreenCapture.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/services/ScreenshotSaver.h"

#include <cstdlib>

using namespace lj;
using namespace lj::test;

namespace {

// Takes the year and month as people write them and shifts them to the tm ranges: 2024, 3, 5
// becomes tm_year 124, tm_mon 2, tm_mday 5. The weekday and day of the year stay zero, so the
// result suits names built from the date and time fields.
std::tm at(int year, int month, int day, int h, int m, int s) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return t;
}

// Writes a small picture of one colour. The channels must lie in 0 to 1, because converting a
// float outside the range of uint8_t is undefined.
void writeJpg(const fs::path& p, const Color& c) {
    PixelImage img;
    img.width = 16;
    img.height = 8;
    // Filling with 255 sets the alpha bytes to opaque; the loop below then writes just the three
    // colour bytes of each pixel.
    img.rgba.assign(16 * 8 * 4, 255);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = static_cast<uint8_t>(c.r * 255.f);
        img.rgba[i + 1] = static_cast<uint8_t>(c.g * 255.f);
        img.rgba[i + 2] = static_cast<uint8_t>(c.b * 255.f);
    }
    ASSERT_TRUE(ScreenCapture::WriteJpg(p.string(), img));
}

// Puts scripted backends in place of the real saver and share, so no picture leaves the test. The
// fixture keeps its own pointers to them, through which a test sets the answers and reads the
// requests.
class ScreenshotTest : public MediaTest {
protected:
    std::shared_ptr<ScriptedScreenshotSaver> saver = std::make_shared<ScriptedScreenshotSaver>();
    std::shared_ptr<ScriptedShare> share = std::make_shared<ScriptedShare>();
    void SetUp() override {
        MediaTest::SetUp();
        ScreenshotSaver::setBackend(saver);
        Share::setBackend(share);
    }
    void TearDown() override {
        // A null backend brings back the default one, as the desktop saver test shows, so the
        // scripted saver does not stay in use for a later test.
        ScreenshotSaver::setBackend(nullptr);
        Share::setBackend(nullptr);
        // Done here and not at the end of the test that sets it, so the variable is also removed
        // when an ASSERT leaves that test early.
        unsetenv("XDG_PICTURES_DIR");
        MediaTest::TearDown();
    }
    // Plain pointers to components that belong to the engine, so a Button is good until the next
    // fresh() or the end of the test.
    struct Button {
        ScreenShot* shot;
        CanvasGroup* ui;
        CanvasGroup* frame;
        Image* thumb;
    };
    Button button(bool hideGUI) {
        ConstructionBatch batch;
        GameObject& ui = CreateWidget("UI", nullptr);
        GameObject& frame = CreateWidget("Template", nullptr);
        GameObject& thumb = CreateWidget("Thumb", nullptr);
        GameObject& go = GameObject::Create("ScreenShot");
        ScreenShot& s = go.AddComponent<ScreenShot>();
        s.hideGUI = hideGUI;
        s.ui = ui.AddComponent<CanvasGroup>();
        s.template_ = frame.AddComponent<CanvasGroup>();
        // The frame starts invisible, so an alpha of 1 in the picture can come from the button's
        // press alone.
        s.template_->setAlpha(0.f);
        s.screenshot = thumb.AddComponent<Image>();
        s.console = text("Console");
        return {&s, s.ui.get(), s.template_.get(), s.screenshot.get()};
    }
    // The gallery reads the stored path and lists the album when a frame runs. Callers therefore
    // store Keys::Gallery first, call this, and run a frame before they look at `files`.
    ScreenshotPreview& gallery() {
        ConstructionBatch batch;
        GameObject& pic = CreateWidget("Gambar", nullptr);
        pic.AddComponent<Image>();
        ScreenshotPreview& p = GameObject::Create("Galeri").AddComponent<ScreenshotPreview>();
        p.canvas = pic;
        p.dataPath = text("DataPath");
        p.urlFile = text("UrlFile");
        return p;
    }
};

TEST_F(ScreenshotTest, SaverNamesUseTheDayClockAndNeverOverwrite) {
    const std::string folder = dir.string();
    const std::string two = ScreenshotSaver::FileNameFor(folder, "Kalvor", at(2024, 3, 5, 2, 0, 0), ".jpg");
    const std::string fourteen = ScreenshotSaver::FileNameFor(folder, "Kalvor", at(2024, 3, 5, 14, 0, 0), ".jpg");
    // The name is base, time, then day, month and two-digit year. Hours run to 24, so 2:00 and
    // 14:00 on the same day give different names.
    EXPECT_EQ(fs::path(two).filename(), "Kalvor_02-00-00_05-03-24.jpg");
    EXPECT_EQ(fs::path(fourteen).filename(), "Kalvor_14-00-00_05-03-24.jpg");
    // Taken names get a counter, whatever lies there.
    writeBytes(fourteen, "taken");
    // FileNameFor looks at what is on the disk but creates nothing, so the test writes each name
    // itself to make it taken. The counter begins at 2 and moves to 3 once _2 exists as well.
    const std::string second = ScreenshotSaver::FileNameFor(folder, "Kalvor", at(2024, 3, 5, 14, 0, 0), ".jpg");
    EXPECT_EQ(fs::path(second).filename(), "Kalvor_14-00-00_05-03-24_2.jpg");
    writeBytes(second, "taken");
    EXPECT_EQ(fs::path(ScreenshotSaver::FileNameFor(folder, "Kalvor", at(2024, 3, 5, 14, 0, 0), ".jpg")).filename(),
              "Kalvor_14-00-00_05-03-24_3.jpg");
}

TEST_F(ScreenshotTest, QuickCaptureNameForAGivenMoment) {
    // Unlike the saver's names, the date comes before the time and the year has four digits. The
    // single-digit fields here check the padding with zeros.
    EXPECT_EQ(TakeScreenshot::FileNameFor(at(2024, 3, 5, 14, 7, 9)), "Screenshot05-03-2024-14-07-09.png");
    EXPECT_EQ(TakeScreenshot::FileNameFor(at(1999, 12, 31, 0, 0, 0)), "Screenshot31-12-1999-00-00-00.png");
}

TEST_F(ScreenshotTest, TheButtonHidesTheInterfaceShowsTheFrameAndKeepsTheLastGoodPath) {
    struct Case {
        bool hideGUI;
        std::string answer;  // what the album answers; empty: the saved path
        float uiDuring;
        bool storesPath;
    };
    const Case cases[] = {
        {true, "", 0.f, true},
        {false, "", 1.f, true},
        {true, "DENIED", 0.f, false},
        {true, "TIMEOUT", 0.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer + (c.hideGUI ? " hidden" : " shown"));
        fresh();
        // An earlier good path, so a failed save can be told from one that wipes or replaces the
        // stored value.
        PersistentStore::SetString(Keys::Gallery, "/good/Kalvor STUDIO/Kalvor_01-00-00_01-01-24.jpg");
        saver->savedAnswer = c.answer;
        // The alphas in the picture: read when the capture is taken, before the button hears of it.
        Button b{};
        // Starting at -1, which no alpha expected below equals, the checks fail if the callback
        // does not run.
        float uiAlpha = -1.f, frameAlpha = -1.f;
        // Registered before the button is built so that it hears the event first. It reads `b` by
        // reference, so `b` must be filled before a capture is taken; until then its pointers are
        // null.
        int token = ScreenshotSaver::OnTaken([&](const std::shared_ptr<Texture2D>&) {
            uiAlpha = b.ui->alpha();
            frameAlpha = b.frame->alpha();
        });
        b = button(c.hideGUI);
        frames(1);
        LogCapture log;
        b.shot->OnSaveScreenshotPress();
        frames(1);
        // The callback refers to variables of this pass through the loop, so it must be removed
        // before they go out of scope.
        ScreenshotSaver::Remove(token);
        EXPECT_EQ(uiAlpha, c.uiDuring);
        // The frame belongs in the picture whether or not the interface is hidden.
        EXPECT_EQ(frameAlpha, 1.f);
        // After the taken event: interface back, frame gone, thumbnail opaque white.
        EXPECT_EQ(b.ui->alpha(), 1.f);
        EXPECT_EQ(b.frame->alpha(), 0.f);
        EXPECT_TRUE(b.thumb->sprite);
        EXPECT_EQ(b.thumb->color.a, 1.f);
        ASSERT_EQ(saver->requests.size(), 1u);
        EXPECT_EQ(saver->requests[0].baseName, "Kalvor");
        EXPECT_EQ(saver->requests[0].album, "Kalvor STUDIO");
        EXPECT_EQ(saver->requests[0].type, "jpeg");
        // The saver belongs to the fixture and outlives fresh(), so without this the next case
        // would count two requests.
        saver->requests.clear();
        const std::string stored = PersistentStore::GetString(Keys::Gallery);
        if (c.storesPath) {
            EXPECT_EQ(stored, saver->savedPath);
        } else {
            // DENIED and TIMEOUT arrive in place of a path. They must reach the log and leave the
            // earlier path in the store.
            EXPECT_EQ(stored, "/good/Kalvor STUDIO/Kalvor_01-00-00_01-01-24.jpg");
            EXPECT_TRUE(log.contains(c.answer));
        }
        EXPECT_NE(b.shot->console->text.find("Screenshot saving to "), std::string::npos);
    }
}

TEST_F(ScreenshotTest, DisabledButtonStopsListening) {
    Button b = button(true);
    frames(1);
    // The button has been enabled for a frame by now, so this checks that it lets go of the
    // saver's events, not merely that it never took them.
    b.shot->setEnabled(false);
    frames(1);
    // The save is asked for directly, as any other part of the game could, so a listening button
    // would write to its console and to the store.
    ScreenshotSaver::SaveScreenshot("Kalvor", "Kalvor STUDIO", "jpeg");
    frames(1);
    EXPECT_EQ(b.shot->console->text, "");
    EXPECT_FALSE(PersistentStore::HasKey(Keys::Gallery));
}

TEST_F(ScreenshotTest, TheChosenFrameIsSwitchedOnAndTheRestAsTheSettingSays) {
    struct Case {
        int stored;  // -1 absent
        bool on[3];
    };
    // The frames as built: the first on, the others off.
    const Case cases[] = {
        {0, {false, false, false}}, {2, {true, true, false}}, {7, {true, false, false}},
        {-1, {false, false, false}}, {3, {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        fresh();
        // fresh() opens the same store again, so the value from the case before is still there and
        // has to be deleted to test an absent setting.
        if (c.stored >= 0) PersistentStore::SetInt(Keys::Template, c.stored);
        else PersistentStore::DeleteKey(Keys::Template);
        TemplateManager* t = nullptr;
        GameObject* f[3];
        {
            ConstructionBatch batch;
            t = &GameObject::Create("TemplateManager").AddComponent<TemplateManager>();
            for (int i = 0; i < 3; ++i) {
                f[i] = &GameObject::Create("Template" + std::to_string(i + 1));
                f[i]->SetActive(i == 0);
            }
            t->Template1 = *f[0];
            t->Template2 = *f[1];
            t->Template3 = *f[2];
            t->DataJudul2 = text("Judul");
        }
        frames(1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(f[i]->activeSelf(), c.on[i]) << "frame " << i + 1;
        EXPECT_EQ(t->DataJudul2->text, "LINTAS JAWA");
    }
}

TEST_F(ScreenshotTest, TheDesktopSaverWritesAJpegIntoTheAlbumAndTheGalleryListsIt) {
    // Takes the scripted saver out, so the files below are really written.
    ScreenshotSaver::setBackend(nullptr);
    // Set before the press so that the album lands in the test's temporary folder. The test does
    // not create the Gambar folder; the saver has to.
    setenv("XDG_PICTURES_DIR", (tmp.path() / "Gambar").c_str(), 1);
    Button b = button(true);
    frames(1);
    b.shot->OnSaveScreenshotPress();
    frames(1);
    const std::string path = PersistentStore::GetString(Keys::Gallery);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), tmp.path() / "Gambar" / "Kalvor STUDIO");
    EXPECT_EQ(fs::path(path).extension(), ".jpg");
    // Loading the file proves that it holds a readable picture and not just the right extension.
    auto loaded = MediaLoader::LoadTexture("file://" + path);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_GT(loaded.texture->width(), 0);
    // A second one at the same second is kept beside it.
    b.shot->OnSaveScreenshotPress();
    frames(1);
    // Holds whichever way the clock falls: within the same second the counter makes the name
    // differ, and after it the time does.
    EXPECT_NE(PersistentStore::GetString(Keys::Gallery), path);
    ScreenshotPreview& g = gallery();
    frames(1);
    // The gallery is given no folder. It finds the album from the stored path of the second
    // picture and must list both.
    EXPECT_EQ(g.files.size(), 2u);
    EXPECT_EQ(g.dataPath->text, (tmp.path() / "Gambar" / "Kalvor STUDIO").string());
}

TEST_F(ScreenshotTest, GalleryListsOnlyJpgAndWrapsBothWays) {
    const fs::path album = tmp.path() / "Kalvor STUDIO";
    fs::create_directories(album);
    writeJpg(album / "one.jpg", Color(1.f, 0.f, 0.f, 1.f));
    writeJpg(album / "two.jpg", Color(0.f, 1.f, 0.f, 1.f));
    writeJpg(album / "three.jpg", Color(0.f, 0.f, 1.f, 1.f));
    writeJpg(album / "other.jpeg", Color(1.f, 1.f, 1.f, 1.f));
    writeBytes(album / "other.png", "png");
    // The path names the album through its parent folder; the gallery still opens on files[0], not
    // on this picture.
    PersistentStore::SetString(Keys::Gallery, (album / "three.jpg").string());
    ScreenshotPreview& g = gallery();
    frames(1);
    // An ASSERT, since the checks below index up to files[2]. The .jpeg and .png files must not be
    // counted.
    ASSERT_EQ(g.files.size(), 3u);
    for (const std::string& f : g.files) EXPECT_EQ(fs::path(f).extension(), ".jpg");
    EXPECT_EQ(g.urlFile->text, g.files[0]);
    EXPECT_TRUE(g.canvas->GetComponent<Image>()->sprite);
    // Back from index 0 wraps to 2, forward from 2 wraps to 0, and three more steps forward go
    // once round through 1 and 2 to 0.
    g.PreviousPicture();
    EXPECT_EQ(g.pathToFile, g.files[2]);
    g.NextPicture();
    EXPECT_EQ(g.pathToFile, g.files[0]);
    g.NextPicture();
    g.NextPicture();
    g.NextPicture();
    EXPECT_EQ(g.pathToFile, g.files[0]);
    // A file gone since the listing: its path shows, the picture stays.
    SpriteRef before = g.canvas->GetComponent<Image>()->sprite;
    // Removed after the listing, so the gallery still holds the path at index 1 and meets the
    // missing file when it tries to show it.
    fs::remove(g.files[1]);
    g.NextPicture();
    EXPECT_EQ(g.urlFile->text, g.files[1]);
    EXPECT_EQ(g.canvas->GetComponent<Image>()->sprite, before);
}

TEST_F(ScreenshotTest, GalleryWithoutAStoredPathListsNothingAndSharesNothing) {
    ScreenshotPreview& g = gallery();
    frames(1);
    EXPECT_TRUE(g.files.empty());
    g.NextPicture();
    g.PreviousPicture();
    g.TombolShare();
    // A share goes out after the frame's end, so frames must pass before an empty list means that
    // nothing was shared.
    frames(2);
    EXPECT_TRUE(share->shared.empty());
}

TEST_F(ScreenshotTest, SharingGoesOnlyToInstalledApplications) {
    const fs::path album = tmp.path() / "Kalvor STUDIO";
    fs::create_directories(album);
    writeJpg(album / "one.jpg", Color(1.f, 0.f, 0.f, 1.f));
    PersistentStore::SetString(Keys::Gallery, (album / "one.jpg").string());
    ScreenshotPreview& g = gallery();
    frames(1);
    struct Case {
        void (ScreenshotPreview::*press)();
        std::vector<std::string> installed;
        std::string target;  // "-" for no share
    };
    // The general button needs no installed application and passes an empty target. The two named
    // buttons share when their own package is installed and otherwise send nothing, marked "-".
    const Case cases[] = {
        {&ScreenshotPreview::TombolShare, {}, ""},
        {&ScreenshotPreview::TombolShareWA, {}, "-"},
        {&ScreenshotPreview::TombolShareIG, {}, "-"},
        {&ScreenshotPreview::TombolShareWA, {"com.whatsapp"}, "com.whatsapp"},
        {&ScreenshotPreview::TombolShareIG, {"com.instagram.android"}, "com.instagram.android"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // One gallery and one share backend serve all the cases, so the record of the case before
        // is cleared and the installed list replaced.
        share->shared.clear();
        share->installed = c.installed;
        (g.*c.press)();
        EXPECT_TRUE(share->shared.empty());  // after the end of the frame
        frames(1);
        if (c.target == "-") {
            EXPECT_TRUE(share->shared.empty());
            continue;
        }
        ASSERT_EQ(share->shared.size(), 1u);
        EXPECT_EQ(share->shared[0].file, (album / "one.jpg").string());
        EXPECT_EQ(share->shared[0].targetPackage, c.target);
    }
    // The desktop's share answers with a note and installs no phone application.
    DesktopShare desktop;
    // With this answer the two named buttons have nothing to send to on the desktop, which leaves
    // the general one.
    EXPECT_FALSE(desktop.isInstalled("com.whatsapp"));
    ShareRequest r;
    r.file = (album / "one.jpg").string();
    // The note must contain the file's path, so the player can find the picture.
    EXPECT_NE(desktop.share(r).find(r.file), std::string::npos);
}

TEST_F(ScreenshotTest, QuickCaptureWritesAPngAndFlashesAfterIt) {
    TakeScreenshot& t = GameObject::Create("TakeScreenshot").AddComponent<TakeScreenshot>();
    t.folder = tmp.path().string();
    int flashes = 0;
    // The prefab's builder counts how often the flash is made. It holds `flashes` by reference, so
    // the count is read directly from the test.
    t.blink = Prefab{"Blink", [&](Transform* parent) -> GameObject& {
                         ++flashes;
                         return GameObject::Create("Blink", parent);
                     }};
    frames(1);
    t.TakeAShot();
    // No flash yet: it must wait until the picture is taken, or it would show up in it.
    EXPECT_EQ(flashes, 0);
    frames(1);
    EXPECT_EQ(flashes, 1);
    ASSERT_TRUE(fs::exists(t.lastFile()));
    EXPECT_EQ(fs::path(t.lastFile()).extension(), ".png");
    EXPECT_TRUE(MediaLoader::LoadTexture(t.lastFile()).ok());
}

}  // namespace

namespace {

TEST_F(ScreenshotTest, ShadertestSwapsTheShaderOnEachJump) {
    Shader* a = Shader::Find("Standard");
    Shader* b = Shader::Find("Unlit");
    // If both names gave the same shader, the checks below would pass without any swap.
    ASSERT_TRUE(a && b && a != b);
    GameObject& go = GameObject::Create("Kotak");
    MeshRenderer& r = go.AddComponent<MeshRenderer>();
    r.setSharedMaterial(std::make_shared<Material>(a));
    Shadertest& t = go.AddComponent<Shadertest>();
    t.shader1 = a;
    t.shader2 = b;
    frames(1);
    ScriptedInput::tapKey("space");
    // The swap must happen once over both frames. A swap in each of them would end on the first
    // shader again and fail the check.
    frames(2);
    EXPECT_EQ(r.material()->shader(), b);
    ScriptedInput::tapKey("space");
    frames(2);
    EXPECT_EQ(r.material()->shader(), a);
    frames(5);  // no press, no change
    EXPECT_EQ(r.material()->shader(), a);
}

}  // namespace
