#include "platform/core/Core.h"
#include "platform/store/PersistentStore.h"

#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    std::string dataDir;
    bool printStore = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (std::strcmp(argv[i], "--print-store") == 0) {
            printStore = true;
        }
    }
    if (printStore) return lj::printStore(dataDir, std::cout);

    lj::PersistentStore::Open(dataDir);
    lj::Engine::instance().advance(1.f);
    lj::PersistentStore::Close();
    return 0;
}
