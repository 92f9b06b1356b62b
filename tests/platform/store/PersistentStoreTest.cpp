/*
 * Drives the key-value store through its static calls and compares two views of it: what the
 * getters return from memory, and what a separate reader finds in the file. Writes stay in memory
 * until a flush point, so tests either reopen the store or wait for its writer before they judge
 * the disk. The store and the engine are shared by the whole process, which is why the fixture
 * resets the engine around each test and works in a folder of its own. The last part replaces the
 * file with damaged bytes and checks that opening it keeps those bytes under another name and
 * starts afresh.
 */
#include "platform/core/Core.h"
#include "platform/store/PersistentStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace lj;
namespace fs = std::filesystem;

namespace {

// mkdtemp writes the final name over the X's, so it gets a writable copy of the template with its
// own terminating zero. An empty LJ_TEST_TMP counts as unset.
std::string makeTempDir() {
    const char* base = std::getenv("LJ_TEST_TMP");
    std::string tmpl = std::string(base && base[0] ? base : "/tmp") + "/lj-store-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char* made = mkdtemp(buf.data());
    EXPECT_NE(made, nullptr);
    return made ? made : "/tmp";
}

// Reads through stream buffer iterators, which skip no whitespace, so damaged files can be
// compared byte for byte. A file that cannot be opened reads as empty.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream closes on return, so the store can open the new contents right away.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// What the file on disk holds, read through a second connection once the store's
// writer has finished the flush it was given.
std::string onDisk(const std::string& dir) {
    PersistentStore::waitForWrites();
    std::ostringstream out;
    // A store without keys prints nothing and still succeeds, so an empty result means that no key
    // has reached the file.
    EXPECT_EQ(printStore(dir, out), 0);
    return out.str();
}

// Matches the prefix at position 0 only. The order of the result is whatever the directory gives,
// so callers must not rely on it.
std::vector<fs::path> filesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::instance().reset();
        dir = makeTempDir();
    }
    void TearDown() override {
        // The reset flushes and lets go of the store, so it has to come before the folder is
        // removed.
        Engine::instance().reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Close flushes and Open reads the file again, so checks after this call see what was really
    // stored. The assertion ends only this helper, not the test that called it.
    void reopen() {
        PersistentStore::Close();
        ASSERT_TRUE(PersistentStore::Open(dir));
    }
    std::string dir;
};

TEST_F(StoreTest, ReadsOfAbsentKeysGiveTheDefaults) {
    ASSERT_TRUE(PersistentStore::Open(dir));
    EXPECT_EQ(PersistentStore::GetInt("Nothing"), 0);
    EXPECT_EQ(PersistentStore::GetFloat("Nothing"), 0.f);
    EXPECT_EQ(PersistentStore::GetString("Nothing"), "");
    // Given defaults differ from the built-in ones, so a getter that ignored its argument would
    // fail here.
    EXPECT_EQ(PersistentStore::GetInt("Nothing", 42), 42);
    EXPECT_EQ(PersistentStore::GetFloat("Nothing", 2.5f), 2.5f);
    EXPECT_EQ(PersistentStore::GetString("Nothing", "x"), "x");
    EXPECT_FALSE(PersistentStore::HasKey("Nothing"));
    // An absent key has no kind at all, which sets it apart from a stored 0 or empty text.
    EXPECT_FALSE(PersistentStore::kindOf("Nothing").has_value());
}

