#pragma once
// Timed routines: C++20 coroutines that the engine resumes at fixed points of the frame.
//
//   Routine Blink() {
//       while (true) { lamp.SetActive(!lamp.activeSelf()); co_await WaitSeconds{0.2f}; }
//   }
//   startRoutine(Blink());
//
// A routine runs at once until its first wait, then is resumed by the engine: seconds
// and frame waits in step 4 of a frame, physics-step waits after each fixed step, and
// end-of-frame waits after rendering. It stops when its object is deactivated or
// destroyed, or when stopped by hand.
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace lj {

class Component;
class AsyncOperation;
class Routine;

namespace detail {
enum class WaitKind { None, Seconds, Realtime, Frame, EndOfFrame, FixedStep, Async, Child, Until };

struct RoutineState;

struct Wait {
    WaitKind kind = WaitKind::None;
    double until = 0.0;      // Seconds / Realtime: time to resume at
    long frame = 0;          // frame counter when the wait began
    long epoch = 0;          // end-of-frame or fixed-step counter when the wait began
    std::shared_ptr<AsyncOperation> op;
    std::shared_ptr<RoutineState> child;
    std::function<bool()> predicate;
};
}  // namespace detail

class Routine {
public:
    struct promise_type {
        detail::Wait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine frame over to the scheduler.
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine runs it as a child and resumes the parent when it ends.
    struct ChildAwaiter {
        Routine& child;
        std::shared_ptr<detail::RoutineState> state;
        bool await_ready();
        bool await_suspend(Handle parent);
        void await_resume() {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{*this, nullptr}; }

private:
    Handle h_{};
};

// Identifies a running routine so that it can be stopped. Empty when default made.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool running() const;
    void stop() const;

private:
    friend class RoutineScheduler;
    std::weak_ptr<detail::RoutineState> state_;
};

// Awaitables. Each records in the promise what the routine waits for.
struct WaitSeconds {           // seconds of scaled game time
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitSecondsRealtime {   // seconds of unscaled time
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct FixedStep {             // after the next physics step
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
struct AsyncAwaiter {
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const;
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
AsyncAwaiter operator co_await(std::shared_ptr<AsyncOperation> op);

namespace detail {
struct RoutineState {
    Routine::Handle handle;
    Component* owner = nullptr;
    bool done = false;     // finished or stopped
    bool running = false;  // inside resume(): its frame must not be destroyed now
    ~RoutineState();
    void destroyFrame();
};
}  // namespace detail

// The engine's list of running routines. One per engine; reset with it.
class RoutineScheduler {
public:
    static RoutineScheduler& instance();

    RoutineHandle start(Component* owner, Routine routine);
    void stopAll(const Component* owner);
    void stopAll();
    bool hasRoutines(const Component* owner) const;
    size_t count() const;

    // Frame points at which waits are checked (called by the engine).
    void afterFixedStep();
    void frameStep();   // step 4: seconds, frames, async operations, children, predicates
    void endOfFrame();  // step 7
    void beginFrame(long frame) { frame_ = frame; }
    long frame() const { return frame_; }
    long endOfFrameEpoch() const { return eofEpoch_; }
    long fixedEpoch() const { return fixedEpoch_; }

    std::shared_ptr<detail::RoutineState> adopt(Component* owner, Routine::Handle h);

private:
    void resume(const std::shared_ptr<detail::RoutineState>& s);
    void sweep();
    template <class Pred>
    void resumeWhere(Pred pred);

    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
    long frame_ = 0;
    long eofEpoch_ = 0;
    long fixedEpoch_ = 0;
};

}  // namespace lj
