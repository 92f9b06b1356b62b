#pragma once
// The system's web browser, for pages the player looks at outside the game (the livery
// search). Only http and https addresses are handed over, to xdg-open as one argument
// (no shell); without a window system the address is only logged.
#include <string>

namespace lj::WebBrowser {

// True when the address was handed to the browser (or, headless, logged).
bool Open(const std::string& url);

}  // namespace lj::WebBrowser
