#pragma once
// The findings of this run, newest first, as the tray's menu and its findings
// window list them: a short memory (the log keeps them all), so it never
// grows with the length of the run.

#include <QDateTime>
#include <QString>
#include <deque>

namespace orv {

struct RecentFinding {
  QDateTime when;   // local time of the scan that found it
  bool alert;       // ALERT, else WARN
  QString address;  // the remote address text
  int port;         // the remote port
  QString owner;    // the program holding the connection; empty where unknown
};

class RecentFindings {
 public:
  // As many as a glance takes in; the log has the rest.
  static constexpr int KEPT = 10;

  // Keeps `f` first, dropping the oldest beyond KEPT.
  void add(RecentFinding f);
  bool empty() const { return list_.empty(); }
  // Newest first.
  const std::deque<RecentFinding>& list() const { return list_; }
  // Whether any of them names its program: else a column for it stays empty.
  bool any_owner() const;

 private:
  std::deque<RecentFinding> list_;
};

// "203.0.113.7:443", or "[2001:db8::1]:443" for an IPv6 address, whose own
// colons would run into the port's.
QString endpoint_text(const QString& address, int port);

}  // namespace orv
