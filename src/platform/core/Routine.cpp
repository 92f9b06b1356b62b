/*
 * Runs coroutines that pause on waits and are resumed by a scheduler. start() adopts a routine and
 * runs it at once to its first wait; the awaiters record in the promise what it waits for, and
 * frameStep(), afterFixedStep() and endOfFrame() resume those whose wait is met. A routine
 * awaiting another one is parked until that child is done. Stopping marks a state done and frees
 * its frame, but a frame that is executing is freed only after its resume() returns, and finished
 * states stay listed until a sweep.
 */
#include "platform/core/Routine.h"

#include "platform/core/Engine.h"

#include <algorithm>

namespace lj {

// Returning normally sends the coroutine to its final suspend point, so it counts as done and a
// parent awaiting it goes on. Rethrowing would leave resume() early, with the running flag still
// set and the running stack not popped.
void Routine::promise_type::unhandled_exception() {
    Debug::LogError("A routine ended with an exception; it is stopped");
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

namespace detail {
RoutineState::~RoutineState() { destroyFrame(); }
void RoutineState::destroyFrame() {
    if (handle && !running) {
        // The handle is cleared before destroy(), since destructors of the frame's locals may stop
        // this same routine; they then find nothing left to free.
        auto h = handle;
        handle = {};
        h.destroy();
    }
}
}  // namespace detail

namespace {
// The routine being resumed right now, so that awaiters can find their owner.
std::vector<detail::RoutineState*>& runningStack() {
    // Raw pointers are enough: whoever pushes a state holds a shared_ptr to it until the matching
    // pop.
    static std::vector<detail::RoutineState*> s;
    return s;
}

void stopState(detail::RoutineState& s) {
    if (s.done) return;
    s.done = true;
    if (s.handle) {
        // The wait lives in the promise, inside the frame, so the child has to be stopped before
        // the frame is freed.
        auto& w = s.handle.promise().wait;
        if (w.kind == detail::WaitKind::Child && w.child) stopState(*w.child);
    }
    s.destroyFrame();  // deferred while it is running
}

void beginWait(Routine::Handle h, detail::WaitKind k) {
    auto& w = h.promise().wait;
    // Drops the previous wait's child, operation or predicate, so callers must set their own
    // fields after this call.
    w = {};
    w.kind = k;
    w.frame = RoutineScheduler::instance().frame();
}
}  // namespace

bool RoutineHandle::running() const {
    auto s = state_.lock();
    return s && !s->done;
}

void RoutineHandle::stop() const {
    if (auto s = state_.lock()) stopState(*s);
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    beginWait(h, detail::WaitKind::Seconds);
    // An infinite or NaN duration counts as zero, so the routine goes on in a later frame instead
    // of waiting forever.
    h.promise().wait.until = Time::timeAsDouble() + (std::isfinite(seconds) ? seconds : 0.f);
}
void WaitSecondsRealtime::await_suspend(Routine::Handle h) const {
    beginWait(h, detail::WaitKind::Realtime);
    h.promise().wait.until = static_cast<double>(Time::unscaledTime()) + (std::isfinite(seconds) ? seconds : 0.f);
}
void NextFrame::await_suspend(Routine::Handle h) const { beginWait(h, detail::WaitKind::Frame); }
void EndOfFrame::await_suspend(Routine::Handle h) const { beginWait(h, detail::WaitKind::EndOfFrame); }
void FixedStep::await_suspend(Routine::Handle h) const { beginWait(h, detail::WaitKind::FixedStep); }
void WaitUntil::await_suspend(Routine::Handle h) {
    beginWait(h, detail::WaitKind::Until);
    h.promise().wait.predicate = std::move(predicate);
}

bool AsyncAwaiter::await_ready() const { return !op || op->isDone(); }
void AsyncAwaiter::await_suspend(Routine::Handle h) {
    beginWait(h, detail::WaitKind::Async);
    h.promise().wait.op = std::move(op);
}
AsyncAwaiter operator co_await(std::shared_ptr<AsyncOperation> op) { return AsyncAwaiter{std::move(op)}; }

bool Routine::ChildAwaiter::await_ready() { return !child.valid(); }

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    auto& stack = runningStack();
    Component* owner = stack.empty() ? nullptr : stack.back()->owner;
    beginWait(parent, detail::WaitKind::Child);
    auto& rs = RoutineScheduler::instance();
    // The child takes its parent's owner, so stopAll(owner) reaches both.
    state = rs.adopt(owner, child.release());
    // Linked before the child runs, so that a child which stops its own parent is stopped along
    // with it.
    parent.promise().wait.child = state;
    // Run the child to its first wait now; the parent waits for it to end.
    detail::RoutineState* self = stack.empty() ? nullptr : stack.back();
    stack.push_back(state.get());
    state->running = true;
    state->handle.resume();
    state->running = false;
    stack.pop_back();
    if (state->handle.done()) state->done = true;
    if (state->done) state->destroyFrame();
    // Go straight on when the child has ended, unless the parent was stopped meanwhile.
    return !state->done || (self && self->done);
}

RoutineScheduler& RoutineScheduler::instance() {
    static RoutineScheduler s;
    return s;
}

std::shared_ptr<detail::RoutineState> RoutineScheduler::adopt(Component* owner, Routine::Handle h) {
    auto s = std::make_shared<detail::RoutineState>();
    s->handle = h;
    s->owner = owner;
    routines_.push_back(s);
    return s;
}

RoutineHandle RoutineScheduler::start(Component* owner, Routine r) {
    RoutineHandle out;
    if (!r.valid()) return out;
    if (owner && (owner->destroyed() || !owner->gameObject().activeInHierarchy())) {
        Debug::LogWarning("A routine cannot start on '{}': the object is inactive or destroyed", owner->name());
        return out;
    }
    auto s = adopt(owner, r.release());
    out.state_ = s;
    resume(s);
    return out;
}

void RoutineScheduler::resume(const std::shared_ptr<detail::RoutineState>& s) {
    if (s->done || !s->handle) return;
    auto& stack = runningStack();
    stack.push_back(s.get());
    s->running = true;
    s->handle.resume();
    s->running = false;
    stack.pop_back();
    if (s->handle.done()) s->done = true;
    if (s->done) s->destroyFrame();
}

template <class Pred>
void RoutineScheduler::resumeWhere(Pred pred) {
    // Routines started during this pass are appended and wait for a later one. The append can move
    // the vector's storage, which is why the loop uses an index and its own copy of the
    // shared_ptr.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<detail::RoutineState> s = routines_[i];
        if (s->done || !s->handle) continue;
        if (pred(s->handle.promise().wait)) resume(s);
    }
    sweep();
}

