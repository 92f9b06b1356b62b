// Files named by stored or user data: only regular files are opened, never blocking,
// with the size checked first. Every reader of such names goes this way, so each is
// tried here on the names a player could leave in the store.
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/UserFile.h"
#include "platform/media/ScreenCapture.h"
#include "platform/render/Texture.h"
#include "support/Support.h"

#include <fstream>

#include <sys/stat.h>

namespace lj::test {
namespace {

class UserFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fifo = dir.str() + "/pipe";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        folder = dir.str() + "/folder";
        std::filesystem::create_directory(folder);
        small = dir.str() + "/small.txt";
        std::ofstream(small) << "wait 0\n";
    }
    TempDir dir;
    std::string fifo, folder, small;
};

TEST_F(UserFileTest, OnlyRegularFilesWithinTheLimitAreRead) {
    struct Case {
        std::string path;
        std::uint64_t limit;
        bool ok;
        const char* why;
    };
    const Case cases[] = {
        {small, 100, true, ""},
        {small, 3, false, "larger than 3 bytes"},
        {fifo, 1 << 20, false, "a pipe"},
        {"/dev/zero", 1 << 20, false, "a device"},
        {folder, 1 << 20, false, "a folder"},
        {dir.str() + "/missing", 1 << 20, false, "No such file"},
        {"", 1 << 20, false, "no file name"},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto text = UserFile::readRegular(c.path, c.limit, why);
        EXPECT_EQ(text.has_value(), c.ok) << c.path;
        if (c.ok) EXPECT_EQ(*text, "wait 0\n");
        else EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
    }
    std::string why;
    EXPECT_TRUE(UserFile::writableAsRegular(small, why));
    EXPECT_TRUE(UserFile::writableAsRegular(dir.str() + "/new.png", why));
    EXPECT_FALSE(UserFile::writableAsRegular(fifo, why));
    EXPECT_FALSE(UserFile::writableAsRegular("/dev/null", why));
}

// A livery, a sound and a screenshot named at a pipe, a device or a folder
// are refused with a logged reason; none of them waits or reads without end.
TEST_F(UserFileTest, EveryReaderOfStoredNamesRefusesWhatIsNotARegularFile) {
    for (const std::string& bad : {fifo, std::string("/dev/zero"), folder}) {
        LogCapture log;
        EXPECT_EQ(Texture2D::LoadFromFile(bad), nullptr) << bad;
        EXPECT_TRUE(log.contains("not a regular file")) << bad;
        log.clear();
        EXPECT_EQ(AudioClip::Load(bad), nullptr) << bad;
        EXPECT_EQ(AudioClip::LoadStreamed(bad), nullptr) << bad;
        EXPECT_EQ(log.count("not a regular file"), 2) << bad;
    }
    PixelImage img;
    img.width = img.height = 2;
    img.rgba.assign(16, 255);
    LogCapture log;
    EXPECT_FALSE(ScreenCapture::WritePng(fifo, img));
    EXPECT_FALSE(ScreenCapture::WritePng("/dev/full", img));
    EXPECT_EQ(log.count("not a regular file"), 2);
    EXPECT_TRUE(ScreenCapture::WritePng(dir.str() + "/shot.png", img));
}

}  // namespace
}  // namespace lj::test
