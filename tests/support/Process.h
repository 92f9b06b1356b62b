#pragma once
// Runs the real game binary as a child process and collects what it prints.
#include <string>
#include <vector>

namespace lj::test {

struct ProcessResult {
    int exitCode = -1;  // -1 when the process did not exit normally
    std::string out;    // standard output
    std::string err;    // standard error
};

// Runs `program` with `args`, standard input from `input` (empty: /dev/null).
// `fileSizeLimit` > 0: no file the child writes may grow past that many bytes, as under
// `ulimit -f`, with SIGXFSZ ignored so that the write fails instead of killing it.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {}, long fileSizeLimit = 0);

// The game binary of this build.
inline std::string gameBinary() { return LJ_LINTASJAWA; }

}  // namespace lj::test
