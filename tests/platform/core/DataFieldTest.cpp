// The checked reads behind every data file: no field can throw or overflow a float.
#include "platform/core/DataField.h"
#include "platform/core/Log.h"
#include "support/Support.h"

namespace lj::test {
namespace {

using nlohmann::json;

TEST(DataField, WrongKindsAndRangesGiveTheDefaultAndOneWarningNamingTheField) {
    // Each bad field fails in its own way. For instance, 1e308 is a valid double but too large for
    // a float, and the doors value is the largest unsigned 64-bit number, which no signed integer
    // of that width can hold.
    const json entry = json::parse(R"({
        "name": 5, "price": "cheap", "speed": 1e308, "seats": 2.5, "doors": 18446744073709551615,
        "ok": "Elf", "size": [1, "a", 2], "lit": "yes", "long": "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
    })");
    LogCapture log;
    DataEntry e(entry, "vehicles.json", "vehicle 3");
    EXPECT_EQ(e.text("name", "Bus"), "Bus");
    EXPECT_EQ(e.integer("price", 7, 0, 100), 7);
    EXPECT_EQ(e.number("speed", 20.f, 0.f, 200.f), 20.f);
    EXPECT_EQ(e.integer("seats", 40, 1, 999), 40);
    EXPECT_EQ(e.integer("doors", 2, 0, 8), 2);
    float size[3] = {2.f, 3.f, 12.f};
    // One bad element refuses the read: "a" is no number, so the call returns false and the middle
    // default of 3 is still there.
    EXPECT_FALSE(e.numbers("size", size, 3, 0.f, 40.f));
    EXPECT_EQ(size[1], 3.f);
    EXPECT_EQ(e.boolean("lit", true), true);
    // Text over the limit of 10 is replaced by the default, not cut short.
    EXPECT_EQ(e.text("long", "short", 10), "short");
    // Listed in the order of the reads above, since line i of the log is matched with entry i
    // here.
    const char* fields[] = {"'name'", "'price'", "'speed'", "'seats'", "'doors'", "'size'", "'lit'", "'long'"};
    ASSERT_EQ(log.count(LogLevel::Warning), static_cast<int>(std::size(fields)));
    for (size_t i = 0; i < std::size(fields); ++i) {
        const std::string& line = log.lines()[i].text;
        EXPECT_NE(line.find("vehicles.json"), std::string::npos) << line;
        EXPECT_NE(line.find("vehicle 3"), std::string::npos) << line;
        EXPECT_NE(line.find(fields[i]), std::string::npos) << line;
        EXPECT_NE(line.find("using"), std::string::npos) << line;
    }
    // Present, right and missing fields are silent.
    log.clear();
    EXPECT_EQ(e.text("ok", "Bus"), "Elf");
    EXPECT_EQ(e.number("missing", 1.5f, 0.f, 2.f), 1.5f);
    EXPECT_EQ(log.lines().size(), 0u);
    // The entry keeps its own count, which clearing the log does not reset.
    EXPECT_EQ(e.problems(), 8);
}

TEST(DataField, DoublesBecomeFloatsOnlyInsideTheirRange) {
    EXPECT_EQ(clampToFloat(1e308), 3.4e38f);
    EXPECT_EQ(clampToFloat(-1e308), -3.4e38f);
    // NaN compares false with everything, so it needs a defined result: the low end of the range.
    EXPECT_EQ(clampToFloat(std::nan("")), -3.4e38f);
    EXPECT_EQ(clampToFloat(0.25), 0.25f);
    EXPECT_EQ(clampToFloat(7.0, 0.f, 1.f), 1.f);
}

}  // namespace
}  // namespace lj::test
