#pragma once
// The desktop window and its GL context (SDL2 and libepoxy), the event pump that feeds
// input, and presenting frames. A headless display opens nothing: no SDL video, no GPU.
//
// The app's loop:
//   lj::Display::open(options);
//   while (true) {
//       auto ev = lj::Display::pumpEvents();
//       if (ev.quit || lj::Application::quitRequested()) break;
//       if (ev.paused) lj::Engine::instance().applicationPause(true);
//       if (ev.resumed) lj::Engine::instance().applicationPause(false);
//       lj::Engine::instance().frame(dt);
//       dt = lj::Display::present();
//   }
//   lj::Display::close();
#include <string>

namespace lj {

struct DisplayOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool headless = false;  // no window, no GPU: rendering only culls
    bool hidden = false;    // a window that is never shown (tests, offscreen captures)
    bool gles = false;      // an OpenGL ES 3.0 context, as phones have (the shaders' version line changes)
    std::string title = "Lintas Jawa";
};

struct DisplayEvents {
    bool quit = false;     // the window was closed
    bool paused = false;   // the game went to the background this pump
    bool resumed = false;  // and came back
};

class Display {
public:
    // Opens the window and GL context (OpenGL 3.3 core), or only sets the screen size when
    // headless. False, with a log line, when the window or context cannot be made.
    static bool open(const DisplayOptions& options);
    static void close();
    static bool isOpen();
    static bool headless();
    static bool hasGl();
    // Puts text on the system clipboard; false (with the reason logged) without a window system.
    static bool SetClipboardText(const std::string& text);
    // The clipboard's text; empty (with the reason logged) without a window system or text.
    static std::string GetClipboardText();

    // Reads the window's events and hands them to the input system. F11 and Alt+Enter
    // switch full screen.
    static DisplayEvents pumpEvents();
    // Shows the frame, then waits as Application::targetFrameRate() asks when vsync does not
    // already pace the loop. Returns the seconds since the previous present.
    static float present();

    static void setFullscreen(bool on);
    static void toggleFullscreen();
    static void setVsync(bool on);
    static void setTitle(const std::string& title);
};

}  // namespace lj
