/*
 * Passes a link from a second launch to the running game over a Unix domain socket. Listen probes
 * for a live game, claims the socket path and starts a thread in Serve, which handles one
 * connection at a time; HandOver is the client side and needs no object. A link travels with a
 * newline at its end, and the reply is a single '+'. Both descriptors are set before the thread
 * starts and closed after Stop has joined it.
 */
#include "platform/SingleInstance.h"

#include <fmt/format.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/Debug.h"
#include "engine/DeepLink.h"

namespace platform {

namespace {

// Limits each wait for input, not a whole message; HandOver waits twice this for its answer.
constexpr int kReadTimeoutMs = 1000;

bool Address(const std::string& dataFolder, sockaddr_un& out, std::string& path) {
    path = dataFolder + "/" + SingleInstance::kSocketName;
    std::memset(&out, 0, sizeof out);
    out.sun_family = AF_UNIX;
    // Equal length is refused too, because the terminating zero needs a byte: with Linux's
    // 108-byte sun_path the longest path is 107 characters.
    if (path.size() >= sizeof out.sun_path) return false;
    std::memcpy(out.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int Connect(const sockaddr_un& addr) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // close may overwrite errno, so connect's error is kept for the caller.
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer
        // into an error return instead of a SIGPIPE that would end the process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// One link, ended by a newline or the end of the stream; false when too long, late, not ended or
// the game stops meanwhile (`wake` becomes readable).
bool ReadLink(int fd, int wake, std::string& out) {
    char buf[512];
    while (out.size() <= engine::DeepLink::kMaxLength) {
        pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(p, 2, kReadTimeoutMs) <= 0 || p[1].revents != 0) return false;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0) return false;
        if (n == 0) return !out.empty();
        out.append(buf, static_cast<size_t>(n));
        // A link may arrive in several chunks, so the whole buffer is searched; bytes after the
        // newline are dropped.
        if (size_t nl = out.find('\n'); nl != std::string::npos) {
            out.resize(nl);
            return true;
        }
    }
    return false;
}

}  // namespace

bool SingleInstance::HandOver(const std::string& dataFolder, const std::string& link) {
    sockaddr_un addr;
    std::string path;
    if (!Address(dataFolder, addr, path)) return false;
    int fd = Connect(addr);
    if (fd < 0) return false;
    bool ok = SendAll(fd, link + "\n");
    // The running game answers once it has read the link, so the launch knows it was taken.
    char answer = 0;
    pollfd p{fd, POLLIN, 0};
    ok = ok && ::poll(&p, 1, kReadTimeoutMs * 2) > 0 && ::recv(fd, &answer, 1, 0) == 1 && answer == '+';
    ::close(fd);
    return ok;
}

SingleInstance::~SingleInstance() {
    // Destroying a std::thread that is still joinable terminates the process, so it is joined
    // first.
    Stop();
}

bool SingleInstance::Listen(const std::string& dataFolder) {
    if (fd_ >= 0) return true;
    sockaddr_un addr;
    if (!Address(dataFolder, addr, path_)) {
        engine::Debug::LogWarning("SingleInstance: the data folder's path is too long for a local socket");
        return false;
    }
    // The probe sends nothing: the other game's ReadLink sees the stream end with no data and
    // drops it.
    if (int other = Connect(addr); other >= 0) {
        ::close(other);
        engine::Debug::LogWarning("SingleInstance: another game already runs on this data folder");
        return false;
    }
    // Nobody answers: a file left behind by a game that ended (or none at all).
    struct stat st;
    // Only a socket is removed. Any other file at this path stays, and bind then fails.
    if (::lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path_.c_str());
    // Non-blocking, so accept4 cannot hang when a client leaves between poll and accept.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // The umask belongs to the whole process, so it is changed just around bind, which creates the
    // socket file.
    mode_t old = ::umask(077);  // the socket is the user's alone
    int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0 || ::listen(fd, 4) != 0) {
        engine::Debug::LogWarning(
            fmt::format("SingleInstance: cannot listen on {}: {}", path_, std::strerror(errno)));
        ::close(fd);
        return false;
    }
    // Stop wakes the listening thread through this at once, so the game's exit never waits on it.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        engine::Debug::LogWarning(
            fmt::format("SingleInstance: cannot listen on {}: {}", path_, std::strerror(errno)));
        ::close(fd);
        return false;
    }
    fd_ = fd;
    stop_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void SingleInstance::Stop() {
    if (fd_ < 0) return;
    // Set before the wake-up, so the woken thread finds it. Nobody reads the eventfd, so it stays
    // readable and ends both a running ReadLink and the poll in Serve.
    stop_ = true;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
    // Joined before the descriptors close, since the thread still polls them.
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
    ::close(wake_);
    ::unlink(path_.c_str());
    fd_ = -1;
    wake_ = -1;
}

void SingleInstance::Serve() {
    while (!stop_) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(p, 2, -1) <= 0 || p[1].revents != 0) continue;
        int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
            engine::Debug::LogWarning("SingleInstance: refused a hand-over from another user");
            ::close(c);
            continue;
        }
        std::string link;
        if (ReadLink(c, wake_, link)) {
            SendAll(c, "+");
            engine::DeepLink::Deliver(std::move(link));  // checked there, raised on the main thread
        } else {
            engine::Debug::LogWarning("SingleInstance: dropped a hand-over that was too long or incomplete");
        }
        ::close(c);
    }
}

}  // namespace platform
