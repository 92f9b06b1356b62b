#pragma once
// Runs the real game binary as a child process and collects what it prints.
#include <string>
#include <vector>

namespace lj::test {

struct ProcessResult {
    int exitCode = -1;  // -1 when the process did not exit normally
    std::string out;    // standard output
    std::string err;    // standard error
    int signal = 0;     // the signal that ended it, if one did
};

// A child that runs while the test acts on it (signals it, feeds it input).
struct RunningProcess {
    int pid = -1;
    int in = -1, out = -1, err = -1;  // its standard input (ours to write), output, errors
};

// Starts `program`; `fileSizeLimit` > 0 sets RLIMIT_FSIZE (bytes) in the child only, and
// `ignoreFileSizeSignal` has the child start with SIGXFSZ ignored (else the game must).
RunningProcess startProcess(const std::string& program, const std::vector<std::string>& args,
                            long fileSizeLimit = 0, bool ignoreFileSizeSignal = false);
void closeInput(RunningProcess& p);
// Whether the child has installed a handler for `sig` yet (from /proc).
bool catchesSignal(const RunningProcess& p, int sig);
// Collects its output until it exits. A child still running after `limitSeconds` is
// killed, so a hang fails the test instead of stalling the suite (exitCode -1).
ProcessResult finishProcess(RunningProcess& p, double limitSeconds);

// Runs `program` with `args`, standard input from `input` (empty: /dev/null).
// `fileSizeLimit` > 0: no file the child writes may grow past that many bytes, as under
// `ulimit -f`, with SIGXFSZ ignored so that the write fails instead of killing it.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {}, long fileSizeLimit = 0);

// The game binary of this build.
inline std::string gameBinary() { return LJ_LINTASJAWA; }

}  // namespace lj::test
