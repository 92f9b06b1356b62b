#pragma once
// Spreads independent work over a few threads for the builders that prepare data off the
// frame (meshes, collision trees). The work must touch no engine object.
#include <cstddef>
#include <functional>

namespace lj {

// Runs fn(0) .. fn(n - 1) on this thread and the helper threads free when n is at least
// `minForThreads`, else on this thread alone. The calls running at once share one budget of
// helpers, one less than half the machine's cores (at most 8), so that several builders at
// work together still leave the frame its cores. Each call of fn must write only its own data.
// Returns when every call has returned; with no thread to be had, this one does them all.
void parallelFor(std::size_t n, const std::function<void(std::size_t)>& fn, std::size_t minForThreads = 2);

// Lets the calling worker thread, and the threads it starts after, give way to the frame's
// threads: a software GPU draws the frame on the same cores the chunk builders work on.
void yieldToTheFrame();

}  // namespace lj