void RoutineScheduler::sweep() {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& s) { return s->done; }),
                    routines_.end());
}

void RoutineScheduler::afterFixedStep() {
    ++fixedEpoch_;
    if (routines_.empty()) return;
    resumeWhere([](const detail::Wait& w) { return w.kind == detail::WaitKind::FixedStep; });
}

void RoutineScheduler::frameStep() {
    if (routines_.empty()) return;
    const long f = frame_;
    const double now = Time::timeAsDouble();
    const double unow = Time::unscaledTime();
    resumeWhere([&](const detail::Wait& w) {
        if (w.frame >= f && w.kind != detail::WaitKind::Child) return false;  // began this frame
        switch (w.kind) {
            // The slack absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999, which
            // must still end a wait until 1.0.
            case detail::WaitKind::Seconds: return now + 1e-9 >= w.until;
            case detail::WaitKind::Realtime: return unow + 1e-6 >= w.until;
            case detail::WaitKind::Frame: return true;
            case detail::WaitKind::Async: return !w.op || w.op->isDone();
            // A parent stands before its child in the list, so when a child ends during this pass
            // its parent goes on in the next frameStep().
            case detail::WaitKind::Child: return !w.child || w.child->done;
            case detail::WaitKind::Until: return !w.predicate || w.predicate();
            default: return false;
        }
    });
}

void RoutineScheduler::endOfFrame() {
    ++eofEpoch_;
    if (routines_.empty()) return;
    resumeWhere([](const detail::Wait& w) { return w.kind == detail::WaitKind::EndOfFrame; });
}

void RoutineScheduler::stopAll(const Component* owner) {
    // States are only marked done and stay in the list, so a routine can call this while
    // resumeWhere() is walking it.
    for (auto& s : routines_)
        if (s->owner == owner && !s->done) stopState(*s);
}

void RoutineScheduler::stopAll() {
    for (auto& s : routines_) stopState(*s);
    routines_.clear();
    frame_ = 0;
}

bool RoutineScheduler::hasRoutines(const Component* owner) const {
    for (auto& s : routines_)
        if (s->owner == owner && !s->done) return true;
    return false;
}

size_t RoutineScheduler::count() const {
    size_t n = 0;
    for (auto& s : routines_)
        if (!s->done) ++n;
    return n;
}

}  // namespace lj
