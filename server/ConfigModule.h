#pragma once
// Remote configuration by environment, from a JSON file (see RemoteConfig.h) that is looked at every
// configCheckInterval and reloaded when it changes. A file that fails to load at start stops the
// server; one that fails later is logged and the previous configuration stays in service.
//
//   POST /config/v1/{environment}  (session)
//        {"userAttributes": {"playCount": 0}, "appAttributes": {"versionNumber": "1.61"}}
//     -> 200 {"environmentId", "configVersion", "settings": {...}}; 404 for an unknown environment
#include <boost/asio/steady_timer.hpp>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/Module.h"
#include "server/RemoteConfig.h"

namespace services {

class ConfigModule : public Module {
public:
    std::string_view Name() const override { return "config"; }
    void Open(ServiceContext& context) override;
    void Stop() override;

    // The file used when the options name none: services/config.json in the first assets folder
    // found of $TALLOWEN_ASSETS_DIR, "assets" beside the executable, the install prefix's
    // share/tallowen/assets, and "assets" one folder up.
    static std::string DefaultConfigFile();

private:
    // Loads the file when it changed since the last look; false (and *error) when it could not.
    bool Reload(std::string* error);
    void ScheduleCheck();
    Response Fetch(Request& request);

    std::string path_;
    std::optional<RemoteConfig> config_;
    std::string version_;
    std::string lastError_;  // reported once, not at every look
    // Answers already made, by environment and attributes; emptied when the file is reloaded.
    static constexpr size_t kKeptAnswers = 10000;
    std::unordered_map<std::string, std::string> answers_;
    std::filesystem::file_time_type seenTime_{};
    uintmax_t seenSize_ = 0;
    const Logger* log_ = nullptr;
    std::chrono::milliseconds interval_{1000};
    std::unique_ptr<boost::asio::steady_timer> timer_;
    bool stopped_ = false;
};

}  // namespace services
