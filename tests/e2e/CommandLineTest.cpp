// The application as a player or a tool starts it.
#include "support/Process.h"
#include "support/Support.h"

using namespace lj::test;

// Both limits, time and frame count, must end a headless run without a quit command. The second
// run reuses the folder of the first, so it also has to open a store that already exists rather
// than create one.
TEST(CommandLine, HeadlessRunStopsAfterItsTimeAndKeepsTheStore) {
    TempDir dir;
    auto r = runProcess(gameBinary(), {"--headless", "--seconds", "1", "--data-dir", dir.str()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "store.db"));
    auto frames = runProcess(gameBinary(), {"--headless", "--frames", "5", "--data-dir", dir.str()});
    EXPECT_EQ(frames.exitCode, 0) << frames.err;
}

TEST(CommandLine, BadArgumentsAreRefusedWithUsage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The size cases cover a value that is too small, one with trailing text, a missing half on
    // either side and a leading space, so a parser that accepts a valid prefix such as 640x480
    // fails here. An option name standing where a value belongs counts as a missing value.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--seconds"}, "--seconds needs"},
        {{"--seconds", "-1"}, "non-negative"},
        {{"--frames", "abc"}, "whole number"},
        {{"--size", "10x10"}, "--size needs"},
        {{"--size", "640x480junk"}, "--size needs"},
        {{"--size", "640x"}, "--size needs"},
        {{"--size", "x480"}, "--size needs"},
        {{"--size", " 640x480"}, "--size needs"},
        {{"--data-dir", "", "--headless", "--frames", "1"}, "--data-dir needs a folder"},
        {{"--data-dir", "--scene", "Menu"}, "--data-dir needs a folder"},
        {{"--script", "--headless"}, "--script needs a file"},
        {{"--headless", "--scene", "NoSuchScene", "--frames", "1"}, "there is no scene 'NoSuchScene'"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The case comes first and the folder last, so a lone --seconds is followed by --data-dir,
        // not by the end of the line. For the cases with their own --data-dir, the later good
        // folder must not hide the earlier bad one.
        auto args = c.args;
        args.push_back("--data-dir");
        args.push_back(dir.str());
        auto r = runProcess(gameBinary(), args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(CommandLine, VersionAndHelp) {
    auto v = runProcess(gameBinary(), {"--version"});
    EXPECT_EQ(v.exitCode, 0);
    // Searching backwards from position 0 can match only there, so this is a starts-with check
    // that leaves the version itself open.
    EXPECT_EQ(v.out.rfind("Lintas Jawa ", 0), 0u) << v.out;
    auto h = runProcess(gameBinary(), {"--help"});
    EXPECT_NE(h.out.find("--print-store"), std::string::npos);
}

TEST(CommandLine, ScriptsRunFromStandardInputAndRefuseUnknownLines) {
    TempDir dir;
    auto ok = runProcess(gameBinary(), {"--headless", "--data-dir", dir.str(), "--script", "-"},
                         "# a comment\nwait 0.2\nstore TidakAda\nquit\n");  // a key no scene writes
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    // Whole-output equality also proves that the comment, wait and quit lines print nothing.
    EXPECT_EQ(ok.out, "(absent)\n");
    auto bad = runProcess(gameBinary(), {"--headless", "--data-dir", dir.str(), "--script", "-"},
                          "wait 0.1\nfly away\n");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
}

// A real GL context without any display server: the offscreen video driver.
TEST(CommandLine, ShotWritesTheFrameOfAWindowedRun) {
    TempDir dir;
    std::string png = (dir.path() / "town.png").string();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    // Under the sanitizer build, Mesa's software driver leaks at unload in ways the leak
    // checker cannot attribute; the game's own leaks are covered by the in-process tests.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // There is no --headless here, because a shot needs a drawn frame. The script has no quit
    // either, so the end of its input must finish the run with code 0.
    auto r = runProcess(gameBinary(), {"--data-dir", dir.str(), "--scene", "TownBlock", "--size", "320x180",
                                       "--script", "-"},
                        "wait 0.3\nshot " + png + "\nwait 0.1\n");
    // Cleared before the headless run below, so the leak setting covers the windowed run alone.
    unsetenv("ASAN_OPTIONS");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // This must stop the test on failure, since file_size throws for a missing file.
    ASSERT_TRUE(std::filesystem::exists(png));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    auto headless = runProcess(gameBinary(), {"--headless", "--data-dir", dir.str(), "--script", "-"},
                               "shot " + png + "\n");
    // The picture from the first run is still on disk, so only the exit code can show that a
    // headless shot fails.
    EXPECT_NE(headless.exitCode, 0);
}

// --traffic writes the density the settings menu writes, under the same key and text,
// into a fresh store as into one in use; any other value is refused before anything runs.
TEST(CommandLine, TrafficOptionStoresTheDensityAsTheSettingsDo) {
    for (const char* level : {"Low", "Medium", "High"}) {
        TempDir dir;
        auto r = runProcess(gameBinary(), {"--headless", "--frames", "2", "--traffic", level, "--data-dir", dir.str()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        auto first = runProcess(gameBinary(), {"--print-store", "--data-dir", dir.str()});
        // The closing newline makes the match cover the whole value, not just its beginning.
        EXPECT_NE(first.out.find(std::string("Traffic (text) = ") + level + "\n"), std::string::npos) << first.out;
        // Overwrites the stored level in a used store: High becomes Low, while the Low pass writes
        // the same value again.
        auto again = runProcess(gameBinary(), {"--headless", "--frames", "2", "--traffic", "Low", "--seed", "9",
                                               "--data-dir", dir.str()});
        EXPECT_EQ(again.exitCode, 0) << again.err;
        auto store = runProcess(gameBinary(), {"--print-store", "--data-dir", dir.str()});
        EXPECT_NE(store.out.find("Traffic (text) = Low\n"), std::string::npos) << store.out;
        // Setting the traffic must not make a fresh store look already set up, or the starting
        // balance would be missing.
        EXPECT_NE(store.out.find("Currency (int) = 1000\n"), std::string::npos) << store.out;
    }
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Levels are case-sensitive. The seed 4294967296 is 2^32, one above the largest 32-bit
    // unsigned value, and must be refused instead of wrapping to 0.
    const Case cases[] = {
        {{"--traffic", "high"}, "--traffic needs Low, Medium or High, not 'high'"},
        {{"--traffic", ""}, "--traffic needs Low, Medium or High, not ''"},
        {{"--traffic"}, "--traffic needs Low, Medium or High"},
        {{"--traffic", "--autopilot"}, "--traffic needs Low, Medium or High"},
        {{"--seed", "-3"}, "--seed needs a whole number"},
        {{"--seed", "4294967296"}, "--seed needs a whole number"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        auto args = c.args;
        // Appended after the case, so a bare --traffic meets --headless and must not take it as
        // its level.
        args.insert(args.end(), {"--headless", "--frames", "1", "--data-dir", dir.str()});
        auto r = runProcess(gameBinary(), args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "store.db")) << c.message;
    }
}
