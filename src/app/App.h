#pragma once
// The application: command line, start-up, the frame loop and shutdown.
#include "app/ScriptRunner.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lj::app {

struct Options {
    bool headless = false;
    bool realtime = false;           // headless only: pace frames to the wall clock
    std::optional<double> seconds;   // stop after this much game time
    std::optional<long> frames;      // stop after this many frames
    std::string scene;               // first scene; empty: the splash
    std::string dataDir;             // empty: the user's data folder
    bool printStore = false;
    bool showHelp = false;
    bool showVersion = false;
    std::string script;              // scripted runner input ("-" for standard input)
    int width = 1280, height = 720;
    bool fullscreen = false;
    // The autopilot drives a whole trip (the stored route, or --from/--to) and the run
    // ends at the finish (exit 0) or with a reason (exit 1).
    bool autopilot = false;
    std::string from, to;
    // "Low", "Medium" or "High": written under the traffic density key, as the settings
    // menu does, before the first scene starts. Empty: the stored choice stays.
    std::string traffic;
    // Seeds the game's random source, so a run (traffic included) repeats.
    std::optional<uint32_t> seed;
};

// Parses the command line. On a bad argument, returns nullopt and fills `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

// The scripted runner's hooks into the real input and screen capture.
ScriptHooks runnerHooks();

// Runs the game; returns the process exit code.
int run(const Options& options);

}  // namespace lj::app
