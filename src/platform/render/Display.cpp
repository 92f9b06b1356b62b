/*
 * Owns the window, GL context, gamepads and accelerometer through SDL, and turns SDL events into
 * input calls and into quit, pause and resume flags. The state lives in one static object behind
 * D(), so a process has one display. After open, a frame takes its input from pumpEvents and ends
 * with present, which swaps, waits if needed and returns the frame time; close frees the GL users
 * before the context. Sizes pass from SDL to Screen and UiSystem through updateSize, and pointer
 * positions are scaled by them to pixels from the lower-left corner. Headless mode has no window
 * and no events, only a size and frame pacing.
 */
#include "platform/render/Display.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Gl.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/GlUiRenderer.h"
#include "platform/ui/UiSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace lj {

namespace {

struct DisplayState {
    bool open = false;
    bool headless = false;
    bool vsync = true;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_Sensor* accel = nullptr;
    std::map<SDL_JoystickID, std::pair<SDL_GameController*, int>> pads;  // instance → (controller, pad number)
    std::chrono::steady_clock::time_point last{};
    bool paused = false;
    // A window that had the focus and lost it pauses the game as going to the background
    // does; a window that never had it (hidden, offscreen captures) does not.
    bool focused = false;
    // Marks a pause caused by lost focus, so that regaining focus does not end one that came from
    // minimising or going to the background.
    bool pausedByFocus = false;
    std::unique_ptr<GlUiRenderer> ui;  // draws the widgets after the cameras, while the context lives
};

// Built at the first call, so it is ready even for code that runs during static initialisation.
DisplayState& D() {
    static DisplayState d;
    return d;
}

void updateSize() {
    DisplayState& d = D();
    if (!d.window) return;
    int w = 0, h = 0;
    // Asks for drawable pixels, not window points: on a double density screen an 800x600 window
    // gives 1600x1200.
    SDL_GL_GetDrawableSize(d.window, &w, &h);
    Screen::setSize(w, h);
    UiSystem::instance().setScreenSize(Screen::width(), Screen::height());
    Screen::setFullScreenFlag((SDL_GetWindowFlags(d.window) & SDL_WINDOW_FULLSCREEN) != 0);
}

// Window points to drawable pixels, lower-left origin.
Vector2 toScreen(int x, int y) {
    DisplayState& d = D();
    int ww = 1, wh = 1;
    if (d.window) SDL_GetWindowSize(d.window, &ww, &wh);
    float sx = static_cast<float>(Screen::width()) / static_cast<float>(std::max(ww, 1));
    float sy = static_cast<float>(Screen::height()) / static_cast<float>(std::max(wh, 1));
    // With an 800x600 window over 1600x1200 pixels, the point (100, 50) becomes (200, 1100). The
    // divisor is kept at 1 or more, so an empty window does not divide by zero.
    return {static_cast<float>(x) * sx, static_cast<float>(Screen::height()) - static_cast<float>(y) * sy};
}

// Input names are SDL's in lower case, such as "left shift". The cast to unsigned char matters
// because tolower is undefined for negative values, which the bytes of non-English key names can
// have.
std::string keyName(SDL_Keycode k) {
    std::string n = SDL_GetKeyName(k);
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

// Maps SDL's buttons to the numbers InputSystem receives. Buttons outside the table give -1, which
// pumpEvents drops.
int padButton(Uint8 b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return 0;
    case SDL_CONTROLLER_BUTTON_B: return 1;
    case SDL_CONTROLLER_BUTTON_X: return 2;
    case SDL_CONTROLLER_BUTTON_Y: return 3;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
    case SDL_CONTROLLER_BUTTON_BACK: return 6;
    case SDL_CONTROLLER_BUTTON_START: return 7;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 8;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 9;
    case SDL_CONTROLLER_BUTTON_GUIDE: return 10;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return 11;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 12;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 13;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 14;
    default: return -1;
    }
}

// The lowest free number from 1 up: with pads 1 and 3 connected the next gets 2, so a pad that is
// plugged in again can get its old number back.
int freePadNumber() {
    for (int n = 1;; ++n) {
        bool used = false;
        for (auto& [id, p] : D().pads)
            if (p.second == n) used = true;
        if (!used) return n;
    }
}

void openPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Debug::LogWarning("Gamepad {} cannot be opened: {}", deviceIndex, SDL_GetError());
        return;
    }
    // The device index shifts as devices come and go, while later events name the pad by its
    // instance id, so the map is keyed by the id.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (D().pads.count(id)) {
        // Opening a pad that is already open only raises SDL's reference count; this close gives
        // that reference back and the pad stays usable.
        SDL_GameControllerClose(c);
        return;
    }
    int n = freePadNumber();
    D().pads[id] = {c, n};
    Debug::Log("Gamepad {} connected: {}", n, SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
}

}  // namespace

