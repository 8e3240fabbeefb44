#pragma once
// Collects log records with a colour per log level, for an on-screen console the studio may add. It
// is not attached to the engine log: HandleLog only runs when something hands it a line.
#include <map>
#include <string>
#include <vector>

#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"

namespace tallowen {

// The log levels as the collector names them (Assert and Exception besides the engine's three).
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

struct Log {
    std::string message;
    std::string stackTrace;
    LogType type = LogType::Log;
};

class LogManager : public Component, public SceneSingleton<LogManager> {
public:
    static const std::map<LogType, std::string> logTypeColors;
    std::vector<Log> logs;

    void Awake() override { BecomeInstance(); }
    void HandleLog(std::string message, std::string stackTrace, LogType type);
};

}  // namespace tallowen
