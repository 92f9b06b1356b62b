// A livery picture named in the store is read only from a regular file: a path left
// pointing at a device, a pipe or a folder is logged and the bus keeps its paint.
#include "MenuFixture.h"

#include <sys/stat.h>

namespace lj::test {
namespace {

TEST_F(MenuTest, AStoredLiveryThatIsNotAPictureFileIsSkipped) {
    TempDir dir;
    const std::string fifo = dir.str() + "/pipe.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), fifo, "file://" + fifo, dir.str()}) {
        Engine::instance().reset();
        PersistentStore::SetInt(Keys::Currency, 10);
        PersistentStore::SetString(Keys::Gambar(0), path);
        LogCapture log;
        menu();
        frames(1);
        EXPECT_TRUE(log.contains("livery picture")) << path;
        EXPECT_TRUE(log.contains("not a regular file")) << path;
        EXPECT_EQ(PersistentStore::GetString(Keys::Gambar(0)), path) << "the player's setting stays";
    }
}

}  // namespace
}  // namespace lj::test
