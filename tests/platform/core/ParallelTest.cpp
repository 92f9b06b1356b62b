#include "platform/core/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace lj {
namespace {

// Three builders looping at once, as a chunk's three jobs do: every index of each runs
// exactly once, and together they never run on more threads than the callers plus one
// shared budget of helpers (a budget per call let them take three times the cores).
TEST(ParallelFor, CallsAtOnceShareOneBudgetOfHelpers) {
    constexpr size_t kCallers = 3, kEach = 64;
    std::atomic<int> running{0}, most{0};
    std::vector<std::atomic<int>> runs(kCallers * kEach);
    auto work = [&](size_t caller) {
        parallelFor(kEach, [&, caller](size_t i) {
            const int now = ++running;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // long enough to overlap
            ++runs[caller * kEach + i];
            --running;
        });
    };
    std::vector<std::thread> callers;
    for (size_t c = 0; c < kCallers; ++c) callers.emplace_back(work, c);
    for (auto& t : callers) t.join();

    for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << "index " << i;
    const int helpers = static_cast<int>(std::clamp<unsigned>(std::thread::hardware_concurrency() / 2, 1, 8)) - 1;
    EXPECT_LE(most.load(), static_cast<int>(kCallers) + helpers);

    // The helpers are given back: a later call still finds them.
    std::atomic<int> later{0};
    parallelFor(kEach, [&](size_t) { ++later; });
    EXPECT_EQ(later.load(), static_cast<int>(kEach));
}

}  // namespace
}  // namespace lj
