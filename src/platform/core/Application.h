#pragma once
// Application services: the product's identity, the frame-rate target, links.
#include <functional>
#include <string>

namespace lj {

class Application {
public:
    static const std::string& productName();
    static const std::string& companyName();
    static const std::string& version();
    static const std::string& identifier();

    // Frames per second the loop aims for; -1 for as fast as the display allows.
    static int targetFrameRate() { return targetFrameRate_; }
    static void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Opens an address outside the game. The desktop opens it in the system browser;
    // tests install a handler that records it.
    static void OpenURL(const std::string& url);
    static void setUrlHandler(std::function<void(const std::string&)> h);

    static void Quit();
    static bool quitRequested() { return quit_; }
    static void clearQuit() { quit_ = false; }

private:
    static inline int targetFrameRate_ = -1;
    static inline bool quit_ = false;
};

}  // namespace lj
