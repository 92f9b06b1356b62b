#pragma once
// The time the main thread spends inside the GL driver, call by call, for benchmarks that
// report our own CPU side of a drawn frame: the time of the drawing step less the time in
// the driver's calls. libepoxy calls GL through one function pointer per entry point; while
// installed, each pointer the renderer uses goes through a wrapper that reads the
// processor's time-stamp counter before and after the real call (a third of the steady
// clock's cost here), turned into milliseconds against the steady clock.
//
// Install it after a few frames have been drawn: epoxy resolves a pointer on its first
// call, and a pointer still unresolved when installed replaces the wrapper again on that
// call (it is then simply not timed).
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace glclock {

using Clock = std::chrono::steady_clock;

void install();
void uninstall();

// Forgets the calls recorded so far.
void clear();

struct Span {
    long calls = 0;
    double ms = 0.0;  // inside the driver
};
// The calls that began inside [from, to], of those recorded since clear().
Span between(Clock::time_point from, Clock::time_point to);
// The same by entry point, the most time first.
struct Entry {
    std::string name;
    Span span;
};
std::vector<Entry> byEntry(Clock::time_point from, Clock::time_point to);

// What one wrapped call adds outside the driver (the clock reads and the record),
// measured on a wrapped no-op; the benchmark takes it off our side.
double overheadNsPerCall();

}  // namespace glclock
