// The gallery's frame choice: each value is stored as it is chosen, for the next trip's
// screenshots to read.
#include "menu/MenuFixture.h"

namespace lj::test {
namespace {

TEST_F(MenuTest, PilihTemplateStoresTheChosenFrame) {
    TempDir dir;
    ASSERT_TRUE(PersistentStore::Open(dir.str()));
    MenuManager& m = menu();
    frames(1);
    for (int v : {2, 0, 3, 1}) {
        m.PilihTemplate(v);
        EXPECT_EQ(PersistentStore::GetInt(Keys::Template, -1), v);
    }
    PersistentStore::Close();
}

}  // namespace
}  // namespace lj::test
