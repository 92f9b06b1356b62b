/*
 * Turns raw device events into per-frame input that game code can query. The InputSystem entry
 * points only queue events; pollInput applies them in order to one shared State, forwards pointer
 * events to the UI, publishes the touches, eases the key axes and finally runs the listeners. The
 * Input queries read that State, so their answers change at a poll or a reset, not when an event
 * arrives. Pad buttons are stored as named keys beside the keyboard's, which lets both share the
 * same held, down and up lists.
 */
#include "platform/input/Input.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace lj {

namespace {

constexpr int kPadAxes = 6;
constexpr float kDeadZone = 0.15f;
constexpr float kKeySensitivity = 3.f;  // units per second a key axis eases in and out

// One record serves every kind of event, and each kind fills only the fields it needs: `a` is a
// mouse button or a pad number, `b` a pad button or axis. `kind` and `name` must stay the first
// two members, because events are built as {kind, name}.
struct Event {
    enum Kind { KeyDown, KeyUp, MouseButton, MouseMove, TouchDown, TouchMove, TouchUp, PadButton, PadAxis, PadRemoved,
                Accel, ScriptAxis, ReleaseAll, MouseWheel } kind;
    std::string name;
    int a = 0, b = 0;
    long long dev = 0, finger = 0;
    Vector2 pos;
    Vector3 v;
    float f = 0.f;
    bool down = false;
};

// A touch is matched by `dev` and `finger`, while `id` is the small number shown to the game.
// `polledPos` is where it was at the previous poll. An ended touch stays listed until the next
// poll, so that its last state can be published.
struct TouchState {
    long long dev = 0, finger = 0;  // the mouse is dev -1
    int id = 0;
    Vector2 pos, polledPos;
    double lastChange = 0.0;
    bool began = true, ended = false;
    float deltaTime = 0.f;
    Vector2 delta;
    TouchPhase phase = TouchPhase::Began;
};

struct Pad {
    std::array<float, kPadAxes> axes{};
    std::vector<int> held;
};

// `held` and `mouse` last from frame to frame; the down and up members hold only the changes of
// the latest poll. Key names in the three lists are lower case and appear at most once in each.
struct State {
    std::vector<Event> queue;
    std::vector<Event> applying;  // the queue being applied; kept to keep its capacity
    std::vector<std::string> held, down, up;
    std::array<bool, 3> mouse{}, mouseDown{}, mouseUp{};
    Vector2 mousePos, mouseDelta, lastMousePos;
    std::vector<TouchState> touches;
    std::vector<Touch> published;
    std::map<int, Pad> pads;
    Vector3 accel;
    std::vector<std::pair<std::string, float>> scripted;
    float hEase = 0.f, vEase = 0.f;
    float scroll = 0.f;  // wheel notches this frame, away from the player positive
};

State& S() {
    static State s;
    return s;
}

// The cast to unsigned char is needed because tolower is undefined for negative char values.
std::string lower(std::string_view n) {
    std::string s(n);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool has(const std::vector<std::string>& v, std::string_view n) { return std::find(v.begin(), v.end(), n) != v.end(); }
// Stored names are lower case; the asked name may not be. Compared in place, since the
// game asks for keys every frame and a lower-cased copy would allocate each time.
bool sameKey(std::string_view stored, std::string_view asked) {
    if (stored.size() != asked.size()) return false;
    for (size_t i = 0; i < stored.size(); ++i)
        if (stored[i] != static_cast<char>(std::tolower(static_cast<unsigned char>(asked[i])))) return false;
    return true;
}
bool hasKey(const std::vector<std::string>& v, std::string_view asked) {
    for (const std::string& k : v)
        if (sameKey(k, asked)) return true;
    return false;
}
void put(std::vector<std::string>& v, const std::string& n) {
    if (!has(v, n)) v.push_back(n);
}
void drop(std::vector<std::string>& v, const std::string& n) { v.erase(std::remove(v.begin(), v.end(), n), v.end()); }

// Only a change from released to held counts as a key going down, so repeated down events for a
// held key add nothing. A press and release within one poll leave the name in both `down` and
// `up`, so a quick tap is still seen.
void press(State& s, const std::string& n) {
    if (!has(s.held, n)) {
        s.held.push_back(n);
        put(s.down, n);
    }
}
void release(State& s, const std::string& n) {
    if (has(s.held, n)) {
        drop(s.held, n);
        put(s.up, n);
    }
}

std::string padKey(int pad, int button) { return "joystick " + std::to_string(pad) + " button " + std::to_string(button); }
std::string anyPadKey(int button) { return "joystick button " + std::to_string(button); }

// Keeps two names per button: one for this pad and one shared by all pads. If pads 1 and 2 both
// hold button 0 and pad 1 lets go, "joystick 1 button 0" goes up but "joystick button 0" stays
// held until pad 2 lets go too.
void padPress(State& s, int pad, int button, bool down) {
    Pad& p = s.pads[pad];
    bool was = std::find(p.held.begin(), p.held.end(), button) != p.held.end();
    if (down && !was) p.held.push_back(button);
    if (!down && was) p.held.erase(std::remove(p.held.begin(), p.held.end(), button), p.held.end());
    if (down) press(s, padKey(pad, button));
    else release(s, padKey(pad, button));
    // "joystick button N" is held while any pad holds N.
    bool any = false;
    for (auto& [id, q] : s.pads)
        if (std::find(q.held.begin(), q.held.end(), button) != q.held.end()) any = true;
    if (any) press(s, anyPadKey(button));
    else release(s, anyPadKey(button));
}

// Gives the lowest number not in use. Ended touches still in the list count as users, so a number
// is not handed out again in the poll that ended it.
int freeTouchId(const State& s) {
    for (int id = 0;; ++id) {
        bool used = false;
        for (const TouchState& t : s.touches)
            if (t.id == id) used = true;
        if (!used) return id;
    }
}

// Ended touches are passed over, so the same finger can start a new touch in the poll that ended
// its last one.
TouchState* findTouch(State& s, long long dev, long long finger) {
    for (TouchState& t : s.touches)
        if (t.dev == dev && t.finger == finger && !t.ended) return &t;
    return nullptr;
}

// A second begin for a touch still in progress is ignored, which keeps its id and start position.
void touchBegin(State& s, long long dev, long long finger, const Vector2& pos) {
    if (findTouch(s, dev, finger)) return;
    TouchState t;
    t.dev = dev;
    t.finger = finger;
    t.id = dev == -1 ? 0 : freeTouchId(s);
    // Whoever holds id 0 makes room for the mouse. That touch still counts as using 0 during the
    // search, so it gets at least 1: with ids 0 and 1 taken, the old 0 becomes 2. The new touch
    // must not be in the list yet, or it would be renumbered as well.
    if (dev == -1)
        for (TouchState& o : s.touches)
            if (o.id == 0) o.id = freeTouchId(s);  // the mouse is touch 0 on the desktop
    t.pos = t.polledPos = pos;
    t.lastChange = Time::unscaledTime();
    s.touches.push_back(t);
}

// The range beyond the dead zone is stretched back to 0..1, so output starts from zero at the edge
// instead of jumping to 0.15. An input of 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, and the sign is
// kept. Non-finite input gives 0.
float deadZone(float v) {
    if (!std::isfinite(v)) return 0.f;
    float a = std::fabs(v);
    if (a < kDeadZone) return 0.f;
    return Mathf::Sign(v) * Mathf::Clamp01((a - kDeadZone) / (1.f - kDeadZone));
}

// Picks the value farther from zero with its sign intact: -0.8 beats 0.5. On a tie the first
// argument wins.
float larger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// Returns a pointer so that an axis scripted to 0 can be told from one that is not scripted. It
// points into the vector and holds only until that list changes.
const float* scripted(const State& s, std::string_view n) {
    for (auto& [k, v] : s.scripted)
        if (k == n) return &v;
    return nullptr;
}

// Two keys for the same direction count once, and opposite directions cancel: "right" with "d"
// gives 1, and adding "a" gives 0. Unknown names give 0.
float keyAxis(const State& s, std::string_view n) {
    auto k = [&](const char* x) { return has(s.held, x) ? 1.f : 0.f; };
    if (n == "Horizontal") return std::clamp(std::max(k("right"), k("d")) - std::max(k("left"), k("a")), -1.f, 1.f);
    if (n == "Vertical") return std::clamp(std::max(k("up"), k("w")) - std::max(k("down"), k("s")), -1.f, 1.f);
    if (n == "Jump") return k("space");
    return 0.f;
}

// Each pad is worked out by itself and the strongest one wins, so pads do not add up. For
// "Vertical", axis 5 adds and axis 4 subtracts: with axis 1 at rest, 0.8 on axis 5 and 0.3 on axis
// 4 give 0.5.
float padAxis(const State& s, std::string_view n) {
    float out = 0.f;
    for (auto& [id, p] : s.pads) {
        float v = 0.f;
        if (n == "Horizontal") v = deadZone(p.axes[0]);
        else if (n == "Vertical")
            v = std::clamp(deadZone(p.axes[1]) + Mathf::Clamp01(p.axes[5]) - Mathf::Clamp01(p.axes[4]), -1.f, 1.f);
        else if (n == "Jump")
            v = std::find(p.held.begin(), p.held.end(), 0) != p.held.end() ? 1.f : 0.f;
        out = larger(out, v);
    }
    return out;
}

// With dt 0.1 a value moves by at most 0.3, so 0.5 heading for 1 becomes 0.8. On reversal it
// restarts from zero: 0.6 heading for -1 becomes -0.3. A target of 0 does not count as reversal,
// so a released key eases out.
float ease(float current, float target, float dt) {
    if (target != 0.f && current != 0.f && Mathf::Sign(target) != Mathf::Sign(current)) current = 0.f;  // snap on reversal
    return Mathf::MoveTowards(current, target, kKeySensitivity * dt);
}

}  // namespace

// ------------------------------------------------------------------ InputSystem

InputSystem& InputSystem::instance() {
    // The lambda runs once, on first use, so the system is registered with the engine a single
    // time however often instance() is called.
    static InputSystem* s = [] {
        auto* i = new InputSystem();
        Engine::instance().addSystem(i);
        return i;
    }();
    return *s;
}

// Names are lowered on the way in because sameKey lowers only the asked name; a stored capital
// would never match.
void InputSystem::keyDown(std::string_view n) { S().queue.push_back({Event::KeyDown, lower(n)}); }
void InputSystem::keyUp(std::string_view n) { S().queue.push_back({Event::KeyUp, lower(n)}); }
void InputSystem::mouseButton(int button, bool down, const Vector2& pos) {
    Event e{Event::MouseButton, {}};
    e.a = button;
    e.down = down;
    e.pos = pos;
    S().queue.push_back(e);
}
void InputSystem::mouseMove(const Vector2& pos) {
    Event e{Event::MouseMove, {}};
    e.pos = pos;
    S().queue.push_back(e);
}
namespace {
void queueTouch(decltype(Event::TouchDown) kind, long long device, long long finger, const Vector2& pos) {
    Event e{kind, {}};
    e.dev = device;
    e.finger = finger;
    e.pos = pos;
    S().queue.push_back(e);
}
}  // namespace

void InputSystem::touchDown(long long device, long long finger, const Vector2& pos) {
    queueTouch(Event::TouchDown, device, finger, pos);
}
void InputSystem::touchMove(long long device, long long finger, const Vector2& pos) {
    queueTouch(Event::TouchMove, device, finger, pos);
}
void InputSystem::touchUp(long long device, long long finger, const Vector2& pos) {
    queueTouch(Event::TouchUp, device, finger, pos);
}
void InputSystem::padButton(int pad, int button, bool down) {
    Event e{Event::PadButton, {}};
    e.a = pad;
    e.b = button;
    e.down = down;
    S().queue.push_back(e);
}
void InputSystem::padAxis(int pad, int axis, float value) {
    Event e{Event::PadAxis, {}};
    e.a = pad;
    e.b = axis;
    e.f = value;
    S().queue.push_back(e);
}
void InputSystem::padRemoved(int pad) {
    Event e{Event::PadRemoved, {}};
    e.a = pad;
    S().queue.push_back(e);
}
void InputSystem::setAcceleration(const Vector3& a) {
    Event e{Event::Accel, {}};
    e.v = a;
    S().queue.push_back(e);
}
// The name is kept as given, and lookups compare it exactly, so case matters here unlike with
// keys. A non-finite value takes the override away when the event is applied.
void InputSystem::setScriptedAxis(std::string_view name, float value) {
    Event e{Event::ScriptAxis, std::string(name)};
    e.f = value;
    S().queue.push_back(e);
}
void InputSystem::mouseWheel(float notches) {
    Event e{Event::MouseWheel, {}};
    e.f = notches;
    S().queue.push_back(e);
}
// Queued like any other event, so it keeps its place in the order: a key pressed after this call
// is still held once the poll is done.
void InputSystem::releaseAll() { S().queue.push_back({Event::ReleaseAll, {}}); }

// Wipes everything, including events not yet applied, so keys held before the reset vanish without
// an up change. The State object is assigned in place, which keeps references to it valid during a
// poll.
void InputSystem::onReset() {
    State& s = S();
    s = State{};
}

// The changes of the last poll are cleared before new events are applied, so each one lasts
// exactly one poll. Ended touches are dropped here too, after the game had a frame to see them.
void InputSystem::pollInput() {
    State& s = S();
    double now = Time::unscaledTime();
    s.down.clear();
    s.up.clear();
    s.mouseDown = {};
    s.mouseUp = {};
    s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(), [](const TouchState& t) { return t.ended; }),
                    s.touches.end());
    for (TouchState& t : s.touches) t.began = false;
    s.lastMousePos = s.mousePos;
    s.scroll = 0.f;

    // Swapped with a kept buffer, so both keep their capacity from frame to frame;
    // events queued while these are applied wait for the next poll. Held locally while
    // applied: a handler may reset the input state.
    std::vector<Event> q = std::move(s.applying);
    q.clear();
    q.swap(s.queue);
    for (Event& e : q) {
        switch (e.kind) {
        case Event::KeyDown: press(s, e.name); break;
        case Event::MouseWheel:
            // Several wheel events in one poll add up; a non-finite one is skipped so it cannot
            // spoil the sum.
            if (std::isfinite(e.f)) s.scroll += e.f;
            break;
        case Event::KeyUp: release(s, e.name); break;
        case Event::MouseButton: {
            if (e.a < 0 || e.a > 2) break;
            size_t b = static_cast<size_t>(e.a);
            s.mousePos = e.pos;
            // Only real changes of the button pass, so repeated events make no second down or up.
            // The left button also acts as a touch with device -1, letting touch code work with a
            // mouse.
            if (e.down && !s.mouse[b]) {
                s.mouse[b] = true;
                s.mouseDown[b] = true;
                if (b == 0) {
                    touchBegin(s, -1, 0, e.pos);
                    UiSystem::instance().pointerDown(UiSystem::kMousePointer, e.pos);
                }
            } else if (!e.down && s.mouse[b]) {
                s.mouse[b] = false;
                s.mouseUp[b] = true;
                if (b == 0) {
                    if (TouchState* t = findTouch(s, -1, 0)) {
                        t->pos = e.pos;
                        t->ended = true;
                    }
                    UiSystem::instance().pointerUp(UiSystem::kMousePointer, e.pos);
                }
            }
            break;
        }
        case Event::MouseMove:
            s.mousePos = e.pos;
            // Without the left button held there is no mouse touch to move, but the position and
            // the UI pointer are still updated.
            if (TouchState* t = findTouch(s, -1, 0)) t->pos = e.pos;
            UiSystem::instance().pointerMove(UiSystem::kMousePointer, e.pos);
            break;
        case Event::TouchDown:
            touchBegin(s, e.dev, e.finger, e.pos);
            // The touch is looked up again to learn the id it was given, because the UI knows
            // pointers by that id and not by device and finger.
            if (TouchState* t = findTouch(s, e.dev, e.finger)) UiSystem::instance().pointerDown(t->id, e.pos);
            break;
        case Event::TouchMove:
            if (TouchState* t = findTouch(s, e.dev, e.finger)) {
                t->pos = e.pos;
                UiSystem::instance().pointerMove(t->id, e.pos);
            }
            break;
        case Event::TouchUp:
            if (TouchState* t = findTouch(s, e.dev, e.finger)) {
                t->pos = e.pos;
                t->ended = true;
                UiSystem::instance().pointerUp(t->id, e.pos);
            }
            break;
        case Event::PadButton:
            if (e.b >= 0 && e.b < 32) padPress(s, e.a, e.b, e.down);
            break;
        case Event::PadAxis:
            // Indexing the map creates the pad on its first event, so pads need no separate
            // announcement. Non-finite values become 0 and the rest is limited to -1..1.
            if (e.b >= 0 && e.b < kPadAxes) s.pads[e.a].axes[static_cast<size_t>(e.b)] = std::isfinite(e.f) ? std::clamp(e.f, -1.f, 1.f) : 0.f;
            break;
        case Event::PadRemoved: {
            auto it = s.pads.find(e.a);
            if (it == s.pads.end()) break;
            // A copy is walked because padPress removes each button from the pad's own list.
            // Releasing before erasing lets the keys go up properly, and a shared name stays held
            // if another pad still holds that button.
            std::vector<int> held = it->second.held;
            for (int b : held) padPress(s, e.a, b, false);
            s.pads.erase(e.a);
            break;
        }
        case Event::Accel: s.accel = e.v.isFinite() ? e.v : Vector3::zero(); break;
        case Event::ScriptAxis: {
            auto& v = s.scripted;
            // The old entry goes first, so a name has at most one value. A non-finite value adds
            // nothing back, which returns the axis to the real devices.
            v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.first == e.name; }), v.end());
            if (std::isfinite(e.f)) v.push_back({e.name, std::clamp(e.f, -1.f, 1.f)});
            break;
        }
        case Event::ReleaseAll: {
            // Copied because release shrinks the held list during the walk. Pad buttons are in
            // this list under their key names, so they get their up change here and the pads can
            // then simply be blanked.
            std::vector<std::string> held = s.held;
            for (auto& k : held) release(s, k);
            for (auto& [id, p] : s.pads) p = Pad{};
            for (size_t b = 0; b < 3; ++b)
                if (s.mouse[b]) {
                    s.mouse[b] = false;
                    s.mouseUp[b] = true;
                    if (b == 0) UiSystem::instance().pointerCancel(UiSystem::kMousePointer);
                }
            for (TouchState& t : s.touches) {
                // The UI gets a cancel instead of an up for pointers that are cut short. The mouse
                // touch is left out because its pointer was cancelled with the left button above.
                if (!t.ended && t.dev != -1) UiSystem::instance().pointerCancel(t.id);
                t.ended = true;
            }
            s.scripted.clear();
            break;
        }
        }
    }
    q.clear();
    s.applying = std::move(q);
    s.mouseDelta = s.mousePos - s.lastMousePos;

    // Touches as the game sees them this frame.
    s.published.clear();
    // Ordered by id so that index 0 is the lowest id, which is the mouse touch when there is one.
    // List order alone would not do, since freed ids are reused and touches can be renumbered.
    std::stable_sort(s.touches.begin(), s.touches.end(), [](const TouchState& a, const TouchState& b) { return a.id < b.id; });
    for (TouchState& t : s.touches) {
        Touch out;
        out.fingerId = t.id;
        out.position = t.pos;
        // A touch that began in this poll reports no movement, even if it moved after its first
        // event.
        out.deltaPosition = t.began ? Vector2::zero() : t.pos - t.polledPos;
        bool moved = out.deltaPosition.sqrMagnitude() > 0.f;
        // Time since the touch last changed: a move at 2.05 s after a change at 2.00 s gives 0.05.
        // A resting touch keeps its earlier value, and its clock runs on until it moves or ends.
        if (t.began) t.deltaTime = 0.f;
        else if (moved || t.ended) t.deltaTime = static_cast<float>(now - t.lastChange);
        if (t.began || moved || t.ended) t.lastChange = now;
        out.deltaTime = t.deltaTime;
        // Began wins over Ended, and Ended over Moved. A touch that starts and ends within one
        // poll is therefore published once, as Began.
        out.phase = t.began ? TouchPhase::Began : t.ended ? TouchPhase::Ended : moved ? TouchPhase::Moved : TouchPhase::Stationary;
        t.polledPos = t.pos;
        s.published.push_back(out);
    }

    float dt = Time::unscaledDeltaTime();
    // Runs after the queue, so a key pressed in this poll already moves the axis. Only keys are
    // eased; pad values are read directly when an axis is asked for.
    s.hEase = ease(s.hEase, keyAxis(s, "Horizontal"), dt);
    s.vEase = ease(s.vEase, keyAxis(s, "Vertical"), dt);

    // Listeners come last so that they see the finished state of this frame.
    for (auto fn : listeners_) fn();
}

