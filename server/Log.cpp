/*
 * Builds one prefixed line per call and hands it to the sink as is, or to stderr with a newline
 * added.
 */
#include "server/Log.h"

#include <cstdio>

namespace services {

Logger::Logger(Sink sink) : sink_(std::move(sink)) {}

void Logger::Write(std::string_view level, std::string_view text) const {
    std::string line = fmt::format("tallowen-services {}: {}", level, text);
    if (sink_) {
        sink_(line);
        return;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace services
