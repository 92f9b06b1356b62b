// Liveries in the garage: a stored picture goes onto the shown bus's body and windows, the
// reset brings the standard paint back and forgets the picture, the device's pictures
// become thumbnails that paint the bus when tapped, and the web search's picture arrives
// from an address. Pictures are real files decoded by the game's decoders.
#include "MenuFixture.h"
#include "menu/GalleryAndroid.h"
#include "menu/WebView.h"
#include "platform/core/Application.h"
#include "platform/media/ScreenCapture.h"
#include "support/HttpServer.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <tuple>
#include <fstream>

namespace fs = std::filesystem;

namespace lj::test {
namespace {

// A picture file of one colour; its size tells it apart once decoded.
std::string writePicture(const fs::path& path, int w, int h, uint8_t red = 200) {
    PixelImage img;
    img.width = w;
    img.height = h;
    // Four bytes a pixel, so the loop below steps by four and writes one whole pixel each time.
    img.rgba.resize(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = red;
        img.rgba[i + 1] = 30;
        img.rgba[i + 2] = 40;
        img.rgba[i + 3] = 255;
    }
    fs::create_directories(path.parent_path());
    // Only these three spellings are written as JPEG. Any other name, such as "d.JpG" or "b.gif",
    // gets PNG data, so a reader that trusted the extension would fail on "d.JpG".
    const bool jpg = path.extension() == ".jpg" || path.extension() == ".JPG" || path.extension() == ".jpeg";
    // A failed write is recorded against the running test, but the path is still returned and the
    // test goes on.
    EXPECT_TRUE(jpg ? ScreenCapture::WriteJpg(path.string(), img) : ScreenCapture::WritePng(path.string(), img));
    return path.string();
}

void writeText(const fs::path& path, const std::string& s) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << s;
}

// Puts the garage menu into a state where each livery can be recognised by its width, and offers
// checks for what a bus is wearing. Tests store their keys and files first, build the menu, then
// run a frame so that it picks them up.
class LiveryTest : public MenuTest {
protected:
    static constexpr int kBuses = 5;

    // The menu with five buses, each with its own body and window material and a standard
    // livery of its own size (8+i by 4), so every texture can be told apart.
    MenuManager& liveryMenu() {
        // A store with a balance is not a fresh one, which the menu would clear.
        PersistentStore::SetInt(Keys::Currency, 10);
        MenuManager& m = menu();
        // All the lists are parallel: index i is the same bus in each. The three cleared here are
        // refilled, while materials, windows and liveries are only appended to, so they have to be
        // empty at this point for the indices to match.
        m.vehicles.clear();
        m.vehicleNames.clear();
        m.Values.clear();
        for (int i = 0; i < kBuses; ++i) {
            m.vehicles.push_back(bus("Bus " + std::to_string(i)));
            m.vehicleNames.push_back("Bus " + std::to_string(i));
            m.Values.push_back(0);
            // Widths run from 8 for bus 0 to 12 for bus 4. Body and windows share this one object,
            // which is what lets the checks below compare textures by identity.
            auto standard = std::make_shared<Texture2D>(8 + i, 4);
            auto body = std::make_shared<Material>("Standard", "Cat " + std::to_string(i));
            auto glass = std::make_shared<Material>("Standard", "Kaca " + std::to_string(i));
            body->setMainTexture(standard);
            glass->setMainTexture(standard);
            m.vehicleMaterial.push_back(body);
            m.vehicleKaca.push_back(glass);
            m.vehicleLivery.push_back(standard);
        }
        return m;
    }

    // Compares the texture objects themselves, so a copy with the same size and pixels would not
    // count as the standard livery.
    static bool wearsStandard(const MenuManager& m, int i) {
        const auto& standard = m.vehicleLivery[static_cast<size_t>(i)];
        return m.vehicleMaterial[static_cast<size_t>(i)]->mainTexture() == standard &&
               m.vehicleKaca[static_cast<size_t>(i)]->mainTexture() == standard;
    }
    // The width of the picture bus i wears on body and windows (-1 if they differ).
    static int wornWidth(const MenuManager& m, int i) {
        // A body without a texture gives -1 too, so a width is returned only when both materials
        // hold the very same texture.
        auto b = m.vehicleMaterial[static_cast<size_t>(i)]->mainTexture();
        auto g = m.vehicleKaca[static_cast<size_t>(i)]->mainTexture();
        if (!b || b != g) return -1;
        return b->width();
    }

