// The script runner's parser on any text: it accepts or names a line, never crashes,
// and what it accepts is in range (a wait or hold of at most a day, an axis in -1..1).
#include "app/ScriptRunner.h"
#include "platform/core/Log.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lj::Debug::setQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using K = lj::app::ScriptCommand::Kind;
    std::vector<lj::app::ScriptCommand> commands;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!lj::app::ParseScript(text, commands, error)) {
        if (error.rfind("line ", 0) != 0) std::abort();  // every refusal names its line
        return 0;
    }
    for (const auto& c : commands) {
        if (!std::isfinite(c.number)) std::abort();
        if ((c.kind == K::Wait || c.kind == K::Hold) && (c.number < 0.0 || c.number > 86400.0)) std::abort();
        if (c.kind == K::Axis && (c.number < -1.0 || c.number > 1.0)) std::abort();
        if (c.name.size() > lj::app::kMaxScriptLine) std::abort();
    }
    return 0;
}
