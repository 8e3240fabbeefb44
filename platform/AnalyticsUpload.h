#pragma once
// Sends the analytics stand-in's events (its JSON-lines file) to the services' intake in batches,
// off the main thread. The file keeps every event; a small state file beside it says how far the
// intake has accepted, and names the batch on its way before it is sent, so a run killed
// mid-upload sends that same batch (same id, same lines) at its next start and the intake, which
// ignores a batch id it has seen, counts nothing twice. A batch the intake refuses as malformed is
// logged and skipped, so one bad line never holds back the rest; when the services are out of
// reach, or no session is there yet, the events wait for the next round.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class AnalyticsUpload {
public:
    struct Options {
        std::string address;                 // the services' base address
        std::string eventFile;               // the analytics stand-in's file
        std::string stateFile;               // how far the intake has accepted
        std::function<std::string()> token;  // the session token, empty while there is none; any thread
        double intervalSeconds = 5;
        // After a nudge, how long the thread lets the rest of a burst of events arrive before it sends.
        double burstSeconds = 0.002;
        // After a round that sent something or had to wait (the services out of reach, no session),
        // how long a nudge waits before the next one.
        double nudgeGapSeconds = 1;
        // Nudged rounds that may follow one another without that gap: the few events of a start or
        // a match go up as they come, while a game logging all the time still sends about once a
        // gap. One more is earned each gap; a round that had to wait spends them all.
        int quickRounds = 3;
        size_t batchSize = 200;  // events a request
        long timeoutMs = 5000;
    };
    struct Round {
        size_t accepted = 0;   // events the intake took this round
        size_t skipped = 0;    // lines it could not use (torn or refused)
        bool waiting = false;  // stopped early: unreachable, refused session or no session yet
    };

    explicit AnalyticsUpload(Options options);
    ~AnalyticsUpload();  // Stop
    AnalyticsUpload(const AnalyticsUpload&) = delete;
    AnalyticsUpload& operator=(const AnalyticsUpload&) = delete;

    // The services moved: later rounds go to `address`. Any thread.
    void SetAddress(std::string address);

    // A round at once and then every interval, on a thread of its own.
    void Start();
    // New events are in the file: the thread's next round starts soon, not at the next interval.
    // Any thread; cheap enough to call on every event.
    void Nudge();
    // One last round, then the thread ends.
    void Stop();
    // Tells the thread to run its last round and end, without waiting for it: the caller's own
    // closing work goes on meanwhile. Stop then waits.
    void RequestStop();
    // Uploads what is there now, on the calling thread: the named batch first, then new ones until
    // the file is caught up or a request fails.
    Round RunOnce();

private:
    Options o_;
    std::mutex runMutex_;      // one round at a time
    std::mutex addressMutex_;  // o_.address
    std::mutex waitMutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool nudged_ = false;
    std::thread thread_;
};

}  // namespace platform
