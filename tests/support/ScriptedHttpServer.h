#pragma once
// A loopback HTTP server for tests of the web client and fetches, answering as a test scripts it:
// requests as sent, replies byte for byte, connections kept, closed or left silent. One connection at
// a time on 127.0.0.1, on its own thread; every poll is short so it stops at once.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/FreePort.h"

namespace testsupport {

inline std::string Lowered(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One request as the server read it.
struct Seen {
    std::string method, target, head, body;
    int connection = 0;  // which accepted connection, from 1
    std::string Header(const std::string& name) const {
        std::string lower = Lowered(head), key = "\r\n" + Lowered(name) + ":";
        size_t at = lower.find(key);
        if (at == std::string::npos) return {};
        size_t from = head.find_first_not_of(' ', at + key.size());
        return head.substr(from, head.find("\r\n", from) - from);
    }
};

// What the server does with a request: send `bytes`, then keep the connection for the next request,
// close it, or go silent until the client gives up.
struct Reply {
    std::string bytes;
    enum Then { Keep, Close, Silent } then = Keep;
};

inline std::string Ok(const std::string& body, const std::string& headers = {}) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + headers + "\r\n" +
           body;
}

class ScriptedServer {
public:
    using Script = std::function<Reply(const Seen&)>;
    explicit ScriptedServer(Script script) : script_(std::move(script)) {
        fd_ = tallowen::test::ListenOnLoopback(&port_);
        thread_ = std::thread([this] { Serve(); });
    }
    // On a port given, as a server that takes the place of one that has gone.
    ScriptedServer(Script script, uint16_t port) : script_(std::move(script)), port_(port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        thread_ = std::thread([this] { Serve(); });
    }
    bool listening() const { return fd_ >= 0; }
    ~ScriptedServer() {
        stop_ = true;
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return "http://" + host + ":" + std::to_string(port_) + path;
    }
    int port() const { return port_; }
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    int connections() const { return connections_; }
    int closedByClient() const { return closedByClient_; }

private:
    bool Readable(int fd) {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            int n = ::poll(&p, 1, 20);
            if (n > 0) return true;
            if (n < 0) return false;
        }
        return false;
    }
    // Reads one request (head and Content-Length body) from `c`; false when the client went away.
    bool ReadRequest(int c, std::string& pending, Seen* out) {
        char buf[4096];
        auto more = [&] {
            if (!Readable(c)) return false;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) {
                if (n == 0) ++closedByClient_;
                return false;
            }
            pending.append(buf, static_cast<size_t>(n));
            return true;
        };
        size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos)
            if (!more()) return false;
        out->head = pending.substr(0, end + 2);
        pending.erase(0, end + 4);
        size_t sp = out->head.find(' ');
        out->method = out->head.substr(0, sp);
        out->target = out->head.substr(sp + 1, out->head.find(' ', sp + 1) - sp - 1);
        std::string length = out->Header("Content-Length");
        size_t want = length.empty() ? 0 : std::stoul(length);
        while (pending.size() < want)
            if (!more()) return false;
        out->body = pending.substr(0, want);
        pending.erase(0, want);
        return true;
    }
    void Serve() {
        while (!stop_ && fd_ >= 0) {
            if (!Readable(fd_)) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            int number = ++connections_;
            std::string pending;
            Seen s;
            while (ReadRequest(c, pending, &s)) {
                s.connection = number;
                {
                    std::lock_guard lock(mutex_);
                    seen_.push_back(s);
                }
                Reply r = script_(s);
                for (size_t sent = 0; sent < r.bytes.size();) {
                    ssize_t n = ::send(c, r.bytes.data() + sent, r.bytes.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += static_cast<size_t>(n);
                }
                if (r.then == Reply::Close) break;
                if (r.then == Reply::Silent) {
                    char sink[256];
                    ssize_t n = 0;
                    while (Readable(c) && (n = ::recv(c, sink, sizeof sink, 0)) > 0) {
                    }
                    if (n == 0) ++closedByClient_;
                    break;
                }
                s = Seen{};
            }
            ::close(c);
        }
    }

    Script script_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> closedByClient_{0};
    std::mutex mutex_;
    std::vector<Seen> seen_;
    std::thread thread_;
};

}  // namespace testsupport
