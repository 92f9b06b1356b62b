// A process killed at any moment must leave a store that opens, passes SQLite's own
// integrity check and holds everything flushed before the kill, with each flush whole.
#include "platform/core/Core.h"
#include "platform/store/PersistentStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

using namespace lj;
namespace fs = std::filesystem;

namespace {

using Value = std::variant<int, float, std::string>;
using Model = std::map<std::string, Value>;

// Step `i` of the writer: several keys of every kind, and a deletion now and then.
void applyStep(int i, Model* model) {
    // One helper serves both the real store and the model, so the expected state comes from the
    // very steps the writer runs. A null model means the store.
    auto set = [&](const std::string& k, Value v) {
        if (model) (*model)[k] = v;
        else if (auto* n = std::get_if<int>(&v)) PersistentStore::SetInt(k, *n);
        else if (auto* f = std::get_if<float>(&v)) PersistentStore::SetFloat(k, *f);
        else PersistentStore::SetString(k, std::get<std::string>(v));
    };
    set("Counter", i);
    set("Half", static_cast<float>(i) * 0.5f);
    set("Text", "langkah " + std::to_string(i) + std::string(static_cast<size_t>(i % 300), '.'));
    set("K" + std::to_string(i % 16), i);
    // The deleted key is eight places away on the ring of sixteen, so a step never deletes what it
    // has just written. Step 10 writes K10 and deletes K2, set by step 2; step 5 deletes K13,
    // which does not exist yet.
    if (i % 5 == 0) {
        std::string gone = "K" + std::to_string((i + 8) % 16);
        if (model) model->erase(gone);
        else PersistentStore::DeleteKey(gone);
    }
}

// Replays from step 1 even though several processes wrote the store. That works because each
// writer resumes right after the stored counter, so the contents depend only on the last step.
Model expectedAfter(int last) {
    Model m;
    for (int i = 1; i <= last; ++i) applyStep(i, &m);
    return m;
}

// The variant keeps the kind with the value, so a number that came back as another kind would not
// compare equal to the model.
Model storeContents() {
    Model m;
    for (const std::string& k : PersistentStore::keys()) {
        switch (*PersistentStore::kindOf(k)) {
            case StoreKind::Int: m[k] = PersistentStore::GetInt(k); break;
            case StoreKind::Float: m[k] = PersistentStore::GetFloat(k); break;
            case StoreKind::Text: m[k] = PersistentStore::GetString(k); break;
        }
    }
    return m;
}

std::string integrity(const std::string& path) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    // Opened for writing so that SQLite can recover what an interrupted write left behind. Without
    // the create flag, a missing file is reported and not replaced by an empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        else
            verdict = sqlite3_errmsg(db);
        // Finalized before the close, since sqlite3_close refuses while a statement is still open.
        // Finalizing null does nothing.
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return verdict;
}

// The child: writes and flushes in a loop, reporting each finished flush.
[[noreturn]] void writer(const std::string& dir, int reportFd) {
    // The child leaves through _exit, so it does not run the exit handlers it inherited from the
    // test process. The codes 2, 3 and 4 tell which step failed.
    if (!PersistentStore::Open(dir)) _exit(2);
    for (int i = PersistentStore::GetInt("Counter") + 1;; ++i) {
        applyStep(i, nullptr);
        if (!PersistentStore::Save()) _exit(3);
        // Sent only after Save has succeeded, so every number in the pipe stands for a flush that
        // must survive the kill.
        if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
    }
}

TEST(StoreCrashSafety, KilledWritersLeaveEveryFlushedValue) {
    Engine::instance().reset();
    const char* base = std::getenv("LJ_TEST_TMP");
    std::string tmpl = std::string(base && base[0] ? base : "/tmp") + "/lj-crash-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string dir = tmpl;

    // A new seed for each run, shown on failure. It repeats the random choices but not the exact
    // timing of the processes.
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    // Kept across the runs, because each writer goes on from the same store.
    int lastReported = 0;
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            writer(dir, fds[1]);
        }
        // The parent must drop its own write end, or the read after the kill would never see the
        // end of the pipe.
        close(fds[1]);

        // Let it flush a random number of times, then kill it at a random moment,
        // usually in the middle of the next flush.
        int wanted = std::uniform_int_distribution<int>(1, 40)(rng);
        int seen = 0, value = 0;
        while (seen < wanted && read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
            lastReported = value;
            ++seen;
        }
        usleep(std::uniform_int_distribution<unsigned>(0, 3000)(rng));
        // Reports still waiting in the pipe are read after the kill, up to its end, so
        // lastReported is the last flush the child announced.
        kill(pid, SIGKILL);
        while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) lastReported = value;
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
        ASSERT_GT(lastReported, 0);

        // Checked before Open, which could otherwise move a damaged file aside and hide the damage
        // behind a fresh store.
        EXPECT_EQ(integrity(dir + "/store.db"), "ok");
        LogCapture log;
        ASSERT_TRUE(PersistentStore::Open(dir));
        EXPECT_EQ(log.count(LogLevel::Error), 0);
        int counter = PersistentStore::GetInt("Counter");
        // The flush the kill interrupted may have committed before it was reported.
        EXPECT_GE(counter, lastReported);
        // Only one flush can be under way at the kill: after a report of 12 the counter is 12 or
        // 13.
        EXPECT_LE(counter, lastReported + 1);
        EXPECT_TRUE(storeContents() == expectedAfter(counter)) << "the store is not the state after step " << counter;
        // Closed before the next fork, as a SQLite connection must not be carried into a child
        // process.
        PersistentStore::Close();
    }
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    Engine::instance().reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
