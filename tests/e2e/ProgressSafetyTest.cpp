// The player's progress through whole runs of the game binary: a fresh or moved-aside
// store on a trip of its own, and a disk that refuses the fare.
#include "support/Process.h"
#include "support/Support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace lj::test;
namespace fs = std::filesystem;

namespace {

bool noTripScene(const ProcessResult& r) { return r.err.find("there is no scene 'Play'") != std::string::npos; }

// With no route given the stored one is driven; on a store with no balance the reset
// comes first, so it neither wipes the route nor pays nothing.
TEST(ProgressSafety, AFreshOrMovedAsideStorePaysTheDefaultRoute) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "a damaged store, moved aside" : "a fresh store");
        TempDir dir;
        if (damaged) std::ofstream(dir.path() / "store.db") << "not a database, kept for a human to look at";
        auto r = runProcess(gameBinary(), {"--headless", "--autopilot", "--data-dir", dir.str()});
        if (noTripScene(r)) GTEST_SKIP() << "this build has no trip scene";
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.rfind("autopilot: Jakarta -> Bandung finished in ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find(", fare 300\n"), std::string::npos) << r.out;
        auto store = runProcess(gameBinary(), {"--print-store", "--data-dir", dir.str()});
        EXPECT_NE(store.out.find("Currency (int) = 1300\n"), std::string::npos) << store.out;
        EXPECT_NE(store.out.find("KotaAsal (text) = Jakarta\n"), std::string::npos) << store.out;
        int aside = 0;
        for (auto& e : fs::directory_iterator(dir.path()))
            aside += e.path().filename().string().rfind("store.db.corrupt-", 0) == 0;
        EXPECT_EQ(aside, damaged ? 1 : 0);
    }
}

// When the fare cannot reach the disk — a file-size limit stops the store's files and
// the sound cache from growing, or another copy of the game holds the data folder — the
// run goes on (SIGXFSZ does not end it), the summary and the exit code say the fare was
// not saved, and the file on disk is still whole and without it.
TEST(ProgressSafety, AFareThatCannotBeSavedIsReportedNotClaimed) {
    struct Case {
        const char* name;
        long fileSizeLimit;
        bool otherCopy;
        const char* why;
    };
    const Case cases[] = {
        {"file-size limit", 24 * 1024, false, "Sounds: cannot write the cache"},
        {"another copy on the folder", 0, true, "another copy of the game is using"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto first = runProcess(gameBinary(), {"--headless", "--frames", "2", "--data-dir", dir.str()});
        ASSERT_EQ(first.exitCode, 0) << first.err;
        fs::remove_all(dir.path() / "cache");
        int lock = -1;
        if (c.otherCopy) {
            lock = open(dir.str().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
        }
        auto r = runProcess(gameBinary(), {"--headless", "--autopilot", "--from", "Jakarta", "--to", "Bandung",
                                           "--data-dir", dir.str()},
                            {}, c.fileSizeLimit);
        if (noTripScene(r)) GTEST_SKIP() << "this build has no trip scene";
        ASSERT_NE(r.exitCode, -1) << "killed by a signal\n" << r.err;
        EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
        EXPECT_NE(r.out.find(", fare 300, not saved: "), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        // The print tool only reads, so it works beside another copy too.
        auto store = runProcess(gameBinary(), {"--print-store", "--data-dir", dir.str()});
        EXPECT_EQ(store.exitCode, 0) << store.err;
        EXPECT_EQ(store.out.find("Currency (int) = 1300"), std::string::npos) << store.out;
        if (lock >= 0) close(lock);
    }
}

}  // namespace
