#pragma once
// How one row of the store's file becomes a value in memory. Kept apart from the store
// so the rules can be checked (and fuzzed) on their own, on a real SQLite connection.
//
// A row whose value does not fit its kind (a blob, text under the int kind, a float
// beyond a float's range, a kind the game never writes) is not dropped: it comes back
// with a problem, and the store keeps the key as present but unreadable.
#include "platform/store/PersistentStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace lj::store {

using Value = std::variant<int, float, std::string>;

// One cell of the value column as SQLite hands it over.
struct Cell {
    enum class Type { Integer, Real, Text, Blob, Null };
    std::int64_t kind = 0;  // the kind column: 0 int, 1 float, 2 text
    Type type = Type::Null;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string_view bytes;  // text or blob
};

struct Decoded {
    std::optional<Value> value;  // empty: unreadable
    std::string problem;         // why, when unreadable; short and fit for a log line
};

Decoded decode(const Cell& cell);

// A value read as a whole number in int range, whatever kind it was written as: an int,
// a float with no fraction, or text spelling one in decimal ("5000", "-3").
std::optional<int> wholeNumber(const Value& v);

struct Row {
    std::string key;
    std::optional<Value> value;  // empty: unreadable, `problem` says why
    std::string problem;
};

// Reads every row of the kv table of an open connection, sorted by key. Returns the
// SQLite result code (SQLITE_OK when every row was read; unreadable rows still count
// as read) and sets `why` on failure.
int readRows(sqlite3* db, std::vector<Row>& rows, std::string& why);

// Text for a log line: at most `limit` bytes, cut at a character boundary, with the
// length of what was left out.
std::string forLog(std::string_view text, std::size_t limit = 120);

}  // namespace lj::store