    TempDir dir;
};

// Bus 2 is the one shown. Its key and its paint are expected to go, while bus 1's stored path and
// the paint of the other four buses stay as they were.
TEST_F(LiveryTest, ResetBringsTheStandardLiveryBackAndForgetsOnlyThatBusPicture) {
    struct Case {
        const char* what;
        bool stored;      // "Gambar2" holds a picture
        bool shownFirst;  // the picture was on the bus before the reset
    };
    const Case cases[] = {
        {"stored and worn", true, true},
        {"stored, file then removed", true, false},
        {"nothing stored", false, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a reset engine, and the keys are written before the menu is built
        // because the menu reads them when it starts.
        Engine::instance().reset();
        const std::string pic = writePicture(dir.path() / "bus2.png", 40, 20);
        PersistentStore::SetInt(Keys::CarID, 2);
        // This path is only compared as text, to see that the reset removes one key and not its
        // neighbours.
        PersistentStore::SetString(Keys::Gambar(1), "/home/pemain/lain.png");
        if (c.stored) PersistentStore::SetString(Keys::Gambar(2), pic);
        // Deleted after its path was stored, so the key points to a file that is gone and the bus
        // has to fall back.
        if (!c.shownFirst) fs::remove(pic);
        MenuManager& m = liveryMenu();
        frames(1);
        // 40 is the width of the stored picture, 10 the standard livery of bus 2 (8 + 2).
        EXPECT_EQ(wornWidth(m, 2), c.shownFirst ? 40 : 10) << c.what;
        LogCapture log;
        m.ResetLivery();
        EXPECT_TRUE(wearsStandard(m, 2)) << c.what;
        EXPECT_FALSE(PersistentStore::HasKey(Keys::Gambar(2))) << c.what;
        EXPECT_EQ(PersistentStore::GetString(Keys::Gambar(1)), "/home/pemain/lain.png") << c.what << ": another bus's picture";
        EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const LogLine& l) { return l.text == "2"; }))
            << c.what << ": the vehicle index is logged";
        for (int i : {0, 1, 3, 4}) EXPECT_TRUE(wearsStandard(m, i)) << c.what << " bus " << i;
    }
}

// Steps through the buses from the first to the last and checks all five at each stop, so a
// picture put on too early or on the wrong bus is caught.
TEST_F(LiveryTest, APictureStoredForBusThreeGoesOnOnlyOnceThreeIsShown) {
    writePicture(dir.path() / "tiga.jpg", 48, 24);
    PersistentStore::SetString(Keys::Gambar(3), (dir.path() / "tiga.jpg").string());
    MenuManager& m = liveryMenu();
    frames(1);
    for (int step = 0; step < kBuses; ++step) {
        // Taken before NextCar, so it describes the bus now on the stand. From 3 onwards the
        // picture is expected, also when bus 4 is shown.
        const bool threeSeen = m.ID >= 3;
        for (int i = 0; i < kBuses; ++i) {
            if (i == 3 && threeSeen)
                EXPECT_EQ(wornWidth(m, 3), 48) << "shown " << m.ID;
            else
                EXPECT_TRUE(wearsStandard(m, i)) << "bus " << i << " while " << m.ID << " is shown";
        }
        m.NextCar();
        frames(1);
    }
    // NextCar was called five times for five buses, so the last call came with the last bus
    // already shown; the index must stay at 4 and not wrap round.
    EXPECT_EQ(m.ID, kBuses - 1);
    EXPECT_EQ(wornWidth(m, 3), 48) << "it keeps the picture after it was shown";
}

TEST_F(LiveryTest, APictureThatCannotBeShownLeavesTheStandardLiveryAndKeepsTheKey) {
    const fs::path root = dir.path();
    writeText(root / "rusak.png", "bukan gambar sama sekali");
    // A PNG whose header claims 9000 x 9000: refused before a pixel is decoded.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x23\x28\0\0\x23\x28\x08\x06\0\0\0\0\0\0\0", 33);
    // The length 33 is passed explicitly above because the literal contains zero bytes; without it
    // the string would end at the first of them. The padding makes the file go on after the
    // header.
    writeText(root / "raksasa.png", huge + std::string(64, '\0'));
    const std::string fifo = (root / "pipa.png").string();
    // Opening a pipe for reading blocks until somebody writes to it, and nobody does here. The
    // kind of file therefore has to be checked before it is opened, or the test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string stored;
        const char* why;
    };
    // The second text is a piece of the expected log message. "o such file" lacks its first letter
    // so that it matches "No" and "no" alike. /dev/zero never ends, so reading it to the end would
    // not return.
    const Case cases[] = {
        {(root / "rusak.png").string(), "not a picture"},
        {(root / "raksasa.png").string(), "larger than 8192"},
        {(root / "hilang.png").string(), "o such file"},
        {"/dev/zero", "not a regular file"},
        {fifo, "not a regular file"},
        {"file://" + fifo, "not a regular file"},
        {root.string(), "not a regular file"},
    };
    for (const Case& c : cases) {
        Engine::instance().reset();
        PersistentStore::SetString(Keys::Gambar(0), c.stored);
        // Capturing begins before the menu is built, since the picture is refused while the menu
        // starts up.
        LogCapture log;
        MenuManager& m = liveryMenu();
        frames(1);
        EXPECT_TRUE(wearsStandard(m, 0)) << c.stored;
        EXPECT_TRUE(log.contains("livery picture")) << c.stored;
        EXPECT_TRUE(log.contains(c.why)) << c.stored;
        // The file may come back, on a drive that is plugged in again for example, so a failed
        // load must not erase the choice.
        EXPECT_EQ(PersistentStore::GetString(Keys::Gambar(0)), c.stored) << "the player's setting stays";
    }
}