bool Display::open(const DisplayOptions& o) {
    DisplayState& d = D();
    // Opening again replaces the old display. A failed open returns false and leaves the display
    // closed.
    if (d.open) close();
    d.headless = o.headless;
    d.vsync = o.vsync;
    InputSystem::instance();
    RenderSystem::instance();
    if (o.headless) {
        Screen::setSize(o.width, o.height);
        UiSystem::instance().setScreenSize(Screen::width(), Screen::height());
        // Headless stops here: SDL is not started, and hasGl answers false.
        gl::setAvailable(false);
        d.open = true;
        d.last = std::chrono::steady_clock::now();
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Debug::LogError("The display cannot start: {}", SDL_GetError());
        return false;
    }
    // Pads and the accelerometer are extras: the game runs without them.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Debug::LogWarning("No gamepad support: {}", SDL_GetError());
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                d.accel = SDL_SensorOpen(i);
                break;
            }
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set first. They ask for OpenGL 3.3 core, or ES 3.0 with gles.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, o.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, o.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // High DPI lets the drawable have more pixels than the window has points, which is why
    // updateSize and toScreen treat the two separately.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    d.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(o.width, 1),
                                std::max(o.height, 1), flags);
    if (!d.window) {
        Debug::LogError("The window cannot be created: {}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    d.context = SDL_GL_CreateContext(d.window);
    if (!d.context) {
        Debug::LogError("No {} context: {}", o.gles ? "OpenGL ES 3.0" : "OpenGL 3.3", SDL_GetError());
        SDL_DestroyWindow(d.window);
        d.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // The swap interval applies to the current context, so this comes before setVsync.
    SDL_GL_MakeCurrent(d.window, d.context);
    setVsync(o.vsync);
    gl::setEs(o.gles);
    gl::setAvailable(true);
    updateSize();
    d.ui = std::make_unique<GlUiRenderer>();
    // UiSystem gets a plain pointer while d.ui keeps ownership, so close clears the pointer before
    // it destroys the renderer.
    UiSystem::instance().setRenderer(d.ui.get());
    d.open = true;
    // Reset at the end, so the first present does not count the startup time as a frame.
    d.last = std::chrono::steady_clock::now();
    Debug::Log("Display {}x{}: {} ({})", Screen::width(), Screen::height(),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)), reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

// Does nothing when already closed. The order matters: the UI renderer and the render system's GL
// objects go while the context exists, then the devices, the context and its window, and SDL's
// subsystems last.
void Display::close() {
    DisplayState& d = D();
    if (!d.open) return;
    if (d.ui) {
        UiSystem::instance().setRenderer(nullptr);
        d.ui.reset();
    }
    if (gl::available()) RenderSystem::instance().releaseGl();
    gl::setAvailable(false);
    for (auto& [id, p] : d.pads) SDL_GameControllerClose(p.first);
    d.pads.clear();
    if (d.accel) SDL_SensorClose(d.accel);
    d.accel = nullptr;
    if (d.context) SDL_GL_DeleteContext(d.context);
    if (d.window) SDL_DestroyWindow(d.window);
    d.context = nullptr;
    d.window = nullptr;
    // SDL counts the starts of each subsystem. Headless mode started none, so quitting here would
    // take away a start made elsewhere.
    if (!d.headless) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR | SDL_INIT_EVENTS);
    d.open = false;
}

bool Display::isOpen() { return D().open; }
bool Display::headless() { return D().headless; }
bool Display::hasGl() { return gl::available(); }

bool Display::SetClipboardText(const std::string& text) {
    // Asks SDL instead of the display state, so the clipboard works whenever video is running,
    // whoever started it.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        Debug::LogWarning("Clipboard: no window system to hold the text");
        return false;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Debug::LogWarning("Clipboard: {}", SDL_GetError());
        return false;
    }
    return true;
}

