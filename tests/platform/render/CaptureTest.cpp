/*
 * Checks screen capture by way of a file, a texture and a display without a GPU. For files, a
 * routine waits for the end of the frame, asks for the capture and gets the written path through a
 * callback; the test then decodes the file and compares pixels. The headless test uses no fixture,
 * so it opens and closes the display and resets the engine itself.
 */
#include "RenderFixture.h"

#include "platform/media/ScreenCapture.h"
#include "platform/render/Mesh.h"

#include <stb/stb_image.h>

#include <filesystem>

namespace lj::test {

namespace {
// The path is taken by value because the coroutine is suspended after its caller's statement has
// ended, when a reference could dangle. The string behind result must live until the callback has
// run.
Routine captureAtEnd(std::string path, std::string* result) {
    co_await EndOfFrame{};
    ScreenCapture::CaptureScreenshot(path, 1, [result](const std::string& p) { *result = p; });
}
// Exists only as a component on which a routine can be started.
class Shooter : public Behaviour {
public:
    unsigned callbacks() const override { return 0; }
};
}  // namespace

// The capture is the final frame: what the camera drew, written at the end of the frame.
TEST_F(RenderTest, ScreenshotToPngAndJpeg) {
    TempDir dir;
    camera({0.f, 0.f, -4.f}, Vector3::zero(), Color(0.f, 0.f, 1.f));
    object(MeshBuilder::Quad(2.f, 2.f), unlit(Color::red()), Vector3::zero());
    struct Case {
        const char* file;
        int tolerance;
    };
    // PNG is lossless, so it gets no extra tolerance, while JPEG may shift colours. The PNG path
    // also names a subfolder that the test does not create itself.
    for (Case c : {Case{"shots/Screenshot1.png", 0}, Case{"Kalvor_10-00-00_23-12-26.jpg", 40}}) {
        std::string path = (dir.path() / c.file).string();
        // A starting text that differs from both outcomes: the path on success and an empty string
        // on failure.
        std::string result = "not called";
        GameObject::Create("Shooter").AddComponent<Shooter>().startRoutine(captureAtEnd(path, &result));
        // One frame is enough: the routine resumes at its end, and the callback has run by the
        // time this returns.
        frames(1);
        EXPECT_EQ(result, path);
        int w = 0, h = 0, n = 0;
        // The last argument forces three channels whatever the file holds, so the offsets below
        // can count 3 bytes per pixel.
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
        ASSERT_NE(data, nullptr) << c.file;
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        const unsigned char* centre = data + (static_cast<size_t>(h / 2) * w + static_cast<size_t>(w / 2)) * 3;
        // Fourth pixel of the top row, byte offset 9, where only the blue background shows.
        const unsigned char* corner = data + 3 * 3;  // top-left
        EXPECT_NEAR(centre[0], 255, c.tolerance + 1);
        EXPECT_NEAR(centre[2], 0, c.tolerance + 1);
        EXPECT_NEAR(corner[2], 255, c.tolerance + 1);
        EXPECT_NEAR(corner[0], 0, c.tolerance + 1);
        stbi_image_free(data);
    }
    // A folder that cannot be written reports failure instead of crashing.
    LogCapture log;
    std::string result = "not called";
    // On Linux /proc accepts no new folders, so the write has to fail. The callback still runs,
    // with an empty path.
    ScreenCapture::CaptureScreenshot("/proc/no/such/place.png", 1, [&](const std::string& p) { result = p; });
    frames(1);
    EXPECT_EQ(result, "");
    EXPECT_GE(log.count(LogLevel::Error), 1);
}

TEST_F(RenderTest, CaptureAsTextureReadsTheFrame) {
    camera({0.f, 0.f, -4.f}, Vector3::zero(), Color(0.f, 1.f, 0.f));
    frames(1);
    auto tex = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_EQ(tex->width(), kW);
    EXPECT_GT(tex->GetPixel(5, 5).g, 0.95f);
}

// Headless: no window and no GPU; cameras still cull, so visibility tests work, and a
// capture is a black picture of the screen's size.
TEST(HeadlessDisplay, CullsWithoutGpu) {
    Engine::instance().reset();
    DisplayOptions o;
    o.headless = true;
    o.width = 320;
    o.height = 200;
    ASSERT_TRUE(Display::open(o));
    EXPECT_FALSE(Display::hasGl());
    EXPECT_EQ(Screen::width(), 320);
    GameObject& cam = GameObject::Create("Camera");
    cam.transform().setPosition({0.f, 0.f, -5.f});
    cam.AddComponent<Camera>();
    GameObject& box = GameObject::Create("Box");
    box.AddComponent<MeshFilter>().sharedMesh = MeshBuilder::Box();
    auto& r = box.AddComponent<MeshRenderer>();
    r.setSharedMaterial(std::make_shared<Material>());
    Engine::instance().frame(1.f / 60.f);
    EXPECT_TRUE(r.isVisible());
    // The camera stands at z = -5 and looks along +Z, so the box at z = -50 is now behind it.
    box.transform().setPosition({0.f, 0.f, -50.f});
    Engine::instance().frame(1.f / 60.f);
    EXPECT_FALSE(r.isVisible());
    PixelImage img = ScreenCapture::ReadScreen();
    EXPECT_EQ(img.width, 320);
    EXPECT_EQ(img.rgba.size(), 320u * 200u * 4u);
    EXPECT_EQ(Display::pumpEvents().quit, false);
    // Leaves neither the headless display nor these objects to the tests that follow.
    Display::close();
    Engine::instance().reset();
}

}  // namespace lj::test
