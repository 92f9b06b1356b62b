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
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {});

// The game binary of this build.
inline std::string gameBinary() { return LJ_LINTASJAWA; }

}  // namespace lj::test
