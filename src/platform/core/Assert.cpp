/*
 * Turns a failed check into one log line and, when fatal, a stack trace and an abort; also makes
 * type names readable for messages.
 */
#include "platform/core/Assert.h"

#include "platform/core/Log.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace lj::detail {
namespace {

// "…/src/platform/core/Object.h" reads as "platform/core/Object.h".
const char* shortPath(const char* file) {
    const char* best = file;
    // The last "/src/" wins, so a checkout that itself lies under a src folder still gives the
    // short form. A path without one is returned whole.
    for (const char* p = std::strstr(file, "/src/"); p; p = std::strstr(p + 1, "/src/")) best = p + 5;
    return best;
}

}  // namespace

bool assertFailed(bool fatal, const char* file, int line, const char* condition, const std::string& message) {
    std::string text = fmt::format("{}:{}: assertion failed ({}): {}", shortPath(file), line, condition, message);
    if (!fatal) {
        Debug::LogError(text);
        return false;
    }
    // The run ends here, so the line must reach the terminal even when the log is quiet.
    Debug::setQuiet(false);
    Debug::setPrintLevel(LogLevel::Error);
    Debug::LogError(text);
    std::fflush(stderr);
    void* frames[32];
    int n = backtrace(frames, 32);
    // Writes straight to the descriptor without allocating, so the trace comes out even when the
    // heap is damaged.
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    std::abort();
}

std::string demangledTypeName(const char* mangled) {
    int status = 0;
    // The demangler returns a malloc'ed buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace lj::detail