TEST_F(StoreTest, ValuesOfEveryKindSurviveAReopen) {
    struct Case {
        std::string key;
        StoreKind kind;
        int i;
        float f;
        std::string t;
    };
    // The table takes the ends of the int range, values equal to the built-in defaults, and text
    // with quotes or zero bytes. The strings with a zero byte are built with an explicit length,
    // since a plain literal would be cut off at it.
    const std::vector<Case> cases = {
        {"Currency", StoreKind::Int, 1300, 0, ""},
        {"Low", StoreKind::Int, INT_MIN, 0, ""},
        {"High", StoreKind::Int, INT_MAX, 0, ""},
        {"Zero", StoreKind::Int, 0, 0, ""},
        {"Volume", StoreKind::Float, 0, 0.1f, ""},
        {"Tiny", StoreKind::Float, 0, -1.5e-30f, ""},
        {"KotaAsal", StoreKind::Text, 0, 0, "Yogyakarta"},
        {"Empty", StoreKind::Text, 0, 0, ""},
        {"Path", StoreKind::Text, 0, 0, "/home/pemain/Gambar/bus ungu – ÅÉ 日本.png"},
        // Keys and values come from outside; they must stay data.
        {"x'); DROP TABLE kv; --", StoreKind::Text, 0, 0, "'; DELETE FROM kv; --"},
        {std::string("nul\0inside", 10), StoreKind::Text, 0, 0, std::string("a\0b", 3)},
    };
    ASSERT_TRUE(PersistentStore::Open(dir));
    for (const Case& c : cases) {
        if (c.kind == StoreKind::Int) PersistentStore::SetInt(c.key, c.i);
        if (c.kind == StoreKind::Float) PersistentStore::SetFloat(c.key, c.f);
        if (c.kind == StoreKind::Text) PersistentStore::SetString(c.key, c.t);
    }
    // The first pass reads the values just set, the second reads them after a reopen. The floats
    // are compared exactly, so 0.1f must come back as the same value.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key + (pass ? " after reopen" : " in memory"));
            ASSERT_TRUE(PersistentStore::HasKey(c.key));
            EXPECT_EQ(PersistentStore::kindOf(c.key), c.kind);
            switch (c.kind) {
                // The defaults 7, 7.f and "?" occur nowhere in the table, so a lost key cannot
                // pass for a stored zero or empty text.
                case StoreKind::Int: EXPECT_EQ(PersistentStore::GetInt(c.key, 7), c.i); break;
                case StoreKind::Float: EXPECT_EQ(PersistentStore::GetFloat(c.key, 7.f), c.f); break;
                case StoreKind::Text: EXPECT_EQ(PersistentStore::GetString(c.key, "?"), c.t); break;
            }
        }
        reopen();
    }
    // The count, taken after one more reopen, shows that no key was lost, merged or added, also
    // not by the keys and values that look like SQL.
    EXPECT_EQ(PersistentStore::keys().size(), cases.size());
}

TEST_F(StoreTest, KeysAreCaseSensitive) {
    ASSERT_TRUE(PersistentStore::Open(dir));
    PersistentStore::SetInt("Car0", 3);
    PersistentStore::SetInt("car0", 1);
    reopen();
    EXPECT_EQ(PersistentStore::GetInt("Car0"), 3);
    EXPECT_EQ(PersistentStore::GetInt("car0"), 1);
    // A third spelling must miss, so lookups do not fold case either.
    EXPECT_FALSE(PersistentStore::HasKey("CAR0"));
}

TEST_F(StoreTest, WritingAnotherKindReplacesTheValue) {
    ASSERT_TRUE(PersistentStore::Open(dir));
    PersistentStore::SetInt("Setir", 5);
    PersistentStore::SetString("Setir", "Tilt");
    EXPECT_EQ(PersistentStore::kindOf("Setir"), StoreKind::Text);
    EXPECT_EQ(PersistentStore::GetInt("Setir", -1), -1);  // no longer an int
    EXPECT_EQ(PersistentStore::GetFloat("Setir", -1.f), -1.f);
    // Puts the text on disk first, so the float that follows has to replace a stored value of
    // another kind and not merely a pending one.
    PersistentStore::Save();
    PersistentStore::SetFloat("Setir", 0.5f);
    reopen();
    EXPECT_EQ(PersistentStore::kindOf("Setir"), StoreKind::Float);
    EXPECT_EQ(PersistentStore::GetFloat("Setir"), 0.5f);
    EXPECT_EQ(PersistentStore::GetString("Setir", "none"), "none");
    // One line only: the old text has not stayed behind next to the float.
    EXPECT_EQ(onDisk(dir), "Setir (float) = 0.5\n");
}

TEST_F(StoreTest, DeleteKeyAndDeleteAllReachTheFile) {
    ASSERT_TRUE(PersistentStore::Open(dir));
    PersistentStore::SetInt("A", 1);
    PersistentStore::SetInt("B", 2);
    PersistentStore::SetString("C", "c");
    PersistentStore::Save();

    // B is already on disk here, so the deletion itself has to be flushed. Dropping it from memory
    // alone would bring B back on reopen.
    PersistentStore::DeleteKey("B");
    EXPECT_FALSE(PersistentStore::HasKey("B"));
    EXPECT_EQ(PersistentStore::GetInt("B"), 0);
    reopen();
    EXPECT_EQ(PersistentStore::keys(), (std::vector<std::string>{"A", "C"}));

    // Everything goes, also what was written before the last flush; later writes stay.
    PersistentStore::SetInt("D", 4);
    // A and C are on disk while D exists only in memory, and all three must go.
    PersistentStore::DeleteAll();
    EXPECT_TRUE(PersistentStore::keys().empty());
    // Written after the clearing but before any flush, so the flush must clear the old contents
    // first and then write this key.
    PersistentStore::SetInt("Currency", 1000);
    reopen();
    EXPECT_EQ(PersistentStore::keys(), (std::vector<std::string>{"Currency"}));
    EXPECT_EQ(onDisk(dir), "Currency (int) = 1000\n");
}

