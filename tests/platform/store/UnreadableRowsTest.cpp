// Rows of the file whose value does not fit its kind, as a hand edit, another tool or a
// damaged page can leave them: the key stays present, its row stays in the file, and
// every other key loads as usual.
#include "platform/core/Core.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/StoredValue.h"
#include "support/Support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <sstream>
#include <string>

using namespace lj;
using State = PersistentStore::WholeNumber::State;

namespace {

// Runs SQL on the store file through a connection of its own.
void sql(const std::string& file, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << "\n" << text;
    sqlite3_free(err);
    sqlite3_close(db);
}

// The row as SQLite has it: "kind|type|value".
std::string rawRow(const std::string& file, const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT kind || '|' || typeof(value) || '|' || quote(value) FROM kv WHERE key = ?1", -1, &q,
                       nullptr);
    sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::string out = "(none)";
    if (sqlite3_step(q) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    sqlite3_finalize(q);
    sqlite3_close(db);
    return out;
}

struct BadRow {
    const char* name;
    const char* kindAndValue;  // SQL for the kind and value columns
    std::optional<StoreKind> kind;     // what kindOf says
    State number;                      // what ReadWholeNumber says
    int value;                         // when State::Number
};

const BadRow kRows[] = {
    // Readable: a number under another kind is still that number.
    {"text_spelling_a_number", "2, '5000'", StoreKind::Text, State::Number, 5000},
    {"text_spelling_a_negative", "2, '-25'", StoreKind::Text, State::Number, -25},
    {"text_with_a_plus", "2, '+40'", StoreKind::Text, State::Number, 40},
    {"whole_float", "1, 5000.0", StoreKind::Float, State::Number, 5000},
    {"whole_real_under_int", "0, 7.0", StoreKind::Int, State::Number, 7},
    {"integer_under_float", "1, 12", StoreKind::Float, State::Number, 12},
    // Readable as their kind, but no whole number.
    {"fraction", "1, 5000.5", StoreKind::Float, State::Unreadable, 0},
    {"infinity", "1, 9e999", StoreKind::Float, State::Unreadable, 0},
    {"words", "2, 'lima ribu'", StoreKind::Text, State::Unreadable, 0},
    {"text_too_big", "2, '99999999999'", StoreKind::Text, State::Unreadable, 0},
    {"two_signs", "2, '+-2'", StoreKind::Text, State::Unreadable, 0},
    // Not readable as their kind at all.
    {"blob_under_int", "0, x'0102'", std::nullopt, State::Unreadable, 0},
    {"text_under_int", "0, 'abc'", std::nullopt, State::Unreadable, 0},
    {"int_out_of_range", "0, 1099511627776", std::nullopt, State::Unreadable, 0},
    {"fraction_under_int", "0, 2.5", std::nullopt, State::Unreadable, 0},
    {"float_beyond_float", "1, 1e300", std::nullopt, State::Unreadable, 0},
    {"integer_under_text", "2, 42", std::nullopt, State::Unreadable, 0},
    {"unknown_kind", "7, 1000", std::nullopt, State::Unreadable, 0},
};

class UnreadableRowTest : public test::EngineTest, public ::testing::WithParamInterface<BadRow> {
protected:
    test::TempDir dir;
};

TEST_P(UnreadableRowTest, KeepsTheKeyItsRowAndEveryOtherKey) {
    const BadRow& c = GetParam();
    ASSERT_TRUE(PersistentStore::Open(dir.str()));
    PersistentStore::SetInt("Car3", 3);
    PersistentStore::SetString("KotaAsal", "Solo");
    PersistentStore::Close();
    const std::string file = dir.str() + "/store.db";
    sql(file, std::string("PRAGMA ignore_check_constraints = 1; INSERT INTO kv VALUES ('Currency', ") +
                  c.kindAndValue + ");");
    const std::string before = rawRow(file, "Currency");

    LogCapture log;
    ASSERT_TRUE(PersistentStore::Open(dir.str()));
    EXPECT_TRUE(PersistentStore::HasKey("Currency"));
    EXPECT_EQ(PersistentStore::kindOf("Currency"), c.kind);
    const auto read = PersistentStore::ReadWholeNumber("Currency");
    EXPECT_EQ(read.state, c.number);
    if (c.number == State::Number) {
        EXPECT_EQ(read.value, c.value);
    }
    if (c.number == State::Unreadable) {
        EXPECT_FALSE(read.problem.empty());
    }
    // An error line names the key exactly when the row does not fit its kind.
    EXPECT_EQ(log.count(LogLevel::Error), c.kind ? 0 : 1);
    if (!c.kind) {
        EXPECT_TRUE(log.contains("'Currency'"));
        EXPECT_EQ(PersistentStore::GetInt("Currency", -9), -9);
    }
    EXPECT_EQ(PersistentStore::GetInt("Car3"), 3);
    EXPECT_EQ(PersistentStore::GetString("KotaAsal"), "Solo");

    // Saving other keys leaves the row as it was; writing the key replaces it.
    PersistentStore::SetInt("Car4", 3);
    ASSERT_TRUE(PersistentStore::Save());
    EXPECT_EQ(rawRow(file, "Currency"), before);
    std::ostringstream listed;
    EXPECT_EQ(printStore(dir.str(), listed), 0);
    EXPECT_NE(listed.str().find(c.kind ? "Currency (" : "Currency (unreadable) = "), std::string::npos) << listed.str();
    PersistentStore::SetInt("Currency", 1300);
    PersistentStore::Close();
    EXPECT_EQ(rawRow(file, "Currency"), "0|integer|1300");
}

INSTANTIATE_TEST_SUITE_P(Rows, UnreadableRowTest, ::testing::ValuesIn(kRows),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(StoredValueText, LongValuesAreCutForTheLogAtACharacterBoundary) {
    const std::string huge(16 << 20, 'x');
    const std::string cut = store::forLog(huge);
    EXPECT_LT(cut.size(), 200u);
    EXPECT_NE(cut.find("bytes more)"), std::string::npos);
    // Three-byte characters: the cut never leaves half of one.
    std::string wide;
    for (int i = 0; i < 100; ++i) wide += "日";
    const std::string w = store::forLog(wide, 10);
    EXPECT_EQ(w.rfind("日日日…", 0), 0u) << w;

    LogCapture log;
    Debug::LogWarning("livery '{}' could not be read", huge);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_LT(log.lines()[0].text.size(), 4096u);
    EXPECT_NE(log.lines()[0].text.find("bytes more)"), std::string::npos);
}

}  // namespace
