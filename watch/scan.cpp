#include "watch/scan.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <utility>

#include "core/clock.h"
#include "watch/address_rules.h"

namespace orv {

std::string finding_text(Verdict verdict, const Sighting& s, int port) {
  // Room for the longest fixed-point double (309 digits before the point).
  char score[400];
  auto res = std::to_chars(score, score + sizeof score, s.score, std::chars_format::fixed, 1);
  std::string out = verdict == Verdict::alert ? "ALERT(h=" : "WARN(h=";
  out += std::to_string(s.hits);
  out += ", s=";
  out.append(score, res.ptr);
  out += ", b=";
  out += std::to_string(s.burst_hits);
  out += ", p=";
  out += std::to_string(port);
  out += ")";
  return out;
}

std::optional<Finding> scan_connections(ConnectionLister& lister, PatternBrain& brain,
                                        ConnectionOwners& owners) {
  double worst_score = 0.0;
  bool have_worst = false;
  Verdict worst_verdict = Verdict::warn;
  Sighting worst_sighting{};
  int worst_port = 0;
  SocketHolder worst_holder;
  std::string worst_address;
  std::string ip;  // reused, so a sighting costs no allocation once it has grown

  const ConnectionVisitor visit = [&](const ConnectionEntry& c) {
    if (!c.established || !c.has_remote) return;
    if (is_allowed_server_port(c.port)) return;
    if (c.address.empty() || is_private(c.address)) return;
    try {
      ip.assign(c.address);
      std::optional<Sighting> s = brain.update(ip, c.port);
      if (!s) return;
      Verdict verdict;
      if (s->score >= SCORE_ALERT || s->burst_hits >= BURST_HITS_ALERT) {
        verdict = Verdict::alert;
      } else if (s->score >= SCORE_WARN) {
        verdict = Verdict::warn;
      } else {
        return;
      }
      if (s->score >= worst_score) {
        have_worst = true;
        worst_score = s->score;
        worst_verdict = verdict;
        worst_sighting = *s;
        worst_port = c.port;
        worst_holder = c.holder;
        worst_address = ip;
      }
    } catch (const std::exception&) {
      // This one connection is skipped; the scan goes on.
    }
  };
  try {
    // A listing that breaks off keeps what it visited; nothing else to do.
    lister.list(visit);
  } catch (const std::exception&) {
  }

  if (std::fmod(std::trunc(wall_seconds()), 2.0) == 0.0) brain.save();

  if (!have_worst) return std::nullopt;
  std::string owner;
  try {
    owner = owners.owner_of(worst_address, worst_port, worst_holder);
  } catch (const std::exception&) {
    // Without a name the finding still stands.
  }
  return Finding{worst_verdict, finding_text(worst_verdict, worst_sighting, worst_port),
                 worst_address, worst_port, std::move(owner)};
}

}  // namespace orv