TEST_F(StoreTest, DeletedThenRewrittenKeyKeepsTheNewValue) {
    ASSERT_TRUE(PersistentStore::Open(dir));
    PersistentStore::SetInt("A", 1);
    PersistentStore::Save();
    // The deletion and the new value wait for the same flush. The later call has to win, or the
    // key would be missing after the reopen.
    PersistentStore::DeleteKey("A");
    PersistentStore::SetString("A", "again");
    reopen();
    EXPECT_EQ(PersistentStore::GetString("A"), "again");
}

TEST_F(StoreTest, NothingReachesTheDiskBeforeAFlushPoint) {
    ASSERT_TRUE(PersistentStore::Open(dir));
    // A write every frame and every physics step: the file must stay untouched until
    // the timer's second has passed.
    for (int f = 0; f < 50; ++f) {  // 50 frames of 1/60 s: 0.83 s
        PersistentStore::SetInt("hora", f);
        PersistentStore::SetFloat("speed", static_cast<float>(f) * 0.25f);
        // The store's timer runs on engine time, so the test steps it without waiting for a real
        // second.
        Engine::instance().frame(1.f / 60.f);
    }
    EXPECT_EQ(onDisk(dir), "");
    EXPECT_TRUE(PersistentStore::hasUnsavedChanges());
    // 0.83 s and 0.2 s make 1.03 s, just past the period. The file then holds the last values
    // only: 49, and 49 * 0.25 = 12.25.
    Engine::instance().advance(0.2f);
    EXPECT_EQ(onDisk(dir), "hora (int) = 49\nspeed (float) = 12.25\n");
    EXPECT_FALSE(PersistentStore::hasUnsavedChanges());

    // The next timer period starts at that flush.
    PersistentStore::SetInt("hora", 7);
    // Half a second after the flush is too early. The 0.6 s that follow bring the total to 1.1 s
    // and the value 7 to disk.
    Engine::instance().advance(0.5f);
    EXPECT_EQ(onDisk(dir), "hora (int) = 49\nspeed (float) = 12.25\n");
    Engine::instance().advance(0.6f);
    EXPECT_EQ(onDisk(dir), "hora (int) = 7\nspeed (float) = 12.25\n");
}

