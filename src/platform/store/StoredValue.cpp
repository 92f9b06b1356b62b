/*
 * Turns rows of the kv table into typed values, with a reason in place of each value that cannot
 * be used. readRows walks the table in key order, describes each value column as a Cell and hands
 * it to decode, which checks the SQLite type against the row's kind. A misfit becomes a row with a
 * problem, so only an SQLite error ends the read early. wholeNumber works on values already
 * decoded and shares its range checks with decode.
 */
#include "platform/store/StoredValue.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace lj::store {

namespace {

constexpr std::int64_t kKindInt = 0, kKindFloat = 1, kKindText = 2;

const char* typeName(Cell::Type t) {
    switch (t) {
        case Cell::Type::Integer: return "integer";
        case Cell::Type::Real: return "real";
        case Cell::Type::Text: return "text";
        case Cell::Type::Blob: return "blob";
        case Cell::Type::Null: return "null";
    }
    return "?";
}

bool inIntRange(std::int64_t v) {
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// A double that is a whole number an int can hold. The bounds are exact in a double.
std::optional<int> wholeDouble(double d) {
    if (!std::isfinite(d) || d != std::trunc(d)) return std::nullopt;
    // Tested before the cast, since converting a double outside int's range is undefined:
    // 2147483647.0 passes, 2147483648.0 does not.
    if (d < -2147483648.0 || d > 2147483647.0) return std::nullopt;
    return static_cast<int>(d);
}

std::optional<int> wholeText(std::string_view t) {
    // One sign at most: "+5" is 5, "+-5" is no number.
    if (!t.empty() && t.front() == '+') {
        // from_chars accepts a leading minus but no plus, so the plus is taken off by hand.
        t.remove_prefix(1);
        if (!t.empty() && t.front() == '-') return std::nullopt;
    }
    if (t.empty() || t.size() > 16) return std::nullopt;
    std::int64_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // Parsing must consume the whole text: "12a" and "3.0" are refused although from_chars reads
    // 12 and 3 from them. The 64-bit target lets 3000000000 parse and then fail the int range.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !inIntRange(v)) return std::nullopt;
    return static_cast<int>(v);
}

// Built step by step: GCC's sanitizer builds see a maybe-uninitialized string in the
// braced form.
template <class T>
Decoded readable(T v) {
    Decoded d;
    d.value.emplace(std::in_place_type<T>, std::move(v));
    return d;
}

Decoded refused(std::string why) {
    Decoded d;
    d.problem = std::move(why);
    return d;
}

Decoded unreadable(const Cell& c, std::string_view kind) {
    return refused(fmt::format("a {} value under the {} kind", typeName(c.type), kind));
}

}  // namespace

Decoded decode(const Cell& c) {
    switch (c.kind) {
        case kKindInt:
            if (c.type == Cell::Type::Integer) {
                if (inIntRange(c.integer)) return readable(static_cast<int>(c.integer));
                return refused(fmt::format("{} is beyond an int's range", c.integer));
            }
            if (c.type == Cell::Type::Real)
                if (auto n = wholeDouble(c.real)) return readable(*n);
            return unreadable(c, "int");
        case kKindFloat:
            // Any 64-bit integer is within a float's range, but large ones are rounded: 16777217
            // becomes 16777216.
            if (c.type == Cell::Type::Integer) return readable(static_cast<float>(c.integer));
            if (c.type == Cell::Type::Real) {
                // Converting a finite double beyond a float's range is undefined; infinity
                // is a float like any other.
                if (std::isfinite(c.real) && std::fabs(c.real) > std::numeric_limits<float>::max())
                    return refused(fmt::format("{} is beyond a float's range", c.real));
                return readable(static_cast<float>(c.real));
            }
            return unreadable(c, "float");
        case kKindText:
            // The copy is needed because the cell only views memory that SQLite reuses at the next
            // step.
            if (c.type == Cell::Type::Text) return readable(std::string(c.bytes));
            return unreadable(c, "text");
        default: return refused(fmt::format("kind {} is none the game writes", c.kind));
    }
}

// The cases follow the order of types in Value, so reordering the variant means changing them too.
std::optional<int> wholeNumber(const Value& v) {
    switch (v.index()) {
        case 0: return std::get<int>(v);
        case 1: return wholeDouble(static_cast<double>(std::get<float>(v)));
        default: return wholeText(std::get<std::string>(v));
    }
}

int readRows(sqlite3* db, std::vector<Row>& rows, std::string& why) {
    rows.clear();
    sqlite3_stmt* q = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv ORDER BY key", -1, &q, nullptr);
    if (rc != SQLITE_OK) {
        why = fmt::format("not a store: {} ({})", sqlite3_errmsg(db), rc);
        return rc;
    }
    // Leaves rc at SQLITE_DONE or an error, told apart after the statement is finalized. Rows read
    // before an error stay in the vector, so callers must check the result.
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        // A key stored as a number or blob still names its row; read it as text.
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(q, 0)));
        Cell c;
        // Only a true integer counts as a kind. SQLite would convert a NULL to 0, which is the int
        // kind; -1 makes decode refuse the row instead.
        c.kind = sqlite3_column_type(q, 1) == SQLITE_INTEGER ? sqlite3_column_int64(q, 1) : -1;
        switch (sqlite3_column_type(q, 2)) {
            case SQLITE_INTEGER:
                c.type = Cell::Type::Integer;
                c.integer = sqlite3_column_int64(q, 2);
                break;
            case SQLITE_FLOAT:
                c.type = Cell::Type::Real;
                c.real = sqlite3_column_double(q, 2);
                break;
            case SQLITE_TEXT: {
                c.type = Cell::Type::Text;
                // The text is fetched before its length, so that the length is that of the UTF-8
                // form. Using it keeps any zero bytes inside the value.
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
                c.bytes = std::string_view(t ? t : "", t ? static_cast<size_t>(sqlite3_column_bytes(q, 2)) : 0);
                break;
            }
            case SQLITE_BLOB: c.type = Cell::Type::Blob; break;
            default: c.type = Cell::Type::Null;
        }
        Decoded d = decode(c);
        rows.push_back({std::move(key), std::move(d.value), std::move(d.problem)});
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) {
        why = fmt::format("{} ({})", sqlite3_errmsg(db), rc);
        return rc;
    }
    return SQLITE_OK;
}

std::string forLog(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::size_t cut = limit;
    // Back up over UTF-8 continuation bytes so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // With limit 4, "abcé" (5 bytes) would be cut inside the é, so cut backs up to 3 and 2 bytes
    // are reported as left out.
    return fmt::format("{}… ({} bytes more)", text.substr(0, cut), text.size() - cut);
}

}  // namespace lj::store
