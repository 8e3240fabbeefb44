#include "platform/cloud/CloudFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Application.h"

namespace platform::cloud {

std::string DataFile(const std::string& name) {
    return engine::Application::dataFolder() + "/" + name;
}

namespace {
// True when `path` is already an owner-only regular file holding exactly `text`.
bool Holds(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) == 0 &&
                st.st_size == static_cast<off_t>(text.size());
    std::string have(same ? text.size() : 0, '\0');
    size_t done = 0;
    while (same && done < have.size()) {
        ssize_t n = ::read(fd, have.data() + done, have.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return same && done == text.size() && have == text;
}
}  // namespace

bool WritePrivateFile(const std::string& path, const std::string& text, std::string* why) {
    std::string tmp = path + ".new";
    // Owner-only from its first byte, and never through a link left at the side file's name.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    int err = ok ? 0 : errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    ::close(fd);
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        if (why) *why = std::strerror(err ? err : EIO);
    }
    return ok;
}

bool WritePrivateJson(const std::string& path, const nlohmann::json& value, std::string* why) {
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Most starts write back what the file already says (the same configuration, the same
    // session): leave it be. Writing it again means an fsync, which on a busy disk holds the caller
    // (the boot, on the main thread) for tens of milliseconds or more.
    if (Holds(path, text)) return true;
    return WritePrivateFile(path, text, why);
}

std::optional<nlohmann::json> ReadPrivateJson(const std::string& path, std::string* why) {
    if (why) why->clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (why && errno != ENOENT) *why = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (1 << 20)) {
        ::close(fd);
        if (why) *why = "not a small regular file";
        return std::nullopt;
    }
    if (st.st_mode & 077) ::fchmod(fd, 0600);
    std::string text(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(done);
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        if (why) *why = "not valid JSON";
        return std::nullopt;
    }
    return j;
}

}  // namespace platform::cloud
