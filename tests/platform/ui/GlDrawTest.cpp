// Draws widgets with the GL renderer into an offscreen framebuffer and reads the
// pixels back.
#include "UiFixture.h"
#include "platform/ui/GlUiRenderer.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Mesa's software rasteriser keeps a few small blocks for its shader compiler that it
// never frees; they are not ours to find, so the leak checker looks away while the GL
// context lives. llvmpipe rasterises on this thread so that covers all of them.
#define LJ_LSAN_OFF() (setenv("LP_NUM_THREADS", "0", 1), __lsan_disable())
#define LJ_LSAN_ON() __lsan_enable()
#else
#define LJ_LSAN_OFF() ((void)0)
#define LJ_LSAN_ON() ((void)0)
#endif

namespace lj::test {
namespace {

constexpr int kW = 320, kH = 180;

// A hidden window's GL context with a framebuffer of kW x kH to draw into.
class OffscreenGl {
public:
    OffscreenGl() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window_ = SDL_CreateWindow("ui", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) return;
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) return;
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_);
        ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~OffscreenGl() {
        if (context_) {
            glDeleteFramebuffers(1, &fbo_);
            glDeleteRenderbuffers(1, &rb_);
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok() const { return ok_; }
    void clear() {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // RGBA of the pixel at (x, y), y from the bottom.
    std::array<int, 4> pixel(int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint fbo_ = 0, rb_ = 0;
    bool ok_ = false;
};

class GlDrawTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        LJ_LSAN_OFF();
        gl = std::make_unique<OffscreenGl>();
        if (!gl->ok()) GTEST_SKIP() << "no offscreen GL context: " << SDL_GetError();
        renderer = std::make_unique<GlUiRenderer>();
        ASSERT_TRUE(renderer->ok());
        ui().setScreenSize(kW, kH);
        ui().setRenderer(renderer.get());
        gl->clear();
    }
    void TearDown() override {
        ui().setRenderer(nullptr);
        Engine::instance().reset();  // textures held by widgets go while the context lives
        renderer.reset();
        gl.reset();
        LJ_LSAN_ON();
        UiTest::TearDown();
    }
    void draw() { Engine::instance().frame(1.f / 60.f); }
    std::unique_ptr<OffscreenGl> gl;
    std::unique_ptr<GlUiRenderer> renderer;
};

TEST_F(GlDrawTest, AHalfFilledBarLightsHalfItsPixels) {
    canvas->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    GameObject& bar = widget("loadingBar", nullptr, {0.f, 0.f}, {200.f, 40.f}, {60.f, 70.f});
    Image& img = bar.AddComponent<Image>();
    img.color = Color::red();
    img.type = ImageType::Filled;
    img.fillAmount = 0.5f;
    draw();
    EXPECT_EQ(gl->pixel(61, 90), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(gl->pixel(158, 90), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(gl->pixel(162, 90)[0], 0);
    EXPECT_EQ(gl->pixel(258, 90)[0], 0);
    EXPECT_EQ(gl->pixel(100, 65)[0], 0);
}

TEST_F(GlDrawTest, GroupAlphaBlendsOverWhatIsBelow) {
    GameObject& g = CreateWidget("Fade", &canvasObject->transform());
    g.GetComponent<RectTransform>()->Stretch();
    g.AddComponent<CanvasGroup>().setAlpha(0.5f);
    g.AddComponent<Image>().color = Color::white();
    draw();
    auto p = gl->pixel(kW / 2, kH / 2);
    EXPECT_NEAR(p[0], 128, 2);
    EXPECT_NEAR(p[1], 128, 2);
}

TEST_F(GlDrawTest, RawImagesShowTheirTextureUpright) {
    canvas->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    // Two rows, stored top row first: red over blue.
    const uint8_t pixels[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    GameObject& w = widget("Preview", nullptr, {0.f, 0.f}, {100.f, 100.f}, {10.f, 10.f});
    RawImage& raw = w.AddComponent<RawImage>();
    raw.texture = GlUiRenderer::CreateTexture(2, 2, pixels, true);
    draw();
    EXPECT_EQ(gl->pixel(60, 100), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(gl->pixel(60, 20), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(GlDrawTest, TextsPutInkInsideTheirRectangle) {
    canvas->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    GameObject& w = widget("Uang", nullptr, {0.f, 0.f}, {300.f, 60.f}, {10.f, 60.f});
    Text& t = w.AddComponent<Text>();
    t.text = "Rp 1.000";
    t.fontSize = 40;
    t.color = Color::green();
    t.alignment = TextAnchor::MiddleLeft;
    draw();
    int ink = 0, outside = 0;
    for (int y = 0; y < kH; y += 2)
        for (int x = 0; x < kW; x += 2) {
            int g = gl->pixel(x, y)[1];
            bool inside = x >= 10 && x < 310 && y >= 60 && y < 120;
            (inside ? ink : outside) += g > 128;
        }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(outside, 0);
}

// A picture, a plain panel and a text in one batch: each quad keeps its own look (a
// panel sampling the batch's picture, or a glyph the picture, would change colour).
TEST_F(GlDrawTest, PicturesPanelsAndTextsShareOneDrawAndKeepTheirLooks) {
    canvas->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    const uint8_t blue[] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    RawImage& raw = widget("Peta", nullptr, {0.f, 0.f}, {80.f, 80.f}, {10.f, 10.f}).AddComponent<RawImage>();
    raw.texture = GlUiRenderer::CreateTexture(2, 2, blue);
    widget("Panel", nullptr, {0.f, 0.f}, {80.f, 80.f}, {100.f, 10.f}).AddComponent<Image>().color = Color::red();
    Text& t = widget("Uang", nullptr, {0.f, 0.f}, {300.f, 60.f}, {10.f, 100.f}).AddComponent<Text>();
    t.text = "Rp 1.000";
    t.fontSize = 40;
    t.color = Color::green();
    t.alignment = TextAnchor::MiddleLeft;
    draw();
    EXPECT_EQ(ui().drawList().batches.size(), 1u);
    EXPECT_EQ(gl->pixel(50, 50), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(gl->pixel(140, 50), (std::array<int, 4>{255, 0, 0, 255}));
    int ink = 0, stray = 0;
    for (int y = 100; y < 160; ++y)
        for (int x = 10; x < 310; x += 2) {
            auto p = gl->pixel(x, y);
            ink += p[1] > 128;
            stray += p[0] > 0 || p[2] > 0;
        }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(stray, 0);
}

}  // namespace
}  // namespace lj::test
