// Fuzzes the reading of one stored row: whatever kind, type and bytes a file holds, the
// reader returns a value or a reason, never crashes, never converts out of range, and
// gives the same answer on a real SQLite connection as on the cell itself.
#include "platform/store/StoredValue.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using lj::store::Cell;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

sqlite3* connection() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        // The game's table without its constraints, so every odd row a file can hold fits.
        sqlite3_exec(d, "CREATE TABLE kv(key TEXT PRIMARY KEY, kind, value) WITHOUT ROWID", nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

void checkValue(const lj::store::Value& v) {
    if (auto n = lj::store::wholeNumber(v)) {
        // A whole number read from text spells that number.
        if (v.index() == 2) check(std::strtoll(std::get<std::string>(v).c_str(), nullptr, 10) == *n);
        if (v.index() == 1) check(static_cast<double>(std::get<float>(v)) == static_cast<double>(*n));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    Cell c;
    c.kind = static_cast<std::int8_t>(data[0]) % 5;
    c.type = static_cast<Cell::Type>(data[1] % 5);
    const std::uint8_t* rest = data + 2;
    const std::size_t n = size - 2;
    std::uint64_t bits = 0;
    std::memcpy(&bits, rest, n < 8 ? n : 8);
    std::memcpy(&c.integer, &bits, sizeof bits);
    std::memcpy(&c.real, &bits, sizeof bits);
    const std::string bytes(reinterpret_cast<const char*>(rest), n);
    c.bytes = bytes;

    const lj::store::Decoded direct = lj::store::decode(c);
    check(direct.value.has_value() != !direct.problem.empty());
    if (direct.value) checkValue(*direct.value);
    check(lj::store::forLog(direct.problem + bytes, 64).size() <= 64 + 40);

    // The same cell through a real connection and the store's row reader.
    sqlite3* db = connection();
    sqlite3_exec(db, "DELETE FROM kv", nullptr, nullptr, nullptr);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO kv VALUES ('Currency', ?1, ?2)", -1, &q, nullptr);
    sqlite3_bind_int64(q, 1, c.kind);
    switch (c.type) {
        case Cell::Type::Integer: sqlite3_bind_int64(q, 2, c.integer); break;
        case Cell::Type::Real: sqlite3_bind_double(q, 2, c.real); break;
        case Cell::Type::Text: sqlite3_bind_text(q, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC); break;
        case Cell::Type::Blob: sqlite3_bind_blob(q, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC); break;
        case Cell::Type::Null: sqlite3_bind_null(q, 2); break;
    }
    check(sqlite3_step(q) == SQLITE_DONE);
    sqlite3_finalize(q);

    std::vector<lj::store::Row> rows;
    std::string why;
    check(lj::store::readRows(db, rows, why) == SQLITE_OK);
    check(rows.size() == 1 && rows[0].key == "Currency");
    // SQLite stores NaN as NULL, and text that is not UTF-8 may come back changed.
    const bool comparable = !(c.type == Cell::Type::Real && std::isnan(c.real)) && c.type != Cell::Type::Text;
    if (comparable) {
        check(rows[0].value.has_value() == direct.value.has_value());
        if (rows[0].value) check(*rows[0].value == *direct.value);
    }
    if (rows[0].value) checkValue(*rows[0].value);
    return 0;
}
