// The command line on any arguments (the input split at NUL bytes): parsed or refused
// with a message, never a crash, and what is accepted is usable.
#include "app/App.h"
#include "platform/core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lj::Debug::setQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back().push_back(static_cast<char>(data[i]));
    }
    std::string error;
    const auto o = lj::app::parseOptions(args, error);
    if (!o) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (o->width < 64 || o->height < 64 || o->width > 16384 || o->height > 16384) std::abort();
    if (o->seconds && !(*o->seconds >= 0.0)) std::abort();
    if (o->frames && *o->frames < 0) std::abort();
    for (const std::string* v : {&o->dataDir, &o->script, &o->scene, &o->from, &o->to})
        if (v->rfind("--", 0) == 0 && v->size() > 2) std::abort();  // an option taken as a value
    return 0;
}
