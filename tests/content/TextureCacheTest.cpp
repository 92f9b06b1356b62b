// The generated surface pictures: each tiles without a seam and has grain to show; the
// cache is made once, read back on later starts, and a damaged file is made again.
#include "content/textures/TextureSynth.h"
#include "content/textures/Textures.h"
#include "platform/core/Log.h"
#include "support/Support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace lj;
using namespace lj::content;
using namespace lj::test;
namespace fs = std::filesystem;

namespace {

float lum(const SynthTexture& t, int x, int y) {
    const uint8_t* p = &t.rgba[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
    return (0.3f * p[0] + 0.5f * p[1] + 0.2f * p[2]) / 255.f;
}

TEST(TextureSynth, EveryPictureTilesWithoutASeamAndHasGrain) {
    for (const std::string& name : TextureSynth::names()) {
        SCOPED_TRACE(name);
        const SynthTexture t = TextureSynth::make(name);
        ASSERT_EQ(t.width, TextureSynth::kSize);
        ASSERT_EQ(t.height, TextureSynth::kSize);
        ASSERT_EQ(t.rgba.size(), static_cast<size_t>(t.width * t.height * 4));
        // Across the wrap (last column to first, top row to bottom) the picture changes no
        // more than it does between some pair of neighbouring columns (rows) inside it:
        // a tile's joint may fall on the wrap, a jump that is nowhere else may not.
        const int n = t.width;
        auto columnStep = [&](int a, int b) {
            double d = 0.0;
            for (int i = 0; i < n; ++i) d += std::fabs(lum(t, a, i) - lum(t, b, i));
            return d;
        };
        auto rowStep = [&](int a, int b) {
            double d = 0.0;
            for (int i = 0; i < n; ++i) d += std::fabs(lum(t, i, a) - lum(t, i, b));
            return d;
        };
        double insideX = 0.0, insideY = 0.0;
        for (int k = 1; k < n; ++k) {
            insideX = std::max(insideX, columnStep(k - 1, k));
            insideY = std::max(insideY, rowStep(k - 1, k));
        }
        EXPECT_LE(columnStep(n - 1, 0), insideX * 1.05 + 0.5);
        EXPECT_LE(rowStep(n - 1, 0), insideY * 1.05 + 0.5);
        double sum = 0.0, sq = 0.0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double l = lum(t, x, y);
                sum += l;
                sq += l * l;
            }
        const double mean = sum / (n * n), dev = std::sqrt(std::max(0.0, sq / (n * n) - mean * mean));
        // Near the brightness the materials compensate for, and not a flat fill.
        EXPECT_NEAR(mean, TextureSynth::kMeanBrightness, 0.12);
        EXPECT_GT(dev, 0.02);
        // Made from seeds: the same picture every time.
        EXPECT_EQ(TextureSynth::make(name).rgba, t.rgba);
    }
    EXPECT_TRUE(TextureSynth::make("marble").empty());
}

class TexturesCache : public ::testing::Test {
protected:
    TempDir tmp;
    fs::path data = tmp.path();
    void SetUp() override { Textures::clear(); }
    void TearDown() override { Textures::clear(); }
};

TEST_F(TexturesCache, MadeOnceThenReadBackAsTheGeneratorMadeThem) {
    {
        LogCapture log;
        Textures::init(data);
        EXPECT_TRUE(log.contains("made 8 textures"));
    }
    const fs::path dir = Textures::cacheDir(data);
    EXPECT_EQ(dir, data / "cache" / "textures" / ("v" + std::to_string(TextureSynth::kVersion)));
    for (const std::string& n : Textures::names()) EXPECT_TRUE(fs::is_regular_file(dir / (n + ".png"))) << n;
    const auto stamp = fs::last_write_time(dir / "asphalt.png");

    Textures::clear();
    LogCapture log;
    Textures::init(data);
    EXPECT_FALSE(log.contains("made"));
    EXPECT_EQ(log.count(LogLevel::Warning) + log.count(LogLevel::Error), 0);
    EXPECT_EQ(fs::last_write_time(dir / "asphalt.png"), stamp);
    for (const std::string& n : Textures::names()) {
        SCOPED_TRACE(n);
        auto tex = Textures::get(n);
        ASSERT_TRUE(tex);
        EXPECT_TRUE(tex->sRGB);
        EXPECT_EQ(tex->pixels(), TextureSynth::make(n).rgba);  // PNG is lossless, rows in GL's order
    }
}

TEST_F(TexturesCache, DamagedOrWrongFilesAreMadeAgainAndOldVersionsRemoved) {
    Textures::init(data);
    const fs::path dir = Textures::cacheDir(data);
    std::ofstream(dir / "roof_tiles.png", std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n and then nothing";
    fs::copy_file(dir / "asphalt.png", dir / "facade.png", fs::copy_options::overwrite_existing);  // a picture, but not this one
    fs::remove(dir / "grass.png");
    fs::create_directories(data / "cache" / "textures" / "v0");
    fs::create_directories(data / "cache" / "textures" / "mods");  // not a version: not ours to remove
    Textures::clear();
    {
        LogCapture log;
        Textures::init(data);
        EXPECT_TRUE(log.contains("made 2 textures"));  // the damaged one and the missing one
        EXPECT_TRUE(log.contains("roof_tiles.png"));
    }
    EXPECT_EQ(Textures::get("roof_tiles")->pixels(), TextureSynth::make("roof_tiles").rgba);
    EXPECT_EQ(Textures::get("grass")->pixels(), TextureSynth::make("grass").rgba);
    EXPECT_FALSE(fs::exists(data / "cache" / "textures" / "v0"));
    EXPECT_TRUE(fs::exists(data / "cache" / "textures" / "mods"));
    // A file of the right size is the modder's to change: it is used as it is.
    EXPECT_NE(Textures::get("facade")->pixels(), TextureSynth::make("facade").rgba);
}

TEST_F(TexturesCache, UnwritableFolderKeepsThemInMemoryAndUnknownNamesAreRefused) {
    std::ofstream(data / "cache") << "a file where the cache folder should be";
    {
        LogCapture log;
        Textures::init(data);
        EXPECT_EQ(log.count(LogLevel::Warning), 1);
    }
    for (const std::string& n : Textures::names()) EXPECT_TRUE(Textures::get(n)) << n;
    LogCapture log;
    EXPECT_FALSE(Textures::get("marble"));
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

}  // namespace
