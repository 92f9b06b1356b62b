/*
 * Keeps the product's identity strings for the whole process, passes links to one replaceable
 * handler, and records a wish to quit as a flag that the main loop has to poll.
 */
#include "platform/core/Application.h"

#include "lj/Version.h"
#include "platform/core/Log.h"

namespace lj {
namespace {
// Built on first use, so a handler set during static initialisation finds it ready. While it is
// empty, OpenURL just logs the address.
std::function<void(const std::string&)>& urlHandler() {
    static std::function<void(const std::string&)> h;
    return h;
}
}  // namespace

const std::string& Application::productName() {
    static const std::string s = "Lintas Jawa";
    return s;
}
const std::string& Application::companyName() {
    static const std::string s = "Kalvor STUDIO";
    return s;
}
const std::string& Application::version() {
    static const std::string s = LJ_VERSION;
    return s;
}
const std::string& Application::identifier() {
    static const std::string s = "com.kalvor.lintasjawa";
    return s;
}

void Application::OpenURL(const std::string& url) {
    if (url.empty()) return;
    if (urlHandler())
        urlHandler()(url);
    else
        Debug::Log("OpenURL: {}", url);
}

void Application::setUrlHandler(std::function<void(const std::string&)> h) { urlHandler() = std::move(h); }

void Application::Quit() { quit_ = true; }

}  // namespace lj
