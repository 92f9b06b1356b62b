#pragma once
// A fixture for tests that draw the game with the real renderer: an offscreen GL window of
// the given size, the scripted ads and the game's scenes; everything closed again after.
#include "content/Content.h"
#include "platform/render/Display.h"
#include "platform/render/Screen.h"
#include "platform/services/Ads.h"
#include "support/Support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace lj::test {

class TripDisplayTest : public EngineTest {
protected:
    TripDisplayTest(int width, int height) : width_(width), height_(height) {}
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        EngineTest::SetUp();
        DisplayOptions o;
        o.width = width_;
        o.height = height_;
        o.vsync = false;
        o.hidden = true;
        ASSERT_TRUE(Display::open(o)) << "no offscreen GL context";
        Screen::setSize(width_, height_);
        Ads::setBackend(std::make_shared<ScriptedAds>());
        content::registerScenes();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Ads::setBackend(nullptr);
        Display::close();
    }

private:
    int width_, height_;
};

}  // namespace lj::test
