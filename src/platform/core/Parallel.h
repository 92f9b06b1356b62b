#pragma once
// Spreads independent work over a few threads for the builders that prepare data off the
// frame (meshes, collision trees). The work must touch no engine object.
#include <cstddef>
#include <functional>

namespace lj {

// Runs fn(0) .. fn(n - 1), on up to half the machine's cores (at most 8) when n is at least
// `minForThreads`, else on this thread alone. Each call of fn must write only its own data.
// Returns when every call has returned; with no thread to be had, this one does them all.
void parallelFor(std::size_t n, const std::function<void(std::size_t)>& fn, std::size_t minForThreads = 2);

}  // namespace lj
