// A player's whole first session, headless through the scripted runner: the splash, the
// menu's first launch, the garage, the route picked on the map, Play, the trip driven
// by the autopilot to the finish panel, and back to the menu.
#include "support/Process.h"
#include "support/Support.h"

#include <sstream>
#include <string>
#include <vector>

using namespace lj::test;

namespace {

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

}  // namespace

TEST(MenuTrip, FreshStartSplashMenuGarageMapPlayFinishAndBack) {
    TempDir dir;
    const std::string script =
        "wait 11\n"            // the splash fills its bar in 10 s, the menu follows
        "store Currency\n"     // the first launch
        "store Car0\n"
        "store FirstRun\n"
        "store CarID\n"
        "store KotaAsal\n"
        "tap TombolGarage\n"
        "tap TombolNext\n"
        "text NamaBus\n"
        "tap TombolPrev\n"
        "tap TombolPilih\n"    // the bus that the first launch grants; opens the map
        "store CarID\n"
        "tap Bandung\n"        // refused: Bandung is the destination shown
        "store KotaAsal\n"
        "tap Jakarta\n"        // origin
        "tap Semarang\n"       // destination
        "tap Bandung\n"        // origin again
        "store KotaAsal\n"
        "store KotaTujuan\n"
        "tap TombolMainPeta\n"
        "wait 2\n"
        "text Rute\n"
        "wait 600\n"           // the autopilot drives the trip among traffic, waiting at red lights and a crossing
        "text PanelFinish\n"
        "store Currency\n"
        "tap TombolMenu\n"
        "wait 5\n"
        "text Uang\n"
        "store KotaAsal\n"
        "store KotaTujuan\n"
        "quit\n";
    auto r = runProcess(gameBinary(), {"--headless", "--autopilot", "--data-dir", dir.str(), "--script", "-"}, script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto out = lines(r.out);
    const std::vector<std::string> want = {
        "1000", "3", "3", "(absent)", "(absent)",  // balance, vehicle 0 owned, first run done, no selection, no city
        "Trans Kota",                             // the second bus of the catalogue
        "0",                                      // selected
        "(absent)",                               // the refused tap wrote nothing
        "Bandung", "Semarang",                    // the route picked on the map
        "Bandung - Semarang",                     // the trip's route text
    };
    ASSERT_GE(out.size(), want.size() + 6) << r.out << r.err;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(out[i], want[i]) << "line " << i << "\n" << r.out;
    size_t i = want.size();
    EXPECT_EQ(out[i++].rfind("autopilot: Bandung -> Semarang finished", 0), 0u) << r.out;
    EXPECT_EQ(out[i++], "Sampai di Tujuan!");
    // The fare of Bandung to Semarang on top of the first launch's 1000.
    EXPECT_EQ(out[i++], "1300");
    EXPECT_EQ(out[i++], "1,300");
    EXPECT_EQ(out[i++], "Bandung");
    EXPECT_EQ(out[i++], "Semarang");
}
