// Bad world files: each is logged with its name and reason and skipped; the rest
// of the world stays usable and nothing crashes.
#include "WorldFixture.h"

#include "platform/core/Log.h"
#include "support/Support.h"

#include <fstream>

#include <sys/stat.h>

using namespace lj;
using namespace lj::content::world;

namespace {

// Feeds JSON text and temporary folders to the loader, then checks both what was kept and what was
// logged. This literal is the accepted baseline: broken chunks are made by altering it in one
// place, so the expected reason can be pinned to that change. Each LogCapture is created before
// the call whose messages it must hold, and a fresh one keeps earlier messages from satisfying a
// later check. Some tests pass the loaded world on to RoadGraph, to show that a partial or empty
// world can still be asked for routes.
const char* const kGoodChunk = R"({
  "format": 1, "name": "TerrainA",
  "region": {"minX": 0, "minZ": 0, "maxX": 1000, "maxZ": 1000},
  "terrain": {"baseHeight": 5, "hillAmplitude": 4, "seed": 3},
  "roads": [{"id": "main", "kind": "city", "width": 7, "lanes": 1, "shoulder": 1.5,
             "points": [[500, 5, 0], [500, 5, 1000]]}],
  "exits": [{"id": "north", "road": "main", "end": "end", "nextScene": "TerrainB",
             "trigger": {"position": [501.75, 7.5, 830], "yaw": 0, "size": [5, 5, 8]},
             "entry": {"position": [501.75, 5, 1012], "yaw": 0, "road": "main", "end": "start"}}],
  "teleport": [{"position": [498.25, 5, 300], "yaw": 0, "road": "main", "s": 300}],
  "stops": [{"id": "halte1", "position": [495, 5, 400], "yaw": 0, "road": "main", "s": 400, "capacity": 8}]
})";

// Its name is the first chunk's nextScene, and its region and road begin at z 1000 where the first
// chunk's end, so the two touch without overlapping.
const char* const kSecondChunk = R"({
  "format": 1, "name": "TerrainB",
  "region": {"minX": 0, "minZ": 1000, "maxX": 1000, "maxZ": 2000},
  "terrain": {"baseHeight": 5},
  "roads": [{"id": "main", "width": 7, "lanes": 1, "points": [[500, 5, 1000], [500, 5, 2000]]}],
  "exits": []
})";

// Makes the parent folders first and replaces any existing file. The stream is a temporary, closed
// at the end of its statement, so the whole text is on disk before a loader opens it; binary mode
// keeps the bytes as given.
void write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Changes the first match only. When the text to replace is not found, the expectation fails and
// prints it, so a case that no longer matches the baseline chunk is reported instead of quietly
// testing unaltered text.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

}  // namespace

TEST(WorldLoader, ReadsAChunkWithRoomForLaterPlacements) {
    const auto c = parseChunk(kGoodChunk, "good");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "TerrainA");
    ASSERT_EQ(c->roads.size(), 1u);
    // The road's two points run from z 0 to z 1000 at the same x and height.
    EXPECT_FLOAT_EQ(c->roads[0].centre.length(), 1000.f);
    ASSERT_EQ(c->exits.size(), 1u);
    EXPECT_EQ(c->exits[0].nextScene, "TerrainB");
    EXPECT_EQ(c->exits[0].entryEnd, RoadEnd::Start);
    ASSERT_EQ(c->stops.size(), 1u);
    EXPECT_EQ(c->stops[0].id, "halte1");
    // The stop keeps a key without a field of its own in extra; the default of 0 makes a lost
    // value fail.
    EXPECT_EQ(c->stops[0].extra.value("capacity", 0), 8);
    EXPECT_TRUE(c->ferries.empty());
    EXPECT_TRUE(std::isnan(c->terrain.edgeWest)) << "no neighbour named, no fade";
}

