#pragma once
// One scan of the connection table: which connections are watched, what each
// sighting does to its address's record, and the worst finding of the scan.
// Plain C++ so it runs under tests with a scripted lister and a fake clock; the
// watcher applies the finding (guard state, bubble, log line).

#include <cstdint>
#include <optional>
#include <string>

#include "watch/connection_lister.h"
#include "watch/connection_owner.h"
#include "watch/pattern_brain.h"

namespace orv {

// Score from which a sighting is a warning: about five scans of one steady
// connection to an ordinary address.
inline constexpr double SCORE_WARN = 6.0;
// Score from which a sighting is an alert: a sixth scan, or much less time for
// suspicious prefixes and high ports.
inline constexpr double SCORE_ALERT = 9.5;
// Burst size from which a sighting is an alert whatever its score: seven
// sightings in ten seconds is a flood of connections, not one that lingers.
inline constexpr int64_t BURST_HITS_ALERT = 7;

enum class Verdict { warn, alert };

struct Finding {
  Verdict verdict;
  std::string text;     // e.g. "ALERT(h=4, s=12.4, b=4, p=443)"
  std::string address;  // the remote address text
  int port = 0;         // the remote port
  // The program that holds the connection ("firefox", or "firefox (user bob)"
  // for another user's; "user bob" where only the user can be told, "pid 1234"
  // on Windows where only the process id can); empty where nothing can be told.
  // See connection_owner.h.
  std::string owner;
};

// "ALERT(h=.., s=.., b=.., p=..)" or "WARN(...)", the score with one decimal,
// rounded from the double's exact value, an exact tie to the even digit.
std::string finding_text(Verdict verdict, const Sighting& s, int port);

// Lists the connections once and feeds every established one with a remote
// endpoint, outside the allowed server ports and private addresses, to `brain`
// as one sighting. Saves `brain` when the integer part of the wall-clock
// seconds read after the listing is even. Returns the sighting with the highest
// score among the warnings and alerts (the later one on equal scores), or
// nothing. A connection that fails (its record cannot be read, anything thrown
// while handling it) is skipped; a lister that breaks off, or throws, ends the
// listing with what was seen so far. The finding's owner is named through
// `owners`, for that one connection only.
std::optional<Finding> scan_connections(ConnectionLister& lister, PatternBrain& brain,
                                        ConnectionOwners& owners);

}  // namespace orv
