// The trip driven by the autopilot from the command line, on the real trip scene:
// every ordered pair of cities reaches its finish and prints one summary line.
#include "support/Process.h"
#include "support/Support.h"

#include <gtest/gtest.h>

using namespace lj::test;

namespace {

const char* const kCities[] = {"Jakarta", "Bandung", "Semarang", "Solo", "Yogyakarta", "Surabaya", "Malang", "Banyuwangi"};

// The trip scene comes with the game's content; a build without it has nothing to drive.
bool noTripScene(const ProcessResult& r) { return r.err.find("there is no scene 'Play'") != std::string::npos; }

TEST(AutopilotCli, RefusesUnknownCitiesAndRouteOptionsWithoutTheAutopilot) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--headless", "--autopilot", "--from", "Atlantis"}, "'Atlantis' is not a city on the map"},
        {{"--headless", "--autopilot", "--to", "jakarta"}, "'jakarta' is not a city on the map"},
        {{"--headless", "--from", "Jakarta"}, "--from and --to go with --autopilot"},
        {{"--headless", "--autopilot", "--to"}, "--to needs a city name"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<std::string> args{"--data-dir", dir.str()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = runProcess(gameBinary(), args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// The traffic density the trips are driven in ("" keeps the store's default), and the
// seed of the game's random source: a failing pair repeats with the same command line.
const char* const kTripTraffic = "Medium";
constexpr unsigned kTripSeed = 2026;

class EveryTrip : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(EveryTrip, ReachesTheFinish) {
    const auto& [from, to] = GetParam();
    TempDir dir;
    std::vector<std::string> args{"--headless", "--autopilot", "--from", from, "--to", to,
                                  "--seed", std::to_string(kTripSeed), "--data-dir", dir.str()};
    if (*kTripTraffic) args.insert(args.end(), {"--traffic", kTripTraffic});
    SCOPED_TRACE("lintasjawa --headless --autopilot --from " + from + " --to " + to + " --seed " +
                 std::to_string(kTripSeed) + (*kTripTraffic ? std::string(" --traffic ") + kTripTraffic : ""));
    auto r = runProcess(gameBinary(), args);
    if (noTripScene(r)) GTEST_SKIP() << "this build has no trip scene";
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("autopilot: " + from + " -> " + to + " finished in ", 0), 0u) << r.out << r.err;
    EXPECT_NE(r.out.find(" km driven"), std::string::npos) << r.out;
}

std::vector<std::pair<std::string, std::string>> pairs() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* a : kCities)
        for (const char* b : kCities)
            if (std::string(a) != b) out.emplace_back(a, b);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cities, EveryTrip, ::testing::ValuesIn(pairs()),
                         [](const auto& pair) { return pair.param.first + "_" + pair.param.second; });

// Without --from/--to the stored route is driven; a fresh store means Jakarta to Bandung.
TEST(AutopilotCli, DrivesTheStoredRoute) {
    TempDir dir;
    auto r = runProcess(gameBinary(), {"--headless", "--autopilot", "--data-dir", dir.str()});
    if (noTripScene(r)) GTEST_SKIP() << "this build has no trip scene";
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("autopilot: Jakarta -> Bandung finished in ", 0), 0u) << r.out;
}

}  // namespace

namespace {

// A fresh store starts at 1000; the Jakarta-Bandung fare of 300 is paid once at the
// finish, shown on the finish panel and kept in the store.
TEST(AutopilotCli, TheFinishPaysTheFareIntoAFreshBalance) {
    TempDir dir;
    auto r = runProcess(gameBinary(), {"--headless", "--autopilot", "--from", "Jakarta", "--to", "Bandung", "--data-dir", dir.str()});
    if (noTripScene(r)) GTEST_SKIP() << "this build has no trip scene";
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(", fare 300\n"), std::string::npos) << r.out;
    auto store = runProcess(gameBinary(), {"--print-store", "--data-dir", dir.str()});
    EXPECT_EQ(store.exitCode, 0);
    EXPECT_NE(store.out.find("Currency (int) = 1300\n"), std::string::npos) << store.out;
}

}  // namespace

namespace {

// A trip that serves its stops and passes a railway crossing: every passenger who
// boards pays 5 on the way in, on top of the fare at the finish, and the store keeps both.
TEST(AutopilotCli, ATripServingItsStopsPaysEachPassengerAndTheFare) {
    TempDir dir;
    auto r = runProcess(gameBinary(), {"--headless", "--autopilot", "--stops", "--from", "Bandung", "--to", "Yogyakarta",
                                       "--data-dir", dir.str()});
    if (noTripScene(r)) GTEST_SKIP() << "this build has no trip scene";
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE((r.out + r.err).find("Railway crossing 'Perlintasan Terrain12/ka' closes"), std::string::npos) << r.out;
    const size_t at = r.out.find(" passengers, ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const size_t from = r.out.rfind(", ", at);
    const int boarded = std::stoi(r.out.substr(from + 2, at - from - 2));
    EXPECT_GE(boarded, 2) << r.out;
    EXPECT_NE(r.out.find(", fare 300\n"), std::string::npos) << r.out;
    auto store = runProcess(gameBinary(), {"--print-store", "--data-dir", dir.str()});
    EXPECT_NE(store.out.find("Currency (int) = " + std::to_string(1000 + 300 + 5 * boarded) + "\n"), std::string::npos)
        << store.out << r.out;
}

}  // namespace

namespace {

// Along the north coast: the stops of Jakarta and Cirebon, the river east of Cirebon on
// its ferry (the bridge is shut), the railway crossing at Pekalongan. The passengers' 5s
// and the fare at the finish are both in the store afterwards.
TEST(AutopilotCli, ATripOverTheFerryBoardsStopsPassesACrossingAndKeepsEveryPayment) {
    TempDir dir;
    auto r = runProcess(gameBinary(), {"--headless", "--autopilot", "--stops", "--from", "Jakarta", "--to", "Semarang",
                                       "--data-dir", dir.str()});
    if (noTripScene(r)) GTEST_SKIP() << "this build has no trip scene";
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string log = r.out + r.err;
    const char* steps[] = {"autopilot: opens the door of Kapal Terrain3/kapal0", "autopilot: rides Kapal Terrain3/kapal0",
                           "autopilot: the ferry has landed", "Railway crossing 'Perlintasan Terrain4/ka' closes"};
    size_t last = 0;
    for (const char* s : steps) {
        const size_t at = log.find(s);
        ASSERT_NE(at, std::string::npos) << s << "\n" << log;
        EXPECT_GE(at, last) << s << " comes in its order";
        last = at;
    }
    const size_t at = r.out.find(" passengers, ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const size_t from = r.out.rfind(", ", at);
    const int boarded = std::stoi(r.out.substr(from + 2, at - from - 2));
    EXPECT_GE(boarded, 2) << r.out;
    EXPECT_NE(r.out.find(", fare 400\n"), std::string::npos) << r.out;
    auto store = runProcess(gameBinary(), {"--print-store", "--data-dir", dir.str()});
    EXPECT_NE(store.out.find("Currency (int) = " + std::to_string(1000 + 400 + 5 * boarded) + "\n"), std::string::npos)
        << store.out << r.out;
}

}  // namespace
