/*
 * Serves HTTP answers on a loopback port from one background thread. The constructor binds the
 * socket and starts the thread, run() accepts connections in turn, and serve() reads one request,
 * asks the handler for a Response and writes it out. The handler runs on that thread, so data it
 * shares with the test needs synchronising.
 */
#include "support/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lj::test {
namespace {

bool sendAll(int fd, const std::string& s) {
    size_t sent = 0;
    while (sent < s.size()) {
        // MSG_NOSIGNAL turns a client that hung up into an error return instead of a SIGPIPE; send
        // may also take only part of the data, hence the loop.
        const ssize_t n = ::send(fd, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        default: return "Status";
    }
}

}  // namespace

HttpServer::HttpServer(Handler handler) : handler_(std::move(handler)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) throw std::runtime_error("test server: no socket");
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 has the system pick a free port; getsockname below reads back which one, for url().
    a.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 8) != 0)
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

HttpServer::~HttpServer() {
    stop_ = true;
    // Joined before the socket closes, because run() polls that descriptor until it sees stop_.
    if (thread_.joinable()) thread_.join();
    ::close(listen_);
}

std::string HttpServer::url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

void HttpServer::run() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        // The 20 ms timeout lets the loop look at stop_ again when nobody connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        serve(fd);
        ::close(fd);
    }
}

void HttpServer::serve(int fd) {
    std::string request;
    char buf[4096];
    // A request may arrive in pieces, so reading goes on to the blank line that ends the headers,
    // or to 64 KiB.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        request.append(buf, static_cast<size_t>(n));
    }
    ++requests_;
    std::istringstream first(request.substr(0, request.find("\r\n")));
    std::string method, path;
    first >> method >> path;
    const Response r = handler_(path);
    // Sleeps in 10 ms steps so that stopping can cut the wait short; a delay of 25 becomes three
    // steps.
    for (int waited = 0; waited < r.delayMs && !stop_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\nConnection: close\r\n";
    for (const auto& [k, v] : r.headers) head += k + ": " + v + "\r\n";
    // A claimedLength of 20 over a 10-byte body makes the client see a download cut off halfway.
    if (!r.endless)
        head += "Content-Length: " + std::to_string(r.claimedLength >= 0 ? r.claimedLength : static_cast<long long>(r.body.size())) + "\r\n";
    head += "\r\n";
    if (!sendAll(fd, head)) return;
    if (r.endless) {
        const std::string chunk(64 * 1024, 'x');
        while (!stop_ && sendAll(fd, chunk)) {
        }
        return;
    }
    sendAll(fd, r.body);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace lj::test
