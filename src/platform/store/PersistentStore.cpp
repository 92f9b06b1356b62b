#include "platform/store/PersistentStore.h"

#include "platform/core/Engine.h"
#include "platform/store/StoredValue.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <type_traits>
#include <ostream>
#include <system_error>
#include <variant>

namespace lj {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE kv("
    "  key   TEXT PRIMARY KEY NOT NULL,"
    "  kind  INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),"
    "  value NOT NULL"
    ") WITHOUT ROWID;"
    "PRAGMA user_version = 1;";

// SQLite keeps these beside the database; they travel with it when it is moved aside.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

using store::Value;

struct Entry {
    Value value;
    bool present = true;  // false: deleted, waiting for the writer to remove the row
    // Every change bumps `version`; `saved` is the version the file holds. The writer
    // works on a copy, so a key changed while its old value is being written stays dirty.
    std::uint64_t version = 0;
    std::uint64_t saved = 0;
    // The file's row could not be read as its kind: the key exists, reads give the
    // defaults, and the row stays in the file untouched until the key is written.
    std::string unreadable;
    bool dirty() const { return version != saved; }
};

// What one flush hands to the writer: a copy of every dirty entry. Its slots are kept
// from one flush to the next, so a steady trip's flushes reuse their memory.
struct Op {
    std::string key;
    Value value;
    bool present = true;
    std::uint64_t version = 0;
};
struct Batch {
    std::vector<Op> ops;
    std::size_t count = 0;
    bool clearAll = false;
    std::uint64_t clearSeq = 0;
};

class FlushTimer : public EngineSystem {
public:
    void afterCleanup() override;
    // A game sent to the background may be closed without another frame.
    void applicationPause(bool paused) override {
        if (paused) PersistentStore::Save();
    }
};

struct State {
    std::map<std::string, Entry, std::less<>> entries;
    bool clearAll = false;    // DeleteAll since the file last took one
    std::uint64_t clearSeq = 0;  // counts DeleteAll, so a late reply cannot clear a newer one
    std::uint64_t seq = 0;       // the last version given to a change
    bool changed = false;     // a change not yet handed to the writer
    bool soon = false;        // hand it over at the end of this frame, not after the interval
    sqlite3* db = nullptr;    // while the writer runs, only the writer touches it
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    std::string path;
    float interval = 1.f;
    double lastFlush = 0.0;
    bool failing = false;  // the last flush failed; its error was logged
    long commits = 0;
    // Why changes do not reach the disk: the last failed flush, or a file that could not
    // be used at Open. Kept through a reset, so a run can still report it on its way out.
    std::string lostWrites, openProblem;
    int lockFd = -1;  // the data folder, locked while this process owns its store
    bool hooked = false;
    FlushTimer timer;

    // The writer: a thread of its own commits each batch, so a flush (an fsync of the
    // log) never holds up a frame. One batch at a time; `batch` belongs to the writer
    // from the hand-over until the main thread has collected the reply.
    Batch batch;
    bool inflight = false;  // main thread only
    std::thread writer;
    std::mutex m;
    std::condition_variable wake, replied;
    bool jobReady = false, quit = false;  // under m
    std::atomic<bool> jobDone{false};
    int jobRc = SQLITE_OK;  // the reply, written before jobDone
    std::string jobError;
};

State& st() {
    static State s;
    return s;
}

StoreKind kindOfValue(const Value& v) { return static_cast<StoreKind>(v.index()); }

// ---------------------------------------------------------------- file helpers

std::string sqliteError(sqlite3* db, int rc) {
    if (db) return fmt::format("{} ({})", sqlite3_errmsg(db), rc);
    return fmt::format("{} ({})", sqlite3_errstr(rc), rc);
}

// Errors that say the file is not a store we can read, as opposed to one we may not
// reach just now (locked, no permission, disk trouble).
bool meansUnreadable(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR ||
           primary == SQLITE_SCHEMA || primary == SQLITE_MISMATCH || primary == SQLITE_FORMAT ||
           primary == SQLITE_RANGE || primary == SQLITE_EMPTY || rc == SQLITE_IOERR_SHORT_READ;
}

void finalizeAll(State& s) {
    sqlite3_finalize(s.upsert);
    sqlite3_finalize(s.erase);
    sqlite3_finalize(s.eraseAll);
    s.upsert = s.erase = s.eraseAll = nullptr;
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Renames `file` and its companions aside with `tag` and a timestamp. The player's
// data is never deleted: it stays next to the fresh store for a human to look at.
bool moveAside(const fs::path& file, std::string_view tag, std::string& movedTo) {
    std::string base = fmt::format("{}.{}-{}", file.string(), tag, timestamp());
    std::string target = base;
    for (int n = 2; pathExists(target) || pathExists(target + "-wal") || pathExists(target + "-journal"); ++n)
        target = fmt::format("{}-{}", base, n);
    std::error_code ec;
    if (pathExists(file)) {
        fs::rename(file, target, ec);
        if (ec) {
            Debug::LogError("PersistentStore: cannot move {} aside: {}", file.string(), ec.message());
            return false;
        }
    }
    for (const char* suffix : kCompanions) {
        fs::path c = file.string() + suffix;
        if (!pathExists(c)) continue;
        fs::rename(c, target + suffix, ec);
        if (ec) Debug::LogError("PersistentStore: cannot move {} aside: {}", c.string(), ec.message());
    }
    movedTo = target;
    return true;
}

int execSql(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

using store::Row;

// Opens an existing file and checks that it is a sound store. On success `db` is open
// and every row is in `rows`; on failure `db` is closed and the SQLite code returned.
int openAndRead(const std::string& path, int flags, sqlite3*& db, std::vector<Row>& rows, std::string& why) {
    db = nullptr;
    rows.clear();
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    auto fail = [&](int code, std::string text) {
        why = std::move(text);
        sqlite3_close_v2(db);
        db = nullptr;
        return code == SQLITE_OK ? SQLITE_CORRUPT : code;
    };
    if (rc != SQLITE_OK) return fail(rc, sqliteError(db, rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 250);

    // The integrity check reads every page, so a truncated or scrambled file shows here.
    sqlite3_stmt* q = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqliteError(db, rc));
    // A row breaking the table's constraints (a kind the game never writes, a missing
    // value) is the row's problem, read and reported one by one below; anything else
    // means damaged pages.
    std::string verdict;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(q, 0);
        std::string line = t ? reinterpret_cast<const char*>(t) : "";
        if (line == "ok" || line.rfind("CHECK constraint failed", 0) == 0 || line.rfind("NULL value in", 0) == 0)
            continue;
        verdict += (verdict.empty() ? "" : " ") + line;
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) return fail(rc, sqliteError(db, rc));
    if (!verdict.empty()) {
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');  // one log line
        return fail(SQLITE_CORRUPT, "integrity check: " + store::forLog(verdict, 400));
    }

    rc = store::readRows(db, rows, why);
    if (rc != SQLITE_OK) {
        std::string text = why;
        return fail(rc, text);
    }
    return SQLITE_OK;
}

// Builds an empty store beside the target and renames it into place, so a crash
// while creating never leaves a half-made file under the real name.
bool createFresh(const fs::path& file) {
    std::string tmp = file.string() + ".new";
    std::error_code ec;
    fs::remove(tmp, ec);  // our own leftover from an interrupted creation, never player data
    for (const char* suffix : kCompanions) fs::remove(tmp + suffix, ec);

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = execSql(db, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL;");
    if (rc == SQLITE_OK) rc = execSql(db, kSchema);
    if (rc != SQLITE_OK) {
        Debug::LogError("PersistentStore: cannot create {}: {}", tmp, sqliteError(db, rc));
        sqlite3_close_v2(db);
        fs::remove(tmp, ec);
        return false;
    }
    sqlite3_close_v2(db);

    // A journal or log left without its database would be replayed into the new file.
    for (const char* suffix : kCompanions) {
        fs::path c = file.string() + suffix;
        if (!pathExists(c)) continue;
        Debug::LogWarning("PersistentStore: {} has no database beside it; moving it aside", c.string());
        std::string target = fmt::format("{}.orphan-{}{}", file.string(), timestamp(), suffix);
        fs::rename(c, target, ec);
        if (ec) {
            Debug::LogError("PersistentStore: cannot move {} aside: {}", c.string(), ec.message());
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        Debug::LogError("PersistentStore: cannot create {}: {}", file.string(), ec.message());
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

bool prepareStatements(State& s) {
    int rc = sqlite3_prepare_v3(s.db, "INSERT OR REPLACE INTO kv(key, kind, value) VALUES (?1, ?2, ?3)", -1,
                                SQLITE_PREPARE_PERSISTENT, &s.upsert, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(s.db, "DELETE FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &s.erase,
                                nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(s.db, "DELETE FROM kv", -1, SQLITE_PREPARE_PERSISTENT, &s.eraseAll, nullptr);
    if (rc != SQLITE_OK) {
        Debug::LogError("PersistentStore: cannot prepare statements: {}", sqliteError(s.db, rc));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the writer

// Commits one batch: the writer thread's whole work. Touches only the connection, its
// statements and the batch; the reply goes back through State::jobRc and jobError.
int writeBatch(State& s, std::string& error) {
    auto step = [&](sqlite3_stmt* q) {
        int rc = sqlite3_step(q);
        sqlite3_reset(q);
        sqlite3_clear_bindings(q);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    const Batch& b = s.batch;
    int rc = execSql(s.db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK && b.clearAll) rc = step(s.eraseAll);
    for (std::size_t i = 0; i < b.count && rc == SQLITE_OK; ++i) {
        const Op& op = b.ops[i];
        if (op.present) {
            sqlite3_bind_text(s.upsert, 1, op.key.data(), static_cast<int>(op.key.size()), SQLITE_STATIC);
            sqlite3_bind_int(s.upsert, 2, static_cast<int>(op.value.index()));
            switch (op.value.index()) {
                case 0: sqlite3_bind_int(s.upsert, 3, std::get<int>(op.value)); break;
                case 1: sqlite3_bind_double(s.upsert, 3, static_cast<double>(std::get<float>(op.value))); break;
                default: {
                    const std::string& t = std::get<std::string>(op.value);
                    sqlite3_bind_text(s.upsert, 3, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
                }
            }
            rc = step(s.upsert);
        } else {
            sqlite3_bind_text(s.erase, 1, op.key.data(), static_cast<int>(op.key.size()), SQLITE_STATIC);
            rc = step(s.erase);
        }
    }
    if (rc == SQLITE_OK) rc = execSql(s.db, "COMMIT");
    if (rc != SQLITE_OK) {
        error = sqliteError(s.db, rc);
        if (!sqlite3_get_autocommit(s.db)) execSql(s.db, "ROLLBACK");
    }
    return rc;
}

void writerLoop(State& s) {
    std::unique_lock lock(s.m);
    for (;;) {
        s.wake.wait(lock, [&] { return s.jobReady || s.quit; });
        if (!s.jobReady) return;
        lock.unlock();
        std::string error;
        const int rc = writeBatch(s, error);
        lock.lock();
        s.jobRc = rc;
        s.jobError = std::move(error);
        s.jobReady = false;
        s.jobDone.store(true, std::memory_order_release);
        s.replied.notify_all();
    }
}

bool startWriter(State& s) {
    s.quit = false;
    s.jobReady = false;
    s.jobDone.store(false);
    s.inflight = false;
    try {
        s.writer = std::thread([&s] { writerLoop(s); });
    } catch (const std::system_error& e) {
        Debug::LogError("PersistentStore: cannot start the writer: {}; keeping settings in memory only", e.what());
        s.openProblem = fmt::format("cannot start the store's writer: {}", e.what());
        return false;
    }
    return true;
}

void stopWriter(State& s) {
    if (!s.writer.joinable()) return;
    {
        std::lock_guard lock(s.m);
        s.quit = true;
    }
    s.wake.notify_one();
    s.writer.join();
}

// Copies every dirty entry into the batch and wakes the writer. Main thread, no batch
// in flight.
void submit(State& s) {
    Batch& b = s.batch;
    b.count = 0;
    b.clearAll = s.clearAll;
    b.clearSeq = s.clearSeq;
    for (const auto& [key, e] : s.entries) {
        if (!e.dirty()) continue;
        if (b.count == b.ops.size()) b.ops.emplace_back();
        Op& op = b.ops[b.count++];
        op.key.assign(key);
        op.value = e.value;
        op.present = e.present;
        op.version = e.version;
    }
    s.changed = false;
    s.soon = false;
    s.lastFlush = Time::unscaledTime();
    if (b.count == 0 && !b.clearAll) return;
    {
        std::lock_guard lock(s.m);
        s.jobReady = true;
    }
    s.inflight = true;
    s.wake.notify_one();
}

// Takes the writer's reply, if there is one (or waits for it): entries whose value is
// now in the file are clean, deleted ones leave the memory; after a failure everything
// stays dirty and goes out again with the next flush.
void collect(State& s, bool wait) {
    if (!s.inflight) return;
    if (wait) {
        std::unique_lock lock(s.m);
        s.replied.wait(lock, [&] { return !s.jobReady; });
    } else if (!s.jobDone.load(std::memory_order_acquire)) {
        return;
    }
    s.jobDone.store(false, std::memory_order_relaxed);
    s.inflight = false;
    if (s.jobRc != SQLITE_OK) {
        s.changed = true;
        // Say so once, not every second.
        if (!s.failing)
            Debug::LogError("PersistentStore: cannot save to {}: {}; the changes are kept in memory and tried again",
                            s.path, s.jobError);
        s.failing = true;
        s.lostWrites = fmt::format("cannot save to {}: {}", s.path, s.jobError);
        return;
    }
    ++s.commits;
    const Batch& b = s.batch;
    for (std::size_t i = 0; i < b.count; ++i) {
        const Op& op = b.ops[i];
        auto it = s.entries.find(op.key);
        // Gone (DeleteAll since), or changed again while the old value was written.
        if (it == s.entries.end() || it->second.version != op.version) continue;
        if (it->second.present) it->second.saved = op.version;
        else s.entries.erase(it);
    }
    if (b.clearAll && s.clearSeq == b.clearSeq) s.clearAll = false;
    if (s.failing) Debug::Log("PersistentStore: saving to {} works again", s.path);
    s.failing = false;
    s.lostWrites.clear();
}

void FlushTimer::afterCleanup() {
    State& s = st();
    if (!s.db) return;
    collect(s, false);
    if (s.inflight || !s.changed) return;
    if (s.soon || Time::unscaledTime() - s.lastFlush >= s.interval) submit(s);
}

void hookIntoEngine(State& s) {
    if (s.hooked) return;
    s.hooked = true;
    // The log and the engine must outlive the exit flush below: statics are destroyed
    // in reverse order of construction, so make sure they exist before it is registered.
    { LogCapture touch; }
    Engine::instance().addSystem(&s.timer);
    SceneManager::addSceneChangeListener([](const std::string&) { PersistentStore::Save(); });
    std::atexit([] { PersistentStore::Close(); });
}

void forgetChanges(State& s) {
    s.entries.clear();
    s.clearAll = false;
    s.changed = false;
    s.soon = false;
    s.failing = false;
}

const bool kResetHooked = [] {
    Engine::addResetHook([] {
        PersistentStore::Close();
        State& s = st();
        forgetChanges(s);
        s.lastFlush = 0.0;
        s.interval = 1.f;
    });
    return true;
}();

Entry* find(std::string_view key) {
    auto& e = st().entries;
    auto it = e.find(key);
    if (it == e.end() || !it->second.present) return nullptr;
    return &it->second;
}

// `T` is int, float or std::string_view. Compared and assigned in place, so rewriting a
// key with what it holds (or a text with a new one that fits) takes no allocation.
template <class T>
void writeValue(std::string_view key, T value) {
    using Stored = std::conditional_t<std::is_same_v<T, std::string_view>, std::string, T>;
    State& s = st();
    auto it = s.entries.find(key);
    if (it == s.entries.end()) {
        s.entries.emplace(std::string(key), Entry{Value(Stored(value)), true, ++s.seq, 0, {}});
    } else {
        Entry& e = it->second;
        Stored* held = std::get_if<Stored>(&e.value);
        // Rewriting the same value every physics step must not wake the disk.
        if (e.present && e.unreadable.empty() && held && *held == value) return;
        if (held) *held = value;
        else e.value = Stored(value);
        e.present = true;
        e.version = ++s.seq;
        e.unreadable.clear();
    }
    s.changed = true;
}

// Takes the lock on the data folder, so two copies of the game never write one store.
// Returns false only when another process holds it.
bool lockFolder(State& s, const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // a folder we cannot open for the lock is still usable; SQLite guards the file
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    s.lockFd = fd;
    return true;
}

void unlockFolder(State& s) {
    if (s.lockFd >= 0) ::close(s.lockFd);
    s.lockFd = -1;
}

// Opens an existing file only to read it. A journal left by a process killed while it
// was writing makes a read-only connection fail ("attempt to write a readonly
// database"); a read-write connection lets SQLite roll it back, which changes nothing
// that was ever committed.
int openForReading(const std::string& path, sqlite3*& db, std::vector<Row>& rows, std::string& why) {
    int rc = openAndRead(path, SQLITE_OPEN_READONLY, db, rows, why);
    if ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN) {
        std::string first = why;
        rc = openAndRead(path, SQLITE_OPEN_READWRITE, db, rows, why);
        if (rc != SQLITE_OK && (rc & 0xff) == SQLITE_READONLY) why = first;
    }
    return rc;
}

// A file URI for `path`, every byte outside the unreserved set escaped, so a folder
// name with '?', '#' or '%' stays a name.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') uri += static_cast<char>(c);
        else uri += fmt::format("%{:02X}", c);
    }
    return uri + query;
}

// Reads a file this process may not write (a read-only disk or folder, another user's
// file). A store in WAL mode needs its shared-memory file beside it even to be read; where
// that cannot be made, the file is read as immutable: nobody else writes it, since the
// folder lock is ours.
int openReadOnly(const std::string& path, sqlite3*& db, std::vector<Row>& rows, std::string& why) {
    int rc = openForReading(path, db, rows, why);
    if (rc == SQLITE_OK || meansUnreadable(rc)) return rc;
    return openAndRead(fileUri(path, "?immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, db, rows, why);
}

void loadRows(State& s, std::vector<Row>& rows, const std::string& file) {
    for (Row& r : rows) {
        if (r.value) {
            s.entries.emplace(std::move(r.key), Entry{std::move(*r.value), true, 0, 0, {}});
            continue;
        }
        Debug::LogError("PersistentStore: key '{}' in {} cannot be read ({}); it is kept as it is, and reads give "
                        "their defaults until the game writes it again",
                        store::forLog(r.key), file, r.problem);
        s.entries.emplace(std::move(r.key), Entry{0, true, 0, 0, r.problem.empty() ? "unreadable" : r.problem});
    }
}

std::string formatValue(const Value& v) {
    switch (v.index()) {
        case 0: return fmt::format("{}", std::get<int>(v));
        case 1: return fmt::format("{}", std::get<float>(v));
        default: return std::get<std::string>(v);
    }
}

}  // namespace

std::string_view storeKindName(StoreKind k) {
    switch (k) {
        case StoreKind::Int: return "int";
        case StoreKind::Float: return "float";
        case StoreKind::Text: return "text";
    }
    return "?";
}

// ---------------------------------------------------------------- opening

std::string PersistentStore::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative paths in XDG variables are to be ignored.
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "lintasjawa").string();
    const char* home = std::getenv("HOME");
    std::string h = home && home[0] ? home : "";
    if (h.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) h = pw->pw_dir;
    }
    if (h.empty()) h = ".";
    return (fs::path(h) / ".local" / "share" / "lintasjawa").string();
}

bool PersistentStore::Open(const std::string& dataDir) {
    Close();
    State& s = st();
    forgetChanges(s);
    s.lostWrites.clear();
    s.openProblem.clear();
    hookIntoEngine(s);
    bool ok = openFile(dataDir);
    if (!ok) {
        unlockFolder(s);
        if (s.openProblem.empty()) s.openProblem = "the store file could not be used; see the log";
    }
    return ok;
}

bool PersistentStore::openFile(const std::string& dataDir) {
    State& s = st();

    std::error_code ec;
    fs::path dir = fs::absolute(dataDir.empty() ? fs::path(defaultDataDir()) : fs::path(dataDir), ec);
    if (ec) {
        Debug::LogError("PersistentStore: bad data folder '{}': {}", dataDir, ec.message());
        return false;
    }
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        Debug::LogError("PersistentStore: cannot create data folder {}: {}; keeping settings in memory only",
                        dir.string(), ec ? ec.message() : "not a folder");
        return false;
    }
    fs::path file = dir / kFileName;

    sqlite3* db = nullptr;
    std::vector<Row> rows;
    std::string why;
    if (!lockFolder(s, dir)) {
        // Another copy plays on this folder: show its progress, but never write it, or
        // the last of the two to save would undo the other's trips.
        if (pathExists(file) && openForReading(file.string(), db, rows, why) == SQLITE_OK) {
            sqlite3_close_v2(db);
            loadRows(s, rows, file.string());
        }
        s.openProblem = fmt::format("another copy of the game is using {}", dir.string());
        Debug::LogWarning("PersistentStore: another copy of the game is using {}; this one keeps its progress in "
                          "memory only",
                          dir.string());
        return false;
    }
    int rc = SQLITE_CANTOPEN;
    if (pathExists(file)) {
        rc = openAndRead(file.string(), SQLITE_OPEN_READWRITE, db, rows, why);
        if (rc != SQLITE_OK) {
            if (!meansUnreadable(rc)) {
                // Not ours to write: the player's progress is still shown, and this run's
                // changes stay in memory.
                std::string readWhy;
                if (openReadOnly(file.string(), db, rows, readWhy) == SQLITE_OK) {
                    sqlite3_close_v2(db);
                    loadRows(s, rows, file.string());
                    Debug::LogError("PersistentStore: cannot write {}: {}; its values are read, and this run's "
                                    "progress is kept in memory only",
                                    file.string(), why);
                } else {
                    Debug::LogError("PersistentStore: cannot open {}: {}; keeping settings in memory only",
                                    file.string(), why);
                }
                s.openProblem = fmt::format("cannot open {}: {}", file.string(), why);
                return false;
            }
            std::string moved;
            if (!moveAside(file, "corrupt", moved)) return false;
            Debug::LogError("PersistentStore: {} is not a readable store ({}); moved it to {} and started a fresh one",
                            file.string(), why, moved);
        }
    }
    if (rc != SQLITE_OK) {
        if (!createFresh(file)) return false;
        rc = openAndRead(file.string(), SQLITE_OPEN_READWRITE, db, rows, why);
        if (rc != SQLITE_OK) {
            Debug::LogError("PersistentStore: cannot open the new store {}: {}", file.string(), why);
            return false;
        }
    }

    // WAL with full sync: a commit is on disk when Save returns, and a process killed at
    // any moment leaves the last committed state.
    rc = execSql(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
    if (rc != SQLITE_OK) Debug::LogWarning("PersistentStore: journal settings: {}", sqliteError(db, rc));
    s.db = db;
    if (!prepareStatements(s)) {
        finalizeAll(s);
        return false;
    }
    if (!startWriter(s)) {
        finalizeAll(s);
        return false;
    }
    s.path = file.string();
    s.commits = 0;
    // Room for a flush of every key and then some, so a trip's flushes never grow it.
    s.batch.ops.reserve(rows.size() + 64);
    loadRows(s, rows, s.path);
    s.lastFlush = Time::unscaledTime();
    return true;
}

void PersistentStore::Close() {
    State& s = st();
    if (!s.db) return;
    Save();
    stopWriter(s);
    finalizeAll(s);
    unlockFolder(s);
    s.path.clear();
}

bool PersistentStore::isOpen() { return st().db != nullptr; }
const std::string& PersistentStore::path() { return st().path; }

// ---------------------------------------------------------------- reads

int PersistentStore::GetInt(std::string_view key, int defaultValue) {
    const Entry* e = find(key);
    return e && e->unreadable.empty() && e->value.index() == 0 ? std::get<int>(e->value) : defaultValue;
}

float PersistentStore::GetFloat(std::string_view key, float defaultValue) {
    const Entry* e = find(key);
    return e && e->unreadable.empty() && e->value.index() == 1 ? std::get<float>(e->value) : defaultValue;
}

std::string PersistentStore::GetString(std::string_view key, std::string_view defaultValue) {
    const Entry* e = find(key);
    return e && e->unreadable.empty() && e->value.index() == 2 ? std::get<std::string>(e->value) : std::string(defaultValue);
}

bool PersistentStore::HasKey(std::string_view key) { return find(key) != nullptr; }

std::optional<StoreKind> PersistentStore::kindOf(std::string_view key) {
    const Entry* e = find(key);
    if (!e || !e->unreadable.empty()) return std::nullopt;
    return kindOfValue(e->value);
}

PersistentStore::WholeNumber PersistentStore::ReadWholeNumber(std::string_view key) {
    const Entry* e = find(key);
    if (!e) return {WholeNumber::State::Absent, 0, {}};
    if (!e->unreadable.empty()) return {WholeNumber::State::Unreadable, 0, e->unreadable};
    if (auto n = store::wholeNumber(e->value)) return {WholeNumber::State::Number, *n, {}};
    return {WholeNumber::State::Unreadable, 0,
            fmt::format("the {} value '{}' is not a whole number in range", storeKindName(kindOfValue(e->value)),
                        store::forLog(formatValue(e->value), 40))};
}

std::string PersistentStore::saveProblem() {
    const State& s = st();
    return s.lostWrites.empty() ? s.openProblem : s.lostWrites;
}

std::vector<std::string> PersistentStore::keys() {
    std::vector<std::string> out;
    for (auto& [k, e] : st().entries)
        if (e.present) out.push_back(k);
    return out;
}

// ---------------------------------------------------------------- writes

void PersistentStore::SetInt(std::string_view key, int value) { writeValue(key, value); }
void PersistentStore::SetFloat(std::string_view key, float value) { writeValue(key, value); }
void PersistentStore::SetString(std::string_view key, std::string_view value) { writeValue(key, value); }

void PersistentStore::DeleteKey(std::string_view key) {
    State& s = st();
    auto it = s.entries.find(key);
    if (it == s.entries.end() || !it->second.present) return;
    it->second.present = false;
    it->second.version = ++s.seq;
    it->second.unreadable.clear();
    it->second.value = 0;
    s.changed = true;
}

void PersistentStore::DeleteAll() {
    State& s = st();
    // The file may hold rows skipped on load, so the flush clears the whole table.
    s.entries.clear();
    s.clearAll = true;
    ++s.clearSeq;
    s.changed = true;
}

bool PersistentStore::hasUnsavedChanges() { return st().changed || st().inflight; }
float PersistentStore::flushInterval() { return st().interval; }
void PersistentStore::setFlushInterval(float seconds) { st().interval = std::max(0.f, seconds); }
long PersistentStore::commits() { return st().commits; }
void PersistentStore::SaveSoon() { st().soon = true; }

void PersistentStore::waitForWrites() { collect(st(), true); }

bool PersistentStore::Save() {
    State& s = st();
    s.lastFlush = Time::unscaledTime();
    if (!s.db) return true;
    collect(s, true);
    if (!s.changed) return true;
    submit(s);
    collect(s, true);
    return !s.failing;
}

// ---------------------------------------------------------------- the print tool

int printStore(const std::string& dataDir, std::ostream& out) {
    fs::path dir = dataDir.empty() ? fs::path(PersistentStore::defaultDataDir()) : fs::path(dataDir);
    fs::path file = dir / PersistentStore::kFileName;
    std::error_code ec;
    if (!pathExists(file)) {
        Debug::Log("PersistentStore: no store at {}", file.string());
        return 0;
    }
    sqlite3* db = nullptr;
    std::vector<Row> rows;
    std::string why;
    int rc = openForReading(fs::absolute(file, ec).string(), db, rows, why);
    if (rc != SQLITE_OK) {
        Debug::LogError("PersistentStore: {} is not a readable store: {}", file.string(), why);
        return 1;
    }
    sqlite3_close_v2(db);
    // The query sorts by SQLite's byte order, which is std::string's too.
    for (const Row& r : rows) {
        if (r.value)
            out << r.key << " (" << storeKindName(kindOfValue(*r.value)) << ") = " << formatValue(*r.value) << '\n';
        else
            out << r.key << " (unreadable) = " << r.problem << '\n';
    }
    return 0;
}

}  // namespace lj
