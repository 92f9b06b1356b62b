/*
 * Passes an address through scheme check, window-system check and process launch in that order;
 * the first to stop it decides the result, and a detached thread waits for the started child.
 */
#include "platform/services/WebBrowser.h"

#include "platform/core/Log.h"
#include "platform/media/WebLoader.h"
#include "platform/render/Display.h"

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace lj::WebBrowser {

bool Open(const std::string& url) {
    const WebLoader::Scheme s = WebLoader::SchemeOf(url);
    if (s != WebLoader::Scheme::Http && s != WebLoader::Scheme::Https) {
        Debug::LogWarning("Browser: '{}' is not a web address; not opened", url);
        return false;
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // The null test on driver comes first because a std::string cannot be built from a null
    // pointer.
    if (Display::headless() || !Display::isOpen() || (driver && std::string(driver) == "offscreen")) {
        Debug::Log("Browser: {} (no window system: not opened)", url);
        return true;
    }
    pid_t pid = 0;
    char prog[] = "xdg-open";
    // argv needs writable char pointers, so the const url is copied.
    std::string arg = url;
    char* argv[] = {prog, arg.data(), nullptr};
    // Zero means the child started; its exit status is never read, so true does not prove a page
    // appeared.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Debug::LogWarning("Browser: xdg-open could not be started");
        return false;
    }
    Debug::Log("Browser: opened {}", url);
    // Reaped off the main thread; xdg-open returns soon after handing over.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

}  // namespace lj::WebBrowser
