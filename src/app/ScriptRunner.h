#pragma once
// The scripted runner: drives the game from a list of commands, one a line, so
// end-to-end tests, benchmarks and players' replays can play without hands.
//
//   wait S          run S seconds of frames (frames of `frameTime`, 1/60 s)
//   tap NAME        press and release the active widget NAME at its centre (two frames);
//                   with no such widget, tap the scene object NAME that carries a collider
//                   where the top-most camera shows it (three frames)
//   dismiss NAME    tap the active widget NAME if it is showing, else only run the same two
//                   frames: for what may or may not be up, such as a full-screen ad's close
//   press NAME      put a finger on the active widget NAME and keep it there (one frame)
//   release NAME    lift the finger of an earlier `press NAME` (one frame)
//   hold KEY S      hold a key or button for S seconds (runs those frames)
//   axis NAME V     set a virtual axis to V until changed
//   text NAME       print the text of widget NAME (or of its first text child)
//   store KEY       print a stored value ("(absent)" when missing)
//   shot FILE.png   capture the next frame to FILE.png
//   quit            stop here
//
// Blank lines and lines starting with '#' are skipped. Names run to the end of the
// line (or up to the last word where a number follows), so they may hold spaces.
// The whole script is checked before anything runs: an unknown or malformed line is
// reported as "line N: ..." and the runner returns non-zero. An axis value beyond
// -1..1 is clamped there, with a warning.
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lj {
class GameObject;
}

namespace lj::app {

// The input system's side of the runner.
class ScriptInput {
public:
    virtual ~ScriptInput() = default;
    // Holds the key (SDL key name or button name) down for `seconds` of game time from now.
    virtual void holdKey(const std::string& name, float seconds) = 0;
    virtual void setAxis(const std::string& name, float value) = 0;
};

struct ScriptHooks {
    ScriptInput* input = nullptr;  // nullptr: hold and axis are only logged
    // The stored value of a key as text; empty: StoredValueText (the save store).
    std::function<std::string(const std::string&)> storeValue;
    // Asks for a capture of the coming frame into a PNG file; false when it cannot.
    std::function<bool(const std::string&)> capture;
    // Called after every frame the runner steps (the autopilot watches the trip here).
    std::function<void()> afterFrame;
    // Asked before every frame and while standard input is read: true stops the script
    // (SIGTERM, SIGINT), so the game can flush the store and exit.
    std::function<bool()> stopRequested;
};

// Limits on what the runner reads: a script is text a person wrote or a test made.
constexpr size_t kMaxScriptBytes = 4u << 20;
constexpr size_t kMaxScriptLine = 4096;

struct ScriptCommand {
    enum class Kind { Wait, Tap, Dismiss, Press, Release, Hold, Axis, Text, Store, Shot, Quit };
    Kind kind;
    int line;
    std::string name;
    double number = 0.0;
};

// A key of the save store as the runner prints it: an int in decimal, a float in its
// shortest form, a text as it is, "(absent)" for a missing key.
std::string StoredValueText(const std::string& key);

// Parses a whole script. On the first bad line returns false with "line N: ..." in error.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& out, std::string& error);

class ScriptRunner {
public:
    ScriptRunner(ScriptHooks hooks, std::ostream& out, std::ostream& err);

    float frameTime = 1.f / 60.f;

    // Checks and runs a script; 0 when every command ran, 1 on an error.
    int run(std::string_view text);
    // Reads the script from a file ("-": standard input) and runs it. Standard input
    // is read to its end before the first command runs. A file must be a regular file;
    // either is refused beyond kMaxScriptBytes.
    int runFile(const std::string& path);

private:
    bool execute(const ScriptCommand& c);
    bool step(double seconds);
    bool tapWidget(GameObject& w);
    bool stopping();
    ScriptHooks hooks_;
    // Widgets a `press` holds down until their `release`: the name and its finger.
    std::vector<std::pair<std::string, int>> pressed_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace lj::app
