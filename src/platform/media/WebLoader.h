#pragma once
// The loader for addresses a player pastes or a web page reports: a picture fetched from
// an http or https address (libcurl), or read from a "file://" address through the local
// loader. Every other scheme is refused before anything is opened. Downloads are bounded:
// a time limit, a size limit (the body as it arrives, not only what the server claims),
// a few redirects, and redirects may lead only to http or https.
//
// Fetching runs on a thread of its own so the frame goes on; the picture is decoded there
// too, and only the finished texture is handed to the main thread.
#include "platform/render/Texture.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lj {

struct WebLimits {
    long timeoutMs = 20000;
    long connectTimeoutMs = 8000;
    std::uint64_t maxBytes = 32ull << 20;
    long maxRedirects = 5;
};

class WebLoader {
public:
    enum class Scheme { Http, Https, File, Refused };
    // The scheme of an address, case-insensitive; anything but the three is Refused.
    static Scheme SchemeOf(std::string_view url);

    struct Result {
        std::shared_ptr<Texture2D> texture;
        std::string error;  // empty on success
        bool ok() const { return error.empty() && texture; }
    };

    // One load in flight. `done()` turns true once, from the loader's thread; `result()`
    // may be read after that.
    class Request {
    public:
        bool done() const { return done_.load(std::memory_order_acquire); }
        const Result& result() const { return result_; }
        const std::string& url() const { return url_; }

    private:
        friend class WebLoader;
        std::string url_;
        Result result_;
        std::atomic<bool> done_{false};
    };

    // Starts loading `url` as a picture. A refused address or a "file://" one is finished
    // at once (on this thread); a web address is fetched on a thread of its own.
    static std::shared_ptr<Request> Start(std::string url, const WebLimits& limits = {});
    // The same, waited for (tests, tools).
    static Result LoadTexture(const std::string& url, const WebLimits& limits = {});

    // The body of a web address, bounded as above; the reason in `why` when it fails.
    static bool Fetch(const std::string& url, const WebLimits& limits, std::string& body, std::string& why);
};

}  // namespace lj
