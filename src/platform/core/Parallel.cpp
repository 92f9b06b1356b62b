#include "platform/core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace lj {

namespace {
// Helper threads free for the calls running now. The chunk builders run three jobs at once,
// each with its own parallel loops: a budget per call let them start three times as many
// threads as the half of the machine meant for them, leaving the frame few cores.
std::atomic<std::size_t>& freeHelpers() {
    static std::atomic<std::size_t> free{
        std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 8) - 1};
    return free;
}

std::size_t takeHelpers(std::size_t want) {
    std::atomic<std::size_t>& free = freeHelpers();
    std::size_t have = free.load();
    while (have > 0) {
        const std::size_t take = std::min(want, have);
        if (free.compare_exchange_weak(have, have - take)) return take;
    }
    return 0;
}
}  // namespace

void parallelFor(std::size_t n, const std::function<void(std::size_t)>& fn, std::size_t minForThreads) {
    const std::size_t helpers = n < minForThreads ? 0 : takeHelpers(n - 1);
    if (helpers == 0) {
        for (std::size_t i = 0; i < n; ++i) fn(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        for (std::size_t i = next++; i < n; i = next++) fn(i);
    };
    std::vector<std::future<void>> started;
    try {
        for (std::size_t t = 0; t < helpers; ++t) started.push_back(std::async(std::launch::async, run));
    } catch (const std::system_error&) {
        // No thread to be had: this one does the rest.
    }
    run();
    for (auto& h : started) h.wait();
    freeHelpers() += helpers;
}

void yieldToTheFrame() {
#ifdef __linux__
    // Linux keeps a nice value per thread, and a new thread starts with its creator's.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, tid);
    if (errno == 0 && now < 19) setpriority(PRIO_PROCESS, tid, std::min(now + 10, 19));
#endif
}

}  // namespace lj
