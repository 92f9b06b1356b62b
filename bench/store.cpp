// The save store: a write every physics step must cost a map update, not disk I/O;
// a flush is one transaction however many keys changed.
#include "platform/core/Core.h"
#include "platform/store/PersistentStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace lj;

namespace {

struct TempStore {
    std::string dir;
    TempStore() {
        Debug::setQuiet(true);
        Engine::instance().reset();
        const char* base = std::getenv("LJ_TEST_TMP");
        std::string tmpl = std::string(base && base[0] ? base : "/tmp") + "/lj-bench-XXXXXX";
        dir = mkdtemp(tmpl.data()) ? tmpl : "/tmp/lj-bench";
        PersistentStore::Open(dir);
    }
    ~TempStore() {
        Engine::instance().reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// The clock writes hour and minute in every physics step.
void BM_WriteEveryStep(benchmark::State& state) {
    TempStore store;
    int i = 0;
    for (auto _ : state) {
        PersistentStore::SetInt("hora", i % 24);
        PersistentStore::SetInt("minuto", i % 60);
        ++i;
    }
    benchmark::DoNotOptimize(PersistentStore::GetInt("hora"));
}
BENCHMARK(BM_WriteEveryStep);

// A frame of the engine with two writes per frame; the timer flushes once a second.
void BM_FrameWithWrites(benchmark::State& state) {
    TempStore store;
    int i = 0;
    for (auto _ : state) {
        PersistentStore::SetInt("hora", i % 24);
        PersistentStore::SetInt("minuto", ++i % 60);
        Engine::instance().frame(1.f / 60.f);
    }
}
BENCHMARK(BM_FrameWithWrites);

// A text written again with what it holds (the route board's words every frame, say):
// a compare, no copy.
void BM_RewriteSameText(benchmark::State& state) {
    TempStore store;
    PersistentStore::SetString("Setir", "Tombol kiri dan kanan");
    for (auto _ : state) PersistentStore::SetString("Setir", "Tombol kiri dan kanan");
}
BENCHMARK(BM_RewriteSameText);

void BM_ReadText(benchmark::State& state) {
    TempStore store;
    PersistentStore::SetString("Setir", "Kiri");
    for (auto _ : state) benchmark::DoNotOptimize(PersistentStore::GetString("Setir"));
}
BENCHMARK(BM_ReadText);

// One flush of `range(0)` changed keys: one durable transaction.
void BM_Flush(benchmark::State& state) {
    TempStore store;
    int n = static_cast<int>(state.range(0));
    int v = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < n; ++k) PersistentStore::SetInt("Key" + std::to_string(k), ++v);
        state.ResumeTiming();
        PersistentStore::Save();
    }
}
BENCHMARK(BM_Flush)->Arg(1)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
