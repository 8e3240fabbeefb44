#pragma once
// Looking inside a server's data folder from the command line (tallowen-services events).
#include <iosfwd>
#include <string>

namespace services {

// Prints the most recent `limit` analytics events, oldest first, one line each:
// "<received UTC> <player> <name> <params as JSON>". 0 on success, 1 when the store can't be read.
int ListEvents(const std::string& dataDir, int limit, std::ostream& out, std::ostream& err);

// Prints each advert kind's outcome setting and how many impressions were counted:
// "interstitial: fill, 3 impressions". 0 on success, 1 when the store can't be read.
int ListAds(const std::string& dataDir, std::ostream& out, std::ostream& err);
// Sets how the server answers loads of one advert kind ("fill", "no_fill", "load_error",
// "show_failure"); creates the store when there is none yet. 0 on success, 2 for an unknown kind or
// outcome, 1 when the store can't be written.
int SetAdOutcome(const std::string& dataDir, const std::string& kind, const std::string& outcome,
                 std::ostream& out, std::ostream& err);

}  // namespace services
