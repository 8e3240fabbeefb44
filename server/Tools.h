#pragma once
// Looking inside a server's data folder from the command line (tallowen-services events).
#include <iosfwd>
#include <string>

namespace services {

// Prints the most recent `limit` analytics events, oldest first, one line each:
// "<received UTC> <player> <name> <params as JSON>". 0 on success, 1 when the store can't be read.
int ListEvents(const std::string& dataDir, int limit, std::ostream& out, std::ostream& err);

}  // namespace services
