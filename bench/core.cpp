// The cost of the engine's frame itself: 10,000 objects with three components each,
// whose callbacks do next to nothing, so what is measured is the frame's own walk.
#include "platform/core/Core.h"

#include <benchmark/benchmark.h>

using namespace lj;

namespace {

struct Spinner : Behaviour {
    float angle = 0.f;
    void Update() override { angle += Time::deltaTime(); }
};
struct Physicsy : Behaviour {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};
struct Follower : Behaviour {
    float x = 0.f;
    void LateUpdate() override { x += 1.f; }
};

void buildWorld(int objects) {
    Engine::instance().reset();
    ConstructionBatch batch;
    for (int i = 0; i < objects; ++i) {
        auto& go = GameObject::Create("obj");
        go.AddComponent<Spinner>();
        go.AddComponent<Physicsy>();
        go.AddComponent<Follower>();
    }
}

void BM_EmptyFrame(benchmark::State& state) {
    Debug::setQuiet(true);
    buildWorld(static_cast<int>(state.range(0)));
    Engine& e = Engine::instance();
    e.frame(1.f / 60.f);  // first frame runs every Start
    for (auto _ : state) e.frame(1.f / 60.f);
    state.counters["objects"] = static_cast<double>(state.range(0));
    Engine::instance().reset();
}
BENCHMARK(BM_EmptyFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A frame that also runs routines and delayed calls: 1,000 blinkers.
struct Blinker : Behaviour {
    bool on = false;
    Routine Blink() {
        while (true) {
            on = !on;
            co_await WaitSeconds{0.2f};
        }
    }
    void Start() override { startRoutine(Blink()); }
};

void BM_FrameWithRoutines(benchmark::State& state) {
    Debug::setQuiet(true);
    buildWorld(10000);
    {
        ConstructionBatch batch;
        for (int i = 0; i < 1000; ++i) GameObject::Create("blinker").AddComponent<Blinker>();
    }
    Engine& e = Engine::instance();
    e.frame(1.f / 60.f);
    for (auto _ : state) e.frame(1.f / 60.f);
    Engine::instance().reset();
}
BENCHMARK(BM_FrameWithRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
