#include "app/App.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    // Under a file-size limit a growing write (the store's journal, the sound cache)
    // would kill the game; ignored, the write fails and is logged where it happens.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = lj::app::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "lintasjawa: %s\n%s", error.c_str(), lj::app::usage().c_str());
        return 2;
    }
    return lj::app::run(*options);
}