TEST(WorldLoader, RejectsBrokenChunksWithTheReason) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    const std::string good = kGoodChunk;
    // Each reason is a fragment of the expected message. Apart from the first three, the cases
    // stay valid JSON, so they get past the syntax check and must be refused for their content:
    // 1e300, for instance, is a legal JSON number but far beyond a float.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"not an object", "[1, 2, 3]", "not an object"},
        {"no roads", replaced(good, R"("roads": [)", R"("roadz": [)"), "missing \"roads\""},
        {"text for a number", replaced(good, R"("width": 7)", R"("width": "wide")"), "\"width\" is not a number"},
        {"one point", replaced(good, R"([[500, 5, 0], [500, 5, 1000]])", R"([[500, 5, 0]])"), "at least 2 points"},
        {"point outside", replaced(good, "[500, 5, 1000]]", "[500, 5, 5000]]"), "outside the region"},
        {"huge number", replaced(good, R"("baseHeight": 5)", R"("baseHeight": 1e300)"), "out of range"},
        {"lanes", replaced(good, R"("lanes": 1)", R"("lanes": 99)"), "\"lanes\" must be a whole number"},
        {"unknown exit road", replaced(good, R"("road": "main", "end": "end")", R"("road": "nowhere", "end": "end")"),
         "unknown road"},
        {"bad end", replaced(good, R"("end": "end")", R"("end": "middle")"), "\"start\" or \"end\""},
        {"short vector", replaced(good, R"("position": [495, 5, 400])", R"("position": [495, 5])"), "expected 3 numbers"},
        {"inverted region", replaced(good, R"("maxX": 1000)", R"("maxX": -1000)"), "min must be below max"},
        {"future format", replaced(good, R"("format": 1)", R"("format": 7)"), "format 7"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const auto chunk = parseChunk(c.text, std::string("case-") + c.what);
        EXPECT_FALSE(chunk) << c.what;
        // Exactly one error is allowed, so a fault that set off follow-up complaints would fail
        // here. The assertion also guarantees that the lines()[0] used in the messages below
        // exists.
        ASSERT_EQ(log.count(LogLevel::Error), 1) << c.what;
        EXPECT_TRUE(log.contains(std::string("case-") + c.what)) << c.what << ": " << log.lines()[0].text;
        EXPECT_TRUE(log.contains(c.reason)) << c.what << ": " << log.lines()[0].text;
    }
}

// Any prefix of a real chunk file is either refused or read whole; never a crash.
TEST(WorldLoader, SurvivesEveryTruncationOfARealChunk) {
    std::ifstream in(defaultWorldDir() + "/chunks/Terrain13.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened gives empty text, and the loop below would then pass without
    // a single cut.
    ASSERT_GT(text.size(), 1000u);
    LogCapture log;
    // Cuts fall at 0, 97, 194 and so on, starting with the empty text and never reaching the full
    // length. Each must come before the closing brace: a prefix missing only trailing whitespace
    // would still parse.
    for (size_t n = 0; n < text.size(); n += 97) EXPECT_FALSE(parseChunk(text.substr(0, n), "cut"));
    EXPECT_TRUE(parseChunk(text, "whole"));
}

TEST(WorldLoader, SkipsBadChunkFilesAndKeepsTheRest) {
    test::TempDir dir;
    const auto root = dir.path();
    write(root / "chunks/a.json", kGoodChunk);
    write(root / "chunks/b.json", kSecondChunk);
    write(root / "chunks/corrupt.json", "{\"format\": 1, \"name\": ");
    // Same region as b.json under another name, so only the overlap can rule it out.
    write(root / "chunks/overlap.json", replaced(kSecondChunk, "TerrainB", "TerrainC"));
    write(root / "secret.json", kSecondChunk);
    // The good chunks stand first and fourth, so loading has to carry on past failures.
    // overlap.json is listed after b.json, which makes it the one refused. Of the cities, one is
    // complete, one names a chunk that is not loaded and one has no marker.
    write(root / "world.json", R"({"format": 1,
      "chunks": ["chunks/a.json", "chunks/missing.json", "chunks/corrupt.json", "chunks/b.json",
                 "chunks/overlap.json", "../secret.json", "/etc/passwd"],
      "cities": [{"name": "Kota", "chunk": "TerrainA", "road": "main", "marker": {"position": [501.75, 5, 100], "yaw": 0}},
                 {"name": "Hilang", "chunk": "TerrainX", "marker": {"position": [0, 0, 0], "yaw": 0}},
                 {"name": "Rusak", "chunk": "TerrainA"}]})");
    LogCapture log;
    const World w = loadWorld(root.string());
    ASSERT_EQ(w.chunks.size(), 2u);
    EXPECT_EQ(w.chunks[0].name, "TerrainA");
    // Skipped entries leave no gap: the fourth name in the list becomes index 1.
    EXPECT_EQ(w.chunks[1].name, "TerrainB");
    EXPECT_TRUE(log.contains("missing.json"));
    EXPECT_TRUE(log.contains("corrupt.json"));
    EXPECT_TRUE(log.contains("overlaps TerrainB"));
    EXPECT_TRUE(log.contains("../secret.json"));
    EXPECT_TRUE(log.contains("/etc/passwd"));
    EXPECT_TRUE(log.contains("TerrainX"));
    EXPECT_TRUE(log.contains("missing \"marker\""));
    ASSERT_EQ(w.cities.size(), 1u);
    EXPECT_EQ(w.cities[0].name, "Kota");

    // The graph links the two good chunks; routes to skipped cities fail safely.
    const RoadGraph g(w);
    const Route r = g.planRoute("Kota", "Hilang");
    EXPECT_FALSE(r.found);
    EXPECT_TRUE(log.contains("no route from 'Kota' to 'Hilang'"));
}