// ------------------------------------------------------------------ Input

bool Input::GetKey(std::string_view n) { return hasKey(S().held, n); }
bool Input::GetKeyDown(std::string_view n) { return hasKey(S().down, n); }
bool Input::GetKeyUp(std::string_view n) { return hasKey(S().up, n); }
// Pad buttons count because they are held as key names. Touches made by fingers do not.
bool Input::anyKey() { return !S().held.empty() || S().mouse[0] || S().mouse[1] || S().mouse[2]; }
bool Input::anyKeyDown() { return !S().down.empty() || S().mouseDown[0] || S().mouseDown[1] || S().mouseDown[2]; }

bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().mouse[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().mouseDown[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().mouseUp[static_cast<size_t>(b)]; }
Vector2 Input::mousePosition() { return S().mousePos; }
float Input::mouseScrollDelta() { return S().scroll; }

int Input::touchCount() { return static_cast<int>(S().published.size()); }
// An index out of range logs a warning and gives a default Touch, so callers should keep below
// touchCount().
Touch Input::GetTouch(int i) {
    const auto& t = S().published;
    if (i < 0 || i >= static_cast<int>(t.size())) {
        Debug::LogWarning("Input::GetTouch({}): there are {} touches", i, t.size());
        return Touch{};
    }
    return t[static_cast<size_t>(i)];
}

Vector3 Input::acceleration() { return S().accel; }

bool Input::IsDeviceAxis(std::string_view n) {
    return n == "Horizontal" || n == "Vertical" || n == "Jump" || n == "Mouse X" || n == "Mouse Y";
}

// A scripted value wins over every device, even when it is 0. Mouse axes are the movement of the
// last poll times 0.1, so 20 units give 2. Otherwise the stronger of keys and pads counts, and
// unknown names give 0.
float Input::GetAxisRaw(std::string_view n) {
    const State& s = S();
    if (const float* v = scripted(s, n)) return *v;
    if (n == "Mouse X") return s.mouseDelta.x * 0.1f;
    if (n == "Mouse Y") return s.mouseDelta.y * 0.1f;
    return larger(keyAxis(s, n), padAxis(s, n));
}

// Differs from GetAxisRaw only in the eased key part: in a first frame of 0.02 s a pressed "d"
// gives 0.06 here but 1 there. Pads and scripted values come through without easing.
float Input::GetAxis(std::string_view n) {
    const State& s = S();
    if (const float* v = scripted(s, n)) return *v;
    if (n == "Horizontal") return larger(s.hEase, padAxis(s, n));
    if (n == "Vertical") return larger(s.vEase, padAxis(s, n));
    return GetAxisRaw(n);
}

// Reads the axis, so a scripted "Jump" of 0.6 counts as pressed, while a negative axis value never
// does.
bool Input::GetButton(std::string_view n) { return GetAxisRaw(n) > 0.5f; }

// Looks at key changes and not at the axis, so a scripted "Jump" is seen by GetButton but not
// here. "joystick button 0" goes down with the first pad that presses it, not again with a second.
bool Input::GetButtonDown(std::string_view n) {
    if (n == "Jump") return Input::GetKeyDown("space") || Input::GetKeyDown("joystick button 0");
    return false;
}
bool Input::GetButtonUp(std::string_view n) {
    if (n == "Jump") return Input::GetKeyUp("space") || Input::GetKeyUp("joystick button 0");
    return false;
}

}  // namespace lj
