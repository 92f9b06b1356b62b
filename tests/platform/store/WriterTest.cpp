// The store's writer works beside the frame: the memory stays the truth while a flush is
// on its way to the disk, a busy second of writes is one transaction, and a disk that
// refuses the writes costs a log line, never the game or the player's values.
#include "platform/core/Core.h"
#include "platform/store/PersistentStore.h"
#include "support/Support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

using namespace lj;
namespace fs = std::filesystem;

namespace {

std::string onDisk(const std::string& dir) {
    PersistentStore::waitForWrites();
    std::ostringstream out;
    EXPECT_EQ(printStore(dir, out), 0);
    return out.str();
}

class WriterTest : public test::EngineTest {
protected:
    test::TempDir dir;
};

// One frame whose end hands a flush to the writer, and no flush after it: the change
// the test makes next lands while that flush is being written (or just after; either
// way the result must be the same).
void handAFlushOver() {
    PersistentStore::setFlushInterval(0.f);
    Engine::instance().frame(1.f / 60.f);
    PersistentStore::setFlushInterval(1e6f);
}

TEST_F(WriterTest, AChangeMadeWhileAFlushIsWrittenWinsInMemoryAndOnDisk) {
    struct Case {
        const char* name;
        void (*during)();  // the change made while the flush of "Gambar0" = "lama" is written
        int currency;      // what reads give at once
        const char* disk;  // what the file holds after the next flush
    };
    const Case cases[] = {
        {"rewritten", [] { PersistentStore::SetString("Gambar0", "baru"); PersistentStore::SetInt("Currency", 1010); },
         1010, "Currency (int) = 1010\nGambar0 (text) = baru\n"},
        {"deleted", [] { PersistentStore::DeleteKey("Gambar0"); }, 1005, "Currency (int) = 1005\n"},
        {"everything deleted", [] { PersistentStore::DeleteAll(); PersistentStore::SetInt("Currency", 1000); },
         1000, "Currency (int) = 1000\n"},
        {"written back to the old value", [] {
             PersistentStore::SetString("Gambar0", "baru");
             PersistentStore::SetString("Gambar0", "lama");
         },
         1005, "Currency (int) = 1005\nGambar0 (text) = lama\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::instance().reset();
        ASSERT_TRUE(PersistentStore::Open(dir.str()));
        PersistentStore::DeleteAll();
        PersistentStore::Save();
        PersistentStore::SetInt("Currency", 1005);
        PersistentStore::SetString("Gambar0", "lama");
        handAFlushOver();
        c.during();
        EXPECT_EQ(PersistentStore::GetInt("Currency"), c.currency);
        PersistentStore::waitForWrites();
        // The older flush's reply must not make the newer values look saved or stale.
        EXPECT_EQ(PersistentStore::GetInt("Currency"), c.currency);
        EXPECT_TRUE(PersistentStore::hasUnsavedChanges());
        EXPECT_TRUE(PersistentStore::Save());
        EXPECT_FALSE(PersistentStore::hasUnsavedChanges());
        EXPECT_EQ(onDisk(dir.str()), c.disk);
        Engine::instance().reset();
        ASSERT_TRUE(PersistentStore::Open(dir.str()));
        EXPECT_EQ(PersistentStore::GetInt("Currency"), c.currency);
    }
}

// A trip writes the clock in every physics step and the balance at every fare: ten
// seconds of that are about ten transactions, not six hundred.
TEST_F(WriterTest, ABusySecondOfWritesIsOneTransaction) {
    ASSERT_TRUE(PersistentStore::Open(dir.str()));
    for (int f = 1; f <= 600; ++f) {
        PersistentStore::SetInt("hora", f % 24);
        PersistentStore::SetInt("minuto", f % 60);
        PersistentStore::SetInt("Currency", 1000 + 5 * f);
        Engine::instance().frame(1.f / 60.f);
        // These frames take microseconds; a player's take 16 ms, time enough for the
        // writer to finish a flush before the next is due.
        PersistentStore::waitForWrites();
    }
    EXPECT_TRUE(PersistentStore::Save());
    EXPECT_GE(PersistentStore::commits(), 10);
    EXPECT_LE(PersistentStore::commits(), 11);
    EXPECT_EQ(onDisk(dir.str()), "Currency (int) = 4000\nhora (int) = 0\nminuto (int) = 0\n");
}

// The fare at the finish goes to the disk at the end of its frame, not a second later.
TEST_F(WriterTest, SaveSoonFlushesAtTheEndOfTheFrame) {
    ASSERT_TRUE(PersistentStore::Open(dir.str()));
    PersistentStore::setFlushInterval(1e6f);
    Engine::instance().frame(1.f / 60.f);
    PersistentStore::SetInt("Currency", 1700);
    PersistentStore::SaveSoon();
    EXPECT_EQ(onDisk(dir.str()), "");
    Engine::instance().frame(1.f / 60.f);
    EXPECT_EQ(onDisk(dir.str()), "Currency (int) = 1700\n");
}

// Another program holds the file's write lock for a while (a backup tool, a second
// connection): the flushes fail with one log line, the trip goes on from memory, and
// everything reaches the file once the lock is let go.
TEST_F(WriterTest, AFileLockedForAWhileCostsALogLineAndNoValue) {
    ASSERT_TRUE(PersistentStore::Open(dir.str()));
    PersistentStore::SetInt("Currency", 1000);
    ASSERT_TRUE(PersistentStore::Save());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.str() + "/store.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture log;
    for (int f = 0; f < 60 * 4; ++f) {
        PersistentStore::SetInt("Currency", 1000 + f);
        Engine::instance().frame(1.f / 60.f);
    }
    PersistentStore::waitForWrites();
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("cannot save"));
    EXPECT_NE(PersistentStore::saveProblem().find("locked"), std::string::npos) << PersistentStore::saveProblem();
    EXPECT_EQ(PersistentStore::GetInt("Currency"), 1239);
    EXPECT_TRUE(PersistentStore::hasUnsavedChanges());

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    Engine::instance().advance(1.2f);
    PersistentStore::waitForWrites();
    EXPECT_TRUE(log.contains("works again"));
    EXPECT_EQ(PersistentStore::saveProblem(), "");
    EXPECT_EQ(onDisk(dir.str()), "Currency (int) = 1239\n");
}

// A data folder the game may not write (a read-only disk, another user's folder): one
// clear log line, and the game goes on with its values in memory. Run as another user
// when the tests run as root, since root writes everywhere.
TEST_F(WriterTest, AReadOnlyFolderLeavesTheGameInMemory) {
    struct Case {
        const char* name;
        bool withStore;
    };
    for (const Case c : {Case{"empty folder", false}, Case{"folder with a store", true}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.str() + "/" + (c.withStore ? "with" : "empty");
        fs::create_directories(folder);
        if (c.withStore) {
            ASSERT_TRUE(PersistentStore::Open(folder));
            PersistentStore::SetInt("Currency", 1300);
            PersistentStore::Close();
            Engine::instance().reset();
        }
        chmod(dir.str().c_str(), 0755);
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        if (c.withStore) chmod((folder + "/store.db").c_str(), 0444);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
            LogCapture log;
            const bool opened = PersistentStore::Open(folder);
            const int errors = log.count(LogLevel::Error) + log.count(LogLevel::Warning);
            if (errors < 1) _exit(3);
            if (!opened && PersistentStore::saveProblem().empty()) _exit(4);
            if (c.withStore && PersistentStore::GetInt("Currency") != 1300) _exit(5);
            PersistentStore::SetInt("Currency", 1400);
            Engine::instance().advance(2.f);
            PersistentStore::Save();
            if (PersistentStore::GetInt("Currency") != 1400) _exit(6);
            if (PersistentStore::saveProblem().empty()) _exit(7);
            Engine::instance().reset();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check number " << WEXITSTATUS(status);
        chmod(folder.c_str(), 0755);
        if (c.withStore) {
            EXPECT_EQ(onDisk(folder), "Currency (int) = 1300\n");
        }
    }
}

}  // namespace
