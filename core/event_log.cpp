#include "core/event_log.h"

#include <cstdio>

#include "core/clock.h"
#include "core/data_dir.h"
#include "core/file_system.h"

namespace orv {

std::string format_log_line(const std::tm& when, const std::string& msg, const char* line_end) {
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d %02d:%02d:%02d] ", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  std::string line = stamp;
  line.reserve(line.size() + msg.size() + 2);
  for (char c : msg) {
    if (c == '\n')
      line += line_end;
    else
      line += c;
  }
  line += line_end;
  return line;
}

void log(const std::string& msg) {
  try {
    FileSystem& fs = current_file_system();
    const std::string line = format_log_line(local_now(), msg, LINE_END);
    if (!fs.append(LOG_PATH, line) && remake_data_dir(fs)) fs.append(LOG_PATH, line);
  } catch (...) {
    // A log line that cannot be written is lost; the caller carries on.
  }
}

}  // namespace orv