TEST_F(LiveryTest, TheImageStoreListsPngAndJpegFilesOfTheFolderAndItsSubfolders) {
    const fs::path root = dir.path() / "Gambar";
    writePicture(root / "a.PNG", 20, 10);
    writePicture(root / "b.gif", 20, 10);  // a PNG inside, but not named as a picture we list
    writePicture(root / "c.jpeg", 30, 10);
    writePicture(root / "d.JpG", 40, 10);
    writeText(root / "catatan.txt", "bukan gambar");
    // A folder with a picture's name, to see that only files are listed.
    fs::create_directories(root / "folder.png");
    writePicture(root / "Album" / "e.png", 50, 10);
    writePicture(root / "Album" / "Dalam" / "f.png", 60, 10);  // two levels down
    MenuManager& m = liveryMenu();
    GameObject& panel = GameObject::Create("CanvasLivery");
    GameObject& holder = GameObject::Create("Konten", &panel.transform());
    Text& count = GameObject::Create("JumlahGambar").AddComponent<Text>();
    GalleryAndroid& ga = panel.AddComponent<GalleryAndroid>();
    // The folder and all references are set before the first frame, in which the gallery makes its
    // list.
    ga.folder = root.string();
    ga.contentHolder = holder;
    ga.jumlahGambar = count;
    ga.menu = m;
    // The button sits on the root and the RawImage on a child; the checks below look for them in
    // just these places.
    ga.Kuda = Prefab{"Kuda", [](Transform* parent) -> GameObject& {
                         GameObject& g = CreateWidget("Kuda", parent);
                         g.AddComponent<Button>();
                         CreateWidget("Gambar", &g.transform()).AddComponent<RawImage>();
                         return g;
                     }};
    LogCapture log;
    frames(1);
    // The folder's own files come first, then those one level down. Extensions count in any case,
    // and Album/Dalam/f.png is too deep to be listed.
    const std::vector<std::string> expected = {(root / "a.PNG").string(), (root / "c.jpeg").string(),
                                               (root / "d.JpG").string(), (root / "Album" / "e.png").string()};
    EXPECT_EQ(ga.paths(), expected);
    EXPECT_EQ(count.text, "4 images found");
    EXPECT_TRUE(log.contains("4 images found"));
    // One thumbnail per frame, each within 128 pixels a side, in the list's order.
    EXPECT_LT(holder.transform().childCount(), 4);
    // Five more frames are enough for the remaining thumbnails at one a frame.
    frames(5);
    ASSERT_EQ(holder.transform().childCount(), 4);
    // Each file was written with its own width, so these numbers prove the order as well as the
    // size.
    const int widths[] = {20, 30, 40, 50};
    for (int i = 0; i < 4; ++i) {
        auto* raw = holder.transform().GetChild(i)->gameObject().GetComponentInChildren<RawImage>(true);
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw->texture.width, widths[i]) << "small pictures keep their size";
    }

    // Tapping the second thumbnail paints the bus on the stand and stores the picture.
    m.NextCar();
    ASSERT_EQ(m.ID, 1);
    // Child 1 is c.jpeg, 30 pixels wide. The tap has to paint bus 1 and store the full path from
    // the list, not the thumbnail.
    holder.transform().GetChild(1)->gameObject().GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(wornWidth(m, 1), 30);
    EXPECT_EQ(PersistentStore::GetString(Keys::Gambar(1)), expected[1]);
    EXPECT_TRUE(wearsStandard(m, 0));
    // It comes back with the bus, and goes with the reset.
    m.PrevCar();
    // Going to bus 0 and back shows that the picture stays with its bus.
    m.NextCar();
    EXPECT_EQ(wornWidth(m, 1), 30);
    m.ResetLivery();
    EXPECT_TRUE(wearsStandard(m, 1));
    EXPECT_FALSE(PersistentStore::HasKey(Keys::Gambar(1)));
}

