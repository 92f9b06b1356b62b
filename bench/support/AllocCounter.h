#pragma once
// Heap allocations counted for benchmarks. Linking this replaces malloc and its kin for
// the whole program, so the libraries' allocations (the GL driver's, SDL's, OpenAL's,
// SQLite's, Bullet's) are seen too. While counting, each allocation on the main thread
// is put down to whoever called into the allocator first, past the C and C++ runtimes:
// this program (our engine and game code, linked in) or a shared library; allocations on
// other threads are the libraries' workers. The figure to keep for our code is 0.
//
//   LJ_ALLOC_TRACE=1   prints the call stack of each of our allocations while tracing is
//                      on (see trace()); addresses for addr2line when symbols are not
//                      exported
//   LJ_ALLOC_TRACE=libs  the same, and of the libraries' allocations on the main thread
//                      (the GL driver's inside our draw calls)
#include <benchmark/benchmark.h>

namespace allocs {

struct Counts {
    long ours = 0;
    long library = 0;
    long workers = 0;
    long total() const { return ours + library + workers; }
};

// Maps the code of every loaded object (call it after the GL context is made: the
// driver is loaded with it), zeroes the counts and starts counting.
void start();
void stop();
// Since start().
Counts counts();
// Prints the stack of each of our allocations while on and LJ_ALLOC_TRACE is set.
void trace(bool on);
bool traceWanted();

struct PerFrame {
    double ours, library, workers;
};
// `c` over `frames` frames, also set as the benchmark's counters allocs_ours,
// allocs_<others> and allocs_<others>_threads ("driver" where the libraries are the GL
// driver's).
PerFrame perFrame(benchmark::State& state, const Counts& c, long frames, const char* others = "libraries");

}  // namespace allocs
