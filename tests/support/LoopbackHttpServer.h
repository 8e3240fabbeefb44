#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests of web fetches: each path answers with the status,
// headers and body a test registers. One connection at a time, on its own thread; the connection is
// closed after each answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "FreePort.h"

namespace testsupport {

class LoopbackHttpServer {
public:
    struct Answer {
        int status = 200;
        std::string headers;  // extra header lines, each ending in "\r\n"
        std::string body;
        int delayMs = 0;  // before answering
    };

    LoopbackHttpServer() {
        fd_ = tallowen::test::ListenOnLoopback(&port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

    void Set(const std::string& path, Answer answer) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // An address on which nothing listens: a port that was just freed.
    static std::string ClosedPortUrl() {
        return "http://127.0.0.1:" + std::to_string(tallowen::test::FreeLoopbackPort()) + "/";
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string request;
            char buf[2048];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 2000) <= 0) break;
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            std::string path;
            size_t sp = request.find(' ');
            if (sp != std::string::npos) path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
            Answer answer{404, "", "not here"};
            {
                std::lock_guard lock(mutex_);
                if (auto it = answers_.find(path); it != answers_.end()) answer = it->second;
            }
            if (answer.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
            std::string out = "HTTP/1.1 " + std::to_string(answer.status) +
                              " X\r\nContent-Length: " + std::to_string(answer.body.size()) +
                              "\r\nConnection: close\r\n" + answer.headers + "\r\n" + answer.body;
            size_t sent = 0;
            while (sent < out.size()) {
                ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            ::close(c);
        }
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::thread thread_;
};

}  // namespace testsupport
