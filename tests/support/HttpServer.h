#pragma once
// A small HTTP server on 127.0.0.1 for the web loader's tests: one thread, one connection
// at a time, answers chosen per path by the test.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lj::test {

class HttpServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        int delayMs = 0;          // wait before answering
        bool endless = false;     // a body that never ends (no length given)
        long long claimedLength = -1;  // Content-Length to announce; -1: the body's own
    };
    using Handler = std::function<Response(const std::string& path)>;

    explicit HttpServer(Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // "http://127.0.0.1:PORT" followed by `path`.
    std::string url(const std::string& path) const;
    int requests() const { return requests_.load(); }

private:
    void run();
    void serve(int fd);
    Handler handler_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// Reads a file whole (a fixture picture to serve).
std::string readBytes(const std::string& path);

}  // namespace lj::test