TEST_F(StoreTest, FlushPoints) {
    // Registered up front so that the scene change case has a scene to load.
    SceneManager::RegisterScene("StoreTestScene", [](Scene&) {});
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*flush)();
    };
    const Case cases[] = {
        {"Save", [] { PersistentStore::Save(); }},
        {"scene change", [] {
             // The load is followed by a frame of zero length, so the scene can change without
             // moving the flush timer.
             SceneManager::LoadScene("StoreTestScene");
             Engine::instance().frame(0.f);
         }},
        {"Close", [] { PersistentStore::Close(); }},
        {"sent to the background", [] { Engine::instance().applicationPause(true); }},
        {"engine reset", [] { Engine::instance().reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened again for every case, because Close and the engine reset leave no open store
        // behind.
        ASSERT_TRUE(PersistentStore::Open(dir));
        // Empties the file of the previous case's value, and Save makes sure the clearing is on
        // disk before the new write.
        PersistentStore::DeleteAll();
        PersistentStore::Save();
        PersistentStore::SetString("Gallery", c.name);
        // An ordinary frame is not a flush point. Its length of zero also keeps the timer out of
        // the result.
        Engine::instance().frame(0.f);
        EXPECT_EQ(onDisk(dir), "");
        c.flush();
        EXPECT_EQ(onDisk(dir), std::string("Gallery (text) = ") + c.name + "\n");
    }
}

TEST_F(StoreTest, WithoutAnOpenFileTheStoreWorksInMemoryAndResetEmptiesIt) {
    PersistentStore::SetInt("CarID", 2);
    EXPECT_EQ(PersistentStore::GetInt("CarID"), 2);
    // With no file to write to, Save still reports success, so callers need no special case for a
    // memory store.
    EXPECT_TRUE(PersistentStore::Save());
    Engine::instance().reset();
    EXPECT_FALSE(PersistentStore::HasKey("CarID"));
}

TEST_F(StoreTest, OpenCreatesTheDataFolder) {
    // None of the three folders exists yet, so Open has to create the whole chain.
    std::string nested = dir + "/a/b/lintasjawa";
    ASSERT_TRUE(PersistentStore::Open(nested));
    EXPECT_EQ(PersistentStore::path(), nested + "/store.db");
    PersistentStore::SetInt("FirstRun", 3);
    PersistentStore::Close();
    EXPECT_EQ(onDisk(nested), "FirstRun (int) = 3\n");
}

TEST_F(StoreTest, AFolderThatCannotBeMadeLeavesAMemoryStore) {
    // A plain file stands where a parent folder is needed, so creating the folder must fail,
    // whatever rights the user running the test has.
    writeBytes(dir + "/file", "not a folder");
    LogCapture log;
    EXPECT_FALSE(PersistentStore::Open(dir + "/file/sub"));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    // After the failed Open the calls still work, but on memory alone.
    PersistentStore::SetInt("A", 1);
    EXPECT_EQ(PersistentStore::GetInt("A"), 1);
    EXPECT_EQ(readBytes(dir + "/file"), "not a folder");
}

TEST(StoreDataDir, FollowsXdgThenHome) {
    // Copies the value, as later setenv calls may invalidate the pointer. The optional keeps an
    // unset variable apart from an empty one, so `restore` can unset it again.
    auto keep = [](const char* n) {
        const char* v = std::getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* n, const std::optional<std::string>& v) {
        if (v) setenv(n, v->c_str(), 1);
        else unsetenv(n);
    };
    auto xdg = keep("XDG_DATA_HOME"), home = keep("HOME");
    setenv("HOME", "/home/pemain", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(PersistentStore::defaultDataDir(), "/data/xdg/lintasjawa");
    // The XDG rules ask for absolute paths, so a relative one counts as unset and the folder below
    // HOME is used.
    setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(PersistentStore::defaultDataDir(), "/home/pemain/.local/share/lintasjawa");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PersistentStore::defaultDataDir(), "/home/pemain/.local/share/lintasjawa");
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

TEST_F(StoreTest, PrintStoreListsEveryKeySortedWithItsKind) {
    ASSERT_TRUE(PersistentStore::Open(dir));
    PersistentStore::SetString("KotaTujuan", "Bandung");
    PersistentStore::SetInt("Car0", 3);
    PersistentStore::SetFloat("Volume", 0.75f);
    PersistentStore::SetInt("Car10", -4);
    PersistentStore::SetInt("Car2", 1);
    PersistentStore::Close();
    // Keys sort as text, not by number: Car10 comes before Car2 because '1' is less than '2'.
    EXPECT_EQ(onDisk(dir),
              "Car0 (int) = 3\n"
              "Car10 (int) = -4\n"
              "Car2 (int) = 1\n"
              "KotaTujuan (text) = Bandung\n"
              "Volume (float) = 0.75\n");
}

TEST_F(StoreTest, TheGameBinaryPrintsTheStore) {
    ASSERT_TRUE(PersistentStore::Open(dir));
    PersistentStore::SetString("Setir", "Kiri");
    PersistentStore::SetInt("CarID", 1);
    // Closed before the fork, so the values are in the file and the child inherits no open
    // database.
    PersistentStore::Close();

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The program prints to standard output, which becomes the pipe here. The redirection
        // survives the exec.
        dup2(fds[1], 1);
        close(fds[0]);
        // The argument list must end in a null of pointer type. A bare nullptr is cast because the
        // variable arguments do not tell the compiler which type is meant.
        execl(LJ_LINTASJAWA, LJ_LINTASJAWA, "--data-dir", dir.c_str(), "--print-store", static_cast<char*>(nullptr));
        // Reached only if the program could not be started. 127 then fails the exit status check
        // below, and the child never goes on into the rest of the tests.
        _exit(127);
    }
    // While the parent kept this end open, the read loop would never see the end of the output.
    close(fds[1]);
    std::string out;
    char buf[256];
    // Reads to the end before waiting for the child, which could otherwise block on a full pipe
    // and never exit.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(out, "CarID (int) = 1\nSetir (text) = Kiri\n");
}

// ---------------------------------------------------------------- damaged files

struct Damage {
    // Becomes the last part of the test name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Turns the bytes of a good store into the damaged file (given the folder).
    std::string (*make)(const std::string& goodStore);
};

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
std::string garbage(const std::string&) {
    std::mt19937 rng(7);
    std::string s(8192, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}
std::string text(const std::string&) { return "Currency=1000\nCar0=3\n"; }
// Keeps the intact start of the file but drops the later pages that it refers to.
std::string halfOfIt(const std::string& good) { return good.substr(0, good.size() / 2); }
// Stops inside the SQLite header, which is 100 bytes long.
std::string headerOnly(const std::string& good) { return good.substr(0, 60); }
// SQLite itself accepts a file of zero length as a new database, so the store has to notice this
// case on its own.
std::string empty(const std::string&) { return ""; }
// Leaves the first 4096 bytes alone and overwrites 200 bytes in each later block, starting at
// offsets 4196, 8292 and so on. The header still looks right, so the damage shows only when the
// later pages are read.
std::string scrambledPages(const std::string& good) {
    std::string s = good;
    for (size_t i = 4096 + 100; i < s.size(); i += 4096)
        for (size_t k = 0; k < 200 && i + k < s.size(); ++k) s[i + k] = static_cast<char>(0xA5);
    return s;
}
// A sound SQLite database with the wrong table, so a check of the file format alone would let it
// through. The database is closed before its bytes are read, and its own folder is removed
// afterwards.
std::string otherSchema(const std::string&) {
    std::string path = makeTempDir() + "/other.db";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = readBytes(path);
    std::error_code ec;
    fs::remove_all(fs::path(path).parent_path(), ec);
    return bytes;
}

// Joins the store fixture, with its folder and resets, to the damage given as parameter.
class DamagedStoreTest : public StoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, IsMovedAsideKeptAndReplacedByAFreshStore) {
    // A good store large enough to span many pages.
    ASSERT_TRUE(PersistentStore::Open(dir));
    // The values alone are 60,000 bytes. Keys and page overhead carry the file past the 65,536
    // bytes asserted below, so the cut and scrambled variants have many pages to hit.
    for (int i = 0; i < 400; ++i) PersistentStore::SetString("Key" + std::to_string(i), std::string(150, 'v'));
    // The file must be complete and released before it is read and then overwritten.
    PersistentStore::Close();
    std::string good = readBytes(dir + "/store.db");
    ASSERT_GT(good.size(), 16u * 4096);

    std::string damaged = GetParam().make(good);
    writeBytes(dir + "/store.db", damaged);

    LogCapture log;
    // Damage does not make Open fail: it succeeds with an empty store, and the single error line
    // is how the loss is reported.
    ASSERT_TRUE(PersistentStore::Open(dir));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("not a readable store"));
    EXPECT_TRUE(PersistentStore::keys().empty());

    auto aside = filesStartingWith(dir, "store.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    // The copy must be the damaged file byte for byte, so that whatever is left in it can still be
    // recovered.
    EXPECT_EQ(readBytes(aside[0]), damaged);

    // The fresh store works and lasts.
    PersistentStore::SetInt("Currency", 1000);
    reopen();
    EXPECT_EQ(PersistentStore::GetInt("Currency"), 1000);
    // Checked again after a write and a reopen, to show that the fresh store does not touch the
    // copy and that no second one replaces it.
    EXPECT_EQ(readBytes(aside[0]), damaged);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedStoreTest,
                         ::testing::Values(Damage{"garbage", garbage}, Damage{"text", text},
                                           Damage{"truncated_half", halfOfIt}, Damage{"header_only", headerOnly},
                                           Damage{"empty", empty}, Damage{"scrambled_pages", scrambledPages},
                                           Damage{"other_schema", otherSchema}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(StoreTest, ASecondDamagedFileDoesNotOverwriteTheFirstCopy) {
    writeBytes(dir + "/store.db", "first damaged file");
    ASSERT_TRUE(PersistentStore::Open(dir));
    PersistentStore::Close();
    writeBytes(dir + "/store.db", "second damaged file");
    ASSERT_TRUE(PersistentStore::Open(dir));
    auto aside = filesStartingWith(dir, "store.db.corrupt-");
    // The two opens follow each other closely, so the names of the copies must differ even then.
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {readBytes(aside[0]), readBytes(aside[1])};
    // Sorted because the directory may list the two copies in either order.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damaged file", "second damaged file"}));
}

// Printing only reads: unlike Open, it must report a damaged file with a failure code and one
// error, and neither move it aside nor print anything.
TEST_F(StoreTest, PrintStoreLeavesADamagedFileAlone) {
    writeBytes(dir + "/store.db", "garbage, not a database at all .........................................");
    std::ostringstream out;
    LogCapture log;
    EXPECT_NE(printStore(dir, out), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(filesStartingWith(dir, "store.db.corrupt-").empty());
}

}  // namespace
