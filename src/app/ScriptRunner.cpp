/*
 * Turns a text script into commands and plays them against the engine. runFile gathers the text,
 * run lets ParseScript check all of it and then gives the commands to execute in order, and frames
 * advance only through step. Widget taps reach the UI system as screen positions, while keys and
 * axes go through hooks_.input. pressed_ carries held fingers from one command to the next, and
 * run lifts whatever is left at the end. Errors go to err_, printed values to out_.
 */
#include "app/ScriptRunner.h"

#include "platform/core/Core.h"
#include "platform/core/UserFile.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>

#include <poll.h>
#include <unistd.h>

namespace lj::app {
namespace {

constexpr double kMaxSeconds = 24.0 * 3600.0;  // a day of game time at most per command

// Returns a view into the same text without copying it. Removing '\r' lets scripts with Windows
// line ends parse like the others.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool parseNumber(std::string_view s, double& out) {
    if (s.empty()) return false;
    // from_chars does not accept a leading plus, so it is taken off first.
    if (s.front() == '+') s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole word must be used up, so "5s" fails. from_chars also reads "inf" and "nan", which
    // isfinite turns away.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Splits "NAME ... NUMBER" at its last word.
bool splitLast(std::string_view rest, std::string& name, std::string_view& last) {
    // "Left Ctrl 2" gives the name "Left Ctrl" and the last word "2". A single word has nothing to
    // split and fails.
    size_t sp = rest.find_last_of(" \t");
    if (sp == std::string_view::npos) return false;
    name = std::string(trim(rest.substr(0, sp)));
    last = trim(rest.substr(sp + 1));
    return !name.empty() && !last.empty();
}

bool endsWithPng(const std::string& s) {
    // Asks for at least one character before the ending, so ".png" alone is refused.
    if (s.size() < 5) return false;
    std::string ext = s.substr(s.size() - 4);
    // Folds case, so "A.PNG" passes. The cast to unsigned char matters because tolower is
    // undefined for negative values.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

// The first active widget of that name (an object with a rectangle, not being built).
// An active scene object of that name with a collider, and the top-most camera that
// sees it (the one drawn last); the point on screen where a finger would tap it.
bool findObjectOnScreen(const std::string& name, Vector2& at) {
    GameObject* go = GameObject::Find(name);
    if (!go || !go->activeInHierarchy() || !go->GetComponent<Collider>()) return false;
    const Camera* best = nullptr;
    for (const Camera* cam : Camera::allCameras()) {
        // A camera that draws into a texture has no place on the screen for a finger to touch.
        if (!cam->isActiveAndEnabled() || cam->targetTexture) continue;
        const Vector3 p = cam->WorldToScreenPoint(go->transform().position());
        const Rect r = cam->pixelRect();
        // A depth of zero or less means the object is behind the camera, where the projected x and
        // y are meaningless. The rest keeps the point inside this camera's part of the screen.
        if (p.z <= 0.f || p.x < r.x || p.y < r.y || p.x > r.x + r.width || p.y > r.y + r.height) continue;
        // With equal depths the later camera in the list wins.
        if (!best || cam->depth >= best->depth) best = cam;
    }
    if (!best) return false;
    const Vector3 p = best->WorldToScreenPoint(go->transform().position());
    at = {p.x, p.y};
    return true;
}

// Goes through the engine's objects in their stored order, so among widgets of the same name the
// first active one is taken. Objects of a scene still being built are passed over, as are those
// without a RectTransform.
GameObject* findWidget(const std::string& name) {
    for (auto& o : Engine::instance().objects()) {
        GameObject* g = o.get();
        if (g->name() != name || g->destroyed() || !g->activeInHierarchy()) continue;
        if (g->scene() && g->scene()->isBuilding()) continue;
        if (g->GetComponent<RectTransform>()) return g;
    }
    return nullptr;
}

}  // namespace

// Works line by line and stops at the first bad one. After false, out still holds the commands
// before that line, so a caller should use it only after true.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& out, std::string& error) {
    using K = ScriptCommand::Kind;
    out.clear();
    int lineNo = 0;
    // The last line moves pos to size + 1, which ends the loop. For "quit\n" pos goes 0, 5, 6: the
    // empty piece after the newline is read as a line and skipped, and an empty script gives no
    // commands.
    for (size_t pos = 0; pos <= text.size();) {
        size_t nl = text.find('\n', pos);
        std::string_view line = trim(text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        // Measured after trimming, so blanks around a line do not count. Comment lines are held to
        // the limit too.
        if (line.size() > kMaxScriptLine) {
            error = "line " + std::to_string(lineNo) + ": longer than " + std::to_string(kMaxScriptLine) + " characters";
            return false;
        }
        if (line.empty() || line.front() == '#') continue;
        size_t sp = line.find_first_of(" \t");
        std::string_view word = line.substr(0, sp);
        std::string_view rest = sp == std::string_view::npos ? std::string_view{} : trim(line.substr(sp + 1));
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        // Quit is only a starting value; each branch below sets the kind before the command is
        // stored.
        ScriptCommand c{K::Quit, lineNo, {}, 0.0};
        double v = 0.0;
        if (word == "wait") {
            if (!parseNumber(rest, v) || v < 0.0 || v > kMaxSeconds)
                return fail("wait needs a number of seconds from 0 to 86400, not '" + std::string(rest) + "'");
            c.kind = K::Wait;
            c.number = v;
        } else if (word == "tap" || word == "dismiss" || word == "press" || word == "release" || word == "text" ||
                   word == "store") {
            if (rest.empty()) return fail(std::string(word) + " needs a name");
            c.kind = word == "tap"       ? K::Tap
                     : word == "dismiss" ? K::Dismiss
                     : word == "press"   ? K::Press
                     : word == "release" ? K::Release
                     : word == "text"    ? K::Text
                                         : K::Store;
            c.name = std::string(rest);
        } else if (word == "hold" || word == "axis") {
            std::string_view num;
            // The name is written straight into the command, and the number must be the last word
            // on the line.
            if (!splitLast(rest, c.name, num) || !parseNumber(num, v))
                return fail(std::string(word) + (word == "hold" ? " needs a key and a number of seconds" : " needs an axis name and a value"));
            if (word == "hold" && (v < 0.0 || v > kMaxSeconds)) return fail("hold needs seconds from 0 to 86400");
            // Axes run -1..1; clamping here also keeps the value inside a float.
            if (word == "axis" && (v < -1.0 || v > 1.0)) {
                // Out of range is a warning and not an error here: 1.5 becomes 1 and the script
                // goes on, whereas a bad number of seconds stops the parse.
                const double clamped = std::clamp(v, -1.0, 1.0);
                Debug::LogWarning("script line {}: axis {} value {} is beyond -1..1; using {}", lineNo, c.name, v, clamped);
                v = clamped;
            }
            c.kind = word == "hold" ? K::Hold : K::Axis;
            c.number = v;
        } else if (word == "shot") {
            if (rest.empty() || !endsWithPng(std::string(rest))) return fail("shot needs a file name ending in .png");
            c.kind = K::Shot;
            c.name = std::string(rest);
        } else if (word == "quit") {
            if (!rest.empty()) return fail("quit takes nothing after it");
            c.kind = K::Quit;
        } else {
            return fail("unknown command '" + std::string(word) + "'");
        }
        out.push_back(std::move(c));
    }
    return true;
}

std::string StoredValueText(const std::string& key) {
    auto kind = PersistentStore::kindOf(key);
    // No kind has two causes, and HasKey separates them: the key is there but its kind cannot be
    // told, or there is no such key.
    if (!kind) return PersistentStore::HasKey(key) ? "(unreadable)" : "(absent)";
    switch (*kind) {
        case StoreKind::Int: return std::to_string(PersistentStore::GetInt(key));
        case StoreKind::Float: return fmt::format("{}", PersistentStore::GetFloat(key));
        case StoreKind::Text: return PersistentStore::GetString(key);
    }
    return {};
}

ScriptRunner::ScriptRunner(ScriptHooks hooks, std::ostream& out, std::ostream& err)
    : hooks_(std::move(hooks)), out_(out), err_(err) {
    // Fills the gap once, so the store command can call the hook without a check. Calling an empty
    // std::function would throw.
    if (!hooks_.storeValue) hooks_.storeValue = StoredValueText;
}

// Without a hook the answer is no, and the script runs to its end.
bool ScriptRunner::stopping() { return hooks_.stopRequested && hooks_.stopRequested(); }

int ScriptRunner::runFile(const std::string& path) {
    std::string text;
    if (path == "-") {
        // poll(2) with a short timeout rather than a blocking stream read: a stop
        // request (SIGTERM, SIGINT) is seen even when no input ever comes, and the
        // size is checked as the text arrives.
        char buf[65536];
        while (true) {
            if (stopping()) {
                err_ << "script: stopped by a signal while reading standard input\n";
                return 1;
            }
            pollfd pfd{STDIN_FILENO, POLLIN, 0};
            // Waits at most 200 ms, so a stop request is noticed about that soon even when the
            // input stays silent.
            const int ready = ::poll(&pfd, 1, 200);
            // A signal interrupts poll with EINTR. That is no error: the loop goes round and asks
            // stopping() again.
            if (ready < 0 && errno != EINTR) {
                err_ << "cannot read the script from standard input: " << std::strerror(errno) << "\n";
                return 1;
            }
            if (ready <= 0) continue;
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            // Either error means only that there is nothing to read at this moment, so the loop
            // polls again.
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) {
                err_ << "cannot read the script from standard input: " << std::strerror(errno) << "\n";
                return 1;
            }
            // Zero bytes is the end of the input, the only way out of this loop that leads to
            // running the script.
            if (n == 0) break;
            // Checked before appending, so text never grows past the limit by even one buffer.
            if (text.size() + static_cast<size_t>(n) > kMaxScriptBytes) {
                err_ << "the script on standard input is larger than " << kMaxScriptBytes << " bytes\n";
                return 1;
            }
            text.append(buf, static_cast<size_t>(n));
        }
    } else {
        std::string why;
        auto file = UserFile::readRegular(path, kMaxScriptBytes, why);
        if (!file) {
            err_ << "cannot read the script '" << path << "': " << why << "\n";
            return 1;
        }
        text = std::move(*file);
    }
    return run(text);
}

int ScriptRunner::run(std::string_view text) {
    std::vector<ScriptCommand> commands;
    std::string error;
    // Nothing has been played when this fails, so a mistake on the last line leaves the game
    // untouched.
    if (!ParseScript(text, commands, error)) {
        err_ << error << "\n";
        return 1;
    }
    int rc = 0;
    for (const ScriptCommand& c : commands) {
        // Leaves the loop and not the function, so held fingers are still lifted, and the result
        // stays 0.
        if (c.kind == ScriptCommand::Kind::Quit) break;
        if (!execute(c)) {
            rc = 1;
            break;
        }
        // The game asking to quit is a normal end with result 0; a stop request below gives 1.
        if (Application::quitRequested()) break;
        // step returns true even when a stop cuts it short, so this check is what turns the stop
        // into a failure.
        if (stopping()) {
            err_ << "script: stopped by a signal at line " << c.line << "\n";
            rc = 1;
            break;
        }
    }
    // A finger still down when the script ends would hold its button for ever.
    for (const auto& p : pressed_) UiSystem::instance().pointerCancel(p.second);
    // The list must be empty for a later run on the same object, or its presses would be refused
    // as pressed already.
    pressed_.clear();
    out_.flush();
    return rc;
}

bool ScriptRunner::step(double seconds) {
    // A frameTime of zero, below zero or not finite falls back to 1/60 s, which keeps the division
    // below valid.
    float dt = frameTime > 0.f && std::isfinite(frameTime) ? frameTime : 1.f / 60.f;
    // Whole frames, counted rather than summed, so long waits do not drift.
    long long n = std::llround(seconds / dt);
    // A frame a load holds the game in is as if it had not been (no input, no clock), so
    // it does not count: a tap or a wait takes the same game frames on a busy machine.
    for (long long i = 0; i < n && !Application::quitRequested() && !stopping();) {
        // Read before the frame, because the frame itself can end or start a load; what counts is
        // how it began.
        const bool held = SceneManager::gameHeld();
        Engine::instance().frame(dt);
        if (hooks_.afterFrame) hooks_.afterFrame();
        if (!held) ++i;
    }
    // Cut short or not, the result is true. run looks for a quit or a stop after each command.
    return true;
}

// A finger down on the widget's centre for one frame, up on the next.
bool ScriptRunner::tapWidget(GameObject& w) {
    UiSystem& ui = UiSystem::instance();
    // Taken before any frame runs. The press may remove the widget, so nothing after the first
    // step touches w.
    const Vector2 at = w.GetComponent<RectTransform>()->screenCenter();
    GameObject* top = ui.raycast(at);
    // A child on top, such as a button's label, still belongs to the widget. Anything else only
    // brings a warning, and the tap goes ahead as a real finger's would.
    if (top && top != &w && !top->transform().IsChildOf(w.transform()))
        Debug::LogWarning("tap {}: '{}' lies above it and takes the tap", w.name(), top->name());
    // Taps use finger 0 and presses count from 1, so a tap does not disturb a widget that is being
    // held.
    ui.pointerDown(0, at);
    step(frameTime);
    ui.pointerUp(0, at);
    return step(frameTime);
}

bool ScriptRunner::execute(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    auto fail = [&](const std::string& what) {
        err_ << "line " << c.line << ": " << what << "\n";
        return false;
    };
    switch (c.kind) {
        case K::Wait: return step(c.number);
        case K::Tap: {
            UiSystem& ui = UiSystem::instance();
            // Brings the layout up to date first, since the centre is read from it before the next
            // frame runs.
            ui.updateLayout();
            GameObject* w = findWidget(c.name);
            if (!w) {
                // Not a widget: an object in the world, tapped through the input as a finger.
                Vector2 onScreen;
                if (!findObjectOnScreen(c.name, onScreen))
                    return fail("no active widget or visible object named '" + c.name + "'");
                // Goes in through the input and not the UI system, which deals in widgets; three
                // frames then run for the game to act on it.
                ScriptedInput::tap(onScreen);
                return step(3.0 * frameTime);
            }
            return tapWidget(*w);
        }
        case K::Dismiss: {
            // The same two frames whether or not it shows, so the rest of the script keeps
            // its timing.
            UiSystem& ui = UiSystem::instance();
            ui.updateLayout();
            GameObject* w = findWidget(c.name);
            if (!w) {
                Debug::Log("script line {}: '{}' is not showing; going on", c.line, c.name);
                return step(2.0 * frameTime);
            }
            return tapWidget(*w);
        }
        case K::Press: {
            // A finger that stays on the widget through the commands after it (a button
            // that acts while held), each press its own finger.
            UiSystem& ui = UiSystem::instance();
            ui.updateLayout();
            GameObject* w = findWidget(c.name);
            if (!w) return fail("no active widget named '" + c.name + "'");
            // Refused before any finger goes down, because release finds its finger by name and
            // needs one entry for each name.
            for (const auto& p : pressed_)
                if (p.first == c.name) return fail("'" + c.name + "' is pressed already");
            const int finger = 1 + static_cast<int>(pressed_.size());
            pressed_.emplace_back(c.name, finger);
            ui.pointerDown(finger, w->GetComponent<RectTransform>()->screenCenter());
            return step(frameTime);
        }
        case K::Release: {
            auto it = std::find_if(pressed_.begin(), pressed_.end(), [&](const auto& p) { return p.first == c.name; });
            if (it == pressed_.end()) return fail("'" + c.name + "' was not pressed");
            UiSystem& ui = UiSystem::instance();
            GameObject* w = findWidget(c.name);
            // A widget that has gone or been hidden since the press has no centre. The finger is
            // then lifted at (-1, -1), outside the screen, so that it still comes up.
            const Vector2 at = w ? w->GetComponent<RectTransform>()->screenCenter() : Vector2{-1.f, -1.f};
            ui.pointerUp(it->second, at);
            // Erased only after the finger number has been read from it, as erase makes the
            // iterator invalid.
            pressed_.erase(it);
            return step(frameTime);
        }
        case K::Hold: {
            if (hooks_.input)
                hooks_.input->holdKey(c.name, static_cast<float>(c.number));
            else
                Debug::Log("script: would hold '{}' for {} s (no input connected)", c.name, c.number);
            // holdKey only starts the hold; these frames let it run out. They pass without an
            // input too, so the script keeps its timing.
            return step(c.number);
        }
        // Runs no frame of its own, so several axes can be set together and take effect in the
        // frames of the next command.
        case K::Axis:
            if (hooks_.input)
                hooks_.input->setAxis(c.name, static_cast<float>(c.number));
            else
                Debug::Log("script: would set axis '{}' to {} (no input connected)", c.name, c.number);
            return true;
        case K::Text: {
            GameObject* w = findWidget(c.name);
            if (!w) return fail("no active widget named '" + c.name + "'");
            Text* t = w->GetComponent<Text>();
            // A button often carries its caption on a child, so the children are searched when the
            // widget has no text itself.
            if (!t) t = w->GetComponentInChildren<Text>();
            if (!t) return fail("'" + c.name + "' shows no text");
            out_ << t->text << "\n";
            // Flushed at once, so a program reading the output sees the value while the script is
            // still playing.
            out_.flush();
            return true;
        }
        case K::Store:
            out_ << hooks_.storeValue(c.name) << "\n";
            out_.flush();
            return true;
        case K::Shot:
            // A missing hook fails the command, unlike hold and axis, which only log when no input
            // is connected.
            if (!hooks_.capture) return fail("screen capture is not connected");
            if (!hooks_.capture(c.name)) return fail("cannot capture to '" + c.name + "'");
            return step(frameTime);  // the capture happens at the end of the coming frame
        // run stops at a quit before it gets here; the case keeps the switch complete.
        case K::Quit: return true;
    }
    return true;
}

}  // namespace lj::app
