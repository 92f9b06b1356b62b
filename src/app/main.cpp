#include "app/App.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = lj::app::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "lintasjawa: %s\n%s", error.c_str(), lj::app::usage().c_str());
        return 2;
    }
    return lj::app::run(*options);
}
