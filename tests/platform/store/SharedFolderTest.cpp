// The store when something else has a hand on its folder: another copy of the game, a
// journal left by a process killed while writing, a disk that refuses to grow a file.
#include "platform/core/Core.h"
#include "platform/store/PersistentStore.h"
#include "support/Process.h"
#include "support/Support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>

using namespace lj;
namespace fs = std::filesystem;

namespace {

std::string listed(const std::string& dir) {
    std::ostringstream out;
    EXPECT_EQ(printStore(dir, out), 0);
    return out.str();
}

void seed(const std::string& dir) {
    ASSERT_TRUE(PersistentStore::Open(dir));
    PersistentStore::SetInt("Currency", 1000);
    PersistentStore::SetInt("Car2", 3);
    PersistentStore::SetString("KotaAsal", "Malang");
    PersistentStore::Close();
}

constexpr const char* kSeeded = "Car2 (int) = 3\nCurrency (int) = 1000\nKotaAsal (text) = Malang\n";

// A second process that opens the store, pays a fare of 300, and holds the folder until
// told to close.
class OtherCopy {
public:
    explicit OtherCopy(const std::string& dir) {
        if (pipe(ready_) != 0 || pipe(quit_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready_[0]);
            close(quit_[1]);
            if (!PersistentStore::Open(dir)) _exit(2);
            PersistentStore::SetInt("Currency", PersistentStore::GetInt("Currency") + 300);
            if (!PersistentStore::Save()) _exit(3);
            char c = 1;
            if (write(ready_[1], &c, 1) != 1) _exit(4);
            (void)!read(quit_[0], &c, 1);
            PersistentStore::Close();
            _exit(0);
        }
        close(ready_[1]);
        close(quit_[0]);
        char c;
        started_ = read(ready_[0], &c, 1) == 1;
    }
    bool started() const { return started_; }
    int finish() {
        close(quit_[1]);
        int status = 0;
        waitpid(pid_, &status, 0);
        close(ready_[0]);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    int ready_[2]{-1, -1}, quit_[2]{-1, -1};
    pid_t pid_ = -1;
    bool started_ = false;
};

class SharedFolderTest : public test::EngineTest {
protected:
    test::TempDir dir;
};

TEST_F(SharedFolderTest, ASecondCopyReadsTheStoreButNeverWritesIt) {
    seed(dir.str());
    OtherCopy first(dir.str());
    ASSERT_TRUE(first.started());

    LogCapture log;
    EXPECT_FALSE(PersistentStore::Open(dir.str()));
    EXPECT_EQ(log.count("another copy of the game is using"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_NE(PersistentStore::saveProblem().find("another copy"), std::string::npos);
    // It shows the player's progress as the first copy left it...
    EXPECT_EQ(PersistentStore::GetInt("Currency"), 1300);
    EXPECT_EQ(PersistentStore::GetInt("Car2"), 3);
    // ...and its own trip, paying 1200, stays in its memory.
    PersistentStore::SetInt("Currency", PersistentStore::GetInt("Currency") + 1200);
    PersistentStore::Save();
    PersistentStore::Close();
    // The print tool reads while the first copy holds the folder.
    EXPECT_EQ(listed(dir.str()), "Car2 (int) = 3\nCurrency (int) = 1300\nKotaAsal (text) = Malang\n");
    EXPECT_EQ(first.finish(), 0);

    // Once the first copy has gone the folder is free again.
    ASSERT_TRUE(PersistentStore::Open(dir.str()));
    EXPECT_EQ(PersistentStore::GetInt("Currency"), 1300);
    EXPECT_EQ(PersistentStore::saveProblem(), "");
}

TEST_F(SharedFolderTest, AJournalLeftByAKilledWriterIsRolledBackForReading) {
    seed(dir.str());
    const std::string file = dir.str() + "/store.db";
    // A writer in rollback-journal mode, killed in the middle of a transaction big enough
    // to have reached the database file.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) _exit(2);
        sqlite3_exec(db,
                     "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 1; BEGIN;"
                     "UPDATE kv SET value = 99999 WHERE key = 'Currency';"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                     "  INSERT INTO kv SELECT 'Junk' || i, 2, printf('%.500c', 'x') FROM n;",
                     nullptr, nullptr, nullptr);
        _exit(0);  // no commit, no rollback: the journal stays hot
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(fs::exists(file + "-journal"));

    EXPECT_EQ(listed(dir.str()), kSeeded);
    auto r = test::runProcess(test::gameBinary(), {"--print-store", "--data-dir", dir.str()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kSeeded);

    LogCapture log;
    ASSERT_TRUE(PersistentStore::Open(dir.str()));
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_EQ(PersistentStore::GetInt("Currency"), 1000);
    EXPECT_FALSE(PersistentStore::HasKey("Junk1"));
}

// A file-size limit (or a full disk) makes the flush fail: one error line, the values
// stay in memory and reach the file once writing works again, and what was on the disk
// before stays whole.
TEST_F(SharedFolderTest, AFailedWriteKeepsTheChangesInMemory) {
    seed(dir.str());
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        LogCapture log;
        if (!PersistentStore::Open(dir.str())) _exit(2);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit tight{64 * 1024, limit.rlim_max};
        if (setrlimit(RLIMIT_FSIZE, &tight) != 0) _exit(3);
        for (int i = 0; i < 40; ++i) PersistentStore::SetString("Big" + std::to_string(i), std::string(4000, 'b'));
        PersistentStore::SetInt("Currency", 1300);
        if (PersistentStore::Save()) _exit(4);      // cannot fit
        if (PersistentStore::Save()) _exit(5);      // and says so once, not every second
        if (log.count(LogLevel::Error) != 1 || !log.contains("cannot save")) _exit(6);
        if (PersistentStore::saveProblem().find("cannot save") == std::string::npos) _exit(7);
        if (PersistentStore::GetInt("Currency") != 1300 || !PersistentStore::hasUnsavedChanges()) _exit(8);
        // Room again: the kept changes go out whole.
        for (int i = 0; i < 40; ++i) PersistentStore::DeleteKey("Big" + std::to_string(i));
        if (!PersistentStore::Save()) _exit(9);
        if (!PersistentStore::saveProblem().empty()) _exit(10);
        PersistentStore::Close();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the writer was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check number " << WEXITSTATUS(status);
    EXPECT_EQ(listed(dir.str()), "Car2 (int) = 3\nCurrency (int) = 1300\nKotaAsal (text) = Malang\n");
}

}  // namespace
