#include "platform/core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

namespace lj {

void parallelFor(std::size_t n, const std::function<void(std::size_t)>& fn, std::size_t minForThreads) {
    const std::size_t cores = std::thread::hardware_concurrency();
    const std::size_t threads = n < minForThreads ? 1 : std::min(n, std::clamp<std::size_t>(cores / 2, 1, 8));
    if (threads <= 1) {
        for (std::size_t i = 0; i < n; ++i) fn(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        for (std::size_t i = next++; i < n; i = next++) fn(i);
    };
    std::vector<std::future<void>> helpers;
    try {
        for (std::size_t t = 1; t < threads; ++t) helpers.push_back(std::async(std::launch::async, run));
    } catch (const std::system_error&) {
        // No thread to be had: this one does the rest.
    }
    run();
    for (auto& h : helpers) h.wait();
}

}  // namespace lj
