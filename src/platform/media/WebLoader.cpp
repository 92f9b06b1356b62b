/*
 * Turns an address into a decoded texture, or into a short reason why there is none. The scheme
 * picks the path: a refused address or a local file is finished on the calling thread, while a web
 * address goes to a detached thread that downloads the body into memory and decodes it. Both paths
 * fill the shared request's result first and set its atomic flag last, so a reader must see the
 * flag before touching the result. The blocking load is the same start followed by polling that
 * flag.
 */
#include "platform/media/WebLoader.h"

#include "platform/core/Log.h"
#include "platform/media/MediaLoader.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <span>
#include <thread>

namespace lj {
namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char above 127 can be.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The once flag makes concurrent first callers wait until the global setup has finished, so no
// handle is created before it.
void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    std::string* body;
    std::uint64_t limit;
    bool tooLarge = false;
};

// The size is tested before appending, so the body never passes the limit; reaching it exactly is
// allowed. With a limit of 1024 and 1000 bytes held, a block of 100 would make 1100, so nothing is
// added and the transfer ends.
size_t write(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (s->body->size() + n > s->limit) {
        s->tooLarge = true;
        return 0;  // curl stops with a write error
    }
    s->body->append(data, n);
    return n;
}

// The worker's half: fetch and decode, no logging (the log belongs to the main thread).
WebLoader::Result fetchPicture(const std::string& url, const WebLimits& limits) {
    WebLoader::Result r;
    std::string body;
    if (!WebLoader::Fetch(url, limits, body, r.error)) return r;
    auto tex = std::make_shared<Texture2D>(2, 2);
    tex->name = url;
    std::string why;
    if (!tex->DecodeImage({reinterpret_cast<const uint8_t*>(body.data()), body.size()}, why)) {
        r.error = why;
        return r;
    }
    r.texture = std::move(tex);
    return r;
}

}  // namespace

WebLoader::Scheme WebLoader::SchemeOf(std::string_view url) {
    const size_t colon = url.find("://");
    if (colon == std::string_view::npos) return Scheme::Refused;
    const std::string s = lower(url.substr(0, colon));
    if (s == "http") return Scheme::Http;
    if (s == "https") return Scheme::Https;
    if (s == "file") return Scheme::File;
    return Scheme::Refused;
}

// The body is appended to, so pass it in empty: bytes already there count against the limit. A
// failed transfer leaves it empty.
bool WebLoader::Fetch(const std::string& url, const WebLimits& limits, std::string& body, std::string& why) {
    const Scheme scheme = SchemeOf(url);
    if (scheme != Scheme::Http && scheme != Scheme::Https) {
        why = "only http and https addresses are fetched";
        return false;
    }
    initCurl();
    CURL* c = curl_easy_init();
    if (!c) {
        why = "the download could not be set up";
        return false;
    }
    Sink sink{&body, limits.maxBytes};
    char err[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Only the web: a redirect to file://, ftp:// or anything else is refused by curl itself.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    // Statuses of 400 and above become errors, so a server's error page is not handed on as a
    // picture.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // on a worker thread: no SIGALRM for name lookups
    curl_easy_setopt(c, CURLOPT_USERAGENT, "LintasJawa/1.0");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    // The status belongs to the handle and must be read before the cleanup frees it.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    if (rc == CURLE_OK) return true;
    body.clear();
    // The flag is needed because an abort from the callback comes back as a plain write error,
    // which would otherwise get curl's generic text.
    if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        why = limits.maxBytes >= (1u << 20) ? "larger than " + std::to_string(limits.maxBytes >> 20) + " MB"
                                            : "larger than " + std::to_string(limits.maxBytes >> 10) + " KB";
    else if (rc == CURLE_OPERATION_TIMEDOUT)
        why = "no answer within " + std::to_string(limits.timeoutMs / 1000) + " s";
    else if (rc == CURLE_TOO_MANY_REDIRECTS)
        why = "more than " + std::to_string(limits.maxRedirects) + " redirects";
    else if (rc == CURLE_UNSUPPORTED_PROTOCOL)
        why = "redirected to an address that is not http or https";
    else if (rc == CURLE_HTTP_RETURNED_ERROR)
        why = "the server answered " + std::to_string(status);
    else
        why = err[0] ? std::string(err) : std::string(curl_easy_strerror(rc));
    return false;
}

std::shared_ptr<WebLoader::Request> WebLoader::Start(std::string url, const WebLimits& limits) {
    auto req = std::make_shared<Request>();
    req->url_ = std::move(url);
    const Scheme scheme = SchemeOf(req->url_);
    // Captures the local pointer by reference, so it may run only inside this call; the thread
    // below takes its own copy and sets the flag itself.
    auto finish = [&req] { req->done_.store(true, std::memory_order_release); };
    if (scheme == Scheme::Refused) {
        req->result_.error = "only http, https and file addresses are opened";
        Debug::LogWarning("Loader: '{}' refused: {}", req->url_, req->result_.error);
        finish();
        return req;
    }
    if (scheme == Scheme::File) {
        // Local pictures go through the local loader and its checks (regular file, size).
        MediaLoader::Result local = MediaLoader::LoadTexture(req->url_);
        req->result_.texture = std::move(local.texture);
        req->result_.error = local.error;
        finish();
        return req;
    }
    // Done here, before the thread exists, so the global setup runs on the caller's thread; the
    // later call in Fetch then does nothing.
    initCurl();
    // The thread holds the request, so a screen that leaves before the answer loses nothing.
    std::thread([req, limits] {
        req->result_ = fetchPicture(req->url_, limits);
        req->done_.store(true, std::memory_order_release);
    }).detach();
    return req;
}

WebLoader::Result WebLoader::LoadTexture(const std::string& url, const WebLimits& limits) {
    auto req = Start(url, limits);
    while (!req->done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Result r = req->result();
    // Start has already logged a refused address, and the worker logs nothing, so a web failure is
    // reported here. Callers of Start must report the error themselves.
    if (!r.ok() && SchemeOf(url) != Scheme::Refused && SchemeOf(url) != Scheme::File)
        Debug::LogWarning("Loader: picture '{}' cannot be loaded: {}", url, r.error);
    return r;
}

}  // namespace lj