TEST(WorldLoader, MissingOrCorruptWorldFileGivesAnEmptyWorld) {
    test::TempDir dir;
    {
        LogCapture log;
        const World w = loadWorld((dir.path() / "nothing-here").string());
        EXPECT_TRUE(w.chunks.empty());
        EXPECT_TRUE(w.cities.empty());
        EXPECT_TRUE(log.contains("world.json"));
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        // A graph built from no chunks must still answer a request, with a route that is not
        // found.
        const RoadGraph g(w);
        EXPECT_FALSE(g.planRoute("Jakarta", "Bandung").found);
    }
    {
        // Valid JSON of the wrong type, to reach the check on the list itself and not the syntax
        // error tested next.
        write(dir.path() / "world.json", "{\"chunks\": 12}");
        LogCapture log;
        const World w = loadWorld(dir.str());
        EXPECT_TRUE(w.chunks.empty());
        EXPECT_TRUE(log.contains("\"chunks\" is not a list"));
    }
    {
        // The bytes 0xff and 0xfe cannot occur in UTF-8, so parsing fails at the very start.
        write(dir.path() / "world.json", "\xff\xfe garbage");
        LogCapture log;
        const World w = loadWorld(dir.str());
        EXPECT_TRUE(w.chunks.empty());
        EXPECT_TRUE(log.contains("not valid JSON"));
    }
}

// A modder's folder may hold a pipe, a device link or a folder where a file is named:
// each is skipped with its reason at once, never waited on or read without end.
TEST(WorldLoader, NamesThatAreNotRegularFilesAreSkippedWithoutWaiting) {
    test::TempDir dir;
    const auto root = dir.path();
    write(root / "chunks/a.json", kGoodChunk);
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so
    // the loader has to look at the file type before it opens the name.
    ASSERT_EQ(mkfifo((root / "chunks/pipe.json").c_str(), 0600), 0);
    // /dev/zero never reaches its end, so reading it whole would not finish. The message expected
    // below speaks of a device, which means the link is followed when the type is judged.
    std::filesystem::create_symlink("/dev/zero", root / "chunks/zero.json");
    std::filesystem::create_directories(root / "chunks/folder.json");
    // The good chunk comes last, so it loads only if all three refusals let the loop continue.
    write(root / "world.json", R"({"format": 1,
      "chunks": ["chunks/pipe.json", "chunks/zero.json", "chunks/folder.json", "chunks/a.json"], "cities": []})");
    {
        LogCapture log;
        const World w = loadWorld(root.string());
        ASSERT_EQ(w.chunks.size(), 1u);
        EXPECT_EQ(log.count(LogLevel::Error), 3);
        EXPECT_TRUE(log.contains("pipe.json' skipped: cannot be read (a pipe, not a regular file)"));
        EXPECT_TRUE(log.contains("zero.json' skipped: cannot be read (a device, not a regular file)"));
        EXPECT_TRUE(log.contains("folder.json' skipped: cannot be read (a folder, not a regular file)"));
    }
    // mkfifo fails when the path already exists, so the regular file has to go first.
    std::filesystem::remove(root / "world.json");
    ASSERT_EQ(mkfifo((root / "world.json").c_str(), 0600), 0);
    // The capture above has gone out of scope, so the message about pipe.json cannot stand in for
    // the one about world.json.
    LogCapture log;
    EXPECT_TRUE(loadWorld(root.string()).chunks.empty());
    EXPECT_TRUE(log.contains("a pipe, not a regular file"));
}

TEST(WorldLoader, AnExitToAChunkThatIsNotLoadedLeavesTheGraphUsable) {
    test::TempDir dir;
    write(dir.path() / "a.json", kGoodChunk);
    // Both markers lie on the same lane line and face the same way, at z 900 and z 100, so the
    // route between them can be driven in one direction only.
    write(dir.path() / "world.json", R"({"chunks": ["a.json"], "cities": [
      {"name": "Utara", "chunk": "TerrainA", "road": "main", "marker": {"position": [501.75, 5, 900], "yaw": 180}},
      {"name": "Selatan", "chunk": "TerrainA", "road": "main", "marker": {"position": [501.75, 5, 100], "yaw": 180}}]})");
    LogCapture log;
    const World w = loadWorld(dir.str());
    const RoadGraph g(w);
    // The capture spans both loading and graph building, so the warning may come from either.
    EXPECT_TRUE(log.contains("TerrainB"));
    // Facing south, toward Selatan: the route is straight down the road.
    const Route r = g.planRoute("Utara", "Selatan");
    ASSERT_TRUE(r.found);
    // From z 900 to z 100 is 800 along the straight road.
    EXPECT_NEAR(r.length, 800.f, 0.5f);
    // Facing south too, toward the dead end, with no way to turn: no route.
    EXPECT_FALSE(g.planRoute("Selatan", "Utara").found);
}
