/*
 * Turns scripted gestures into InputSystem events and spreads the later parts of a gesture over
 * the frames that follow. A step due at the next poll calls InputSystem straight away; a later one
 * waits in Script::later, whose front entry the poll listener runs and drops once per poll. Timed
 * key releases wait in a separate list that is checked against game time. at() hooks up the
 * listener before it runs or stores a step.
 */
#include "platform/input/ScriptedInput.h"

#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <cmath>

#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace lj {

namespace {
constexpr long long kScriptDevice = 9000;  // touches of the scripted screen

struct Script {
    // Steps for the frames after the next one; the front is applied at the second poll from now.
    std::deque<std::vector<std::function<void()>>> later;
    Vector2 pointer;
    // Last position by finger id, so that fingerUp, which takes none, can report one. Entries stay
    // after the finger lifts.
    std::vector<std::pair<int, Vector2>> fingers;
    std::vector<std::pair<std::string, double>> releases;  // key, game time to let go
    bool registered = false;
};

Script& S() {
    static Script s;
    return s;
}

// Runs after the current poll has updated the device state, so a key let go here reads as up one
// poll later.
void poll() {
    Script& s = S();
    double now = Time::timeAsDouble();
    for (size_t i = 0; i < s.releases.size();) {
        if (s.releases[i].second <= now + 1e-6) {
            InputSystem::instance().keyUp(s.releases[i].first);
            s.releases.erase(s.releases.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (s.later.empty()) return;
    // The events land in the queue of the next poll.
    for (auto& f : s.later.front()) f();
    s.later.pop_front();
}

void ensure() {
    Script& s = S();
    if (s.registered) return;
    s.registered = true;
    InputSystem::instance().addPollListener(&poll);
    // A reset drops the pending work but leaves `registered` set, so the listener and this hook
    // are added once.
    Engine::addResetHook([] {
        S().later.clear();
        S().fingers.clear();
        S().releases.clear();
        S().pointer = Vector2::zero();
    });
}

// Schedules f for `framesAhead` polls after the next (0 means the next poll).
void at(int framesAhead, std::function<void()> f) {
    ensure();
    if (framesAhead <= 0) {
        f();
        return;
    }
    // Pads the queue with empty frames up to the wanted slot. With framesAhead 3 the step goes to
    // index 2, runs in the third poll from now and takes effect at the fourth.
    Script& s = S();
    while (static_cast<int>(s.later.size()) < framesAhead) s.later.emplace_back();
    s.later[static_cast<size_t>(framesAhead - 1)].push_back(std::move(f));
}

InputSystem& in() { return InputSystem::instance(); }
}  // namespace

void ScriptedInput::pressKey(std::string_view n) { at(0, [k = std::string(n)] { in().keyDown(k); }); }
void ScriptedInput::releaseKey(std::string_view n) { at(0, [k = std::string(n)] { in().keyUp(k); }); }
void ScriptedInput::tapKey(std::string_view n) {
    pressKey(n);
    // Copies the name, because the caller's view may be gone when the step runs.
    at(1, [k = std::string(n)] { in().keyUp(k); });
}
// The time counts from the call. With 0, negative or non-finite seconds the key still goes down at
// one poll and up at the next.
void ScriptedInput::holdKey(std::string_view n, float seconds) {
    pressKey(n);
    double due = Time::timeAsDouble() + (std::isfinite(seconds) ? std::max(seconds, 0.f) : 0.f);
    S().releases.push_back({std::string(n), due});
}
void ScriptedInput::setAxis(std::string_view n, float v) { at(0, [k = std::string(n), v] { in().setScriptedAxis(k, v); }); }
void ScriptedInput::clearAxis(std::string_view n) {
    at(0, [k = std::string(n)] { in().setScriptedAxis(k, std::numeric_limits<float>::quiet_NaN()); });
}
void ScriptedInput::pressPadButton(int pad, int b) { at(0, [=] { in().padButton(pad, b, true); }); }
void ScriptedInput::releasePadButton(int pad, int b) { at(0, [=] { in().padButton(pad, b, false); }); }
void ScriptedInput::setPadAxis(int pad, int axis, float v) { at(0, [=] { in().padAxis(pad, axis, v); }); }

void ScriptedInput::pointerDown(const Vector2& p) {
    S().pointer = p;
    at(0, [p] { in().mouseButton(0, true, p); });
}
void ScriptedInput::pointerMove(const Vector2& p) {
    S().pointer = p;
    at(0, [p] { in().mouseMove(p); });
}
void ScriptedInput::pointerUp() {
    Vector2 p = S().pointer;
    at(0, [p] { in().mouseButton(0, false, p); });
}
void ScriptedInput::tap(const Vector2& p) {
    S().pointer = p;
    at(0, [p] { in().mouseButton(0, true, p); });
    at(1, [p] { in().mouseButton(0, false, p); });
}
// With 10 frames the press lands at the next poll, the moves at the ten after it and the release
// at the twelfth. A count below 1 becomes 1, so a move still separates press and release.
void ScriptedInput::drag(const Vector2& from, const Vector2& to, int frames) {
    if (frames < 1) frames = 1;
    S().pointer = to;
    at(0, [from] { in().mouseButton(0, true, from); });
    for (int i = 1; i <= frames; ++i) {
        Vector2 p = Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames));
        at(i, [p] { in().mouseMove(p); });
    }
    at(frames + 1, [to] { in().mouseButton(0, false, to); });
}
static void rememberFinger(int f, const Vector2& p) {
    for (auto& [id, pos] : S().fingers)
        if (id == f) {
            pos = p;
            return;
        }
    S().fingers.push_back({f, p});
}
static Vector2 fingerPos(int f) {
    for (auto& [id, pos] : S().fingers)
        if (id == f) return pos;
    return Vector2::zero();
}
void ScriptedInput::fingerDown(int f, const Vector2& p) {
    rememberFinger(f, p);
    at(0, [=] { in().touchDown(kScriptDevice, f, p); });
}
void ScriptedInput::fingerMove(int f, const Vector2& p) {
    rememberFinger(f, p);
    at(0, [=] { in().touchMove(kScriptDevice, f, p); });
}
// A finger with no remembered position lifts at zero.
void ScriptedInput::fingerUp(int f) {
    Vector2 p = fingerPos(f);
    at(0, [=] { in().touchUp(kScriptDevice, f, p); });
}
void ScriptedInput::setAcceleration(const Vector3& a) { at(0, [a] { in().setAcceleration(a); }); }
void ScriptedInput::releaseAll() {
    ensure();
    S().later.clear();
    S().releases.clear();
    in().releaseAll();
}
// Counts frames, not steps: a 10-frame drag on an empty queue leaves 11. Releases waiting from
// holdKey are not included.
int ScriptedInput::pendingFrames() { return static_cast<int>(S().later.size()); }

}  // namespace lj
