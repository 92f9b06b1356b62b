/*
 * Puts its own malloc family in front of glibc's: each allocating function reports to note(), then
 * passes the request on. start() maps the executable segments of the loaded objects and zeroes the
 * counters. Until stop(), note() sorts a main-thread request by walking its call stack through
 * that map, and counts one from another thread without a walk. The first start() must run on the
 * thread that is to count as main.
 */
#include "AllocCounter.h"

#include <execinfo.h>
#include <link.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
// glibc's own entry points, still reachable while this program defines malloc; forwarding to the
// public names would recurse.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace allocs {
namespace {

enum Kind { Ours, Runtime, Library };
struct Range {
    uintptr_t lo, hi;
    Kind kind;
};
// A fixed table, so filling it takes nothing from the heap being counted.
Range g_ranges[1024];
int g_rangeCount = 0;
pthread_t g_main;
std::atomic<bool> g_on{false};
std::atomic<bool> g_trace{false};
bool g_traceLibraries = false;  // LJ_ALLOC_TRACE=libs: the libraries' main-thread ones too
std::atomic<long> g_ours{0}, g_library{0}, g_workers{0};
thread_local bool t_inside = false;

Kind kindOf(const void* a) {
    auto x = reinterpret_cast<uintptr_t>(a);
    for (int i = 0; i < g_rangeCount; ++i)
        if (x >= g_ranges[i].lo && x < g_ranges[i].hi) return g_ranges[i].kind;
    // An address in no mapped segment, such as code loaded after start(), counts as a library's.
    return Library;
}

// The code of every loaded object, by who it belongs to.
void mapObjects() {
    g_rangeCount = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* n = info->dlpi_name ? info->dlpi_name : "";
            Kind k = Library;
            if (!*n) k = Ours;  // the program itself
            else if (std::strstr(n, "/libc.so") || std::strstr(n, "/libstdc++") || std::strstr(n, "/libgcc_s") ||
                     std::strstr(n, "/libm.so") || std::strstr(n, "/ld-linux"))
                k = Runtime;
            for (int i = 0; i < info->dlpi_phnum && g_rangeCount < 1024; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
                // Load bias plus segment address: bias 0x5000, p_vaddr 0x1000 and p_memsz 0x200
                // cover 0x6000 up to, but not including, 0x6200.
                uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
                g_ranges[g_rangeCount++] = {lo, lo + ph.p_memsz, k};
            }
            return 0;
        },
        nullptr);
}

}  // namespace

// Called by the replaced allocator functions only: frame 0 is here, frame 1 the function
// the caller called.
__attribute__((noinline)) void note() {
    if (!g_on.load(std::memory_order_relaxed) || t_inside) return;
    // backtrace and the printing below may allocate and re-enter on this thread; the flag makes
    // those nested calls return uncounted.
    t_inside = true;
    if (!pthread_equal(pthread_self(), g_main)) {
        g_workers.fetch_add(1, std::memory_order_relaxed);
    } else {
        void* frames[32];
        int n = backtrace(frames, 32);
        Kind k = Library;
        // Runtime frames are stepped over: our code growing a std::string may show libstdc++
        // first, then us, and counts as ours. If only runtime frames turn up, the request falls to
        // the library count.
        for (int i = 2; i < n; ++i) {
            k = kindOf(frames[i]);
            if (k != Runtime) break;
        }
        (k == Ours ? g_ours : g_library).fetch_add(1, std::memory_order_relaxed);
        if (g_trace.load(std::memory_order_relaxed) && (k == Ours || g_traceLibraries)) {
            std::fputs(k == Ours ? "-- our allocation:\n" : "-- library allocation:\n", stderr);
            backtrace_symbols_fd(frames, n, 2);
        }
    }
    t_inside = false;
}

void start() {
    static bool ready = [] {
        g_main = pthread_self();
        void* f[4];
        backtrace(f, 4);  // loads the unwinder before anything is counted
        return true;
    }();
    (void)ready;
    // Mapped anew on each start to take in objects loaded since, and before g_on is set, since
    // note() reads the table without a lock.
    mapObjects();
    g_ours = 0;
    g_library = 0;
    g_workers = 0;
    g_on = true;
}

void stop() { g_on = false; }

Counts counts() { return {g_ours.load(), g_library.load(), g_workers.load()}; }

bool traceWanted() { return std::getenv("LJ_ALLOC_TRACE") != nullptr; }
void trace(bool on) {
    const char* how = std::getenv("LJ_ALLOC_TRACE");
    g_traceLibraries = how && std::strcmp(how, "libs") == 0;
    g_trace = on && traceWanted();
}

PerFrame perFrame(benchmark::State& state, const Counts& c, long frames, const char* others) {
    // Zero frames divide by 1; 30 allocations over 60 frames give 0.5.
    const double n = static_cast<double>(std::max(frames, 1L));
    const PerFrame p{static_cast<double>(c.ours) / n, static_cast<double>(c.library) / n,
                     static_cast<double>(c.workers) / n};
    state.counters["allocs_ours"] = p.ours;
    const std::string o = std::string("allocs_") + others;
    state.counters[o] = p.library;
    state.counters[o + "_threads"] = p.workers;
    return p;
}

}  // namespace allocs

extern "C" {
__attribute__((noinline)) void* malloc(size_t n) {
    allocs::note();
    return __libc_malloc(n);
}
__attribute__((noinline)) void* calloc(size_t n, size_t s) {
    allocs::note();
    return __libc_calloc(n, s);
}
__attribute__((noinline)) void* realloc(void* p, size_t n) {
    allocs::note();
    return __libc_realloc(p, n);
}
__attribute__((noinline)) void* memalign(size_t a, size_t n) {
    allocs::note();
    return __libc_memalign(a, n);
}
__attribute__((noinline)) void* aligned_alloc(size_t a, size_t n) {
    allocs::note();
    return __libc_memalign(a, n);
}
__attribute__((noinline)) int posix_memalign(void** out, size_t a, size_t n) {
    allocs::note();
    void* p = __libc_memalign(a, n);
    // Failure is told by the return value, and *out keeps what it held.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}