std::string Display::GetClipboardText() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        Debug::LogWarning("Clipboard: no window system to read from");
        return {};
    }
    char* t = SDL_GetClipboardText();
    std::string out = t ? t : "";
    // SDL allocates the text, so it is copied and then freed with SDL_free. A clipboard without
    // text gives an empty string and a warning.
    SDL_free(t);
    if (out.empty()) Debug::LogWarning("Clipboard: no text on it");
    return out;
}

// Drains the whole queue, so one call can report both a pause and a resume. SDL expects events to
// be polled on the thread that started video.
DisplayEvents Display::pumpEvents() {
    DisplayEvents out;
    DisplayState& d = D();
    if (!d.open || d.headless) return out;
    InputSystem& in = InputSystem::instance();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: out.quit = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: updateSize(); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // Keys let go while another window has the focus send no release here, so without
                // this they would stay held.
                in.releaseAll();
                if (d.focused && !d.paused) {
                    d.paused = true;
                    d.pausedByFocus = true;
                    out.paused = true;
                }
                d.focused = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                d.focused = true;
                if (d.paused && d.pausedByFocus) {
                    d.paused = false;
                    out.resumed = true;
                }
                d.pausedByFocus = false;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                // Minimising often takes the focus as well. Whichever event comes first sets
                // paused, and the other reports nothing more.
                if (!d.paused) {
                    d.paused = true;
                    out.paused = true;
                    in.releaseAll();
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
                if (d.paused) {
                    d.paused = false;
                    out.resumed = true;
                }
                break;
            default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (!d.paused) {
                d.paused = true;
                out.paused = true;
            }
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (d.paused) {
                d.paused = false;
                out.resumed = true;
            }
            break;
        case SDL_KEYDOWN:
            // Holding a key makes the system repeat the press; only the first one reaches the
            // game.
            if (e.key.repeat) break;
            // F11 and Alt+Enter switch full screen and are not passed on as presses, though their
            // release still goes to keyUp.
            if (e.key.keysym.sym == SDLK_F11 ||
                (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
                toggleFullscreen();
                break;
            }
            in.keyDown(keyName(e.key.keysym.sym));
            break;
        case SDL_KEYUP: in.keyUp(keyName(e.key.keysym.sym)); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // fingers arrive as touches
            // Left, right and middle become 0, 1 and 2; other buttons are dropped.
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b >= 0) in.mouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, toScreen(e.button.x, e.button.y));
            break;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // With natural scrolling SDL reports the value reversed; negating it gives the same
            // sign for the same wheel movement on either setting.
            in.mouseWheel(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            in.mouseMove(toScreen(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Fingers come as fractions from the top-left corner: y = 0.25 on a screen 1200 pixels
            // high becomes 900 from the bottom.
            Vector2 p(e.tfinger.x * static_cast<float>(Screen::width()), (1.f - e.tfinger.y) * static_cast<float>(Screen::height()));
            long long dev = static_cast<long long>(e.tfinger.touchId), f = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) in.touchDown(dev, f, p);
            else if (e.type == SDL_FINGERMOTION) in.touchMove(dev, f, p);
            else in.touchUp(dev, f, p);
            break;
        }
        // Here which is a device index, but in the removal and input events it is an instance id.
        // Pads already plugged in at startup are announced this way too.
        case SDL_CONTROLLERDEVICEADDED: openPad(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = d.pads.find(e.cdevice.which);
            if (it != d.pads.end()) {
                // The pad number is read from the entry, so input is told before the entry is
                // erased and the number becomes free again.
                in.padRemoved(it->second.second);
                SDL_GameControllerClose(it->second.first);
                d.pads.erase(it);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = d.pads.find(e.cbutton.which);
            int b = padButton(e.cbutton.button);
            if (it != d.pads.end() && b >= 0) in.padButton(it->second.second, b, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = d.pads.find(e.caxis.which);
            if (it == d.pads.end()) break;
            // Sticks give about -1 to 1 and triggers 0 to 1; the lowest raw value, -32768, lands
            // slightly below -1.
            float v = static_cast<float>(e.caxis.value) / 32767.f;
            int axis = -1;
            switch (e.caxis.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX: axis = 0; break;
            case SDL_CONTROLLER_AXIS_LEFTY: axis = 1; v = -v; break;  // up positive
            case SDL_CONTROLLER_AXIS_RIGHTX: axis = 2; break;
            case SDL_CONTROLLER_AXIS_RIGHTY: axis = 3; v = -v; break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT: axis = 4; break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: axis = 5; break;
            default: break;
            }
            if (axis >= 0) in.padAxis(it->second.second, axis, v);
            break;
        }
        default: break;
        }
    }
    // Read once per call instead of through events. A failed read keeps the acceleration set
    // before.
    if (d.accel) {
        float a[3] = {0, 0, 0};
        if (SDL_SensorGetData(d.accel, a, 3) == 0) {
            // SDL reports m/s² of the reaction to gravity; the game wants gravity in g.
            in.setAcceleration(Vector3(-a[0], -a[1], -a[2]) / SDL_STANDARD_GRAVITY);
        }
    }
    return out;
}

// Returns the seconds since the previous present, measured after the swap and the wait, so both
// count as part of the frame.
float Display::present() {
    DisplayState& d = D();
    using namespace std::chrono;
    if (d.window && d.context) SDL_GL_SwapWindow(d.window);
    int fps = Application::targetFrameRate();
    // With vsync the swap already waits for the screen, and a second wait could miss the next
    // refresh.
    bool paced = d.vsync && !d.headless;
    if (fps > 0 && !paced) {
        // The target counts from the last present: at 60 frames per second a frame that took 10 ms
        // sleeps about 6.7 ms, and one that took 20 ms does not sleep.
        auto next = d.last + duration_cast<steady_clock::duration>(duration<double>(1.0 / fps));
        std::this_thread::sleep_until(next);
    }
    auto now = steady_clock::now();
    float dt = duration<float>(now - d.last).count();
    d.last = now;
    return dt;
}

void Display::setFullscreen(bool on) {
    DisplayState& d = D();
    if (!d.window) return;
    if (SDL_SetWindowFullscreen(d.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Debug::LogWarning("Full screen cannot be switched: {}", SDL_GetError());
    // The size is read again even after a failed switch, so Screen describes the window as it
    // really is.
    updateSize();
}

void Display::toggleFullscreen() {
    DisplayState& d = D();
    if (!d.window) return;
    // Tests the window's own flag instead of a stored one, so it stays right when the window
    // system changes the mode.
    setFullscreen((SDL_GetWindowFlags(d.window) & SDL_WINDOW_FULLSCREEN) == 0);
}

void Display::setVsync(bool on) {
    DisplayState& d = D();
    d.vsync = on;
    // Without a context the wish is only stored; open calls this again with its own option once
    // the context is current.
    if (!d.context) return;
    // Adaptive vsync first, then plain; a driver without either runs unpaced and present() waits.
    if (on && SDL_GL_SetSwapInterval(-1) != 0 && SDL_GL_SetSwapInterval(1) != 0) d.vsync = false;
    if (!on) SDL_GL_SetSwapInterval(0);
}

void Display::setTitle(const std::string& t) {
    if (D().window) SDL_SetWindowTitle(D().window, t.c_str());
}

}  // namespace lj
