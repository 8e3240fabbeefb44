/*
 * Appends the records it is handed to a list that is not capped here, and defines the colour
 * table, which filters nothing.
 */
#include "game/framework/LogManager.h"

namespace tallowen {

const std::map<LogType, std::string> LogManager::logTypeColors = {
    {LogType::Assert, "white"},  {LogType::Error, "red"},      {LogType::Exception, "red"},
    {LogType::Log, "#323232ff"}, {LogType::Warning, "yellow"},
};

void LogManager::HandleLog(std::string message, std::string stackTrace, LogType type) {
    logs.push_back({std::move(message), std::move(stackTrace), type});
}

}  // namespace tallowen
