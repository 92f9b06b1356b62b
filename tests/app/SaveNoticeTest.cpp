// The windowed game's notice when progress stops reaching the disk.
#include "app/SaveNotice.h"
#include "platform/core/Core.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace lj;

namespace {

using SaveNoticeTest = test::EngineTest;

TEST_F(SaveNoticeTest, ShowsForAFewSecondsWhenProgressCannotBeSavedAndNeverOtherwise) {
    test::TempDir dir;
    app::SaveNotice::install();
    GameObject* root = GameObject::Find("CatatanSimpanKanvas");
    ASSERT_NE(root, nullptr);
    Transform* panel = root->transform().Find(app::SaveNotice::kObjectName);
    ASSERT_NE(panel, nullptr);

    // A store that saves: nothing to say.
    ASSERT_TRUE(PersistentStore::Open(dir.str()));
    frames(10);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    PersistentStore::Close();

    // Another copy holds the folder: this copy cannot save, and says so for a while.
    const int lock = open(dir.str().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(PersistentStore::Open(dir.str()));
    frames(2);
    EXPECT_TRUE(panel->gameObject().activeSelf());
    Text* text = panel->GetChild(0)->gameObject().GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->text.find("tidak tersimpan"), std::string::npos) << text->text;
    advance(app::SaveNotice::kShowSeconds + 0.5f);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    close(lock);
}

}  // namespace
