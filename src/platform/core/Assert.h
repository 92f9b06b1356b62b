#pragma once
// Checks for programmer errors: an invariant the code itself set up (an empty handle
// dereferenced, an index past a list the code built). Bad input from files, the store
// or the player is not a programmer error; it keeps its own log line and fallback.
//
//   LJ_ASSERT(cond, "format {}", args...)
//   if (!LJ_CHECK(i < n, "child {} of {}", i, n)) return {};
//
// With asserts on (LJ_ASSERTS=1, every build but Release) a failed check logs an error
// line with file, line and message and aborts, so the fault shows where it happens.
// With asserts off it logs that line once per check and goes on: LJ_CHECK yields the
// condition so the caller takes its safe path. The condition is evaluated in both.
#include <fmt/format.h>

#include <atomic>
#include <string>

#ifndef LJ_ASSERTS
#define LJ_ASSERTS 1
#endif

namespace lj::detail {

// One per check in the code: release builds log each failing check only once.
struct AssertSite {
    std::atomic<bool> reported{false};
};

// Logs the failure; aborts when `fatal`, else returns false. Never inlined: the
// passing path stays a compare and a branch.
[[gnu::cold, gnu::noinline]] bool assertFailed(bool fatal, const char* file, int line, const char* condition,
                                               const std::string& message);

// A readable name for a type from typeid(T).name().
std::string demangledTypeName(const char* mangled);

}  // namespace lj::detail

// The message is formatted only for a failure that is reported.
#define LJ_CHECK(cond, ...)                                                                           \
    (static_cast<bool>(cond) ? true : [&]() -> bool {                                                  \
        static ::lj::detail::AssertSite ljAssertSite_;                                                 \
        if (!(LJ_ASSERTS) && ljAssertSite_.reported.exchange(true)) return false;                      \
        return ::lj::detail::assertFailed(LJ_ASSERTS != 0, __FILE__, __LINE__, #cond,                  \
                                          ::fmt::format(__VA_ARGS__));                                 \
    }())

#define LJ_ASSERT(cond, ...)                     \
    do {                                         \
        static_cast<void>(LJ_CHECK(cond, __VA_ARGS__)); \
    } while (false)