TEST_F(LiveryTest, ThumbnailsOfLargePicturesFitInto128Pixels) {
    // The longer side is brought down to 128 and the other follows: 1000 x 250 gives 128 x 32, and
    // 90 x 300 gives 90 * 128 / 300 = 38.4, cut to 38. 64 x 64 already fits and is not enlarged.
    Texture2D wide(1000, 250), tall(90, 300), small(64, 64);
    for (const auto& [tex, w, h] : {std::tuple{&wide, 128, 32}, std::tuple{&tall, 38, 128}, std::tuple{&small, 64, 64}}) {
        auto t = GalleryAndroid::Thumbnail(*tex, 128);
        EXPECT_EQ(t->width(), w);
        EXPECT_EQ(t->height(), h);
    }
}

TEST_F(LiveryTest, AVanishedOrBrokenPictureTappedInTheGalleryChangesNothing) {
    MenuManager& m = liveryMenu();
    frames(1);
    writeText(dir.path() / "rusak.jpg", "tidak");
    for (const std::string& path : {(dir.path() / "rusak.jpg").string(), (dir.path() / "hilang.png").string()}) {
        LogCapture log;
        EXPECT_FALSE(m.PilihGambar(path));
        EXPECT_TRUE(wearsStandard(m, 0)) << path;
        // A refused picture is never stored. This differs from one that was stored earlier and
        // fails to load later, whose key stays.
        EXPECT_FALSE(PersistentStore::HasKey(Keys::Gambar(0))) << path;
        EXPECT_TRUE(log.contains("cannot be a livery")) << path;
    }
}

TEST_F(LiveryTest, TheWebSearchOpensInTheBrowserAndThePastedAddressPaintsTheShownBus) {
    MenuManager& m = liveryMenu();
    GameObject& go = GameObject::Create("WebView");
    WebView& wv = go.AddComponent<WebView>();
    wv.inputcurrent = GameObject::Create("AlamatGambar").AddComponent<Text>();
    wv.limits.timeoutMs = 2000;
    m.webView = wv;
    // Stored before the first frame, so the menu opens on bus 3 and hands that bus's body material
    // to the web view.
    PersistentStore::SetInt(Keys::CarID, 3);
    frames(1);
    ASSERT_EQ(wv.vehicleMaterial, m.vehicleMaterial[3]) << "the web picture goes on the shown bus's body";

    std::vector<std::string> opened;
    Application::setUrlHandler([&opened](const std::string& u) { opened.push_back(u); });
    wv.BrowseWeb();
    // The handler holds a reference to the local list, so it is taken out as soon as the call is
    // done.
    Application::setUrlHandler(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], wv.url);
    // rfind with position 0 can match only at the start, so this tests for the prefix.
    EXPECT_EQ(wv.url.rfind("https://", 0), 0u);
    EXPECT_NE(wv.url.find("/images/search?text=download+kumpulan+Livery"), std::string::npos) << wv.url;
    EXPECT_NE(wv.url.find("&itype=png"), std::string::npos) << wv.url;

    const std::string png = readBytes(writePicture(dir.path() / "web.png", 36, 18));
    // The handler uses png by reference. It is declared before the server and so outlives it.
    HttpServer server([&](const std::string& path) -> HttpServer::Response {
        if (path == "/livery.png") return {200, png, {{"Content-Type", "image/png"}}};
        // Every other path also answers 200, so the page below has to be refused for its content
        // and not for its status.
        return {200, "<html></html>"};
    });
    auto load = [&](const std::string& address) {
        // The address is captured by value because the function stays in the web view after load
        // returns. The blanks and the line break around it must be trimmed, as the checks below
        // expect the bare address.
        wv.clipboard = [address] { return "  " + address + "\n"; };
        wv.TempelAlamat();
        // At most 600 rounds of at least 5 ms, so 3 s or more, which is longer than the 2000 ms
        // the web view allows a request.
        for (int i = 0; i < 600 && wv.loading(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(wv.loading()) << address;
    };
    LogCapture log;
    load(server.url("/livery.png"));
    EXPECT_EQ(wv.currenturl, server.url("/livery.png"));
    EXPECT_EQ(wv.inputcurrent->text, wv.currenturl);
    EXPECT_TRUE(log.contains("Loading ...."));
    // Only the body is checked, since the web view was given the body material and not the
    // windows.
    EXPECT_EQ(m.vehicleMaterial[3]->mainTexture()->width(), 36);
    EXPECT_FALSE(PersistentStore::HasKey(Keys::Gambar(3))) << "a web picture is not stored";

    // One address that answers with something other than a picture, and two whose scheme is not a
    // web one.
    for (const std::string& bad : {server.url("/page.html"), std::string("file:///etc/hostname"), std::string("ftp://x/y.png")}) {
        load(bad);
        EXPECT_EQ(m.vehicleMaterial[3]->mainTexture()->width(), 36) << bad << ": the bus keeps what it wears";
    }
    EXPECT_TRUE(log.contains("cannot be loaded"));
    for (int i : {0, 1, 2, 4}) EXPECT_TRUE(wearsStandard(m, i));
}

}  // namespace
}  // namespace lj::test
