/*
 * Answers a dependency check by probing the data folder, obtains and keeps a messaging token, and
 * stores and uploads crash reports. The messaging state sits behind one mutex: a call copies what
 * it needs, a background job does the network work without the lock, then takes it again and
 * checks that the token was not deleted meanwhile. A held token opens the channel, whose messages
 * reach the handlers through the main-thread queue. Crash reports are written as the program dies
 * and sent at a later start, when reporting is switched on and the services are known.
 */
#include "platform/Firebase.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/MainThreadQueue.h"
#include "platform/Background.h"
#include "platform/MessagingChannel.h"
#include "platform/cloud/CloudFiles.h"
#include "platform/cloud/CloudServices.h"
#include "platform/cloud/HttpWorker.h"

namespace platform {
namespace fs = std::filesystem;

// A value outside the enumerators falls through to the last return, so the result is never null.
const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

namespace {
// While forced holds a value it takes the place of the folder probe. Both forced and app are
// touched only under the mutex.
struct CoreState {
    std::mutex mutex;
    std::optional<DependencyStatus> forced;
    std::unique_ptr<FirebaseApp> app;
};
CoreState& Core() {
    static CoreState s;
    return s;
}

// Creates the firebase subfolder and a small file in it. A folder that cannot be made or a file
// that cannot be opened gives UnavailablePermission, whatever the cause; the other failure values
// can only come from a forced status.
DependencyStatus TestDataFolder(const std::string& folder) {
    std::error_code ec;
    fs::path dir = fs::path(folder) / "firebase";
    fs::create_directories(dir, ec);
    if (ec) return DependencyStatus::UnavailablePermission;
    fs::path probe = dir / ".probe";
    {
        // The enclosing block ends the stream's life, so the file is closed before it is removed.
        std::ofstream out(probe, std::ios::trunc);
        if (!(out << "ok")) return DependencyStatus::UnavailablePermission;
    }
    fs::remove(probe, ec);
    return DependencyStatus::Available;
}
}  // namespace

engine::Task<DependencyStatus> FirebaseApp::CheckAndFixDependenciesAsync() {
    engine::TaskSource<DependencyStatus> source;
    std::optional<DependencyStatus> forced;
    {
        std::lock_guard lock(Core().mutex);
        forced = Core().forced;
    }
    std::string folder = engine::Application::dataFolder();
    // The check itself is a quick probe; its answer still comes on a later turn of the frame loop.
    DependencyStatus status = forced ? *forced : TestDataFolder(folder);
    engine::MainThreadQueue::Post([source, status]() mutable { source.SetResult(status); });
    return source.task();
}

// An empty optional brings the real probe back.
void FirebaseApp::ForceDependencyStatus(std::optional<DependencyStatus> status) {
    std::lock_guard lock(Core().mutex);
    Core().forced = status;
}

// The state keeps ownership: callers must not delete the pointer, and it dangles after
// ResetForTests.
FirebaseApp* FirebaseApp::DefaultInstance() {
    std::lock_guard lock(Core().mutex);
    if (!Core().app) Core().app.reset(new FirebaseApp());
    return Core().app.get();
}

bool FirebaseApp::created() {
    std::lock_guard lock(Core().mutex);
    return Core().app != nullptr;
}

void FirebaseApp::ResetForTests() {
    std::lock_guard lock(Core().mutex);
    Core().forced.reset();
    Core().app.reset();
}

// ---- messaging ----

namespace {
// An empty token means that none is held. Apart from the destructor, code reaches these fields
// with the mutex held.
struct MessagingState {
    std::mutex mutex;
    std::vector<std::pair<const void*, Messaging::TokenHandler>> tokenHandlers;
    std::vector<std::pair<const void*, Messaging::MessageHandler>> messageHandlers;
    Messaging::TokenSource source;
    std::function<void(const std::string&)> revoker;
    std::string token;
    // Set by the first CurrentToken call even when the file is missing or unusable, so the file is
    // read once and a deleted token is not looked up on disk again.
    bool loaded = false;
    // Open while a token is held and the services are known: only such games get messages.
    std::unique_ptr<MessagingChannel> channel;
    std::string channelAddress;  // the services the channel talks to
    // Grows with each DeleteTokenAsync: a token request under way then keeps nothing when it ends.
    uint64_t switchedOff = 0;
    // Closes the channel while the other members still exist, because its renewToken hook uses
    // them until the channel's thread has ended.
    ~MessagingState() { channel.reset(); }
};
MessagingState& M() {
    static MessagingState s;
    return s;
}

fs::path TokenFile() {
    return fs::path(engine::Application::dataFolder()) / "firebase" / "messaging_token";
}

// Accepts 1 to 256 letters, digits, '-' and '_': "ab-12_" passes, "ab.12" and an empty string do
// not. It guards both the services' answer and the text read from the token file.
bool LooksLikeToken(const std::string& t) {
    if (t.empty() || t.size() > 256) return false;
    // isalnum is undefined for negative values and char may be signed, hence the cast.
    for (char c : t)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

// The services issue tokens; their errors never hold one.
std::string IssueFromServices() {
    std::string base = cloud::CloudServices::Address();
    if (base.empty()) throw std::runtime_error("no services to issue a messaging token");
    auto r = cloud::HttpWorker::Perform(cloud::HttpRequest::Post(base + "/messaging/v1/tokens", "{}"));
    if (!r.reached()) throw std::runtime_error("the services cannot be reached: " + r.error);
    if (r.status != 200)
        throw std::runtime_error(fmt::format("the services answered {} to a token request", r.status));
    // With exceptions switched off, parse returns a discarded value for broken JSON. is_object
    // refuses that, so broken JSON ends in the same error as a missing token.
    auto j = nlohmann::json::parse(r.body, nullptr, false);
    if (!j.is_object() || !j.contains("token") || !j["token"].is_string() ||
        !LooksLikeToken(j["token"].get<std::string>()))
        throw std::runtime_error("the services sent no messaging token");
    return j["token"].get<std::string>();
}

// Without a services address there is nobody to tell and the call simply returns. Otherwise the
// token travels as the request's bearer token, not in the address. A failure throws, and
// DeleteTokenAsync passes it on through its task.
void RevokeAtServices(const std::string& token) {
    std::string base = cloud::CloudServices::Address();
    if (base.empty()) return;
    cloud::HttpRequest req;
    req.method = "DELETE";
    req.url = base + "/messaging/v1/tokens";
    req.bearerToken = token;
    auto r = cloud::HttpWorker::Perform(req);
    if (!r.reached()) throw std::runtime_error("the services cannot be reached: " + r.error);
    if (r.status != 200)
        throw std::runtime_error(fmt::format("the services answered {} to a token deletion", r.status));
}

// Written aside, owner-only from its first byte, and renamed into place: the token never sits in a
// file others may read nor goes where a link left at its name points, and a crash leaves the old
// token or the new one.
void KeepToken(const std::string& token, const fs::path& file) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    cloud::WritePrivateFile(file.string(), token, nullptr);
}

// Token handlers hear a token on the main thread, in turn with the continuations of the requests.
void AnnounceToken(const std::string& token) {
    engine::MainThreadQueue::Post([token] {
        // The list is read when the queue runs this, so a handler added before that turn hears the
        // token too. The handlers run from a copy with the lock released, because the mutex is not
        // recursive and a handler may add or remove handlers itself.
        std::vector<Messaging::TokenHandler> handlers;
        {
            std::lock_guard lock(M().mutex);
            for (auto& [owner, h] : M().tokenHandlers) handlers.push_back(h);
        }
        for (auto& h : handlers) h(token);
    });
}

// A source set by SetTokenSource goes before the services. IssueFromServices throws on failure, so
// the callers wrap this in a try.
std::string IssueToken(const Messaging::TokenSource& source) {
    return source ? source() : IssueFromServices();
}

// Called with the mutex held.
void OpenChannelLocked(const std::string& token) {
    std::string base = cloud::CloudServices::Address();
    // An open channel is kept, so a repeated token request does not open a second one. Without
    // services there is nothing to connect to.
    if (M().channel || base.empty()) return;
    MessagingChannel::Hooks hooks;
    hooks.onMessage = [](FirebaseMessage m) {
        engine::MainThreadQueue::Post([m = std::move(m)] { Messaging::Deliver(m); });
    };
    // Gives the channel a replacement token, or an empty string when none could be had. The
    // request runs without the lock, since it can last as long as the network takes, and so the
    // token is looked at both before and after it.
    hooks.renewToken = [file = TokenFile()]() -> std::string {
        Messaging::TokenSource source;
        {
            std::lock_guard lock(M().mutex);
            if (M().token.empty()) return {};  // deleted meanwhile: the channel is closing
            source = M().source;
        }
        std::string fresh;
        try {
            fresh = IssueToken(source);
        } catch (const std::exception& e) {
            engine::Debug::LogWarning(std::string("Messaging: no new token: ") + e.what());
            return {};
        }
        {
            std::lock_guard lock(M().mutex);
            // Deleted while the request ran: the fresh token is dropped unsaved, so the deletion
            // stands.
            if (M().token.empty()) return {};
            M().token = fresh;
            KeepToken(fresh, file);
            AnnounceToken(fresh);  // under the lock: the handlers hear tokens in the order they came
        }
        return fresh;
    };
    hooks.note = [](const std::string& line) { engine::Debug::Log(line); };
    M().channel = std::make_unique<MessagingChannel>(base, token, std::move(hooks));
    // FollowServices compares this with the current address to tell whether the channel has to
    // move.
    M().channelAddress = base;
}

// Only moves the channel out under the lock. The caller destroys it afterwards, because the
// destructor waits for a thread whose hooks need this same mutex.
std::unique_ptr<MessagingChannel> TakeChannel() {
    std::lock_guard lock(M().mutex);
    return std::move(M().channel);
}

// Removes the first entry of this owner, so an owner added twice has to be removed twice. An
// unknown owner changes nothing.
template <class H>
void RemoveOne(std::vector<std::pair<const void*, H>>& list, const void* owner) {
    auto it = std::find_if(list.begin(), list.end(), [owner](auto& p) { return p.first == owner; });
    if (it != list.end()) list.erase(it);
}
}  // namespace

void Messaging::AddTokenReceived(const void* owner, TokenHandler handler) {
    std::lock_guard lock(M().mutex);
    M().tokenHandlers.emplace_back(owner, std::move(handler));
}
void Messaging::RemoveTokenReceived(const void* owner) {
    std::lock_guard lock(M().mutex);
    RemoveOne(M().tokenHandlers, owner);
}
void Messaging::AddMessageReceived(const void* owner, MessageHandler handler) {
    std::lock_guard lock(M().mutex);
    M().messageHandlers.emplace_back(owner, std::move(handler));
}
void Messaging::RemoveMessageReceived(const void* owner) {
    std::lock_guard lock(M().mutex);
    RemoveOne(M().messageHandlers, owner);
}
size_t Messaging::messageHandlerCount() {
    std::lock_guard lock(M().mutex);
    return M().messageHandlers.size();
}

// A null source sends later token requests to the services again.
void Messaging::SetTokenSource(TokenSource source) {
    std::lock_guard lock(M().mutex);
    M().source = std::move(source);
}
void Messaging::SetTokenRevoker(std::function<void(const std::string&)> revoker) {
    std::lock_guard lock(M().mutex);
    M().revoker = std::move(revoker);
}

std::string Messaging::CurrentToken() {
    std::lock_guard lock(M().mutex);
    if (!M().loaded) {
        M().loaded = true;
        std::ifstream in(TokenFile());
        std::getline(in, M().token);
        // A damaged file counts as no token, and the next GetTokenAsync then requests a new one.
        if (!LooksLikeToken(M().token)) M().token.clear();
    }
    return M().token;
}

// Returns at once; the job takes the held token or requests one, keeps it, announces it and opens
// the channel. The token handlers are therefore called after each successful request, even when
// the token is an old one.
engine::Task<std::string> Messaging::GetTokenAsync() {
    engine::TaskSource<std::string> done;
    std::string held = CurrentToken();
    TokenSource source;
    uint64_t switchedOff = 0;
    {
        std::lock_guard lock(M().mutex);
        source = M().source;
        // Compared again after the request. If it is 2 here and DeleteTokenAsync raises it to 3
        // meanwhile, the job sees that 3 differs from 2, fails its task and keeps nothing.
        switchedOff = M().switchedOff;
    }
    fs::path file = TokenFile();
    RunInBackground([done, held, source, file, switchedOff]() mutable {
        std::string token = held;
        try {
            if (token.empty()) token = IssueToken(source);
        } catch (...) {
            done.SetException(std::current_exception());
            return;
        }
        // A token source may return an empty string without throwing. That has to fail here, since
        // an empty token stands for none held.
        if (token.empty()) {
            done.SetException(std::make_exception_ptr(std::runtime_error("no messaging token")));
            return;
        }
        {
            std::lock_guard lock(M().mutex);
            if (M().switchedOff != switchedOff) {
                done.SetException(std::make_exception_ptr(
                    std::runtime_error("the messaging token was deleted while it was requested")));
                return;
            }
            // A held token that has not changed is not written to disk again.
            if (M().token != token) {
                M().token = token;
                KeepToken(token, file);
            }
            AnnounceToken(token);
            OpenChannelLocked(token);
        }
        done.SetResult(token);
    });
    return done.task();
}

// The token has left the state, and the channel with it, before this returns; closing the channel
// and telling the services are left to the job. If the services cannot be told, the task carries
// the error but the token stays deleted here.
engine::Task<> Messaging::DeleteTokenAsync() {
    engine::TaskSource<> done;
    std::string held = CurrentToken();
    std::function<void(const std::string&)> revoker;
    // Taken here, not on the worker: a token request made right after this one opens a channel of
    // its own, which this deletion must not close.
    std::shared_ptr<MessagingChannel> channel;
    {
        std::lock_guard lock(M().mutex);
        revoker = M().revoker;
        M().token.clear();
        // Raised even when no token is held, so that a first request still under way is called off
        // too.
        ++M().switchedOff;
        // The local is a shared_ptr because the job becomes a std::function, which needs a
        // copyable lambda; a captured unique_ptr would not compile.
        channel = std::move(M().channel);
    }
    std::error_code ec;
    fs::remove(TokenFile(), ec);
    RunInBackground([done, held, revoker, channel]() mutable {
        channel.reset();  // no message reaches a game that switched them off; joins outside the lock
        try {
            // A revoker that was set replaces the call to the services. With no token held neither
            // runs, and the task succeeds.
            if (!held.empty()) revoker ? revoker(held) : RevokeAtServices(held);
        } catch (...) {
            done.SetException(std::current_exception());
            return;
        }
        done.SetResult();
    });
    return done.task();
}

// Runs the handlers on the calling thread, which is the main one for messages from the channel.
// Working on a copy lets a handler remove itself; one removed during the loop is still called for
// this message.
void Messaging::Deliver(const FirebaseMessage& message) {
    std::vector<MessageHandler> handlers;
    {
        std::lock_guard lock(M().mutex);
        for (auto& [owner, h] : M().messageHandlers) handlers.push_back(h);
    }
    for (auto& h : handlers) h(message);
}

bool Messaging::connected() {
    std::lock_guard lock(M().mutex);
    return M().channel && M().channel->connected();
}

int Messaging::timesConnected() {
    std::lock_guard lock(M().mutex);
    return M().channel ? M().channel->timesConnected() : 0;
}

// Waits for the channel to close but leaves the token and its file, so a later GetTokenAsync can
// open a channel with the same token.
void Messaging::Disconnect() {
    TakeChannel().reset();
}

// Moves an open channel to the services' present address: closes the old one, requests a token
// there and opens a new one. Nothing happens when no channel is open, the address is unchanged or
// no token is held. If the request fails, the old token stays held and the channel stays closed
// until a later GetTokenAsync opens one.
void Messaging::FollowServices() {
    RunInBackground([file = TokenFile()] {
        std::string now = cloud::CloudServices::Address();
        std::unique_ptr<MessagingChannel> old;
        Messaging::TokenSource source;
        {
            std::lock_guard lock(M().mutex);
            if (!M().channel || M().channelAddress == now || M().token.empty()) return;
            old = std::move(M().channel);
            source = M().source;
        }
        old.reset();  // joins its thread: outside the lock, which its hooks take
        std::string fresh;
        try {
            fresh = IssueToken(source);
        } catch (const std::exception& e) {
            engine::Debug::LogWarning(std::string("Messaging: no token from the new services: ") + e.what());
            return;
        }
        std::lock_guard lock(M().mutex);
        if (M().token.empty() || M().channel) return;  // switched off, or opened again, meanwhile
        M().token = fresh;
        KeepToken(fresh, file);
        AnnounceToken(fresh);
        OpenChannelLocked(fresh);
    });
}

void Messaging::ResetForTests() {
    // Disconnect takes the mutex itself, so it has to come before the lock below.
    Disconnect();
    std::error_code ec;
    fs::remove(TokenFile(), ec);  // a token an earlier test kept would be held at the next request
    std::lock_guard lock(M().mutex);
    M().tokenHandlers.clear();
    M().messageHandlers.clear();
    M().source = nullptr;
    M().revoker = nullptr;
    M().token.clear();
    M().loaded = false;
}

// ---- crash reports ----

namespace {
std::atomic<bool> g_fatal{false};
char g_signalReportPath[4096];  // prepared up front: a signal handler may not allocate

// The name joins the clock's count and the process id, so two processes failing at the same moment
// write separate files. UploadPendingReports finds reports by the "crash-" prefix.
void WriteReport(const std::string& text) {
    std::error_code ec;
    fs::path dir = Crashlytics::ReportsFolder();
    fs::create_directories(dir, ec);
    auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    std::ofstream out(dir / ("crash-" + std::to_string(stamp) + "-" + std::to_string(getpid()) + ".txt"));
    out << text;
}

void OnTerminate() {
    std::string what = "unknown error";
    // There is no current exception when terminate was called for another reason. The text then
    // stays "unknown error", as it does for a thrown value that is not a std::exception.
    if (auto e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            // typeid on the reference gives the type that was really thrown, not std::exception.
            what = std::string(typeid(ex).name()) + ": " + ex.what();
        } catch (...) {
        }
    }
    WriteReport("fatal uncaught exception\n" + what + "\n");
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

// Keeps to plain system calls and a ready-made path, because a stream or std::string could
// allocate or wait for a lock that the interrupted code holds. The folder must exist already;
// SetReportUncaughtExceptionsAsFatal creates it.
void OnSignal(int sig) {
    int fd = ::open(g_signalReportPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        const char* head = "fatal signal ";
        (void)!::write(fd, head, std::strlen(head));
        const char* name = sig == SIGSEGV  ? "SIGSEGV"
                           : sig == SIGBUS ? "SIGBUS"
                           : sig == SIGFPE ? "SIGFPE"
                           : sig == SIGILL ? "SIGILL"
                                           : "SIGABRT";
        (void)!::write(fd, name, std::strlen(name));
        (void)!::write(fd, "\n", 1);
        ::close(fd);
    }
    // The default action has to be back before the raise, or the signal would lead here again
    // instead of ending the process.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
}  // namespace

std::string Crashlytics::ReportsFolder() {
    return (fs::path(engine::Application::dataFolder()) / "crashes").string();
}

void Crashlytics::SetReportUncaughtExceptionsAsFatal(bool on) {
    g_fatal = on;
    if (!on) return;
    std::error_code ec;
    fs::create_directories(ReportsFolder(), ec);
    std::string path =
        (fs::path(ReportsFolder()) / ("crash-signal-" + std::to_string(getpid()) + ".txt")).string();
    std::snprintf(g_signalReportPath, sizeof g_signalReportPath, "%s", path.c_str());
    std::set_terminate(OnTerminate);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, OnSignal);
    // Reports of earlier runs go to the services now, as the SDK sends them at the next start.
    std::string base = cloud::CloudServices::Address();
    // Without services the reports stay on disk for a later start.
    if (base.empty()) return;
    RunInBackground([base] {
        int sent = UploadPendingReports([&base](const std::string& report) {
            // A report may hold bytes that are not UTF-8. The replace handler substitutes them,
            // where the default one would throw.
            auto r = cloud::HttpWorker::Perform(cloud::HttpRequest::Post(
                base + "/crashes/v1/reports", nlohmann::json{{"report", report}}.dump(
                                                  -1, ' ', false, nlohmann::json::error_handler_t::replace)));
            return r.status == 200 || r.status == 400;  // 400: the server will never take this one
        });
        if (sent > 0) engine::Debug::Log(fmt::format("Crashlytics: sent {} crash report(s)", sent));
    });
}

bool Crashlytics::reportUncaughtExceptionsAsFatal() {
    return g_fatal;
}

// Hands the reports to upload one at a time and deletes each one it accepts. With three reports
// and a refusal of the second, the first is deleted, two stay and the result is 1.
int Crashlytics::UploadPendingReports(const std::function<bool(const std::string&)>& upload) {
    std::error_code ec;
    int sent = 0;
    std::vector<fs::path> files;
    // A missing folder only sets ec and leaves the loop empty. The paths are collected first, so
    // the deletions below do not disturb the iteration.
    for (auto& entry : fs::directory_iterator(ReportsFolder(), ec))
        if (entry.is_regular_file() && entry.path().filename().string().rfind("crash-", 0) == 0)
            files.push_back(entry.path());
    // Digits sort before letters, so reports named by the clock go ahead of the "crash-signal-"
    // ones.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        if (text.str().empty()) {
            fs::remove(f, ec);  // a signal report that never got its text
            continue;
        }
        if (!upload(text.str())) break;  // the server is away: keep the rest for the next start
        fs::remove(f, ec);
        ++sent;
    }
    return sent;
}

}  // namespace platform
