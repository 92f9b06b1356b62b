#pragma once
// The persistent key-value store: everything the game keeps between runs.
//
// A flat map from text keys (case-sensitive) to one value each, of one of three kinds:
// int, float or text. Writing a key with another kind replaces the old value.
// The memory is the truth: writes take effect there at once, and reads see them at once.
// The file follows: every change since the last flush goes to it in one transaction,
// about once a second of real time while the engine runs (all the writes of that second
// in one), at the end of the frame after SaveSoon(), and at Save(): after every scene
// change, when the game is sent to the background and when the store is closed (also
// at program exit). The timer's flushes are committed by a writer thread with the
// connection to itself, so neither a write every physics step nor the flush's wait for
// the disk costs a frame; Save() waits for the disk, for the moments a player must not
// lose anything (leaving a scene, quitting).
//
// Until Open() is called the store lives in memory only (tests of other parts use it
// that way). Engine::reset() flushes and closes an open store and empties the memory,
// so every test starts from an empty store.
//
// The file is `store.db` in the data folder. While a process has it open it holds an
// exclusive lock on the folder; a second copy of the game on the same folder reads the
// values into memory, says so in the log and never writes the file. A file that cannot be read as a store is
// renamed aside (`store.db.corrupt-YYYYMMDD-HHMMSS`), never deleted, and a fresh store
// is started with an error line in the log.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lj {

enum class StoreKind { Int, Float, Text };

std::string_view storeKindName(StoreKind k);  // "int", "float", "text"

class PersistentStore {
public:
    // Opens (or creates) the store in `dataDir`; empty means defaultDataDir(). The
    // folder is created if missing. A store already open is flushed and closed first;
    // values written while no store was open are dropped. Returns false if no file
    // could be used: the store then keeps working in memory only.
    static bool Open(const std::string& dataDir = {});
    // Flushes and closes. The memory keeps its values until the next Open or reset.
    static void Close();
    static bool isOpen();
    // Full path of the open database file ("" when in memory only).
    static const std::string& path();

    // $XDG_DATA_HOME/lintasjawa, else ~/.local/share/lintasjawa.
    static std::string defaultDataDir();
    static constexpr const char* kFileName = "store.db";

    // Reads. An absent key, a key holding another kind, or one whose row in the file
    // could not be read (see below), yields the default.
    static int GetInt(std::string_view key) { return GetInt(key, 0); }
    static int GetInt(std::string_view key, int defaultValue);
    static float GetFloat(std::string_view key) { return GetFloat(key, 0.f); }
    static float GetFloat(std::string_view key, float defaultValue);
    static std::string GetString(std::string_view key) { return GetString(key, {}); }
    static std::string GetString(std::string_view key, std::string_view defaultValue);
    static bool HasKey(std::string_view key);
    static std::optional<StoreKind> kindOf(std::string_view key);
    // Every present key, sorted.
    static std::vector<std::string> keys();

    // A row of the file that cannot be read as its kind (a blob under the int kind, a
    // float beyond a float's range) is kept: its key is present, kindOf() gives nullopt,
    // reads give their defaults, an error line names it at Open, and the row stays in
    // the file as it is until the key is written or deleted.
    //
    // A whole number whatever kind it was stored as: an int, a float with no fraction,
    // or text spelling one; Unreadable for anything else under the key.
    struct WholeNumber {
        enum class State { Absent, Number, Unreadable } state;
        int value;            // when Number
        std::string problem;  // when Unreadable: why, fit for a log line
    };
    static WholeNumber ReadWholeNumber(std::string_view key);

    // Writes, in memory at once.
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes every change since the last flush to the file in one transaction and waits
    // until it is on the disk. Does nothing when nothing changed or no file is open. On
    // failure the changes are kept for the next flush and one error line is logged.
    static bool Save();
    // Like Save(), but without waiting: the writer takes the changes at the end of this
    // frame, whatever the timer says. For moments worth keeping that must not cost a
    // frame (a fare paid at the finish).
    static void SaveSoon();
    // Waits until the flush the writer is working on, if any, is on the disk (or has
    // failed, with its log line). For tools and tests that read the file themselves.
    static void waitForWrites();
    // Transactions committed since Open.
    static long commits();
    // True while some change has not reached the file.
    static bool hasUnsavedChanges();
    // Why the changes do not reach the disk: the last flush failed (a full disk, a
    // file-size limit), or Open could not use a file (another copy of the game holds the
    // data folder, or the file could not be opened). Empty while they do, and when no
    // file was asked for. It outlives Close and reset, until the next Open, so a run can
    // report it on its way out.
    static std::string saveProblem();

    // Seconds of real (unscaled) engine time between automatic flushes.
    static float flushInterval();
    static void setFlushInterval(float seconds);

private:
    static bool openFile(const std::string& dataDir);
};

// Prints every key of the store in `dataDir` (empty: the default folder) as
// `key (kind) = value`, one per line, sorted by key (`key (unreadable) = why` for a row
// that cannot be read). Reads only: a damaged file is reported and left alone; a journal
// left by a killed process is rolled back by SQLite, which changes nothing committed. Returns the process exit code (0 on success).
int printStore(const std::string& dataDir, std::ostream& out);

}  // namespace lj
