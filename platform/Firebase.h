#pragma once
// Stand-in for the phone's analytics SDK core and its push messaging: the dependency check, the
// default application, crash-report switches and the messaging token and messages. The services
// issue the token; while one is held, a channel to them (MessagingChannel) brings messages, which
// reach the handlers on the main thread through Messaging::Deliver.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Task.h"

namespace platform {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

class FirebaseApp {
public:
    // Tests whether what the SDK needs is usable (its data folder can be written). Completes on a
    // worker thread; awaiting it resumes on the main thread.
    static engine::Task<DependencyStatus> CheckAndFixDependenciesAsync();
    // Forces the next checks' outcome; nullopt returns to the real test.
    static void ForceDependencyStatus(std::optional<DependencyStatus> status);
    // The SDK's default application, created on first use.
    static FirebaseApp* DefaultInstance();
    static bool created();
    static void ResetForTests();

    const std::string& name() const { return name_; }

private:
    std::string name_ = "__FIRAPP_DEFAULT";
};

struct AndroidNotificationParams {
    std::string channelId;
};
struct FirebaseNotification {
    std::string title;
    std::string body;
    std::optional<AndroidNotificationParams> android;
};
struct FirebaseMessage {
    std::optional<FirebaseNotification> notification;
    std::string from;
    std::optional<std::string> link;
    std::vector<std::pair<std::string, std::string>> data;  // in the order the sender gave
};

// Push messaging. Handlers are attached per owner; attaching twice means two calls per event, and
// each removal detaches one attachment, as the SDK's events do.
class Messaging {
public:
    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const FirebaseMessage&)>;

    static void AddTokenReceived(const void* owner, TokenHandler handler);
    static void RemoveTokenReceived(const void* owner);
    static void AddMessageReceived(const void* owner, MessageHandler handler);
    static void RemoveMessageReceived(const void* owner);
    static size_t messageHandlerCount();

    // The token held, or a new one from the token source (the services by default), kept in the
    // SDK's own file in the data folder; the token-received handlers hear it on the main thread.
    // Holding a token opens the channel to the services that brings this game its messages.
    static engine::Task<std::string> GetTokenAsync();
    // Closes the channel, forgets the token and has the services delete it.
    static engine::Task<> DeleteTokenAsync();
    // Issues a token on a worker thread; empty or throwing when it cannot. Null: the services.
    using TokenSource = std::function<std::string()>;
    static void SetTokenSource(TokenSource source);
    // Deletes a token where it was issued. Null: at the services.
    static void SetTokenRevoker(std::function<void(const std::string&)> revoker);
    // The token now held, "" when none (for the transport only; never log it).
    static std::string CurrentToken();

    // Hands one message to every attached handler, on the calling thread.
    static void Deliver(const FirebaseMessage& message);
    // The channel to the services: whether it is up, how often it came up, and closing it (the
    // token is kept; the next GetTokenAsync opens it again). The run closes it at its end.
    static bool connected();
    static int timesConnected();
    static void Disconnect();
    // The services moved to another address (CloudServices' services-changed listeners): an open
    // channel closes and opens again there, with a token of the new server's, since the old token was
    // the old server's. Nothing happens when there is no channel or it already talks to that address.
    static void FollowServices();
    // Forgets handlers, sources, the token and its file.
    static void ResetForTests();
};

// Crash reporting: once enabled, an uncaught exception or a fatal signal writes a report into
// "crashes" in the data folder. Pending reports are handed to an uploader at the next start.
class Crashlytics {
public:
    static void SetReportUncaughtExceptionsAsFatal(bool on);
    static bool reportUncaughtExceptionsAsFatal();
    static std::string ReportsFolder();
    // Hands each report's text to `upload`; a report whose upload answers true is removed.
    static int UploadPendingReports(const std::function<bool(const std::string& report)>& upload);
};

}  // namespace platform
