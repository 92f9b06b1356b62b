/*
 * Tests build a scene from live game objects through the helpers here, call renderFrame to run one
 * engine frame, and compare averaged pixels with the colours they expect. SetUp must have opened
 * the display before any frame is drawn. The scene stays in place between frames, so a test can
 * alter a returned object or material and render again.
 */
#pragma once
// A real GL context through SDL's offscreen driver (EGL, no X server), a small screen,
// and helpers that build a scene and read back what a person would see.
#include "platform/core/Core.h"
#include "platform/media/ScreenCapture.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "support/Support.h"

#include <cstdlib>
#include <vector>

namespace lj::test {

struct Pixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // bottom row first
    // Coordinates off the picture take the nearest edge pixel, so the picture must hold at least
    // one. Four bytes make a pixel: in a 160-wide picture (80, 60) starts at byte (60 * 160 + 80)
    // * 4 = 38720.
    Color at(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return Color::Bytes(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
    }
    // Mean over a box of pixels around (x, y).
    Color mean(int x, int y, int r = 2) const {
        // Near a border the clamped edge pixels count again: at x = 0 with r = 2, column 0 is
        // summed three times and n is still 25.
        Color s(0, 0, 0, 0);
        int n = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                Color c = at(x + dx, y + dy);
                s = Color(s.r + c.r, s.g + c.g, s.b + c.b, s.a + c.a);
                ++n;
            }
        return s * (1.f / static_cast<float>(n));
    }
};

// The weights add up to 1, so white gives 1, while pure blue gives only 0.0722.
inline float luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

class RenderTest : public EngineTest {
protected:
    static constexpr int kW = 160, kH = 120;

    void SetUp() override {
        // The final 0 keeps a driver already set in the environment; this must come before the
        // display opens.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        EngineTest::SetUp();
        DisplayOptions o;
        o.width = kW;
        o.height = kH;
        o.vsync = false;
        o.hidden = true;
        // On failure gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(Display::open(o)) << "no offscreen GL context";
        Screen::setSize(kW, kH);  // the offscreen driver's drawable is the window size
    }
    void TearDown() override {
        // The reverse of SetUp: the engine's teardown runs while the GL context is still open.
        EngineTest::TearDown();
        Display::close();
    }

    Pixels renderFrame() {
        // A fixed step keeps engine time independent of the machine's speed.
        Engine::instance().frame(1.f / 60.f);
        Pixels p;
        p.rgba = RenderSystem::instance().readScreen(p.w, p.h);
        // LJ_TEST_DUMP=folder keeps each rendered frame as a PNG to look at.
        if (const char* dump = std::getenv("LJ_TEST_DUMP")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            PixelImage img{p.w, p.h, p.rgba};
            ScreenCapture::WritePng(std::string(dump) + "/" + info->name() + "_" + std::to_string(dumpCount_++) + ".png", img);
        }
        return p;
    }

    // gtest makes a new fixture for each test, so numbering restarts at 0.
    int dumpCount_ = 0;

    static std::shared_ptr<Material> lit(const Color& c) {
        auto m = std::make_shared<Material>("Standard", "lit");
        m->setColor(c);
        m->SetFloat("_Glossiness", 0.f);
        return m;
    }
    static std::shared_ptr<Material> unlit(const Color& c) {
        auto m = std::make_shared<Material>("Unlit", "unlit");
        m->setColor(c);
        return m;
    }

    Camera& camera(const Vector3& pos, const Vector3& target, const Color& bg = Color::black()) {
        GameObject& g = GameObject::Create("Camera");
        g.setTag("MainCamera");
        g.transform().setPosition(pos);
        // Aimed after it is placed, since the direction depends on the position.
        g.transform().LookAt(target);
        Camera& c = g.AddComponent<Camera>();
        c.clearFlags = CameraClearFlags::SolidColor;
        c.backgroundColor = bg;
        return c;
    }

    GameObject& object(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& mat, const Vector3& pos,
                       const char* name = "Object") {
        GameObject& g = GameObject::Create(name);
        g.transform().setPosition(pos);
        g.AddComponent<MeshFilter>().sharedMesh = mesh;
        g.AddComponent<MeshRenderer>().setSharedMaterial(mat);
        return g;
    }

    Light& sun(const Vector3& eulers, float intensity = 1.f) {
        GameObject& g = GameObject::Create("Sun");
        // Degrees: {90, 0, 0} shines straight down, {0, 90, 0} toward +X.
        g.transform().setEulerAngles(eulers);
        Light& l = g.AddComponent<Light>();
        l.type = LightType::Directional;
        l.intensity = intensity;
        return l;
    }
};

}  // namespace lj::test
